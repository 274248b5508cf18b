// Idrisi palettes.
#include "FuzzSupport.h"
#include "idlbIdiriPalFile.h"
#include "trvSysUtils.h"

// Writes the whole input to a file, loads it as a palette and asks for the colour at each index
// below the loaded count, so an empty palette asks for none.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::WriteFile("a.smp", trvfuzz::Bytes(Data, Size));
    try {
        idl::TIdrisiPalFile Palette;
        Palette.LoadFromFile(File);
        for (int32_t i = 0; i < Palette.Count(); ++i)
            Palette.GetColor(i);
    } catch (const trv::Exception&) {
    }
    return 0;
}
