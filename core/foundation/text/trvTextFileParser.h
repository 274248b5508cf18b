#pragma once

#include "trvSysUtils.h"
#include "trvType.h"

#include <QChar>
#include <QString>
#include <QStringConverter>

#include <vector>

namespace trv {

class EParserError : public Exception
{
public:
    using Exception::Exception;
};

// A delimited text file held as a table of trimmed items (double quotes
// group an item that holds the delimiter), with a cursor over lines and the
// items of the current line.
class TTextFileParser
{
public:
    // Reads the whole file; a byte-order mark decides the encoding over the
    // one given. EFOpenError when the file cannot be opened.
    TTextFileParser(const QString& Filename, QChar ParseChar,
                    QStringConverter::Encoding Encoding = QStringConverter::Utf8);

    // The next item of the current line; EParserError "Item does not contain
    // expected number of entries" when the line has no item left.
    QString GetNextItem();
    // Moves to the next line and returns its number of items; EParserError
    // "An item doesn't exist at this position" past the last line.
    int Next();
    void GotoRecord(int RecordNo);

    int Count() const { return int(FItems.size()); }
    bool EndOfFile() const { return FEnumLine >= Count() - 1; }
    bool EndOfLine() const;

private:
    void MoveToLine(int Line);

    std::vector<TStringDynArray> FItems;
    int FEnumLine = 0;
    int FEnumItem = 0;
};

} // namespace trv
