/*
 * Builds one child gradient legend per part and places the children by value over the control's
 * height. Setting another calculator replaces all the children and lays them out; a resize only
 * moves them. Children and parts are matched by index, so both lists must keep the same order.
 */
#include "gpnGeoPaneMultipartGradientLegendControl.h"

#include "trvAppExceptionHandler.h"

#include <cmath>

namespace gpn {

TGeoPaneMultipartGradientLegendControl::TGeoPaneMultipartGradientLegendControl(QWidget* Parent)
    : TBaseLegendControl(Parent)
{
    SetInstanceName("TGeoPaneMultipartGradientLegendControl");
}

TGeoPaneMultipartGradientLegendControl*
TGeoPaneMultipartGradientLegendControl::CreateComp(QWidget* AOwner,
                                                   const IMultipartGradientColorCalculatorPtr& Calculator)
{
    auto* control = new TGeoPaneMultipartGradientLegendControl(AOwner);
    control->SetMultipartGradient(Calculator);
    return control;
}

void TGeoPaneMultipartGradientLegendControl::SetMultipartGradient(
    const IMultipartGradientColorCalculatorPtr& Value)
{
    if (Value == FMultipartGradient)
        return;
    // Deleting a child also takes it out of this widget's child list, so Qt does not delete it a
    // second time.
    for (TGeoPaneGradientLegendControl* inner : FInnerLegends)
        delete inner;
    FInnerLegends.clear();
    FMultipartGradient = Value;
    if (FMultipartGradient)
        for (const IGradientColorCalculatorPtr& part : FMultipartGradient->GetGradients()) {
            auto* inner = TGeoPaneGradientLegendControl::CreateComp(this, part);
            // A child added to a parent that is already visible stays hidden until it is shown.
            inner->show();
            FInnerLegends.push_back(inner);
        }
    Layout();
}

void TGeoPaneMultipartGradientLegendControl::Layout()
{
    if (!FMultipartGradient)
        return;
    const TGradientColorCalculators& parts = FMultipartGradient->GetGradients();
    const double mn = FMultipartGradient->GetMinVal(), mx = FMultipartGradient->GetMaxVal();
    const int count = int(FInnerLegends.size());
    // The part list is live and may have changed length since the children were made, so both
    // lengths limit the loop.
    for (int i = 0; i < count && i < int(parts.size()); ++i) {
        int top, bottom;
        if (mx != mn && parts[size_t(i)]) {
            // High values go to the top: in a range of 0 to 100 and a height of 200, a part from
            // 25 to 50 runs from 100 to 150. Parts that share a bound get the same rounded pixel
            // there, so they meet without a gap.
            top = int(std::nearbyint((1 - (parts[size_t(i)]->GetMaxVal() - mn) / (mx - mn)) * height()));
            bottom = int(std::nearbyint((1 - (parts[size_t(i)]->GetMinVal() - mn) / (mx - mn)) * height()));
        } else {
            // Also used for a null part. With three parts and a height of 300, the first runs from
            // 200 to 300.
            top = height() * (count - 1 - i) / count;
            bottom = height() * (count - i) / count;
        }
        FInnerLegends[size_t(i)]->setGeometry(0, top, width() - 1, bottom - top);
    }
}

void TGeoPaneMultipartGradientLegendControl::resizeEvent(QResizeEvent* Event)
{
    TBaseLegendControl::resizeEvent(Event);
    trv::GuardHandler(this, [this] { Layout(); });
}

} // namespace gpn
