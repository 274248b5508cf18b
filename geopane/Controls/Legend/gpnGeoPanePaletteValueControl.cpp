/*
 * Draws a square colour swatch with a text label to its right. Layout derives the swatch from the
 * height and the margin, and painting reads that stored rectangle, so a change to either must go
 * through Layout first. Colour and label changes need just a repaint.
 */
#include "gpnGeoPanePaletteValueControl.h"

#include "trvAppExceptionHandler.h"
#include "trvGraphics.h"

#include <QPainter>

namespace gpn {

using namespace trv;

TGeoPanePaletteValueControl::TGeoPanePaletteValueControl(QWidget* Parent) : TBaseLegendControl(Parent)
{
    SetInstanceName("TGeoPanePaletteValueControl");
    resize(width(), 20);
    // Qt holds back the resize event until the widget is shown, so the swatch is placed here for
    // callers that ask for it earlier.
    Layout();
}

void TGeoPanePaletteValueControl::SetValueColor(TColor Value)
{
    if (Value == FValueColor)
        return;
    FValueColor = Value;
    update();
}

void TGeoPanePaletteValueControl::SetValueLabel(const QString& Value)
{
    if (Value == FValueLabel)
        return;
    FValueLabel = Value;
    update();
}

void TGeoPanePaletteValueControl::SetContentMargin(int Value)
{
    if (Value == FContentMargin)
        return;
    FContentMargin = Value;
    Layout();
    update();
}

void TGeoPanePaletteValueControl::Layout()
{
    // With height 20 and margin 2 the side is 16, and the swatch runs from 2 to 18 both ways.
    const int side = height() - 2 * FContentMargin;
    FColorRect = TRect{FContentMargin, FContentMargin, FContentMargin + side, FContentMargin + side};
    update();
}

void TGeoPanePaletteValueControl::resizeEvent(QResizeEvent* Event)
{
    TBaseLegendControl::resizeEvent(Event);
    trv::GuardHandler(this, [this] { Layout(); });
}

void TGeoPanePaletteValueControl::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(TColorConvert::ToARGB(clBtnFace)));
        const TRect& r = FColorRect;
        painter.setBrush(QColor::fromRgba(TColorConvert::ToARGB(FValueColor)));
        painter.setPen(QPen(QColor::fromRgba(TColorConvert::ToARGB(clBtnShadow)), 0));
        // QPainter outlines a rectangle one pixel beyond the width and height it is given, so a
        // 16-pixel swatch passes 15.
        painter.drawRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
        const QFontMetrics metrics = painter.fontMetrics();
        painter.setPen(QColor::fromRgba(TColorConvert::ToARGB(clWindowText)));
        // The y given to drawText is the baseline: half the text height above the swatch's middle,
        // then down by the ascent.
        painter.drawText(r.Right + 4,
                         r.Top + (r.Bottom - r.Top) / 2 - metrics.height() / 2 + metrics.ascent(),
                         FValueLabel);
    });
}

} // namespace gpn
