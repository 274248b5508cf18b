#pragma once

// Fields the colour-entry dialogs share: the full-range line with the min
// and max boxes, and the colour swatch that opens the colour chooser.

#include "trvValueRange.h"
#include "trwColorChooser.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace trw {
class TColor32Button;
}

namespace gpn {

struct TRangeFields
{
    QLabel* FullRange = nullptr;
    QLineEdit* Min = nullptr;
    QLineEdit* Max = nullptr;
};

// "Full range: " with its label, "Min value:" and "Max value:" with their
// boxes, in rows Row to Row + 2 of Grid.
TRangeFields AddRangeRows(QGridLayout* Grid, int Row, QWidget* Owner);
// "%.3f - %.3f" in the user's number format.
QString FormatFullRange(const trv::TValueRange& Range);
// Both boxes hold numbers.
bool RangeBoxesRead(const TRangeFields& Fields);

// The colour-entry dialogs' font: "Tahoma" at 11 pixels (fontconfig picks
// the installed stand-in).
void UseDialogFont(QWidget* Dialog);

// A swatch for a colour with opacity, shown over a checkerboard.
trw::TColor32Button* NewColorSwatch(QWidget* Owner);
// The chooser preset with the swatch's colour; true when the user confirmed
// (and the swatch changed to the choice).
bool ChooseSwatchColor(trw::IColorChooser& Chooser, trw::TColor32Button& Swatch);

} // namespace gpn
