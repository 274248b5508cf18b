#pragma once

// A world (the world system of a map and its viewports) and a viewport: one
// scale (pixels per map unit on both axes) and one integer pixel translation
// of the world area's top-left corner.

#include "nrkWorldSystem.h"
#include "trvEventList.h"

#include <QPoint>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gpn {

class TWorldViewport;

// The copies of its world a view shows: a lat/lon world's area moved k
// whole turns east for each k from First to Last. The view may reach past
// the world's edges, and every copy it shows shows the same map: the
// forecast's grid, shapes, vector files, pins, names and query points are
// drawn at each copy (each where it meets the view), so that a longitude
// shows what lies a whole turn from it, and the pointer reads there what the
// world holds a whole turn away. A viewport is at most one turn across
// (TWorldViewport::LowestScale), so it shows at most two copies, each in
// part, and a redraw costs at most twice a drawing of the world once. A
// plane world shows itself only (0 to 0).
struct TShownTurns
{
    int64_t First = 0;
    int64_t Last = 0;

    // The translation that moves a longitude of the world onto copy Turns.
    static long double Shift(int64_t Turns) { return Turns * LongitudeTurn; }
};

// The map's longitudes a view spans (widened by what is drawn beside a
// point) and the copies of its world it shows.
struct TViewLongitudes
{
    long double West = 0, East = 0;
    TShownTurns Shown;

    // Those of the shown copies on which what spans West to East on the
    // world, moved the copy's turns, meets the view: a part or a feature is
    // drawn on these only, as most meet one. None (First > Last) when no
    // copy's does, or for bounds that are not finite.
    TShownTurns Meeting(long double AWest, long double AEast) const
    {
        if (!std::isfinite(AWest) || !std::isfinite(AEast))
            return {1, 0};
        // AWest + k turns <= East and AEast + k turns >= West.
        const long double first = std::ceil((West - AEast) / LongitudeTurn);
        const long double last = std::floor((East - AWest) / LongitudeTurn);
        TShownTurns r;
        r.First = first > Shown.Last ? Shown.Last + 1 : std::max(Shown.First, int64_t(first));
        r.Last = last < Shown.First ? Shown.First - 1 : std::min(Shown.Last, int64_t(last));
        return r;
    }
};

// Swallows a subscriber's exception; the rest still run.
class TWorldViewportEventList : public trv::TEventList<TWorldViewport*>
{
public:
    explicit TWorldViewportEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name) {}
};

class TWorld
{
public:
    // A null system raises EArgumentException "WorldSystem".
    explicit TWorld(const IWorldSystemPtr& WorldSystem);
    // Viewports still alive forget the world.
    ~TWorld();
    TWorld(const TWorld&) = delete;
    TWorld& operator=(const TWorld&) = delete;

    const std::vector<TWorldViewport*>& Viewports() const { return FViewports; }
    const IWorldSystemPtr& WorldSystem() const { return FWorldSystem; }
    // Another system is stored and every viewport sends OnChanged, in list
    // order. A null system raises EArgumentException "WorldSystem".
    void SetWorldSystem(const IWorldSystemPtr& Value);

private:
    friend class TWorldViewport;

    std::vector<TWorldViewport*> FViewports;
    IWorldSystemPtr FWorldSystem;
};

// A value snapshot of a viewport for render threads. The world (and its
// system) must outlive the render.
struct TWorldViewportLocal
{
    QPoint Translation;
    long double Scale = 1;
    const TWorld* World = nullptr;

    TWorldViewportLocal() = default;
    TWorldViewportLocal(const TWorld* AWorld, long double AScale, const QPoint& ATranslation)
        : Translation(ATranslation), Scale(AScale), World(AWorld)
    {}

    // Fractional pixels; no rounding. A system that is not oriented
    // (positive, non-positive) raises ENotImplemented.
    TMapPoint MapPointToPoint(const TMapPoint& MapPoint) const;
    TMapPoint PointToMapPoint(const TMapPoint& Pt) const;
    // The copies of the world that reach into a view of ViewSize, widened
    // by Reach pixels each side for what is drawn beside its point (a pin, a
    // name); a copy that only touches its edge is not one. At most
    // MaxShownTurns either way of the world: a view further out is no view a
    // user pans or zooms to, and each copy costs a drawing.
    TShownTurns ShownTurns(const QSize& ViewSize, int32_t Reach = 0) const;
    // The longitudes of a view of ViewSize widened by Reach pixels each side
    // and the copies it shows.
    TViewLongitudes ViewLongitudes(const QSize& ViewSize, int32_t Reach = 0) const;
};

