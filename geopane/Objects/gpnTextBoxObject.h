#pragma once

// A text box decoration: word-wrapped text in one font, aligned left, centre
// or right inside the item's rectangle.

#include "gpnObjectMapLayer.h"

#include "trvColor.h"
#include "trvControlStringConversion.h"

namespace gpn {

class TGeneralOptions;

enum TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};

class TTextBoxObjectLayerItem : public TBaseObjectLayerItem
{
public:
    // (0, 0)-(120, 40), resizable; empty text, no font name, size 0, black,
    // no styles, left-aligned.
    explicit TTextBoxObjectLayerItem(TObjectMapLayer* Layer);
    // The same, then the six values stored without notification.
    TTextBoxObjectLayerItem(TObjectMapLayer* Layer, const QString& Text, const QString& FontName,
                            int32_t FontSize, trv::TColor Color, trv::TFontStyles FontStyles,
                            TAlignment TextAlign);

    const QString& Text() const { return FText; }
    void SetText(const QString& Value);
    const QString& Font() const { return FFont; }
    void SetFont(const QString& Value);
    int32_t FontSize() const { return FFontSize; }
    void SetFontSize(int32_t Value);
    trv::TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(trv::TFontStyles Value);
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment Value);
    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);

    // "Text: " and the text, cut to 27 characters and "..." beyond 30.
    QString GetObjectType() const override;
    QString GetObjectClassType() const override { return QStringLiteral("TEXT"); }
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;

    // The general options a new text box starts from.
    static void SetDefaultGeneralOptions(TGeneralOptions& Options);

    // The font the item paints with.
    QFont PaintFont() const;

private:
    trv::TFontStyles FFontStyles;
    int32_t FFontSize = 0;
    trv::TColor FColor = trv::clBlack;
    QString FFont;
    QString FText;
    TAlignment FTextAlign = taLeftJustify;
};

// Qt's alignment flag for a text alignment.
Qt::Alignment QtAlignment(TAlignment Align);

} // namespace gpn
