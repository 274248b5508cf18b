/*
 * Loads a delimited text file into memory as rows of items and walks them with a cursor. The
 * constructor decodes, splits and stores everything, so the file is not touched again afterwards.
 * Cursor moves go through MoveToLine, which also returns to the line's first item, and GetNextItem
 * then advances along that line.
 */
#include "trvTextFileParser.h"

#include "trvLog.h"
#include "trvString.h"
#include "trvTextFile.h"

#include <QFile>

namespace trv {

namespace {

// The lines of the file in the given encoding; a byte-order mark wins.
QStringList ReadFileLines(const QString& Filename, QStringConverter::Encoding Encoding)
{
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format("Cannot open file \"%s\". %s", Filename, file.errorString()));
    const QByteArray bytes = file.readAll();
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    // With its default flags the decoder drops a leading mark, so the first item does not begin
    // with U+FEFF.
    QStringDecoder decoder(marked.value_or(Encoding));
    return SplitTextLines(decoder.decode(bytes));
}

} // namespace

TTextFileParser::TTextFileParser(const QString& Filename, QChar ParseChar,
                                 QStringConverter::Encoding Encoding)
{
    if (HasDefaultLog()) {
        ILogPtr log = DefaultLog();
        if (log->GetEnabled())
            log->Method(QStringLiteral("TTextFileParser.Create"), {Filename, QString(ParseChar)});
    }
    for (const QString& line : ReadFileLines(Filename, Encoding))
        FItems.push_back(SplitStringEx(line, ParseChar, QLatin1Char('"'), true));
    MoveToLine(0);
}

void TTextFileParser::MoveToLine(int Line)
{
    if (Line < Count()) {
        FEnumLine = Line;
        FEnumItem = 0;
    } else if (Line != 0) {
        throw EParserError(QStringLiteral("An item doesn't exist at this position"));
    }
}

bool TTextFileParser::EndOfLine() const
{
    // Covers the empty file, where FItems has no element to index.
    if (FEnumLine >= Count())
        return true;
    return FEnumItem >= int(FItems[FEnumLine].size());
}

QString TTextFileParser::GetNextItem()
{
    if (EndOfLine())
        throw EParserError(QStringLiteral("Item does not contain expected number of entries"));
    return FItems[FEnumLine][FEnumItem++];
}

int TTextFileParser::Next()
{
    MoveToLine(FEnumLine + 1);
    return int(FItems[FEnumLine].size());
}

void TTextFileParser::GotoRecord(int RecordNo)
{
    if (HasDefaultLog()) {
        ILogPtr log = DefaultLog();
        if (log->GetEnabled() && log->GetVerbose())
            log->Method(QStringLiteral("TTextFileParser.GotoRecord"), {QString::number(RecordNo)});
    }
    // MoveToLine checks only the upper bound, so a negative number has to be stopped here.
    if (RecordNo < 0)
        throw EParserError(QStringLiteral("An item doesn't exist at this position"));
    MoveToLine(RecordNo);
}

} // namespace trv
