// ".layer" files: the description of a base-data layer.
#include "FuzzSupport.h"
#include "skvLayerInfo.h"
#include "trvSysUtils.h"

// Uses the same bytes three times: for the XML check, as decoded text loaded directly, and as a
// file loaded through the factory. A trv::Exception from the direct load does not stop the file
// load.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    trvfuzz::CheckXmlPromise(trvfuzz::Bytes(Data, Size), QStringLiteral("a.layer"));
    try {
        sk::TLayerInfo Info;
        Info.Load(QString::fromUtf8(trvfuzz::Bytes(Data, Size)));
    } catch (const trv::Exception&) {
    }
    trvfuzz::ClearFolder();
    try {
        sk::TLayerInfoFactory::LoadObject(trvfuzz::WriteFile("a.layer", trvfuzz::Bytes(Data, Size)));
    } catch (const trv::Exception&) {
    }
    return 0;
}
