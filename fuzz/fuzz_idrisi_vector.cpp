// Idrisi vector files: the ".vec" data and its ".dvc" documentation (parts
// of the input).
#include "FuzzSupport.h"
#include "idVectorFile.h"
#include "trvSysUtils.h"

// Splits the input into two files, opens the pair as one vector and walks the points of its
// features until done or a trv::Exception ends the walk.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto Parts = trvfuzz::Parts(Data, Size, 2);
    trvfuzz::ClearFolder();
    const QString Vector = trvfuzz::WriteFile("a.vec", Parts[0]);
    // Written before Open, which is passed only the path of the ".vec" file.
    trvfuzz::WriteFile("a.dvc", Parts[1]);
    try {
        auto File = idl::TVector::Open(Vector);
        for (int32_t i = 0; i < File->Count(); ++i) {
            const idl::TFeature* Feature = File->GetFeature(i);
            for (int32_t p = 0; p < Feature->Count(); ++p)
                Feature->GetPoint(p);
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
