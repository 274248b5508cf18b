#include "gpnShapeFileLayer.h"

#include "gpnShapeDrawing.h"
#include "gpnShapeFileLayerLegendControl.h"
#include "idHeaderUtils.h"
#include "nrkLatLonWorldSystem.h"
#include "trvFileIO.h"
#include "trvGraphics.h"
#include "trvShapeFile.h"
#include "trvShapePointConverter.h"
#include "trvShapePrjUtils.h"
#include "trvSysUtils.h"

#include <QFileInfo>

namespace gpn {

TShapeFileLayer::TShapeFileLayer(const ILayerManagerPtr& LayerManager)
    : TBaseShapeLayer(LayerManager), FProjection(std::make_shared<TWGS84ShapeFileProjection>())
{}

void TShapeFileLayer::SetShpFile(std::shared_ptr<const trv::TShpFile> Value)
{
    if (Value == FShpFile)
        return;
    FShpFile = std::move(Value);
    Invalidate(true);
    CreateLegendComponent();
    if (!FShpFile) {
        SetLayerArea(TWorldMapArea());
        return;
    }
    const TMapPoint lo = ProjectMapPoint(FShpFile->MinX(), FShpFile->MinY());
    const TMapPoint hi = ProjectMapPoint(FShpFile->MaxX(), FShpFile->MaxY());
    const IWorldSystemPtr latLon = TLatLonWorldSystemFactory::GetObject();
    SetLayerArea(TWorldMapArea(latLon->CreateMapArea(lo.X, lo.Y, hi.X, hi.Y), latLon));
}

void TShapeFileLayer::SetProjection(const IShapeFileProjectionPtr& Value)
{
    if (FShpFile)
        throw trv::EInvalidOperation(QStringLiteral("Projection must be set before ShapeFile is set"));
    FProjection = Value;
}

TMapPoint TShapeFileLayer::ProjectMapPoint(long double X, long double Y) const
{
    if (!FProjection)
        return TMapPoint(X, Y);
    long double xp = 0, yp = 0;
    FProjection->Convert(X, Y, xp, yp);
    return TMapPoint(xp, yp);
}

std::unique_ptr<trv::TShpFile> TShapeFileLayer::LoadShpFile(const QString& FileName)
{
    QString datum;
    try {
        const QString prj = trv::FindCompanionFile(FileName, QStringLiteral(".prj"));
        if (QFileInfo(prj).isFile())
            datum = trv::GetDatum(prj);
    } catch (const std::exception&) {
        datum.clear(); // no readable datum: the points stay as stored
    }
    return trv::TShpFile::LoadFromFile(FileName, trv::TSHapePointConverterFactory::GetObject(datum));
}

bool TShapeFileLayer::DrawShapeFile(const trv::TShpFile& ShpFile, const IShapeFileProjection& Projection,
                                    trv::TColor32 Color, const TBufferRenderView& View, QImage& Bitmap)
{
    const IWorldSystem& system = *View.Local.World->WorldSystem();
    const TPixelMapper toPixel(View.Local);
    // Degrees stay as they are: no call per point for them.
    const bool identity = dynamic_cast<const TWGS84ShapeFileProjection*>(&Projection) != nullptr;
    // Lat/lon systems convert without a virtual call per point.
    const bool latLon = dynamic_cast<const TWrappingLatLonWorldSystem*>(&system) != nullptr;
    const TMeridian meridian = system.Meridian();
    const TMapArea world = system.Area();
    // The point in the file's longitudes (after its projection) and in the
    // map's own; not finite for a point that has none.
    auto projected = [&](double X, double Y) {
        long double xp = X, yp = Y;
        if (!identity)
            Projection.Convert(X, Y, xp, yp);
        return TMapPoint(xp, yp);
    };
    auto localOf = [&](const TMapPoint& Pt) {
        return latLon ? TWrappingLatLonWorldSystem::LocalPointFor(Pt, meridian) : system.ToLocalPoint(Pt);
    };
    // False for a point without a pixel.
    auto pixelOf = [&](double X, double Y, QPoint& Pixel) {
        const TMapPoint local = localOf(projected(X, Y));
        return toPixel.Map(local.X, local.Y, Pixel);
    };
    TPixelCanvas canvas(Bitmap, Color);
    for (const trv::TShpFilePoint& p : ShpFile.Points()) {
        if (View.ShouldStop())
            return false;
        QPoint px;
        if (!pixelOf(p.Point.X, p.Point.Y, px))
            continue;
        // A marker reaches two pixels round its point: one further off the
        // bitmap draws nothing, and a saturated position would overflow.
        if (px.x() < -1 || px.x() > Bitmap.width() + 1 || px.y() < -1 || px.y() > Bitmap.height() + 1)
            continue;
        canvas.FillRect(QRect(px.x() - 2, px.y() - 2, 4, 4));
    }
    TPolylineBuilder line(canvas);
    // Draws one part Shift degrees east of where it lies and gives the
    // westmost and eastmost longitudes it reached, or false when
    // View.ShouldStop stopped it. On a lat/lon map, steps are taken the short
    // way in the file's own longitudes (where a step of a whole turn is one
    // the file made), and the part is moved onto the world as its first
    // point is.
    auto drawPart = [&](const trv::TShpPoint* Points, size_t Start, size_t End, long double Shift,
                        long double& West, long double& East) {
        // The file's longitudes are doubles: the walk keeps to them.
        double last = 0, along = 0, west = 0, east = 0;
        long double onWorld = 0;
        bool started = false;
        for (size_t k = Start; k < End; ++k) {
            if (View.ShouldStop())
                return false;
            TMapPoint pt = projected(Points[k].X, Points[k].Y);
            if (!latLon || !std::isfinite(pt.X)) {
                pt = localOf(pt);
            } else {
                const double stored = double(pt.X);
                if (started) {
                    along += ShortWayStep(stored - last);
                    west = along < west ? along : west;
                    east = along > east ? along : east;
                } else {
                    onWorld = localOf(pt).X - pt.X;
                    along = west = east = stored;
                    started = true;
                }
                last = stored;
                pt.X = along + onWorld;
            }
            QPoint px;
            if (toPixel.Map(pt.X + Shift, pt.Y, px))
                line.Add(px);
            else
                line.Flush(); // the line breaks where a point has no pixel
        }
        line.Flush();
        if (started) {
            West = west + onWorld;
            East = east + onWorld;
        }
        return true;
    };
    // Most parts lie inside the world with short steps: they are drawn as
    // stored, with no walk.
    const double worldLeft = double(world.Left), worldRight = double(world.Right);
    auto liesInside = [&](const trv::TShpPoint* Points, size_t Start, size_t End) {
        if (!latLon || !identity)
            return false;
        double last = Start < End ? Points[Start].X : 0;
        for (size_t k = Start; k < End; ++k) {
            const double x = Points[k].X;
            if (!(x >= worldLeft && x <= worldRight && std::fabs(x - last) <= 180))
                return false;
            last = x;
        }
        return true;
    };
    auto drawAsStored = [&](const trv::TShpPoint* Points, size_t Start, size_t End) {
        for (size_t k = Start; k < End; ++k) {
            if (View.ShouldStop())
                return false;
            QPoint px;
            if (toPixel.Map(Points[k].X, Points[k].Y, px))
                line.Add(px);
            else
                line.Flush(); // the line breaks where a point has no pixel
        }
        line.Flush();
        return true;
    };
    auto drawParts = [&](const trv::TShpPartArr& Parts) {
        const trv::TShpPoint* points = Parts.Points().data();
        for (size_t i = 0; i < Parts.size(); ++i) {
            const size_t start = Parts.Start(i), end = Parts.End(i);
            if (liesInside(points, start, end)) {
                if (!drawAsStored(points, start, end))
                    return false;
                continue;
            }
            long double west = world.Left, east = world.Left;
            if (!drawPart(points, start, end, 0, west, east))
                return false;
            // A part across the seam is drawn a second time a turn back, so
            // that what lies past one edge of the world shows at the other.
            long double unused = 0;
            if (latLon && (east > world.Right || west < world.Left) &&
                !drawPart(points, start, end, east > world.Right ? -LongitudeTurn : LongitudeTurn, unused,
                          unused))
                return false;
        }
        return true;
    };
    for (const trv::TShpFilePolygonShape& shape : ShpFile.PolygonShapes())
        if (!drawParts(shape.Parts))
            return false;
    for (const trv::TShpFilePolyLineShape& shape : ShpFile.PolyLineShapes())
        if (!drawParts(shape.Parts))
            return false;
    return true;
}

void TShapeFileLayer::RenderBuffer(const QSize& ViewSize, const TMapArea& VisibleArea,
                                   const TWorldViewportLocal& Local)
{
    if (FShpFile)
        TBaseShapeLayer::RenderBuffer(ViewSize, VisibleArea, Local);
}

TBufferDrawRoutine TShapeFileLayer::CreateDrawRoutine()
{
    std::shared_ptr<const trv::TShpFile> file = FShpFile;
    IShapeFileProjectionPtr projection =
        FProjection ? FProjection : std::make_shared<TWGS84ShapeFileProjection>();
    const trv::TColor32 color = Color();
    return [file, projection, color](const TBufferRenderView& View, QImage& Bitmap) {
        if (file)
            DrawShapeFile(*file, *projection, color, View, Bitmap);
    };
}

void TShapeFileLayer::CreateLegendComponent()
{
    TBaseShapeLayer::CreateLegendComponent();
    TShapeFileLayerLegendControl* comp = nullptr;
    const ILayerManagerPtr manager = GetLayerManager();
    const auto config = manager ? manager->GetConfig() : nullptr;
    const auto factory = config ? config->GetLayerComponentFactory() : nullptr;
    if (factory) {
        TBaseLegendControl* offered = nullptr;
        if (factory->CreateLegendComponent(this, offered))
            comp = dynamic_cast<TShapeFileLayerLegendControl*>(offered);
        if (offered && !comp && !offered->parent())
            offered->deleteLater(); // of no use here, and nobody else holds it
    } else {
        comp = TShapeFileLayerLegendControl::CreateComp(nullptr, FShpFile.get(),
                                                        trv::TColorConvert::ToColor(Color()));
    }
    if (comp) {
        const QPointer<TShapeFileLayer> self(this);
        comp->SetOnColorChanged([self](QObject*, trv::TColor Color) {
            if (self)
                self->SetColor(trv::TColorConvert::ToARGB(Color));
        });
    }
    SetLegendComponent(comp);
}

TLayerOptionFlags TShapeFileLayer::GetLayerOptionFlags() const
{
    TLayerOptionFlags flags = TBaseShapeLayer::GetLayerOptionFlags();
    flags.Include(lofDuplicate);
    return flags;
}

std::unique_ptr<TBaseLayerManagerLayer> TShapeFileLayer::Duplicate(const ILayerManagerPtr& LayerManager) const
{
    auto copy = std::make_unique<TShapeFileLayer>(LayerManager);
    UpdateDuplicateBaseShapeLayer(*copy);
    copy->FProjection = FProjection;
    if (FShpFile)
        copy->SetShpFile(LoadShpFile(FShpFile->FileName()));
    return copy;
}

} // namespace gpn
