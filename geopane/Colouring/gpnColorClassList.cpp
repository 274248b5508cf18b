/*
 * Finds the colour class for a value and converts classes to and from their one-line text. Reading
 * a list cuts the text into one piece per class, using the name scanner shared with the colour
 * keys, and each piece is then checked and converted by TColorClass::DeSerialize. The factory
 * overloads build lists that own separate copies of the classes they are given.
 */
#include "gpnColorClassList.h"

#include "gpnColorKey.h"
#include "gpnNumberText.h"

#include "trvEscape.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <cmath>

namespace gpn {

using namespace trv;

namespace {

// A start at or past the end gives -1, so callers need only test for a negative result.
qsizetype IndexOfFrom(const QString& Str, QLatin1Char C, qsizetype From)
{
    return From < Str.size() ? Str.indexOf(C, From) : -1;
}

// A bound beyond the float range would read as infinite and then be written
// as "inf", which no reader takes back: refused here.
float ReadClassNumber(const QString& Text)
{
    // Read as a double first so that overflow shows: 1e39 is finite here but infinite as a float,
    // and raises.
    const double value = StrToFloatPointFirst(Text);
    const float bound = float(value);
    if (std::isinf(bound) && !std::isinf(value))
        throw EConvertError(
            QStringLiteral("Class bound '%1' is outside the range of a single-precision number").arg(Text));
    return bound;
}

} // namespace

// The bounds are stored as given; with MinVal above MaxVal, InRange holds for no value.
TColorClass::TColorClass(const QString& Name, float MinVal, float MaxVal, TColor32 Color)
    : FName(Name), FMinValue(MinVal), FColor(Color), FMaxValue(MaxVal)
{}

TValueRange TColorClass::GetRange() const
{
    return TValueRange::Create(FMinValue, FMaxValue);
}

QString TColorClass::GetLabel() const
{
    if (!Trim(FName).isEmpty())
        return FName;
    return GetRange().ToString();
}

QString TColorClass::Serialize() const
{
    // The multi-argument arg() fills all places in one pass, so a "%2" inside a name stays as
    // text. Bounds are rounded to four decimals: 1.00004 reads back as 1.
    return QStringLiteral("(\"%1\":%2:%3:%4)")
        .arg(CStyleEscape(FName), FormatPointFloat("%.4f", FMinValue), FormatPointFloat("%.4f", FMaxValue),
             Color32ToString(FColor));
}

void TColorClass::DeSerialize(const QString& Str)
{
    CheckColorItemStart(Str);
    // The name is skipped as a quoted unit, so colons inside it are not taken for separators.
    const qsizetype colon1 = ColorItemNameEnd(Str, 0);
    if (colon1 >= Str.size() || Str[colon1] != QLatin1Char(':'))
        ColorItemExpected(QStringLiteral(":"));
    const qsizetype colon2 = IndexOfFrom(Str, QLatin1Char(':'), colon1 + 1);
    if (colon2 < 0)
        ColorItemExpected(QStringLiteral(":"));
    const qsizetype colon3 = IndexOfFrom(Str, QLatin1Char(':'), colon2 + 1);
    if (colon3 < 0)
        ColorItemExpected(QStringLiteral(":"));
    // "#" and eight digits follow the third colon. In ("a":0:1:#FF0000FF) that colon is at 8, so
    // the closing parenthesis must be at 18.
    const qsizetype close = colon3 + 10;
    if (close >= Str.size() || Str[close] != QLatin1Char(')'))
        ColorItemExpected(QStringLiteral(")"));
    const QString name = CStyleUnescape(Str.mid(2, colon1 - 3));
    const float minValue = ReadClassNumber(Str.mid(colon1 + 1, colon2 - colon1 - 1));
    const float maxValue = ReadClassNumber(Str.mid(colon2 + 1, colon3 - colon2 - 1));
    const TColor32 color = StringToColor32(Str.mid(colon3 + 1, 9));
    // Fields are assigned only after every conversion has succeeded, so an error leaves the class
    // as it was.
    FName = name;
    FMinValue = minValue;
    FMaxValue = maxValue;
    FColor = color;
}

// Both bounds are inclusive and the first match wins: with classes 0-10 and 10-20, the value 10
// gets whichever is earlier in the list. Under orpClosestMatch only values beyond the outer ends
// are matched: with 0-10 and 20-30, -5 gives the first and 35 the second, but 15 lies in a gap and
// gives nullptr. NaN fails every comparison and gives nullptr too.
TColorClass* TColorClasses::GetClass(float Value, TOutOfRangePolicy OutOfRangePolicy)
{
    if (FColorClasses.empty())
        return nullptr;
    for (const auto& colorClass : FColorClasses)
        if (colorClass->InRange(Value))
            return colorClass.get();
    if (OutOfRangePolicy == orpReturnNil)
        return nullptr;
    // The classes need not be sorted, so both ends are searched for; on equal bounds the earlier
    // class is kept.
    TColorClass* lowest = FColorClasses.front().get();
    TColorClass* highest = lowest;
    for (const auto& colorClass : FColorClasses) {
        if (colorClass->MinValue() < lowest->MinValue())
            lowest = colorClass.get();
        if (colorClass->MaxValue() > highest->MaxValue())
            highest = colorClass.get();
    }
    if (Value <= lowest->MinValue())
        return lowest;
    if (Value >= highest->MaxValue())
        return highest;
    return nullptr;
}

QString TColorClasses::Serialize()
{
    return SerializeColorClasses(FColorClasses);
}

void TColorClasses::DeSerialize(const QString& Str)
{
    FColorClasses.clear();
    for (const TColorClass& colorClass : DeSerializeColorClasses(Str))
        FColorClasses.push_back(std::make_unique<TColorClass>(colorClass));
}

QString SerializeColorClasses(const TColorClassArray& ColorClasses)
{
    QString text;
    for (const TColorClass& colorClass : ColorClasses) {
        // A class's text is never empty, so empty text here means the first class.
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += colorClass.Serialize();
    }
    return text;
}

QString SerializeColorClasses(const TColorClassOwningList& ColorClasses)
{
    QString text;
    for (const auto& colorClass : ColorClasses) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += colorClass->Serialize();
    }
    return text;
}

