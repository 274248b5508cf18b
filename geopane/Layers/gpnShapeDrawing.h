#pragma once

// What the shapefile and vector-file layers share when they draw on a pool
// thread: map points to whole pixels, and one-pixel, unsmoothed polylines.

#include "nrkWorld.h"
#include "trvFloatUtils.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cmath>
#include <cstdint>

namespace gpn {

// The work a drawing of shapes did: the points, and the vertices of lines
// (a step drawn by a walk counts its end), mapped to pixels, once for each
// copy of the world each was drawn on.
struct TShapeDrawWork
{
    int64_t Vertices = 0;
};

// A viewport snapshot's MapPointToPoint followed by ToPoint, with the
// world system's area read once instead of once per point. The arithmetic is
// the viewport's own, step for step, so the pixels are the same.
class TPixelMapper
{
public:
    // Raises what the snapshot's conversion raises (no world, a world that
    // is not north up).
    explicit TPixelMapper(const TWorldViewportLocal& Local);

    // The pixel of a point, or false for a point with a coordinate that is
    // not finite (a corrupt or hand-written file): it has no pixel, and
    // rounding would put it on the map's edge. The only way to a pixel, so
    // no layer can draw such a point.
    bool Map(long double X, long double Y, QPoint& Pixel) const
    {
        if (!std::isfinite(X) || !std::isfinite(Y))
            return false;
        int32_t x = 0, y = 0;
        if (!QuickPixel(double(X) - FLeftD, double(X), FXScaleD, FTxD, FXSlack, x))
            x = RoundPixel((X - FLeft) / FWidth * FWidthScale + FTx);
        if (!QuickPixel(FTopD - double(Y), double(Y), FYScaleD, FTyD, FYSlack, y))
            y = RoundPixel((FTop - Y) / FHeight * FHeightScale + FTy);
        Pixel = QPoint(x, y);
        return true;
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
    // The pixel of one axis in double arithmetic: Offset (the coordinate
    // less the area's edge, Value the coordinate) times Scale plus T. Its
    // error against the 80-bit steps is a few units in the 53rd bit of the
    // magnitudes involved; Slack and the bound below allow 2^8 times that.
    // False (the 80-bit steps decide) when the value lies that close to a
    // half pixel, where the two could round apart, and for far or NaN
    // values.
    static bool QuickPixel(double Offset, double Value, double Scale, double T, double Slack, int32_t& Pixel)
    {
        const double scaled = Offset * Scale;
        const double p = scaled + T;
        if (!(std::fabs(p) < 0x1p30))
            return false;
        constexpr double kMagic = 0x1.8p52; // leaves p rounded to a whole number, halves to even
        const double r = (p + kMagic) - kMagic;
        const double bound = Slack + 0x1p-45 * (std::fabs(Value * Scale) + std::fabs(scaled) + std::fabs(p));
        if (std::fabs(std::fabs(p - r) - 0.5) <= bound)
            return false;
        Pixel = int32_t(r);
        return true;
    }

    long double FLeft = 0, FTop = 0, FWidth = 1, FHeight = 1, FWidthScale = 1, FHeightScale = 1;
    long double FTx = 0, FTy = 0;
    // The same in double for QuickPixel; the scales are FWidthScale / FWidth
    // and FHeightScale / FHeight, the slacks cover the edges' rounding.
    double FLeftD = 0, FTopD = 0, FXScaleD = 1, FYScaleD = 1, FTxD = 0, FTyD = 0;
    double FXSlack = 0, FYSlack = 0;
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

    void Segment(QPoint A, QPoint B)
    {
        // A step to a neighbouring pixel (most steps along a detailed line)
        // covers only its start.
        const int64_t dx = int64_t(B.x()) - A.x(), dy = int64_t(B.y()) - A.y();
        if (uint64_t(dx + 1) <= 2 && uint64_t(dy + 1) <= 2) {
            if ((dx != 0 || dy != 0) && uint32_t(A.x()) < uint32_t(FWidth) &&
                uint32_t(A.y()) < uint32_t(FHeight))
                FBits[size_t(A.y()) * FStride + size_t(A.x())] = FColor;
            return;
        }
        LongSegment(A, B);
    }
    // The pixels of Rect that lie inside the bitmap.
    void FillRect(const QRect& Rect);

private:
    void LongSegment(QPoint A, QPoint B);

    uint32_t* FBits;
    size_t FStride;
    int32_t FWidth, FHeight;
    uint32_t FColor;
};

// Draws one line as joined segments as its pixels come; repeated pixels are
// dropped (they draw nothing more).
class TPolylineBuilder
{
public:
    explicit TPolylineBuilder(TPixelCanvas& Canvas) : FCanvas(Canvas) {}

    void Add(const QPoint& Pt)
    {
        if (FStarted && Pt == FLast)
            return;
        if (FStarted)
            FCanvas.Segment(FLast, Pt);
        FLast = Pt;
        FStarted = true;
    }
    // Ends the line; the next point starts another. A line that never leaves
    // its first pixel draws nothing, as a pen's move-to and line-to would not.
    void Flush() { FStarted = false; }

private:
    TPixelCanvas& FCanvas;
    QPoint FLast;
    bool FStarted = false;
};

} // namespace gpn
