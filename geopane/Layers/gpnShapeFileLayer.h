#pragma once

// A shapefile drawn in one colour on the render pool: points as 4 x 4
// squares, polyline parts and polygon rings as one-pixel lines (outlines
// only). On a lat/lon map a part's consecutive vertices are joined the short
// way round, so a ring across the date line (written past 180, or from 178.5
// to -178.5) stays whole, and is drawn at both edges of the world where it
// crosses its seam; a track that winds round a pole is drawn on every turn,
// and a step of more than a turn goes the short way too. Where a view
// reaches past the world's edge (TWorldViewportLocal::ShownTurns), a part,
// step or point is drawn again only on the copies of the world where it,
// moved by the copy's turns, meets the view. A point or vertex
// that is no place (its longitude beyond IsPlaceLongitude's, its latitude
// beyond ±90° after the projection, or either not finite) is left out: it
// draws nothing and breaks its line. The layer shares
// ownership of its shapefile with the renders that draw it, so replacing or
// dropping it while a render runs is safe.

#include "gpnBaseShapeLayer.h"
#include "gpnBufferedMapLayer.h"

#include <memory>

namespace trv {
class TShpFile;
}

namespace gpn {

// Shapefile coordinates to map (latitude/longitude) coordinates.
class IShapeFileProjection
{
public:
    virtual ~IShapeFileProjection() = default;
    virtual void Convert(long double X, long double Y, long double& XP, long double& YP) const = 0;
};

using IShapeFileProjectionPtr = std::shared_ptr<const IShapeFileProjection>;

struct TShapeDrawWork;

// Unchanged: files in other datums are converted to degrees when loaded.
class TWGS84ShapeFileProjection : public IShapeFileProjection
{
public:
    void Convert(long double X, long double Y, long double& XP, long double& YP) const override
    {
        XP = X;
        YP = Y;
    }
};

class TShapeFileLayer : public TBaseShapeLayer
{
public:
    // The WGS84 projection, no shapefile.
    explicit TShapeFileLayer(const ILayerManagerPtr& LayerManager);

    const std::shared_ptr<const trv::TShpFile>& ShpFile() const { return FShpFile; }
    // Nothing for the shapefile already held. Otherwise drops the buffer and
    // the running render, rebuilds the legend and takes the projected
    // bounding box as the layer's lat/lon area.
    void SetShpFile(std::shared_ptr<const trv::TShpFile> Value);
    const IShapeFileProjectionPtr& Projection() const { return FProjection; }
    // Raises EInvalidOperation "Projection must be set before ShapeFile is
    // set" once a shapefile is set.
    void SetProjection(const IShapeFileProjectionPtr& Value);
    TMapPoint ProjectMapPoint(long double X, long double Y) const;

    // The ".shp" loaded with the converter for the datum of the ".prj"
    // beside it (found with its extension in any case); an unreadable
    // ".prj" means no datum. A load error passes on.
    static std::unique_ptr<trv::TShpFile> LoadShpFile(const QString& FileName);
    // Draws the file's plain points, polylines and polygon rings into
    // Bitmap; false when View.ShouldStop stopped it. Work, when given, adds
    // up what was drawn.
    static bool DrawShapeFile(const trv::TShpFile& ShpFile, const IShapeFileProjection& Projection,
                              trv::TColor32 Color, const TBufferRenderView& View, QImage& Bitmap,
                              TShapeDrawWork* Work = nullptr);

    void CreateLegendComponent() override;
    TLayerOptionFlags GetLayerOptionFlags() const override;
    bool GetHasContent() const override { return bool(FShpFile); }
    QString GetLayerTypeName() const override { return QStringLiteral("Shape file"); }
    static QString StaticClassName() { return QStringLiteral("TShapeFileLayer"); }
    QString ClassName() const override { return StaticClassName(); }
    // The same projection object and the shapefile loaded again from its file.
    std::unique_ptr<TBaseLayerManagerLayer> Duplicate(const ILayerManagerPtr& LayerManager) const override;

protected:
    // No render without a shapefile.
    void RenderBuffer(const QSize& ViewSize, const TMapArea& VisibleArea,
                      const TWorldViewportLocal& Local) override;
    TBufferDrawRoutine CreateDrawRoutine() override;

private:
    std::shared_ptr<const trv::TShpFile> FShpFile;
    IShapeFileProjectionPtr FProjection;
};

} // namespace gpn
