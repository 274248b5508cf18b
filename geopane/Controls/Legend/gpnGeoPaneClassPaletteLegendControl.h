#pragma once

// The legend of a colour-class calculator: one box per class.

#include "gpnPaletteLegendControlBase.h"

namespace gpn {

class TGeoPaneClassPaletteLegendControl : public TPaletteLegendControlBase
{
public:
    explicit TGeoPaneClassPaletteLegendControl(QWidget* Parent = nullptr);
    static TGeoPaneClassPaletteLegendControl* CreateComp(QWidget* AOwner,
                                                         const IColorClassCalculatorPtr& Calculator);

    IColorClassCalculatorPtr ColorClasses() const { return FColorClasses; }
    // On a change: the entries are made again. No repaint.
    void SetColorClasses(const IColorClassCalculatorPtr& Value);

private:
    IColorClassCalculatorPtr FColorClasses;
};

} // namespace gpn
