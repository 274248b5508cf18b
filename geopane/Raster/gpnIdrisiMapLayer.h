#pragma once

// A raster layer over one Idrisi image: its cells are read once when the
// image is set, coloured by the layer's calculator into the layer bitmap, and
// the bitmap is stretched over the image's area when the map paints. The
// layer also exports its image, bitmap and legend and imports a legend.

#include "gpnBaseRasterMapLayer.h"
#include "gpnMapData.h"
#include "gpnRasterRenderer.h"

#include <memory>

namespace idl {
class TAbstractImage;
}

namespace gpn {

class TIdrisiMapLayer : public TBaseRasterMapLayer
{
public:
    explicit TIdrisiMapLayer(const ILayerManagerPtr& LayerManager);

    idl::TAbstractImage* Image() const { return FImage.get(); }
    // Nothing for the image already held. Otherwise reads the new image's
    // cells, takes its area and value range (the calculator is not
    // re-ranged), lets go of the old image, rebuilds the legend and, when the
    // layer was rendered, renders the new cells. The layer shares the image
    // with whoever else holds it (a unique owner hands it over), as the shape
    // layers share their shapes: it is freed when its last holder lets go.
    void SetImage(std::shared_ptr<idl::TAbstractImage> Image);
    // Whether the layer holds (and so keeps alive) an image.
    bool OwnsImage() const { return FImage != nullptr; }
    const IMapDataPtr& MapData() const { return FMapData; }
    const ICookieDataPtr& CookieData() const { return FCookieData; }

    // With a renderer, cells, mask and calculator: a new bitmap.
    void Render() override;
    void CreateLegendComponent() override;
    TLayerOptionFlags GetLayerOptionFlags() const override;
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
    QString GetLayerTypeName() const override { return QStringLiteral("Idrisi Image (Raster)"); }
    QString ClassName() const override { return QStringLiteral("TIdrisiMapLayer"); }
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
    idl::TAbstractImage* CheckedImage() const;

    std::shared_ptr<idl::TAbstractImage> FImage;
    IMapDataPtr FMapData;
    ICookieDataPtr FCookieData;
    IRasterRendererPtr FRenderer;
};

} // namespace gpn
