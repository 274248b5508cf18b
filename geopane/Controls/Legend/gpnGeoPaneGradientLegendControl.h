#pragma once

// The legend of a gradient calculator: a vertical colour bar with value
// labels beside it.

#include "gpnBaseLegendControl.h"
#include "gpnGradientLegendPainter.h"

#include "trvColor.h"
#include "trvType.h"

namespace gpn {

class TGeoPaneGradientLegendControl : public TBaseLegendControl
{
public:
    explicit TGeoPaneGradientLegendControl(QWidget* Parent = nullptr);
    static TGeoPaneGradientLegendControl* CreateComp(QWidget* AOwner,
                                                     const IGradientColorCalculatorPtr& Calculator);

    int GetSuggestedHeight() override { return 300; }

    trv::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(trv::TColor Value);
    TTicks Ticks() const { return FTicks; }
    void SetTicks(TTicks Value);
    int BarSize() const { return FBarSize; }
    void SetBarSize(int Value);
    const trv::TRect& BarRect() const { return FBarRect; }
    const trv::TRect& TickRect(TTick Tick) const { return FTickRects[Tick]; }
    IGradientColorCalculatorPtr Gradient() const { return FGradient; }
    void SetGradient(const IGradientColorCalculatorPtr& Value);

    // Places the bar and the low, middle and high label rectangles.
    void Layout();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    trv::TColor FBorderColor = trv::clBtnShadow;
    int FBarSize = 24;
    TTicks FTicks = AllTicks;
    IGradientColorCalculatorPtr FGradient;
    trv::TRect FBarRect;
    trv::TRect FTickRects[5];
};

} // namespace gpn
