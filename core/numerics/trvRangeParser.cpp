/*
 * Turns a list text into inclusive integer ranges and expands them into values. Construction does
 * the parsing and checking: the text is cut at commas, each element at its separator, each part
 * becomes a number or a list position, and finally the ranges are compared with each other. A
 * constructed object therefore holds forward-running ranges without overlap, in text order. The
 * static Try and Test functions turn exceptions into false.
 */
#include "trvRangeParser.h"

#include "trvString.h"
#include "trvSysUtils.h"

namespace trv {

namespace {

// A code that cannot appear in typed text stands for the range separator.
const QChar RangeSeparator(0xE000);

// Being noreturn lets PositionInList end in this call without a return value.
[[noreturn]] void SyntaxError()
{
    throw Exception(QStringLiteral("Syntax error"));
}

int32_t PositionInList(const QString& Part, const QStringList& List)
{
    // The first match wins, so a repeated name gives its lowest position, counted from 0.
    for (qsizetype i = 0; i < List.size(); ++i)
        if (SameText(List[i], Part))
            return static_cast<int32_t>(i);
    SyntaxError();
}

// A decimal integer, optionally signed: the platform's conversion alone
// would also take "$10" and "0x10" as hexadecimal.
int32_t DecimalInteger(const QString& Part)
{
    qsizetype i = Part.startsWith(QLatin1Char('-')) || Part.startsWith(QLatin1Char('+')) ? 1 : 0;
    // False at once for an empty part or a lone sign, for which the loop would find nothing to
    // reject.
    bool digits = i < Part.size();
    for (; i < Part.size(); ++i)
        digits = digits && IsNumberChar(Part[i]);
    if (!digits)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Part));
    return StrToInt(Part);
}

} // namespace

QString TRange::ToString() const
{
    if (First == Last)
        return QString::number(First);
    // The blank after the hyphen lets ParseText read the text back as a range, as in "-3 - 4".
    return QString::asprintf("%d - %d", First, Last);
}

TRangeParser::TRangeParser(const QString& RangeString)
{
    ParseText(RangeString, nullptr);
}

TRangeParser::TRangeParser(const QString& RangeString, const QStringList& List)
{
    ParseText(RangeString, &List);
}

void TRangeParser::ParseText(const QString& RangeString, const QStringList* List)
{
    QString Text = RangeString;
    // In "-5 - -2" only the middle hyphen has a blank after it, so the parts are -5 and -2.
    Text.replace(QStringLiteral("- "), QString(RangeSeparator) + QLatin1Char(' '));
    const auto Value = [List](const QString& Part) {
        return List ? PositionInList(Part, *List) : DecimalInteger(Part);
    };
    for (const QString& Element : Text.split(QLatin1Char(','))) {
        const TStringDynArray Parts = SplitString(Element, RangeSeparator, true);
        if (Parts.empty() || Parts.size() > 2 || Parts.front().isEmpty())
            SyntaxError();
        // A single part is both front and back, so "7" becomes the range 7 to 7.
        const TRange Range{Value(Parts.front()), Value(Parts.back())};
        if (Range.Last < Range.First)
            throw Exception(QStringLiteral("Syntax Error"));
        FRanges.push_back(Range);
    }
    for (size_t i = 0; i < FRanges.size(); ++i)
        for (size_t j = i + 1; j < FRanges.size(); ++j) {
            // Ends are inclusive: "1 - 5, 5 - 8" fails as 5 >= 5, while "1 - 5, 6 - 8" passes.
            const TRange& Lower = FRanges[i].First <= FRanges[j].First ? FRanges[i] : FRanges[j];
            const TRange& Upper = &Lower == &FRanges[i] ? FRanges[j] : FRanges[i];
            if (Lower.First == Upper.First || Lower.Last >= Upper.First)
                SyntaxError();
        }
}

TIntegerArray TRangeParser::ToValuesArray() const
{
    TIntegerArray Values;
    // The 64-bit counter can step past a Last of 2147483647, where a 32-bit one would overflow.
    for (const TRange& Range : FRanges)
        for (int64_t V = Range.First; V <= Range.Last; ++V)
            Values.push_back(static_cast<int32_t>(V));
    return Values;
}

bool TRangeParser::TryToValuesArray(TIntegerArray& Values) const
{
    Values.clear();
    // Ranges that parsed can still fail here, when a very wide one needs more memory than there
    // is.
    try {
        Values = ToValuesArray();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TIntegerArray TRangeParser::Parse(const QString& RangeString)
{
    return TRangeParser(RangeString).ToValuesArray();
}

bool TRangeParser::TryParse(const QString& RangeString, TIntegerArray& Values)
{
    Values.clear();
    try {
        Values = Parse(RangeString);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRangeParser::TestRangeString(const QString& RangeString)
{
    try {
        TRangeParser Parser(RangeString);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace trv
