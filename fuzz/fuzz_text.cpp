// Text files: byte-order marks, encodings and line ends, read line by line
// from a file and from a device.
#include "FuzzSupport.h"
#include "trvSysUtils.h"
#include "trvTextFile.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QByteArray Bytes = trvfuzz::Bytes(Data, Size);
    try {
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::ReadOnly);
        trv::TTextFileReader Reader(&Buffer);
        while (!Reader.EndOfFile())
            Reader.ReadLine();
    } catch (const trv::Exception&) {
    }
    trv::SplitTextLines(QString::fromUtf8(Bytes));
    trvfuzz::ClearFolder();
    try {
        trv::TTextFileReader Reader(trvfuzz::WriteFile("a.txt", Bytes));
        while (!Reader.EndOfFile())
            Reader.ReadLine();
    } catch (const trv::Exception&) {
    }
    return 0;
}
