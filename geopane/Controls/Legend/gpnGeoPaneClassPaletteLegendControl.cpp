/*
 * Holds a colour-class calculator and makes the legend items from it when a different one is set.
 */
#include "gpnGeoPaneClassPaletteLegendControl.h"

namespace gpn {

TGeoPaneClassPaletteLegendControl::TGeoPaneClassPaletteLegendControl(QWidget* Parent)
    : TPaletteLegendControlBase(Parent)
{
    SetInstanceName("TGeoPaneClassPaletteLegendControl");
}

TGeoPaneClassPaletteLegendControl*
TGeoPaneClassPaletteLegendControl::CreateComp(QWidget* AOwner, const IColorClassCalculatorPtr& Calculator)
{
    auto* control = new TGeoPaneClassPaletteLegendControl(AOwner);
    control->SetColorClasses(Calculator);
    return control;
}

void TGeoPaneClassPaletteLegendControl::SetColorClasses(const IColorClassCalculatorPtr& Value)
{
    // Compared by pointer: setting the same calculator again keeps the present items, even if its
    // classes have changed.
    if (Value == FColorClasses)
        return;
    FColorClasses = Value;
    FItems.clear();
    if (FColorClasses)
        FItems = PaletteLegendPainter_GetItems(FColorClasses);
}

} // namespace gpn
