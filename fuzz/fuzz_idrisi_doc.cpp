// The Idrisi image documentation (".doc"), read from a device.
#include "FuzzSupport.h"
#include "idlbIdrisiImageHeader.h"
#include "trvSysUtils.h"

#include <QBuffer>

// Loads the input as an image header, then asks for its text and tests one point, which happens
// only if the load did not throw.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QByteArray Bytes = trvfuzz::Bytes(Data, Size);
    // QBuffer refers to Bytes without copying it, so Bytes has to outlive it.
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    try {
        idl::TImageHeader Header;
        Header.LoadFromStream(Buffer);
        Header.GetHeaderText();
        Header.PointWithin(0.5f, 0.5f);
    } catch (const trv::Exception&) {
    }
    return 0;
}
