/*
 * Colours a grid of floats into an image, asking the calculator for one lookup and running it over
 * each scan line in turn.
 */
#include "gpnBaseColorCalculator.h"

namespace gpn {

void ColorCellsToImage(IBaseColorCalculator& Calculator, const float* Cells, int Width, int Height,
                       QImage& Image)
{
    const TColorLookupPtr lookup = Calculator.GetColorLookup();
    if (Image.width() != Width || Image.height() != Height || Image.format() != QImage::Format_ARGB32)
        Image = QImage(Width, Height, QImage::Format_ARGB32);
    // The row offset is multiplied as size_t, so a large grid does not overflow int.
    for (int y = 0; y < Height; ++y)
        lookup->ColorRow(Cells + size_t(y) * size_t(Width), reinterpret_cast<TColor32*>(Image.scanLine(y)),
                         size_t(Width));
}

} // namespace gpn