// The text is not trimmed, so a leading blank yields an empty result. A comma after the last class
// is accepted, because the loop then finds no further start.
TColorClassArray DeSerializeColorClasses(const QString& Str)
{
    TColorClassArray result;
    qsizetype pos = 0;
    while (pos < Str.size() - 1 && StartsColorItem(Str, pos)) {
        const qsizetype colon = ColorItemNameEnd(Str, pos);
        if (colon >= Str.size() || Str[colon] != QLatin1Char(':'))
            ColorItemExpected(QStringLiteral(":"));
        // Searching from the colon after the name keeps a ")" inside the name from ending the
        // piece.
        const qsizetype close = IndexOfFrom(Str, QLatin1Char(')'), colon + 1);
        if (close < 0)
            ColorItemExpected(QStringLiteral(")"));
        TColorClass colorClass;
        colorClass.DeSerialize(Str.mid(pos, close - pos + 1));
        result.push_back(colorClass);
        pos = close + 1;
        if (pos >= Str.size() || Str[pos] != QLatin1Char(','))
            break;
        ++pos;
    }
    return result;
}

IColorClassesPtr TColorClassesFactory::GetObject()
{
    return std::make_shared<TColorClasses>();
}

IColorClassesPtr TColorClassesFactory::GetObject(const TColorClassArray& ColorClasses)
{
    auto list = std::make_shared<TColorClasses>();
    for (const TColorClass& colorClass : ColorClasses)
        list->GetClasses().push_back(std::make_unique<TColorClass>(colorClass));
    return list;
}

// Each class is copied into a new object, so later edits to either list do not reach the other.
IColorClassesPtr TColorClassesFactory::GetObject(const IColorClassesPtr& Source)
{
    if (!Source)
        throw EArgumentNilException(QStringLiteral("Source"));
    auto list = std::make_shared<TColorClasses>();
    for (const auto& colorClass : Source->GetClasses())
        list->GetClasses().push_back(std::make_unique<TColorClass>(*colorClass));
    return list;
}

IColorClassesPtr TColorClassesFactory::GetObject(const QString& Str)
{
    auto list = std::make_shared<TColorClasses>();
    list->DeSerialize(Str);
    return list;
}

} // namespace gpn
