#pragma once

// Draws the legend of a basic palette or of colour classes into an image: a
// list of colour boxes with labels.

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnLegendObjectUtils.h"

#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

namespace gpn {

struct TPaletteValueColorItem
{
    QString Text;
    TColor32 Color = 0;

    bool operator==(const TPaletteValueColorItem&) const = default;
};

using TPaletteValueColorItems = std::vector<TPaletteValueColorItem>;

// Whether the entry at Index of the full list is drawn.
using TPalettePainterFilterCallback = std::function<bool(int Index, const TPaletteValueColorItem& Item)>;

// One entry per key item: "NODATA" for a reserved first item, else the
// item's name, or the range of its class "%.3f - %.3f" when it has none.
TPaletteValueColorItems PaletteLegendPainter_GetItems(const IBasicPaletteColorCalculatorPtr& Calculator);
// One entry per class: its label and colour.
TPaletteValueColorItems PaletteLegendPainter_GetItems(const IColorClassCalculatorPtr& Calculator);

// BoxSize + 2 x Margin + Spacing: one row of a vertical legend.
int PaletteLegendPainter_GetItemHeight(int BoxSize, int Margin, int Spacing);

// Where one entry of a horizontal legend goes: its box, its label's text
// rectangle, and the label as drawn (empty, with an empty rectangle, for an
// entry left unlabelled; shortened with an ellipsis only when the label is
// wider than the bitmap on its own).
struct TPaletteLegendCell
{
    QRect Box;
    QRect Label;
    QString Text;
};

using TPaletteLegendCells = std::vector<TPaletteLegendCell>;

// The horizontal layout of the entries in a bitmap BitmapWidth wide: a
// centred row of columns as wide as the widest label (or the box) plus
// Spacing; when those would not fit, columns of an equal share of the width
// with labels alternating above and below the boxes, every label kept
// inside the bitmap. Labels that share a row always keep at least a space's
// width (or Spacing, if wider) between them, so that two class bounds never
// read as one number. Labels are never cut to fit a crowded row: when a row
// has no room for its whole labels, only every other entry is labelled
// (each class label names both its bounds, so the bounds all still show),
// else every third, and so on. Only when a single label is wider than the
// bitmap are the labels shortened, the longest first.
TPaletteLegendCells PaletteLegendPainter_GetHorizontalLayout(int BitmapWidth, const QFontMetrics& Metrics,
                                                             const TPaletteValueColorItems& Entries,
                                                             int BoxSize, int Spacing, int Margin);

// Raises the argument-nil error for a missing bitmap.
void PaletteLegendPainter_Paint(QImage* Bitmap, TLegendOrientation Orientation,
                                const TPaletteValueColorItems& Items, int BoxSize, int BoxLabelGap,
                                int Spacing, int Margin, TColor32 OutlineColor, const QString& FontName,
                                int FontSize, TColor32 LabelColor,
                                const TPalettePainterFilterCallback& Filter);

} // namespace gpn
