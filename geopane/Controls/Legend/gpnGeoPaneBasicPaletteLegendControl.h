#pragma once

// The legend of a basic palette calculator: one box per colour-key item.

#include "gpnPaletteLegendControlBase.h"

namespace gpn {

class TGeoPaneBasicPaletteLegendControl : public TPaletteLegendControlBase
{
public:
    explicit TGeoPaneBasicPaletteLegendControl(QWidget* Parent = nullptr);
    static TGeoPaneBasicPaletteLegendControl* CreateComp(QWidget* AOwner,
                                                         const IBasicPaletteColorCalculatorPtr& Calculator);

    IBasicPaletteColorCalculatorPtr Palette() const { return FPalette; }
    // On a change: the entries are made again (changes inside the same
    // calculator are seen only when a new one is set). No repaint.
    void SetPalette(const IBasicPaletteColorCalculatorPtr& Value);

private:
    IBasicPaletteColorCalculatorPtr FPalette;
};

} // namespace gpn
