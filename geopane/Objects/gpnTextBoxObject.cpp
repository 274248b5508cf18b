/*
 * Keeps a text with its font, colour and alignment, and paints it wrapped inside the item's
 * rectangle. The setters go through SetAndNotify, so storing an equal value causes no
 * notification, while the constructors write the fields directly. Paint derives the QFont and the
 * alignment flags from the fields on each call, so there is no cached font to refresh after a
 * change.
 */
#include "gpnTextBoxObject.h"

#include "gpnGeneralOptionsObjectDialog.h"

#include "trvGR32Utils.h"

#include <QFont>
#include <QPainter>

namespace gpn {

using namespace trv;

TTextBoxObjectLayerItem::TTextBoxObjectLayerItem(TObjectMapLayer* Layer) : TBaseObjectLayerItem(Layer)
{
    SetGrabberOptions({goResizable});
    SetRect(MakeRect(0, 0, 120, 40));
}

TTextBoxObjectLayerItem::TTextBoxObjectLayerItem(TObjectMapLayer* Layer, const QString& Text,
                                                 const QString& FontName, int32_t FontSize, TColor Color,
                                                 TFontStyles FontStyles, TAlignment TextAlign)
    : TTextBoxObjectLayerItem(Layer)
{
    FText = Text;
    FFont = FontName;
    FFontSize = FontSize;
    FColor = Color;
    FFontStyles = FontStyles;
    FTextAlign = TextAlign;
}

void TTextBoxObjectLayerItem::SetText(const QString& Value)
{
    SetAndNotify(FText, Value);
}

void TTextBoxObjectLayerItem::SetFont(const QString& Value)
{
    SetAndNotify(FFont, Value);
}

void TTextBoxObjectLayerItem::SetFontSize(int32_t Value)
{
    SetAndNotify(FFontSize, Value);
}

void TTextBoxObjectLayerItem::SetFontStyles(TFontStyles Value)
{
    SetAndNotify(FFontStyles, Value);
}

void TTextBoxObjectLayerItem::SetTextAlign(TAlignment Value)
{
    SetAndNotify(FTextAlign, Value);
}

void TTextBoxObjectLayerItem::SetColor(TColor Value)
{
    SetAndNotify(FColor, Value);
}

QString TTextBoxObjectLayerItem::GetObjectType() const
{
    const QString text = QStringLiteral("Text: %1").arg(FText);
    // The prefix takes 6 characters, so a text of up to 24 is shown whole. A longer one keeps its
    // first 21, giving 27 + 3 = 30 in all.
    if (text.size() > 30)
        return text.left(27) + QStringLiteral("...");
    return text;
}

void TTextBoxObjectLayerItem::SetDefaultGeneralOptions(TGeneralOptions& Options)
{
    Options.SetBgColor(0xC8FFFFFF);
}

QFont TTextBoxObjectLayerItem::PaintFont() const
{
    QFont font(FFont);
    // Qt requires a point size above 0; the initial FFontSize of 0 leaves QFont's default size in
    // place.
    if (FFontSize > 0)
        font.setPointSize(FFontSize);
    font.setBold(FFontStyles.testFlag(fsBold));
    font.setItalic(FFontStyles.testFlag(fsItalic));
    font.setUnderline(FFontStyles.testFlag(fsUnderline));
    font.setStrikeOut(FFontStyles.testFlag(fsStrikeOut));
    return font;
}

Qt::Alignment QtAlignment(TAlignment Align)
{
    switch (Align) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    // Left, like a value outside the enum, ends at the return below.
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

void TTextBoxObjectLayerItem::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseObjectLayerItem::Paint(World, Viewport, Canvas);
    // Keeps the text's font and pen from leaking into the grabbers and whatever is painted on this
    // canvas afterwards.
    Canvas.save();
    Canvas.setFont(PaintFont());
    Canvas.setPen(QColor::fromRgba(Color32(FColor)));
    const TRect& r = Rect();
    // Qt::TextDontClip is not set, so lines that do not fit the height are cut off at the
    // rectangle.
    Canvas.drawText(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)),
                    int(QtAlignment(FTextAlign) | Qt::AlignTop | Qt::TextWordWrap), FText);
    Canvas.restore();
    PaintGrabbers(Canvas);
}

} // namespace gpn
