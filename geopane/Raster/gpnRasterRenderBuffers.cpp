#include "gpnRasterRenderBuffers.h"

#include "gpnBitmap32RasterRenderer.h"
#include "trvMemoryPolicy.h"
#include "trvSysUtils.h"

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

void ReadyRasterBitmap(QImage& Bitmap, QSize Size)
{
    if (Bitmap.size() == Size && Bitmap.format() == QImage::Format_ARGB32_Premultiplied)
        return;
    // The old one goes first, so that the two are never held at once. The
    // new one's pages are readied before the renderer first writes them: a
    // global map's bitmap is up to 104 MB, tens of thousands of faults.
    Bitmap = QImage();
    Bitmap = QImage(Size, QImage::Format_ARGB32_Premultiplied);
    trv::PrepareLargeBlock(Bitmap.bits(), size_t(Bitmap.sizeInBytes()));
}

void ColourRasterBitmap(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                        const IBaseColorCalculatorPtr& ColorCalc, QImage& Bitmap)
{
    if (!Cookie || !Data)
        throw trv::EArgumentException(QStringLiteral("Cookie or data is null"));
    const QSize size(Cookie->GetWidth(), Cookie->GetHeight());
    // The renderer writes every pixel: an old bitmap of the size needs no
    // clearing. One that is shared elsewhere is copied by Qt on write.
    ReadyRasterBitmap(Bitmap, size);
    TBitmap32RasterRenderer().Render(Cookie, Data, Opacity, ColorCalc, &Bitmap);
}

} // namespace gpn
