// NetCDF files: the header check, the netCDF library's own header reading,
// then the attributes and small variables read as the reader's callers do.
#include "FuzzSupport.h"
#include "trvNetCDFReader.h"
#include "trvSysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::WriteFile("a.nc", trvfuzz::Bytes(Data, Size));
    try {
        trvnc::TNetCDFReader Reader(File);
        for (const auto& Attrib : Reader.GlobalAttribs()) {
            try {
                if (Attrib->AttribType == trvnc::NCChar)
                    Reader.ReadAttribString(trvnc::NCGlobal, Attrib.get());
                else if (Attrib->AttribType == trvnc::NCFloat)
                    Reader.ReadAttribFloat(trvnc::NCGlobal, Attrib.get());
            } catch (const trv::Exception&) {
            }
        }
        for (const auto& Var : Reader.VarItems()) {
            try {
                // Small variables only: the header check bounds a variable
                // by the file's size, the fuzzer's memory limit by less.
                const trvnc::TNCHyperSlab Slab = Reader.GetDefaultHyperSlab(Var.get());
                constexpr size_t MostValues = 1u << 20;
                size_t Values = 1;
                for (size_t Count : Slab.Count)
                    Values = Count != 0 && Values > MostValues / Count ? MostValues + 1 : Values * Count;
                if (Values > MostValues)
                    continue;
                Reader.ReadAsDouble(Var.get(), Slab);
                if (Var->DimmIDs.size() == 3 && !Slab.Count.empty() && Slab.Count[0] > 0)
                    Reader.ReadAsDoubleIndexed2D(Var.get(), Slab.Count[0] - 1);
            } catch (const trv::Exception&) {
            }
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
