#pragma once

// The memory of one render of a raster layer: the regrid's working grids and
// image, and the bitmap. A set belongs to one render at a time; the store it
// comes from is the only thing the threads share.
//
// A layer's store keeps no set between renders by default: the step gives
// back its working grids, and the image and bitmap it replaced, as it ends.
// For a global 0.1-degree map a set is 208 MB (a 7,201 x 3,600 float image
// and bitmap, 104 MB each). A kept set would spare the next step the system
// time of fresh pages (trvMemoryPolicy.h), but take what one panel holds
// from 264 MB to 472 MB, past the 300 MB a panel may add. Blocks under
// trv::OwnMappingBytes (a regional or coarser map's) stay in the heap when
// freed anyway (trvMemoryPolicy.h), so the next step reuses their pages
// without a store; larger ones go back to the system at once and the next
// step readies its new ones in one request, in huge pages where the system
// has them (trv::PrepareLargeBlock).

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
    // Format_ARGB32_Premultiplied.
    QImage Bitmap;
};

// Buffer sets kept for reuse; safe from any thread.
class TRasterBufferStore
{
public:
    // MaxKept sets are kept; more given back are freed.
    explicit TRasterBufferStore(size_t MaxKept = 0) : FMaxKept(MaxKept) {}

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

// Makes Bitmap a Format_ARGB32_Premultiplied bitmap of Size with its pages
// readied, unless it is one already; its pixels are then undefined.
void ReadyRasterBitmap(QImage& Bitmap, QSize Size);

// Colours Bitmap with the renderer's rules (see TBitmap32RasterRenderer),
// written over in place when it already has the cells' size.
void ColourRasterBitmap(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                        const IBaseColorCalculatorPtr& ColorCalc, QImage& Bitmap);

} // namespace gpn
