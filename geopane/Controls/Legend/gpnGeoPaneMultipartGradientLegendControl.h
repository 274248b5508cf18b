#pragma once

// The legend of a multipart gradient: one gradient legend per part, stacked
// by value with the highest at the top.

#include "gpnBaseLegendControl.h"
#include "gpnGeoPaneGradientLegendControl.h"
#include "gpnMultipartGradientColorCalculator.h"

#include <vector>

namespace gpn {

class TGeoPaneMultipartGradientLegendControl : public TBaseLegendControl
{
public:
    explicit TGeoPaneMultipartGradientLegendControl(QWidget* Parent = nullptr);
    static TGeoPaneMultipartGradientLegendControl*
    CreateComp(QWidget* AOwner, const IMultipartGradientColorCalculatorPtr& Calculator);

    IMultipartGradientColorCalculatorPtr MultipartGradient() const { return FMultipartGradient; }
    // On a change: new inner legends, one per part.
    void SetMultipartGradient(const IMultipartGradientColorCalculatorPtr& Value);
    // The inner legends (children of this control), in part order.
    const std::vector<TGeoPaneGradientLegendControl*>& InnerLegends() const { return FInnerLegends; }

    // Each part takes a share of the height in proportion to its range;
    // with an empty overall range the parts share the height evenly, the
    // last at the top.
    void Layout();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    std::vector<TGeoPaneGradientLegendControl*> FInnerLegends;
    IMultipartGradientColorCalculatorPtr FMultipartGradient;
};

} // namespace gpn
