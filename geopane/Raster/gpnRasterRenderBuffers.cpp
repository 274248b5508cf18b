#include "gpnRasterRenderBuffers.h"

#include "gpnBitmap32RasterRenderer.h"
#include "trvMemoryPolicy.h"
#include "trvSysUtils.h"

#include <cstring>

namespace gpn {

std::unique_ptr<TRasterRenderBuffers> TRasterBufferStore::Take()
{
    {
        std::lock_guard lock(FLock);
        if (!FKept.empty()) {
            std::unique_ptr<TRasterRenderBuffers> buffers = std::move(FKept.back());
            FKept.pop_back();
            return buffers;
        }
    }
    return std::make_unique<TRasterRenderBuffers>();
}

void TRasterBufferStore::Give(std::unique_ptr<TRasterRenderBuffers> Buffers)
{
    if (!Buffers)
        return;
    {
        std::lock_guard lock(FLock);
        if (FKept.size() < FMaxKept) {
            FKept.push_back(std::move(Buffers));
            return;
        }
    }
    // Freed outside the lock: a large set takes a while to unmap.
}

size_t TRasterBufferStore::KeptCount() const
{
    std::lock_guard lock(FLock);
    return FKept.size();
}

namespace {

// A new ARGB32 bitmap whose pages are readied before the renderer first
// writes them: a global map's bitmap is 26 MB, thousands of page faults.
QImage NewRasterBitmap(QSize Size)
{
    QImage bitmap(Size, QImage::Format_ARGB32);
    trv::PrepareLargeBlock(bitmap.bits(), size_t(bitmap.sizeInBytes()));
    return bitmap;
}

} // namespace

void ColourRasterBitmaps(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                         const IBaseColorCalculatorPtr& ColorCalc, QImage& Bitmap, QImage& PaintBitmap)
{
    TBitmap32RasterRenderer renderer;
    if (!Cookie || !Data)
        throw trv::EArgumentException(QStringLiteral("Cookie or data is null"));
    const QSize size(Cookie->GetWidth(), Cookie->GetHeight());
    // The renderer writes every pixel: an old bitmap of the size needs no
    // clearing. One that is shared elsewhere is copied by Qt on write.
    if (Bitmap.size() != size || Bitmap.format() != QImage::Format_ARGB32)
        Bitmap = NewRasterBitmap(size);
    renderer.Render(Cookie, Data, Opacity, ColorCalc, &Bitmap);
    if (PaintBitmap.size() != size || !PaintBitmap.reinterpretAsFormat(QImage::Format_ARGB32))
        PaintBitmap = NewRasterBitmap(size);
    const size_t rowBytes = size_t(size.width()) * sizeof(QRgb);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(PaintBitmap.scanLine(y), Bitmap.constScanLine(y), rowBytes);
    PaintBitmap.convertTo(QImage::Format_ARGB32_Premultiplied);
}

} // namespace gpn
