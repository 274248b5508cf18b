#pragma once

#include <QFlags>
#include <QRect>
#include <QSize>
#include <QString>

namespace trv {

enum TFontStyle
{
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8
};
using TFontStyles = QFlags<TFontStyle>;

enum TAnchorKind
{
    akLeft = 0x1,
    akTop = 0x2,
    akRight = 0x4,
    akBottom = 0x8
};
using TAnchors = QFlags<TAnchorKind>;

// "BIUS" letters of the members in that order; reading takes any upper-case
// letter anywhere and ignores everything else.
QString FontStylesToString(TFontStyles Styles);
TFontStyles StringToFontStyles(const QString& Text);

// "LTRB" letters of the members in that order, read the same way.
QString AnchorsToString(TAnchors Anchors);
TAnchors StringToAnchors(const QString& Text);

// "width,height". EConvertError "String is not a valid Size string" without
// exactly two parts; a part that is no integer fails as StrToInt does.
QString SizeToString(const QSize& Size);
QSize StringToSize(const QString& Text);

// "Left,Top,Right,Bottom": two corners, so QRect's right() and bottom() are
// written and read as they are.
QString RectToString(const QRect& Rect);
QRect StringToRect(const QString& Text);

} // namespace trv

Q_DECLARE_OPERATORS_FOR_FLAGS(trv::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(trv::TAnchors)
