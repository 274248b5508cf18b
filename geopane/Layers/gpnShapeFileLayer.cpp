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

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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
                                    trv::TColor32 Color, const TBufferRenderView& View, QImage& Bitmap,
                                    TShapeDrawWork* Work)
{
    const IWorldSystem& system = *View.Local.World->WorldSystem();
    const TPixelMapper toPixel(View.Local);
    // Degrees stay as they are: no call per point for them.
    const bool identity = dynamic_cast<const TWGS84ShapeFileProjection*>(&Projection) != nullptr;
    // Lat/lon systems convert without a virtual call per point.
    const bool latLon = dynamic_cast<const TWrappingLatLonWorldSystem*>(&system) != nullptr;
    const TMeridian meridian = system.Meridian();
    const TMapArea world = system.Area();
    // The view's longitudes, widened by what a marker reaches beside its
    // point and a pixel for rounding, and the copies of the world it shows.
    // What lies a whole turn from a shown longitude shows there, but a part,
    // step or point is drawn only on the copies where it, moved by the
    // copy's turns, meets the view: each copy costs a drawing, and most
    // parts meet one copy only.
    const TViewLongitudes view = View.Local.ViewLongitudes(View.ViewSize, 3);
    const TShownTurns& shown = view.Shown;
    const bool beyondWorld = shown.First != 0 || shown.Last != 0;
    // A step's copies: its own and at most one per shown copy and two more.
    const size_t maxCopies = size_t(shown.Last - shown.First) + 4;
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
    // Whether a point (after its projection) is a place: one that is not has
    // no pixel, even where the map would give it one at an edge.
    auto isPlace = [](const TMapPoint& Pt) {
        return IsPlaceLongitude(double(Pt.X)) && IsPlaceLatitude(double(Pt.Y));
    };
    TPixelCanvas canvas(Bitmap, Color);
    for (const trv::TShpFilePoint& p : ShpFile.Points()) {
        if (View.ShouldStop())
            return false;
        const TMapPoint pt = projected(p.Point.X, p.Point.Y);
        if (!isPlace(pt))
            continue;
        const TMapPoint local = localOf(pt);
        const TShownTurns meets = view.Meeting(local.X, local.X);
        for (int64_t k = meets.First; k <= meets.Last; ++k) {
            QPoint px;
            if (!toPixel.Map(local.X + TShownTurns::Shift(k), local.Y, px))
                break;
            if (Work)
                ++Work->Vertices;
            // A marker reaches two pixels round its point: one further off
            // the bitmap draws nothing, and a saturated position would
            // overflow.
            if (px.x() < -1 || px.x() > Bitmap.width() + 1 || px.y() < -1 || px.y() > Bitmap.height() + 1)
                continue;
            canvas.FillRect(QRect(px.x() - 2, px.y() - 2, 4, 4));
        }
    }
    TPolylineBuilder line(canvas);
    // A vertex's pixel on the copy of its part moved Turns whole turns west.
    struct TCopyPixel
    {
        int64_t Turns;
        QPoint Pixel;
    };
    auto pixelOn = [&](const TMapPoint& Pt, int64_t Turns) {
        QPoint px;
        toPixel.Map(Pt.X - Turns * LongitudeTurn, Pt.Y, px); // finite: always a pixel
        return px;
    };
    // Draws one part on a lat/lon map, or gives false when View.ShouldStop
    // stopped it. Steps are taken the short way in the file's own longitudes
    // (where a step of a whole turn is one the file made) and the part is
    // moved onto the world as its first point is. Each step is drawn there
    // and on every copy of it whole turns away that meets the view, so a
    // ring across the seam shows at both edges, a
    // part wholly past an edge shows there too, and a track that winds round
    // a pole shows every turn.
    auto walkPart = [&](const trv::TShpPoint* Points, size_t Start, size_t End) {
        // The file's longitudes are doubles: the walk keeps to them.
        double last = 0, along = 0;
        long double onWorld = 0;
        bool started = false;
        // The previous vertex, when the line runs on from it, and its pixels
        // on the copies the step to it was drawn on.
        bool joined = false;
        TMapPoint prev;
        std::vector<TCopyPixel> prevAt(maxCopies), at(maxCopies);
        size_t prevCount = 0;
        for (size_t k = Start; k < End; ++k) {
            if (View.ShouldStop())
                return false;
            TMapPoint pt = projected(Points[k].X, Points[k].Y);
            const double stored = double(pt.X);
            // A vertex that is no place is left out of the walk, and the line
            // breaks there.
            if (!IsPlaceLongitude(stored)) {
                joined = false;
                continue;
            }
            if (started) {
                along += ShortWayStep(last, stored);
            } else {
                onWorld = localOf(pt).X - pt.X;
                along = stored;
                started = true;
            }
            last = stored;
            pt.X = along + onWorld;
            if (!IsPlaceLatitude(double(pt.Y))) {
                joined = false;
                continue;
            }
            size_t count = 0;
            if (joined) {
                // Copy 0 where the walk put it, then those whole turns away
                // that meet the view: Turns >= (lo - view's east) / turn and
                // Turns <= (hi - view's west) / turn.
                const long double lo = std::min(prev.X, pt.X), hi = std::max(prev.X, pt.X);
                int64_t firstTurns = 1, lastTurns = 0; // none
                if (lo < world.Left || hi > world.Right || beyondWorld) {
                    firstTurns = int64_t(std::ceil((lo - view.East) / LongitudeTurn));
                    lastTurns = std::min(int64_t(std::floor((hi - view.West) / LongitudeTurn)),
                                         firstTurns + int64_t(maxCopies) - 2);
                }
                auto drawCopy = [&](int64_t Turns) {
                    size_t i = 0;
                    while (i < prevCount && prevAt[i].Turns != Turns)
                        ++i;
                    const QPoint from = i < prevCount ? prevAt[i].Pixel : pixelOn(prev, Turns);
                    const QPoint to = pixelOn(pt, Turns);
                    canvas.Segment(from, to);
                    at[count++] = {Turns, to};
                    if (Work)
                        ++Work->Vertices;
                };
                drawCopy(0);
                for (int64_t turns = firstTurns; turns <= lastTurns; ++turns)
                    if (turns != 0)
                        drawCopy(turns);
            }
            std::swap(prevAt, at);
            prevCount = count;
            prev = pt;
            joined = true;
        }
        return true;
    };
    // Most parts lie inside the world with short steps: they are drawn as
    // stored, with no walk.
    const double worldLeft = double(world.Left), worldRight = double(world.Right);
    // Such a part's longitudes run from West to East.
    auto liesInside = [&](const trv::TShpPoint* Points, size_t Start, size_t End, double& West,
                          double& East) {
        if (!latLon || !identity)
            return false;
        double last = Start < End ? Points[Start].X : 0;
        West = East = last;
        for (size_t k = Start; k < End; ++k) {
            const double x = Points[k].X;
            if (!(x >= worldLeft && x <= worldRight && std::fabs(x - last) <= 180 &&
                  IsPlaceLatitude(Points[k].Y)))
                return false;
            last = x;
            West = std::min(West, x);
            East = std::max(East, x);
        }
        return true;
    };
    // Draws a part's points as PointOf gives them, no walk; false when
    // View.ShouldStop stopped it.
    auto drawStraight = [&](const trv::TShpPoint* Points, size_t Start, size_t End, auto&& PointOf) {
        for (size_t k = Start; k < End; ++k) {
            if (View.ShouldStop())
                return false;
            const TMapPoint pt = PointOf(Points[k]);
            QPoint px;
            if (toPixel.Map(pt.X, pt.Y, px))
                line.Add(px);
            else
                line.Flush(); // the line breaks where a point has no pixel
        }
        line.Flush();
        if (Work)
            Work->Vertices += int64_t(End - Start);
        return true;
    };
    auto asStored = [](const trv::TShpPoint& Pt) { return TMapPoint(Pt.X, Pt.Y); };
    // A point that is no place has none on the map: its line breaks there.
    auto onMap = [&](const trv::TShpPoint& Pt) {
        const TMapPoint pt = projected(Pt.X, Pt.Y);
        constexpr long double nowhere = std::numeric_limits<long double>::quiet_NaN();
        return isPlace(pt) ? localOf(pt) : TMapPoint(nowhere, nowhere);
    };
    // A part inside the world is drawn as stored on each copy it meets the
    // view on.
    auto drawInside = [&](const trv::TShpPoint* Points, size_t Start, size_t End, double West, double East) {
        const TShownTurns meets = view.Meeting(West, East);
        for (int64_t k = meets.First; k <= meets.Last; ++k) {
            const long double shift = TShownTurns::Shift(k);
            const bool drawn = k == 0 ? drawStraight(Points, Start, End, asStored)
                                      : drawStraight(Points, Start, End, [shift](const trv::TShpPoint& Pt) {
                                            return TMapPoint(Pt.X + shift, Pt.Y);
                                        });
            if (!drawn)
                return false;
        }
        return true;
    };
    auto drawParts = [&](const trv::TShpPartArr& Parts) {
        const trv::TShpPoint* points = Parts.Points().data();
        for (size_t i = 0; i < Parts.size(); ++i) {
            const size_t start = Parts.Start(i), end = Parts.End(i);
            double west = 0, east = 0;
            const bool drawn = liesInside(points, start, end, west, east)
                                   ? drawInside(points, start, end, west, east)
                               : latLon ? walkPart(points, start, end)
                                        : drawStraight(points, start, end, onMap);
            if (!drawn)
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
