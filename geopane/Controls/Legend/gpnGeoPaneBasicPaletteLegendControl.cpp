/*
 * Holds a basic palette calculator and rebuilds the legend items from it whenever another
 * calculator is set.
 */
#include "gpnGeoPaneBasicPaletteLegendControl.h"

namespace gpn {

TGeoPaneBasicPaletteLegendControl::TGeoPaneBasicPaletteLegendControl(QWidget* Parent)
    : TPaletteLegendControlBase(Parent)
{
    SetInstanceName("TGeoPaneBasicPaletteLegendControl");
}

TGeoPaneBasicPaletteLegendControl*
TGeoPaneBasicPaletteLegendControl::CreateComp(QWidget* AOwner,
                                              const IBasicPaletteColorCalculatorPtr& Calculator)
{
    auto* control = new TGeoPaneBasicPaletteLegendControl(AOwner);
    control->SetPalette(Calculator);
    return control;
}

void TGeoPaneBasicPaletteLegendControl::SetPalette(const IBasicPaletteColorCalculatorPtr& Value)
{
    if (Value == FPalette)
        return;
    FPalette = Value;
    // Cleared first, so that a null palette leaves an empty legend and not the entries of the
    // previous one.
    FItems.clear();
    if (FPalette)
        FItems = PaletteLegendPainter_GetItems(FPalette);
}

} // namespace gpn
