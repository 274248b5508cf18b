#pragma once

// The memory of one render of a raster layer: the regrid's working grids and
// image, and the bitmap with its painting copy. A layer keeps the sets it is
// not using in a store, so that a month step writes into memory that is
// already there instead of faulting in new pages for every grid. A set
// belongs to one render at a time; the store is the only thing the threads
// share.

#include "gpnBaseColorCalculator.h"
#include "gpnInterpolateImageCreator.h"
#include "gpnMapData.h"

#include <QImage>

#include <memory>
#include <mutex>
#include <vector>

namespace gpn {

struct TRasterRenderBuffers
{
    TRegridBuffers Regrid;
    // Format_ARGB32 and its Format_ARGB32_Premultiplied copy.
    QImage Bitmap;
    QImage PaintBitmap;
};

// Buffer sets kept for reuse; safe from any thread.
class TRasterBufferStore
{
public:
    // MaxKept sets are kept; more given back are freed.
    explicit TRasterBufferStore(size_t MaxKept = 1) : FMaxKept(MaxKept) {}

    // A kept set, or a new empty one.
    std::unique_ptr<TRasterRenderBuffers> Take();
    void Give(std::unique_ptr<TRasterRenderBuffers> Buffers);
    size_t KeptCount() const;

private:
    mutable std::mutex FLock;
    std::vector<std::unique_ptr<TRasterRenderBuffers>> FKept;
    size_t FMaxKept;
};

using TRasterBufferStorePtr = std::shared_ptr<TRasterBufferStore>;

// Colours Bitmap with the renderer's rules (see TBitmap32RasterRenderer) and
// makes PaintBitmap its premultiplied copy, both written over in place when
// they already have the cells' size.
void ColourRasterBitmaps(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                         const IBaseColorCalculatorPtr& ColorCalc, QImage& Bitmap, QImage& PaintBitmap);

} // namespace gpn
