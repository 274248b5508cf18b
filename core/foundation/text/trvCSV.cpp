/*
 * Turns delimited text into rows of strings and prepares single values for output. A reader sends
 * each line through ParseCSVLine; the first line it reads becomes the header and also stays in the
 * rows as row 0. Loading appends, so a second load on the same reader adds its lines, a header
 * line included, as further rows. The column checks work on the rows loaded so far and throw when
 * there are none.
 */
#include "trvCSV.h"

#include "trvSysUtils.h"
#include "trvTextFile.h"

#include <QRegularExpression>

namespace trv {

QChar GetCSVDelim(const QString& Text)
{
    // Whichever of comma and tab comes first wins. Quotes are not considered, so a comma inside a
    // quoted value decides too.
    for (const QChar c : Text)
        if (c == QLatin1Char(',') || c == QLatin1Char('\t'))
            return c;
    if (Text.contains(QLatin1Char(' ')))
        return QLatin1Char(' ');
    return QChar(0);
}

TStringDynArray ParseCSVLine(const QString& Line, QChar Delim)
{
    TStringDynArray values;
    QString value;
    bool inQuotes = false;
    for (const QChar c : Line) {
        // A quote opens quoting only while the value is still empty; in ab"c it is kept as text.
        // Text after a closing quote joins the same value, so "a"b gives ab.
        if (c == QLatin1Char('"') && value.isEmpty() && !inQuotes) {
            inQuotes = true;
        } else if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                value += c;
        } else if (c == Delim) {
            values.push_back(value);
            value.clear();
        } else {
            value += c;
        }
    }
    // With a comma, a,,b gives three values but a,b, gives two, and an empty line gives none. This
    // matters for the counts in CheckNumColumns.
    if (!value.isEmpty())
        values.push_back(value);
    return values;
}

QString CSVQuotedValue(const QString& Value, QChar Delim)
{
    const QChar Quote = QLatin1Char('"');
    if (!Value.contains(Delim) && !Value.contains(Quote) && !Value.contains(QLatin1Char('\r')) &&
        !Value.contains(QLatin1Char('\n')))
        return Value;
    QString Quoted = Value;
    // Inner quotes are doubled before the outer pair is added, so a"b becomes "a""b".
    Quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + Quoted + Quote;
}

QString CSVSpreadsheetText(const QString& Value)
{
    static const QString FormulaStarts = QStringLiteral("=+-@\t\r");
    if (Value.isEmpty() || !FormulaStarts.contains(Value.front()))
        return Value;
    // Either decimal separator: the user's number format may write a comma.
    static const QRegularExpression PlainNumber(
        QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?$"));
    // The whole text must be one number: -1+2 fails the match and gets the apostrophe.
    if (PlainNumber.match(Value).hasMatch())
        return Value;
    return QLatin1Char('\'') + Value;
}

TCSVReader::TCSVReader(QChar Delim) : FDelim(Delim) {}

std::unique_ptr<TCSVReader> TCSVReader::FromFile(const QString& FileName, QChar Delim)
{
    auto reader = std::make_unique<TCSVReader>(Delim);
    reader->LoadFile(FileName);
    return reader;
}

std::unique_ptr<TCSVReader> TCSVReader::FromText(const QString& Text, QChar Delim)
{
    auto reader = std::make_unique<TCSVReader>(Delim);
    reader->LoadText(Text);
    return reader;
}

void TCSVReader::AddLine(const QString& Line)
{
    TStringDynArray values = ParseCSVLine(Line, FDelim);
    // The header is copied here because the move below empties values.
    if (!FInit) {
        FLines = std::make_unique<TListOfStringArray>();
        FHeader = values;
        FInit = true;
    }
    FLines->push_back(std::move(values));
}

void TCSVReader::LoadFile(const QString& FileName)
{
    TTextFileReader reader(FileName);
    while (!reader.EndOfFile())
        AddLine(reader.ReadLine());
}

void TCSVReader::LoadText(const QString& Text)
{
    for (const QString& line : SplitTextLines(Text))
        AddLine(line);
}

void TCSVReader::CheckNumColumns(int NumCols, bool CheckAllLines) const
{
    if (!FLines || FLines->empty())
        throw Exception(QStringLiteral("One or more lines is required."));
    // Without CheckAllLines only row 0, the header, is checked.
    const size_t last = CheckAllLines ? FLines->size() : 1;
    for (size_t i = 0; i < last; ++i)
        if ((*FLines)[i].size() != size_t(NumCols))
            throw Exception(Format("Line %d does not have the expected number of values.", int(i)));
}

void TCSVReader::GetColumnIndexes(const QStringList& ColNames, TIntegerArray& Indexes) const
{
    if (ColNames.isEmpty())
        throw EArgumentException(QStringLiteral("ColNames must have one or more entries"));
    // Each row must hold exactly as many values as there are names, so an index found in the
    // header is valid in every row.
    CheckNumColumns(ColNames.size(), true);
    Indexes.assign(ColNames.size(), -1);
    for (qsizetype n = 0; n < ColNames.size(); ++n) {
        // Names may come in any order: header b,a with names a,b gives 1 and 0. Of equal header
        // texts the first one is taken.
        for (size_t h = 0; h < FHeader.size(); ++h)
            if (SameText(FHeader[h], ColNames[n])) {
                Indexes[n] = int32_t(h);
                break;
            }
        if (Indexes[n] < 0)
            throw Exception(Format("Unable to find expected column \"%s\"", ColNames[n]));
    }
}

} // namespace trv
