#pragma once

// The raster renderer: the calculator's colouring is taken once per bitmap
// and every row is coloured straight into the bitmap's scan line, then masked,
// given the opacity and premultiplied. The bitmap is made premultiplied, the
// format painting blends fastest, so a layer holds no second copy to paint:
// an opaque colour's pixel is the colour itself, a clear colour's and a flag
// cell's is 0, and a partly clear one's is qPremultiply of it (what Qt's
// conversion of a Format_ARGB32 bitmap gives).
//
// A bitmap of BandedCells cells or more, whose cells and mask may be read
// from any thread (ReadsRowsOnAnyThread), is coloured in up to RenderBands
// bands of rows at once, never more than the processors it may run on: a
// global 0.1-degree map (7,201 x 3,600 cells) took 76-88 ms on one thread,
// the larger part of a month step.

#include "gpnRasterRenderer.h"

#include <cstdint>

namespace gpn {

class TBitmap32RasterRenderer : public IRasterRenderer
{
public:
    static constexpr int64_t BandedCells = int64_t(1) << 20;
    static constexpr unsigned RenderBands = 4;

    // Raises EArgumentException "Cookie or data is null", "ColorCalc is null"
    // or "Cookie and data size does not match"; a calculator's error passes on.
    QImage Render(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                  const IBaseColorCalculatorPtr& ColorCalc) override;
    // Also "Image is null" and "Cookie and Image size does not match".
    void Render(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                const IBaseColorCalculatorPtr& ColorCalc, QImage* Image) override;

    // 0 below 0, 255 above 1, else Opacity x 255 to the nearest (halves to even).
    static uint8_t OpacityByte(float Opacity);
};

} // namespace gpn
