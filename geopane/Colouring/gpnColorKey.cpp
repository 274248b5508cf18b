/*
 * Reads and writes colour keys, lists of named colours in a one-line text, and supplies the
 * low-level checks that the class list reader also uses. A key is read item by item: the quoted
 * name is measured first, the fixed-length colour part gives the item's end, and the cut-out piece
 * goes to TColorKeyItem::DeSerialize for the full check. Indices are 0-based except where the
 * escape helper wants a 1-based one.
 */
#include "gpnColorKey.h"

#include "trvEscape.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

namespace gpn {

using namespace trv;

namespace {

const QLatin1Char kOpen('(');
const QLatin1Char kQuote('"');
const QLatin1Char kColon(':');
const QLatin1Char kHash('#');
const QLatin1Char kClose(')');
const QLatin1Char kComma(',');

// Positions outside the text give false, so callers can probe ahead without checking the length
// first.
bool CharAt(const QString& Str, qsizetype Pos, QLatin1Char C)
{
    return Pos >= 0 && Pos < Str.size() && Str[Pos] == C;
}

// Blanks and control characters at both ends.
QString TrimControls(const QString& S)
{
    return Trim(S);
}

} // namespace

void ColorItemExpected(const QString& What)
{
    throw Exception(QStringLiteral("Expected: ") + What);
}

bool StartsColorItem(const QString& Str, qsizetype Pos)
{
    return CharAt(Str, Pos, kOpen) && CharAt(Str, Pos + 1, kQuote);
}

qsizetype ColorItemNameEnd(const QString& Str, qsizetype Pos)
{
    // CStyleEscapedGetLength takes the quote's 1-based position and raises
    // when the quote is not closed; a quote as the last character is that
    // case too.
    if (Pos + 2 >= Str.size())
        throw Exception(QStringLiteral("End of string reached without finding closing quote"));
    // The length includes both quotes. For ("ab": at Pos 0 the opening quote is at 1 and the
    // length is 4, so the result is 5, the colon.
    return Pos + 1 + CStyleEscapedGetLength(Str, int32_t(Pos + 2));
}

void CheckColorItemStart(const QString& Str)
{
    if (Str.isEmpty())
        throw EArgumentException(QStringLiteral("Str"));
    if (!CharAt(Str, 0, kOpen))
        ColorItemExpected(QStringLiteral("("));
    if (!CharAt(Str, 1, kQuote))
        ColorItemExpected(QStringLiteral("\""));
}

QString TColorKeyItem::Serialize() const
{
    return QStringLiteral("(\"%1\":%2)").arg(CStyleEscape(Name), Color32ToString(Color));
}

void TColorKeyItem::DeSerialize(const QString& Str)
{
    CheckColorItemStart(Str);
    const qsizetype colon = ColorItemNameEnd(Str, 0);
    if (!CharAt(Str, colon, kColon))
        ColorItemExpected(QStringLiteral(":"));
    const qsizetype hash = colon + 1;
    if (!CharAt(Str, hash, kHash))
        ColorItemExpected(QStringLiteral("#"));
    // Checked before the colour is cut out, since mid() would quietly return a shorter piece from
    // a truncated text.
    if (!CharAt(Str, hash + 9, kClose))
        ColorItemExpected(QStringLiteral(")"));
    // The name starts after the parenthesis and quote and ends before the closing quote: with the
    // colon at 5, two characters from index 2.
    const QString name = CStyleUnescape(Str.mid(2, colon - 3));
    // Name is set only after the colour has converted, so an error leaves the whole item
    // unchanged.
    Color = StringToColor32(Str.mid(hash, 9));
    Name = name;
}

QString TColorKey::Serialize()
{
    QString text;
    for (const TColorKeyItem& item : FColors) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += item.Serialize();
    }
    return text;
}

// The old items go first, and new ones are added as they are read, so when an item raises, those
// before it stay in the key.
void TColorKey::DeSerialize(const QString& Str)
{
    FColors.clear();
    // Only the ends are trimmed; a blank after a separating comma ends the reading.
    const QString text = TrimControls(Str);
    qsizetype pos = 0;
    while (pos < text.size() - 1 && StartsColorItem(text, pos)) {
        // Quote, ":", "#", eight digits and ")": the item's last character.
        const qsizetype close = ColorItemNameEnd(text, pos) + 10;
        TColorKeyItem item;
        item.DeSerialize(text.mid(pos, close - pos + 1));
        FColors.push_back(item);
        pos = close + 1;
        if (!CharAt(text, pos, kComma))
            break;
        ++pos;
    }
}

IColorKeyPtr TColorKeyFactory::GetObject()
{
    return std::make_shared<TColorKey>();
}

IColorKeyPtr TColorKeyFactory::GetObject(const TColorKeyItems& ColorKeys)
{
    auto key = std::make_shared<TColorKey>();
    key->GetColors() = ColorKeys;
    return key;
}

IColorKeyPtr TColorKeyFactory::GetObject(const IColorKeyPtr& Source)
{
    if (!Source)
        throw EArgumentNilException(QStringLiteral("Source"));
    // The overload taking items copies them, so the new key and Source can be edited
    // independently.
    return GetObject(Source->GetColors());
}

IColorKeyPtr TColorKeyFactory::GetObject(const QString& Str)
{
    auto key = std::make_shared<TColorKey>();
    key->DeSerialize(Str);
    return key;
}

} // namespace gpn
