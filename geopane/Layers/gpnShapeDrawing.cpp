/*
 * Maps world coordinates to bitmap pixels and draws flat-colour rectangles and lines into them.
 * The mapper copies the area, scale and translation once, in 80-bit and in double form, so mapping
 * a point needs no viewport. The canvas writes through a raw pointer to the bitmap's pixels, so
 * both drawing routines clip before they write. LongSegment receives the segments that the inline
 * Segment does not settle itself.
 */
#include "gpnShapeDrawing.h"

#include "trvSysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gpn {

TPixelMapper::TPixelMapper(const TWorldViewportLocal& Local)
{
    // The snapshot's own checks (a world, north up) once.
    (void)Local.MapPointToPoint(TMapPoint(0, 0));
    const TMapArea a = Local.World->WorldSystem()->Area();
    FLeft = a.Left;
    FTop = a.Top;
    FWidth = a.GetWidth();
    FHeight = a.GetHeight();
    FWidthScale = FWidth * Local.Scale;
    FHeightScale = FHeight * Local.Scale;
    FTx = Local.Translation.x();
    FTy = Local.Translation.y();
    FLeftD = double(FLeft);
    FTopD = double(FTop);
    FXScaleD = double(FWidthScale / FWidth);
    FYScaleD = double(FHeightScale / FHeight);
    FTxD = double(FTx);
    FTyD = double(FTy);
    // Scaled to pixels at the area's edge; the added 1 keeps it above zero for an edge at 0. With
    // Left -180 and 2 pixels a degree it is 361 x 2^-45.
    FXSlack = 0x1p-45 * (std::fabs(FLeftD * FXScaleD) + 1);
    FYSlack = 0x1p-45 * (std::fabs(FTopD * FYScaleD) + 1);
}

// The non-const bits() detaches a shared QImage, so drawing leaves its other copies unchanged.
TPixelCanvas::TPixelCanvas(QImage& Bitmap, uint32_t Color)
    : FBits(reinterpret_cast<uint32_t*>(Bitmap.bits())), FStride(size_t(Bitmap.bytesPerLine()) / 4),
      FWidth(Bitmap.width()), FHeight(Bitmap.height()), FColor(Color)
{
    if (Bitmap.format() != QImage::Format_ARGB32 && Bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        throw trv::EArgumentException(QStringLiteral("Shapes are drawn only into 32-bit ARGB bitmaps"));
}

void TPixelCanvas::FillRect(const QRect& Rect)
{
    // A rectangle wholly outside gives an empty intersection, whose bottom is above its top, so no
    // row is filled.
    const QRect r = Rect.intersected(QRect(0, 0, FWidth, FHeight));
    for (int32_t y = r.top(); y <= r.bottom(); ++y)
        std::fill_n(FBits + size_t(y) * FStride + size_t(r.left()), size_t(r.width()), FColor);
}

void TPixelCanvas::LongSegment(QPoint A, QPoint B)
{
    // Widened first, since the difference of two far-off 32-bit pixels can overflow.
    const int64_t dx = int64_t(B.x()) - A.x(), dy = int64_t(B.y()) - A.y();
    if (dx == 0 && dy == 0)
        return;
    // Nothing when the segment's box misses the bitmap.
    if (std::max(A.x(), B.x()) < 0 || std::min(A.x(), B.x()) >= FWidth || std::max(A.y(), B.y()) < 0 ||
        std::min(A.y(), B.y()) >= FHeight)
        return;
    // Step i along the longer axis from 0 to n - 1; the other coordinate is
    // the line's, rounded. Only the steps inside the bitmap are visited.
    const bool alongX = std::abs(dx) >= std::abs(dy);
    // Leaves out the end pixel: (0,0) to (5,2) draws x 0 to 4 with y 0, 0, 1, 1, 2.
    const int64_t n = alongX ? std::abs(dx) : std::abs(dy);
    const int64_t step = (alongX ? dx : dy) > 0 ? 1 : -1;
    const int64_t start = alongX ? A.x() : A.y();
    const int64_t limit = alongX ? FWidth : FHeight;
    // start + step * i in [0, limit - 1]
    int64_t lo = 0, hi = n - 1;
    if (step > 0) {
        // A start of -3 makes lo 3, the step that lands on pixel 0.
        lo = std::max(lo, -start);
        hi = std::min(hi, limit - 1 - start);
    } else {
        lo = std::max(lo, start - (limit - 1));
        hi = std::min(hi, start);
    }
    const double slope = double(alongX ? dy : dx) / double(n);
    const int64_t other = alongX ? A.y() : A.x();
    const int64_t otherLimit = alongX ? FHeight : FWidth;
    for (int64_t i = lo; i <= hi; ++i) {
        const int64_t major = start + step * i;
        // floor without the library call: |v| stays below 2^34
        const double v = double(i) * slope + 0.5;
        // The cast truncates towards zero, so negatives need the correction: -0.7 gives 0, then
        // -1.
        int64_t offset = int64_t(v);
        offset -= double(offset) > v ? 1 : 0;
        const int64_t minor = other + offset;
        // The step range bounds only the longer axis; a slanting line can still leave the bitmap
        // on the other.
        if (minor < 0 || minor >= otherLimit)
            continue;
        const int64_t x = alongX ? major : minor, y = alongX ? minor : major;
        FBits[size_t(y) * FStride + size_t(x)] = FColor;
    }
}

} // namespace gpn
