#pragma once

// A raster layer over one Idrisi image: its cells are read in place (an
// in-memory float image) or once when the image is set, coloured by the
// layer's calculator into the layer bitmap, and
// the bitmap is stretched over the image's area when the map paints. The
// layer also exports its image, bitmap and legend and imports a legend.

#include "gpnBaseRasterMapLayer.h"
#include "gpnMapData.h"
#include "gpnRasterRenderBuffers.h"
#include "gpnRasterRenderer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace idl {
class TAbstractImage;
}
namespace trv {
class IExecutor;
}

namespace gpn {

// What a render of a new image runs on the render pool. Both may run twice
// (FinishImageRender runs the render again on the calling thread), so they
// own or share, read-only, whatever they read.
// The image, made in the regrid buffers given (it may take their image).
using TRasterImageMaker = std::function<std::unique_ptr<idl::TAbstractImage>(TRegridBuffers& Buffers)>;
// The calculator that colours an image with this header.
using TRasterCalcMaker = std::function<IBaseColorCalculatorPtr(const idl::TImageHeader& Header)>;

// The step of an image render that failed: making the image, or colouring
// and showing it.
enum TImageRenderStep
{
    irsMakeImage,
    irsShowImage
};

class TIdrisiMapLayer : public TBaseRasterMapLayer
{
public:
    explicit TIdrisiMapLayer(const ILayerManagerPtr& LayerManager);
    // Cancels the image render.
    ~TIdrisiMapLayer() override;

    idl::TAbstractImage* Image() const { return FImage.get(); }
    // Nothing for the image already held. Otherwise reads the new image's
    // cells (in place for an in-memory float image), takes its area and
    // value range (the calculator is not re-ranged), frees the old image,
    // rebuilds the legend and, when the layer was rendered, renders the new
    // cells. The layer is the image's
    // one owner, so that a later render can write over its memory.
    void SetImage(std::unique_ptr<idl::TAbstractImage> Image);

    // Makes and colours a new image on the render pool, in buffers from the
    // layer's store, while the layer goes on showing what it shows. The
    // image and bitmap it replaces and its working grids go back to the
    // store as it ends. On the main thread, once the image has arrived, the layer owns
    // it with the calculator and the bitmap, invalidates itself and calls
    // Shown; a step of making or colouring the image that raises leaves the
    // layer as it was and calls Failed with the step and the error's text. Each call (and SetImage) cancels
    // the render before it: a cancelled or superseded render installs
    // nothing and calls nothing.
    void ShowImage(TRasterImageMaker MakeImage, TRasterCalcMaker MakeCalc, std::function<void()> Shown,
                   std::function<void(TImageRenderStep Step, const QString& Message)> Failed);
    bool IsRenderingImage() const { return bool(FImageRender); }
    // Where image renders run from the next one on; null: the render pool.
    void SetRenderExecutor(std::shared_ptr<trv::IExecutor> Executor)
    {
        FRenderExecutor = std::move(Executor);
    }
    // A render readies a bitmap of the size shown on a thread of its own
    // while it makes the image, when the bitmap is at least this large (by
    // default one that comes in fresh pages of its own mapping,
    // trv::OwnMappingBytes: a smaller one reuses the heap's pages and is
    // readied when it is coloured). From the next render on.
    void SetBitmapReadiedAheadBytes(int64_t Bytes) { FBitmapReadiedAheadBytes = Bytes; }
    void CancelImageRender();
    // Runs the render in flight at once on the calling thread and installs
    // it (export, copy and print want the finished image); nothing when no
    // render is in flight.
    void FinishImageRender();
    // Where the layer's image renders take their buffers from and give them
    // back to (by default it keeps none between renders).
    const TRasterBufferStorePtr& BufferStore() const { return FBufferStore; }
    // Whether the layer holds (and owns) an image.
    bool OwnsImage() const { return FImage != nullptr; }
    const IMapDataPtr& MapData() const { return FMapData; }
    const ICookieDataPtr& CookieData() const { return FCookieData; }

    // With a renderer, cells, mask and calculator: a new bitmap.
    void Render() override;
    void CreateLegendComponent() override;
    TLayerOptionFlags GetLayerOptionFlags() const override;
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
    QString GetLayerTypeName() const override { return QStringLiteral("Idrisi Image (Raster)"); }
    static QString StaticClassName() { return QStringLiteral("TIdrisiMapLayer"); }
    QString ClassName() const override { return StaticClassName(); }
    void GetContextMenuItems(TLayerMenuItems& ItemList) override;
    // The extent, raster display, image header (with an image) and
    // attributes pages.
    void InitPropertiesDialog(TLayerPropertiesDialog& Dialog) override;
    // A copy on the manager that owns a copy of the image, keeps a clone of
    // the calculator and is rendered.
    std::unique_ptr<TBaseLayerManagerLayer> Duplicate(const ILayerManagerPtr& LayerManager) const override;

    // What the menu's export and import commands do once a file is chosen.
    // File errors pass on. ExportPng raises EInvalidOperation when the layer
    // has no bitmap; ExportLegend and ImportLegend return false for a
    // calculator or file of no known kind.
    void ExportIdrisiImage(const QString& FileName) const;
    void ExportArcInfoGrid(const QString& FileName) const;
    void ExportXyz(const QString& FileName) const;
    void ExportPng(const QString& FileName) const;
    bool ExportLegend(const QString& FileName) const;
    bool ImportLegend(const QString& FileName);

protected:
    void UpdateDuplicateIdrisiMapLayer(TIdrisiMapLayer& Target) const;

private:
    struct TImageRender;
    struct TRenderedImage;
    idl::TAbstractImage* CheckedImage() const;
    // Paints a regridded image's cells, each pixel from the cell under its
    // centre.
    void PaintRegridded(const TRegriddedImage& Image, const TWorld& World, const TWorldViewport& Viewport,
                        QPainter& Canvas) const;
    // The render's steps, on any thread; a failure is kept in the result.
    static std::unique_ptr<TRenderedImage> ProduceImage(const TImageRender& Render);
    static void RunImageRender(const std::shared_ptr<TImageRender>& Render);
    // On the main thread: installs a render's result (or reports its
    // failure) and gives the buffers it frees to the store.
    void InstallRendered(const TImageRender& Render, std::unique_ptr<TRenderedImage> Result);

    std::unique_ptr<idl::TAbstractImage> FImage;
    IMapDataPtr FMapData;
    ICookieDataPtr FCookieData;
    IRasterRendererPtr FRenderer;
    TRasterBufferStorePtr FBufferStore;
    std::shared_ptr<TImageRender> FImageRender;
    std::shared_ptr<trv::IExecutor> FRenderExecutor;
    int64_t FBitmapReadiedAheadBytes;
};

} // namespace gpn
