#pragma once

// What the basic palette and colour-class legend controls share: their
// entries, their height and their painting as a vertical list of boxes.

#include "gpnBaseLegendControl.h"
#include "gpnPaletteLegendPainter.h"

namespace gpn {

class TPaletteLegendControlBase : public TBaseLegendControl
{
public:
    explicit TPaletteLegendControlBase(QWidget* Parent = nullptr) : TBaseLegendControl(Parent) {}

    const TPaletteValueColorItems& Items() const { return FItems; }
    // 20 pixels per entry.
    int GetSuggestedHeight() override;

protected:
    void paintEvent(QPaintEvent* Event) override;

    TPaletteValueColorItems FItems;
};

} // namespace gpn
