/*
 * Converts font styles, anchors, sizes and rectangles to short texts and back. The two flag types
 * share one pair of templates driven by a letter table, so writing and reading cannot disagree on
 * a letter. Sizes and rectangles are comma-separated integers whose number of parts is checked
 * before conversion.
 */
#include "trvControlStringConversion.h"

#include "trvFormat.h"
#include "trvSysUtils.h"

namespace trv {

namespace {

template <typename Flag> struct Letter
{
    Flag Member;
    char Text;
};

// The order of the entries is the order of the letters in the text: italic and bold together give
// "BI".
constexpr Letter<TFontStyle> kStyleLetters[] = {
    {fsBold, 'B'}, {fsItalic, 'I'}, {fsUnderline, 'U'}, {fsStrikeOut, 'S'}};
constexpr Letter<TAnchorKind> kAnchorLetters[] = {
    {akLeft, 'L'}, {akTop, 'T'}, {akRight, 'R'}, {akBottom, 'B'}};

template <typename Flag, size_t N> QString SetToString(QFlags<Flag> set, const Letter<Flag> (&letters)[N])
{
    QString text;
    for (const auto& l : letters)
        if (set.testFlag(l.Member))
            text += QLatin1Char(l.Text);
    return text;
}

// Order and repeats do not matter, and unknown characters are skipped: "IxBB" gives bold and
// italic, while "b" gives an empty set.
template <typename Flag, size_t N>
QFlags<Flag> StringToSet(const QString& text, const Letter<Flag> (&letters)[N])
{
    QFlags<Flag> set;
    for (const auto& l : letters)
        if (text.contains(QLatin1Char(l.Text)))
            set |= l.Member;
    return set;
}

} // namespace

QString FontStylesToString(TFontStyles Styles)
{
    return SetToString(Styles, kStyleLetters);
}

TFontStyles StringToFontStyles(const QString& Text)
{
    return StringToSet(Text, kStyleLetters);
}

QString AnchorsToString(TAnchors Anchors)
{
    return SetToString(Anchors, kAnchorLetters);
}

TAnchors StringToAnchors(const QString& Text)
{
    return StringToSet(Text, kAnchorLetters);
}

QString SizeToString(const QSize& Size)
{
    return Format("%d,%d", Size.width(), Size.height());
}

QSize StringToSize(const QString& Text)
{
    const QStringList parts = Text.split(QLatin1Char(','));
    if (parts.size() != 2)
        throw EConvertError(QStringLiteral("String is not a valid Size string"));
    // An empty part still counts, so "10," passes the check above and its second part goes to
    // StrToInt as an empty text.
    return QSize(StrToInt(parts[0]), StrToInt(parts[1]));
}

QString RectToString(const QRect& Rect)
{
    return Format("%d,%d,%d,%d", Rect.left(), Rect.top(), Rect.right(), Rect.bottom());
}

QRect StringToRect(const QString& Text)
{
    const QStringList parts = Text.split(QLatin1Char(','));
    if (parts.size() != 4)
        throw EConvertError(QStringLiteral("String is not a valid Rect string"));
    // Converted one at a time, so that with several bad parts the leftmost one raises.
    const int left = StrToInt(parts[0]);
    const int top = StrToInt(parts[1]);
    const int right = StrToInt(parts[2]);
    const int bottom = StrToInt(parts[3]);
    // QRect's right and bottom are inclusive: a rectangle at 0,0 of 100 by 50 is written
    // "0,0,99,49", and this corner constructor restores the same width and height.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace trv
