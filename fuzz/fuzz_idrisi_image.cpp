// Idrisi images: the documentation and the cells of an ".img" (parts of the
// input), opened whole, subsampled and as a zoom window; the first byte of
// the input picks an ArcInfo ASCII grid instead when it is 'A'.
#include "FuzzSupport.h"
#include "idlbIdrisiImages.h"
#include "trvSysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

namespace {

void Exercise(idl::TAbstractImage& Image)
{
    Image.GetRange();
    Image.ReadCR(0, 0);
    Image.ReadXY(0.5f, 0.5f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    trvfuzz::ClearFolder();
    if (Data[0] == 'A') {
        const QString Grid = trvfuzz::WriteFile("g.asc", trvfuzz::Bytes(Data + 1, Size - 1));
        try {
            Exercise(*idl::TArcGridImage::Open(Grid));
        } catch (const trv::Exception&) {
        }
        return 0;
    }
    const auto Parts = trvfuzz::Parts(Data + 1, Size - 1, 2);
    trvfuzz::WriteFile("a.doc", Parts[0]);
    const QString Image = trvfuzz::WriteFile("a.img", Parts[1]);
    for (bool Scaled : {false, true}) {
        try {
            Exercise(*idl::TGenericImage::Open(Image, Scaled));
        } catch (const trv::Exception&) {
        }
    }
    try {
        Exercise(*idl::TGenericImage::OpenZoomed(Image, 0, 1, 0, 1));
    } catch (const trv::Exception&) {
    }
    return 0;
}
