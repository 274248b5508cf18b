// DBF tables: the header, the field descriptors and every record.
#include "FuzzSupport.h"
#include "dbfField.h"
#include "dbfFieldValue.h"
#include "dbfReader.h"
#include "trvSysUtils.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QByteArray Bytes = trvfuzz::Bytes(Data, Size);
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    try {
        trv::TDBFReader Reader(&Buffer);
        Reader.GetFields();
        // A damaged record raises and the next call reads the one after it;
        // the table cannot hold more records than the input has bytes.
        for (int Pass = 0; Pass < 2; ++Pass) {
            for (size_t Read = 0; Read <= Size; ++Read) {
                try {
                    const auto Record = Reader.Next();
                    if (Record.empty())
                        break;
                    for (const auto& Value : Record)
                        if (Value)
                            Value->ToString();
                } catch (const trv::Exception&) {
                }
            }
            Reader.First();
        }
    } catch (const trv::Exception&) {
    }
    return 0;
}
