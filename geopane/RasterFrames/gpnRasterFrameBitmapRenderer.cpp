/*
 * Paints a raster frame into an image row by row. Frame and calculator must both be set first;
 * each data value then goes to the calculator, and the colour lands at the same row and column.
 */
#include "gpnRasterFrameBitmapRenderer.h"

#include "trvSysUtils.h"

using namespace trv;

namespace gpn {

QImage TRasterFrameBitmapRenderer::RenderBitmap()
{
    if (!FRasterFrame)
        throw EInvalidOperation(QStringLiteral("RasterFrame has not been specified"));
    if (!FColorCalc)
        throw EInvalidOperation(QStringLiteral("ColorCalc has not been specified"));
    const int32_t width = FRasterFrame->GetWidth();
    const int32_t height = FRasterFrame->GetHeight();
    QImage bitmap(width, height, QImage::Format_ARGB32);
    // QImage is also null for an empty size, so only a failed image of real size raises.
    if (bitmap.isNull() && width > 0 && height > 0)
        throw EInvalidOperation(QStringLiteral("Cannot make a bitmap of %1 x %2 pixels for the raster frame")
                                    .arg(width)
                                    .arg(height));
    // A new QImage has undefined pixels, and the loop skips cells without data.
    bitmap.fill(Qt::transparent);
    for (int32_t r = 0; r < height; ++r) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(r));
        const TDoubleDynArray row = FRasterFrame->ReadRow(r);
        for (int32_t c = 0; c < width; ++c)
            if (IsFrameDataValue(row[size_t(c)]))
                line[c] = FColorCalc->GetColor(float(row[size_t(c)]));
    }
    return bitmap;
}

IRasterFrameBitmapRendererPtr TRasterFrameBitmapRendererFactory::GetObject()
{
    return std::make_shared<TRasterFrameBitmapRenderer>();
}

} // namespace gpn
