#pragma once

// What the shapefile and vector-file layers share when they draw on a pool
// thread: map points to whole pixels, and one-pixel, unsmoothed polylines.

#include "nrkWorld.h"

#include <QPoint>

#include <functional>
#include <vector>

class QPainter;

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

    QPoint operator()(long double X, long double Y) const;

private:
    long double FLeft = 0, FTop = 0, FWidth = 1, FHeight = 1, FWidthScale = 1, FHeightScale = 1;
    long double FTx = 0, FTy = 0;
};

// Collects the pixels of one line and draws them as a polyline; repeated
// pixels are dropped (they draw nothing more).
class TPolylineBuilder
{
public:
    explicit TPolylineBuilder(QPainter& Painter) : FPainter(Painter) {}

    void Add(const QPoint& Pt)
    {
        if (FPoints.empty() || FPoints.back() != Pt)
            FPoints.push_back(Pt);
    }
    // Draws what was collected (a lone point as one pixel) and starts anew.
    void Flush();

private:
    QPainter& FPainter;
    std::vector<QPoint> FPoints;
};

// A painter on a layer buffer for one-colour, one-pixel, unsmoothed lines.
void SetupShapePainter(QPainter& Painter, uint32_t Color);

} // namespace gpn
