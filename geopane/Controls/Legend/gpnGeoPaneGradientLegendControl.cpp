/*
 * Shows a gradient calculator as a vertical bar by letting the shared legend painter draw into an
 * image that is then copied to the widget. Setters ignore an unchanged value; those that affect
 * geometry run Layout, which also asks for a repaint, while the others ask for the repaint
 * directly. A resize runs Layout too.
 */
#include "gpnGeoPaneGradientLegendControl.h"

#include "trvAppExceptionHandler.h"
#include "trvGraphics.h"

#include <QPainter>

namespace gpn {

using namespace trv;

TGeoPaneGradientLegendControl::TGeoPaneGradientLegendControl(QWidget* Parent) : TBaseLegendControl(Parent)
{
    SetInstanceName("TGeoPaneGradientLegendControl");
}

TGeoPaneGradientLegendControl*
TGeoPaneGradientLegendControl::CreateComp(QWidget* AOwner, const IGradientColorCalculatorPtr& Calculator)
{
    // AOwner becomes the Qt parent and deletes the control; without an owner that is left to the
    // caller.
    auto* control = new TGeoPaneGradientLegendControl(AOwner);
    control->SetGradient(Calculator);
    return control;
}

void TGeoPaneGradientLegendControl::SetBorderColor(TColor Value)
{
    if (Value == FBorderColor)
        return;
    FBorderColor = Value;
    update();
}

void TGeoPaneGradientLegendControl::SetTicks(TTicks Value)
{
    if (Value == FTicks)
        return;
    FTicks = Value;
    Layout();
}

void TGeoPaneGradientLegendControl::SetBarSize(int Value)
{
    if (Value == FBarSize)
        return;
    FBarSize = Value;
    Layout();
}

void TGeoPaneGradientLegendControl::SetGradient(const IGradientColorCalculatorPtr& Value)
{
    if (Value == FGradient)
        return;
    FGradient = Value;
    update();
}

void TGeoPaneGradientLegendControl::Layout()
{
    const int h = fontMetrics().height();
    FBarRect.Left = 0;
    FBarRect.Right = FBarSize;
    // Half a label height is kept free at an end that has a label, because that label is centred
    // on the bar's end. With height 300 and h 16, the bar runs from 8 to 292, the low label from
    // 284 to 300 and the high one from 0 to 16.
    FBarRect.Top = HasTick(FTicks, tkHigh) ? h / 2 : 0;
    FBarRect.Bottom = HasTick(FTicks, tkLow) ? height() - h / 2 : height();
    for (TTick tick : {tkLow, tkMid, tkHigh}) {
        TRect& r = FTickRects[tick];
        // Reset first, so a tick that was switched off does not keep its old rectangle.
        r = TRect{};
        if (!HasTick(FTicks, tick))
            continue;
        r.Left = FBarRect.Right + 4;
        r.Right = width();
        if (tick == tkLow)
            r.Top = FBarRect.Bottom - h / 2;
        else if (tick == tkMid)
            r.Top = FBarRect.Top + (FBarRect.Bottom - FBarRect.Top) / 2 - h / 2;
        else
            r.Top = FBarRect.Top - h / 2;
        r.Bottom = r.Top + h;
    }
    update();
}

void TGeoPaneGradientLegendControl::resizeEvent(QResizeEvent* Event)
{
    TBaseLegendControl::resizeEvent(Event);
    trv::GuardHandler(this, [this] { Layout(); });
}

void TGeoPaneGradientLegendControl::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QImage bitmap(size(), QImage::Format_ARGB32);
        // The outline follows the button text colour; BorderColor only
        // asks for a repaint.
        const TColor32 text = TColorConvert::ToARGB(clBtnText);
        // The painter works out its own bar and label places from the bitmap's size; FBarRect and
        // FTickRects play no part in the drawing.
        GradientLegendPainter_Paint(&bitmap, loVertical, FBarSize, FGradient, FTicks,
                                    TColorConvert::ToARGB(clBtnFace), text, text, font().family(),
                                    font().pointSize(), {}, "%.3f");
        QPainter(this).drawImage(0, 0, bitmap);
    });
}

} // namespace gpn