inline constexpr int64_t MaxShownTurns = 32;

class TWorldViewport
{
public:
    // Joins the world's viewport list; a null world raises
    // EArgumentException "World".
    explicit TWorldViewport(TWorld* World);
    ~TWorldViewport();
    TWorldViewport(const TWorldViewport&) = delete;
    TWorldViewport& operator=(const TWorldViewport&) = delete;

    TWorld* World() const { return FWorld; }
    QSize ViewSize() const { return FViewSize; }
    long double Scale() const { return FScale; }
    QPoint Translation() const { return FTranslation; }
    long double MinScale() const { return FMinScale; }
    void SetMinScale(long double Value) { FMinScale = Value; }
    long double MaxScale() const { return FMaxScale; }
    void SetMaxScale(long double Value) { FMaxScale = Value; }
    bool IsPanning() const { return FIsPanning; }
    QPoint PanOrigin() const { return FPanOrigin; }

    // After every effective change of scale, translation, view size or
    // world system.
    TWorldViewportEventList& OnChanged() { return FOnChanged; }
    // After a change of view size, following OnChanged.
    TWorldViewportEventList& OnViewSizeChanged() { return FOnViewSizeChanged; }

    TMapPoint MapPointToPoint(const TMapPoint& MapPoint) const;
    TMapPoint PointToMapPoint(const TMapPoint& Pt) const;
    // The map point a pixel of the view stands for: its centre. Rasters
    // are coloured from it and the pointer reads it, so a pixel shows a
    // colour exactly where the pointer finds a value.
    TMapPoint PixelToMapPoint(const QPoint& Pixel) const;
    // The pixel rectangle of the area's translated corners, ordered so that
    // Left <= Right and Top <= Bottom; fractional, zero translation.
    TMapArea GetRect(const TMapArea& Area) const;
    // From the top-left pixel to pixel (width - 1, height - 1).
    TMapArea GetVisibleMapArea() const;
    TMapSize GetWorldSize() const;
    TMapArea GetWorldRect() const;
    // The copies of the world this view shows (TWorldViewportLocal::ShownTurns).
    TShownTurns ShownTurns(int32_t Reach = 0) const;
    TMapPoint GetCenter() const;
    void SetCenter(const TMapPoint& Point, bool Notify = true);

    // The lowest scale SetScale keeps to: 0.0001, or for a world that wraps
    // (lat/lon) the scale at which the view is one turn across. Further out
    // a view would show the world again and again, each copy costing a
    // drawing, and show a forecaster nothing more. The view may still be
    // panned past the world's edges (TShownTurns).
    long double LowestScale() const;
    // Clamped to [LowestScale, MaxScale], keeping the map point at the
    // centre.
    void SetScale(long double Value);
    void SetTranslation(const QPoint& Value);
    // Keeps the map point at the centre; a scale below the new size's
    // LowestScale rises to it, as it does when the world's system changes.
    void SetViewSize(const QSize& Value);

    void StartPan();
    void EndPan();
    // Translation := pan origin + Point (the cursor's offset since the pan
    // started); false when not panning.
    bool PanBy(const QPoint& Point);
    // Fits the area's width or height to the view and centres it; false for
    // an area without width or height.
    bool ZoomTo(const TMapArea& ZoomArea);

    TWorldViewportLocal GetLocal() const;

private:
    friend class TWorld;

    // Raises a scale below LowestScale to it (the world's system or the
    // view's size changed), keeping the map point at the centre; sends
    // nothing.
    void KeepToLowestScale();

    QPoint FPanOrigin;
    bool FIsPanning = false;
    TWorld* FWorld = nullptr;
    QSize FViewSize{0, 0};
    long double FScale = 1;
    QPoint FTranslation{0, 0};
    long double FMinScale = 0.0001L;
    long double FMaxScale = 100000;
    TWorldViewportEventList FOnChanged{"TWorldViewport.OnChanged"};
    TWorldViewportEventList FOnViewSizeChanged{"TWorldViewport.OnViewSizeChanged"};
};

} // namespace gpn
