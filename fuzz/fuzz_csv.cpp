// Delimited text: the CSV reader, the text-file parser and the
// "key=value;..." reader, with the delimiter from the first byte.
#include "FuzzSupport.h"
#include "trvCSV.h"
#include "trvSemicolonValueReader.h"
#include "trvSysUtils.h"
#include "trvTextFileParser.h"

// Gives one input to three text readers in turn. The first byte becomes the delimiter; the rest is
// decoded as UTF-8 for the two in-memory readers and written undecoded to a file for the parser.
// Separate try blocks let a later reader run after an earlier one throws trv::Exception.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trvfuzz::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const QChar Delim = QChar(char16_t(Data[0]));
    const QByteArray Bytes = trvfuzz::Bytes(Data + 1, Size - 1);
    const QString Text = QString::fromUtf8(Bytes);
    try {
        auto Reader = trv::TCSVReader::FromText(Text, Delim);
        Reader->CheckNumColumns(2, true);
    } catch (const trv::Exception&) {
    }
    try {
        trv::TSemicolonValueReader Values(Text);
        Values.ContainsKeys({"a", "b"});
    } catch (const trv::Exception&) {
    }
    trvfuzz::ClearFolder();
    const QString File = trvfuzz::WriteFile("a.csv", Bytes);
    try {
        trv::TTextFileParser Parser(File, Delim);
        while (!Parser.EndOfFile()) {
            const int Items = Parser.Next();
            // Reads at most 64 items of a record: with 100 reported, the next call to Next comes
            // while 36 are still unread.
            for (int i = 0; i < Items && i < 64; ++i)
                Parser.GetNextItem();
        }
        if (Parser.Count() > 0)
            Parser.GotoRecord(Parser.Count() - 1);
    } catch (const trv::Exception&) {
    }
    return 0;
}
