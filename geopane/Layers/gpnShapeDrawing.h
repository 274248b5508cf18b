#pragma once

// What the shapefile and vector-file layers share when they draw on a pool
// thread: map points to whole pixels, and one-pixel, unsmoothed polylines.

#include "nrkWorld.h"
#include "trvFloatUtils.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

namespace gpn {

// A viewport snapshot's MapPointToPoint followed by ToPoint, with the
// world system's area read once instead of once per point. The arithmetic is
// the viewport's own, step for step, so the pixels are the same.
class TPixelMapper
{
public:
    // Raises what the snapshot's conversion raises (no world, a world that
    // is not north up).
    explicit TPixelMapper(const TWorldViewportLocal& Local);

    QPoint operator()(long double X, long double Y) const
    {
        const long double px = (X - FLeft) / FWidth * FWidthScale + FTx;
        const long double py = (FTop - Y) / FHeight * FHeightScale + FTy;
        return QPoint(RoundPixel(px), RoundPixel(py));
    }

    // trv::RoundToInt without the library call: adding and taking away
    // 1.5 x 2^63 leaves the 80-bit value rounded to a whole number in the
    // current rounding mode (to nearest, halves to even), as nearbyintl
    // does. Values outside the 32-bit range and NaN take the core's path.
    static int32_t RoundPixel(long double Value)
    {
        if (!(Value > -2147483648.0L && Value < 2147483647.0L))
            return trv::RoundToInt(Value);
        constexpr long double kMagic = 0x1.8p63L;
        const long double r = (Value + kMagic) - kMagic;
        return int32_t(r);
    }

private:
    long double FLeft = 0, FTop = 0, FWidth = 1, FHeight = 1, FWidthScale = 1, FHeightScale = 1;
    long double FTx = 0, FTy = 0;
};

// One-colour, one-pixel, unsmoothed drawing straight into a Format_ARGB32
// bitmap (the layer buffers), without a painter. A segment covers the
// pixels of its line from its start up to, not including, its end (as a
// pen's line-to does); clipping to the bitmap never moves a pixel.
class TPixelCanvas
{
public:
    // Bitmap must be Format_ARGB32 (or Format_ARGB32_Premultiplied with an
    // opaque colour) and stay alive while the canvas is used.
    TPixelCanvas(QImage& Bitmap, uint32_t Color);

    void Segment(QPoint A, QPoint B);
    // The pixels of Rect that lie inside the bitmap.
    void FillRect(const QRect& Rect);

private:
    uint32_t* FBits;
    size_t FStride;
    int32_t FWidth, FHeight;
    uint32_t FColor;
};

// Collects the pixels of one line and draws it as joined segments; repeated
// pixels are dropped (they draw nothing more).
class TPolylineBuilder
{
public:
    explicit TPolylineBuilder(TPixelCanvas& Canvas) : FCanvas(Canvas) {}

    void Add(const QPoint& Pt)
    {
        if (FPoints.empty() || FPoints.back() != Pt)
            FPoints.push_back(Pt);
    }
    // Draws what was collected and starts anew. A line that never leaves its
    // first pixel draws nothing, as a pen's move-to and line-to would not.
    void Flush();

private:
    TPixelCanvas& FCanvas;
    std::vector<QPoint> FPoints;
};

} // namespace gpn
