/*
 * Converts between map coordinates and view pixels, and keeps a viewport's scale and translation
 * in step as its world, size, zoom or pan changes. A viewport passes point conversions to a
 * TWorldViewportLocal built from its current state, so live views and render snapshots share one
 * formula. World and viewport point at each other: the viewport enlists itself when built and
 * leaves the list when destroyed, and a dying world clears the pointers of those still listed.
 * Operations that hold the view steady read the centre first, change the state, then recentre.
 */
#include "nrkWorld.h"

#include "trvFloatUtils.h"
#include "trvSysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gpn {

using namespace trv;

namespace {

// The lowest scale, whatever MinScale says: a bound of MinScale (0.1 in the
// map control) would keep a map in metres from being shown whole.
constexpr long double ScaleFloor = 0.0001L;

// Stops a conversion before it dereferences a null world or applies a formula that needs X to grow
// rightwards.
const IWorldSystem& CheckedSystem(const TWorld* World)
{
    if (!World)
        throw EInvalidOperation(QStringLiteral("The viewport's world no longer exists"));
    const IWorldSystem& S = *World->WorldSystem();
    if (S.GetOrientation().X <= 0)
        throw ENotImplemented(QStringLiteral("MapPointToPoint Orientation.X < 0"));
    return S;
}

// The conversions measure pixels downwards from A.Top, which holds only while map Y grows upwards.
void CheckY(const IWorldSystem& S)
{
    if (S.GetOrientation().Y > 0)
        throw ENotImplemented(QStringLiteral("MapPointToPoint Orientation.Y > 0"));
}

} // namespace

// ---------------------------------------------------------------------------
// TWorld

TWorld::TWorld(const IWorldSystemPtr& WorldSystem) : FWorldSystem(WorldSystem)
{
    if (!FWorldSystem)
        throw EArgumentException(QStringLiteral("WorldSystem"));
}

TWorld::~TWorld()
{
    // Without this a surviving viewport's destructor would try to erase itself from a list that no
    // longer exists.
    for (TWorldViewport* V : FViewports)
        V->FWorld = nullptr;
}

void TWorld::SetWorldSystem(const IWorldSystemPtr& Value)
{
    if (!Value)
        throw EArgumentException(QStringLiteral("WorldSystem"));
    if (Value == FWorldSystem)
        return;
    // The system is stored and the scales are adjusted before the first event, so a subscriber
    // that reads another viewport finds it already fitted to the new system.
    FWorldSystem = Value;
    // A view of a world that wraps now is at most a turn across.
    for (TWorldViewport* V : FViewports)
        V->KeepToLowestScale();
    // A subscriber may destroy a viewport; only those still listed are told.
    const std::vector<TWorldViewport*> Snapshot = FViewports;
    for (TWorldViewport* V : Snapshot)
        if (std::find(FViewports.begin(), FViewports.end(), V) != FViewports.end())
            V->FOnChanged.Send(V);
}

// ---------------------------------------------------------------------------
// TWorldViewportLocal

TMapPoint TWorldViewportLocal::MapPointToPoint(const TMapPoint& MapPoint) const
{
    const IWorldSystem& S = CheckedSystem(World);
    const TMapArea A = S.Area();
    const long double W = A.GetWidth();
    const long double H = A.GetHeight();
    // Distance from the area's left edge in pixels, then the translation: with Left -180, Scale 2
    // and translation 5, X 10 gives 190 * 2 + 5 = 385.
    const long double X = (MapPoint.X - A.Left) / W * (W * Scale) + Translation.x();
    CheckY(S);
    const long double Y = (A.Top - MapPoint.Y) / H * (H * Scale) + Translation.y();
    return {X, Y};
}

TMapPoint TWorldViewportLocal::PointToMapPoint(const TMapPoint& Pt) const
{
    const IWorldSystem& S = CheckedSystem(World);
    const TMapArea A = S.Area();
    const long double W = A.GetWidth();
    const long double H = A.GetHeight();
    // Undoes MapPointToPoint in reverse order, so pixel 385 in the same setting gives (385 - 5) /
    // 2 - 180 = 10.
    const long double X = (Pt.X - Translation.x()) / Scale / W * W + A.Left;
    CheckY(S);
    const long double Y = A.Top - (Pt.Y - Translation.y()) / Scale / H * H;
    return {X, Y};
}

TShownTurns TWorldViewportLocal::ShownTurns(const QSize& ViewSize, int32_t Reach) const
{
    const IWorldSystem& S = CheckedSystem(World);
    if (S.Meridian().IsEmpty())
        return {};
    const TMapArea A = S.Area();
    const long double West = PointToMapPoint(TMapPoint(-Reach, 0)).X;
    // The width becomes 64-bit before Reach is added, so the sum cannot overflow an int.
    const long double East = PointToMapPoint(TMapPoint(int64_t(ViewSize.width()) + Reach, 0)).X;
    // Copy k spans A.Left + k turns to A.Right + k turns: those that reach
    // into West..East, more than touching it.
    const auto turns = [](long double V) {
        // Bounds the value before the cast to int64_t, which is undefined for a value out of
        // range. The extra turn is taken off again below: -33 gives First -32, and 33 gives Last
        // 32.
        return std::isfinite(V) ? std::clamp<long double>(V, -MaxShownTurns - 1, MaxShownTurns + 1) : 0;
    };
    TShownTurns R;
    // Floor plus one and ceil minus one drop a copy that only touches the view. For an area of
    // -180..180 and a view of 180..540, First is floor(0) + 1 = 1 and Last is ceil(2) - 1 = 1.
    R.First = int64_t(std::floor(turns((West - A.Right) / LongitudeTurn))) + 1;
    R.Last = int64_t(std::ceil(turns((East - A.Left) / LongitudeTurn))) - 1;
    // A view without width lying on an edge meets no copy by this count: at 180, First is 1 and
    // Last 0. It falls back to the world itself.
    if (R.First > R.Last)
        R.First = R.Last = 0;
    return R;
}

TViewLongitudes TWorldViewportLocal::ViewLongitudes(const QSize& ViewSize, int32_t Reach) const
{
    TViewLongitudes r;
    r.West = PointToMapPoint(TMapPoint(-Reach, 0)).X;
    r.East = PointToMapPoint(TMapPoint(int64_t(ViewSize.width()) + Reach, 0)).X;
    r.Shown = ShownTurns(ViewSize, Reach);
    return r;
}

// ---------------------------------------------------------------------------
// TWorldViewport

TWorldViewport::TWorldViewport(TWorld* World) : FWorld(World)
{
    if (!FWorld)
        throw EArgumentException(QStringLiteral("World"));
    FWorld->FViewports.push_back(this);
}

TWorldViewport::~TWorldViewport()
{
    // The pointer is null when the world was destroyed first; there is then no list to leave.
    if (FWorld) {
        auto& L = FWorld->FViewports;
        L.erase(std::remove(L.begin(), L.end(), this), L.end());
    }
}

TMapPoint TWorldViewport::MapPointToPoint(const TMapPoint& MapPoint) const
{
    return GetLocal().MapPointToPoint(MapPoint);
}

TMapPoint TWorldViewport::PointToMapPoint(const TMapPoint& Pt) const
{
    return GetLocal().PointToMapPoint(Pt);
}

TMapPoint TWorldViewport::PixelToMapPoint(const QPoint& Pixel) const
{
    return PointToMapPoint(TMapPoint(Pixel.x() + 0.5L, Pixel.y() + 0.5L));
}

TMapArea TWorldViewport::GetRect(const TMapArea& Area) const
{
    const TMapPoint P1 = MapPointToPoint(Area.GetTranslatedTopLeft());
    const TMapPoint P2 = MapPointToPoint(Area.GetTranslatedBottomRight());
    return TMapArea(std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X), std::max(P1.Y, P2.Y));
}

TMapArea TWorldViewport::GetVisibleMapArea() const
{
    return TMapArea(PointToMapPoint(TMapPoint(0, 0)),
                    PointToMapPoint(TMapPoint(FViewSize.width() - 1, FViewSize.height() - 1)));
}

TMapSize TWorldViewport::GetWorldSize() const
{
    const TMapArea A = CheckedSystem(FWorld).Area();
    return TMapSize(A.GetWidth() * FScale, A.GetHeight() * FScale);
}

TMapArea TWorldViewport::GetWorldRect() const
{
    const TMapSize S = GetWorldSize();
    const long double L = FTranslation.x();
    const long double T = FTranslation.y();
    return TMapArea(L, T, L + S.Width, T + S.Height);
}

TShownTurns TWorldViewport::ShownTurns(int32_t Reach) const
{
    return GetLocal().ShownTurns(FViewSize, Reach);
}

TMapPoint TWorldViewport::GetCenter() const
{
    // SetCenter halves the view size with the same integer division, so putting back a centre read
    // here adds no half-pixel drift for odd sizes.
    return PointToMapPoint(TMapPoint(FViewSize.width() / 2, FViewSize.height() / 2));
}

void TWorldViewport::SetCenter(const TMapPoint& Point, bool Notify)
{
    const TMapArea R = GetWorldRect();
    // MapPointToPoint divides by the area's width and height, so a world without extent is left
    // where it is.
    if (R.GetWidth() == 0 || R.GetHeight() == 0)
        return;
    const TMapPoint P = MapPointToPoint(Point);
    // A point far off the world (a huge coordinate in a file) gives offsets
    // at the ends of the integer range: the translation stays within half of
    // it, so the sums made from it later cannot overflow.
    const auto Offset = [](int32_t Half, long double Along) {
        const int64_t V = int64_t(Half) - int64_t(RoundToInt(Along));
        const int64_t Limit = std::numeric_limits<int32_t>::max() / 2;
        return int32_t(std::clamp<int64_t>(V, -Limit, Limit));
    };
    // Subtracting the translation leaves the point's offset from the world's corner. With a view
    // 800 wide and a point 1000 pixels in, the new translation is 400 - 1000 = -600.
    const QPoint Value(Offset(FViewSize.width() / 2, P.X - FTranslation.x()),
                       Offset(FViewSize.height() / 2, P.Y - FTranslation.y()));
    if (Notify)
        SetTranslation(Value);
    else
        FTranslation = Value;
}

// For a world that wraps the view's width decides: 720 pixels over 360 degrees give a scale of 2.
// A view not yet sized gets ScaleFloor.
long double TWorldViewport::LowestScale() const
{
    // A world that wraps is seen at most a turn across, so a view shows at
    // most two copies of it, each in part.
    if (FWorld && !FWorld->WorldSystem()->Meridian().IsEmpty())
        return std::max<long double>(ScaleFloor, FViewSize.width() / (long double)LongitudeTurn);
    return ScaleFloor;
}

void TWorldViewport::KeepToLowestScale()
{
    // Capped at FMaxScale so that raising the scale does not push it past that limit.
    const long double Lowest = std::min(LowestScale(), FMaxScale);
    if (FScale >= Lowest)
        return;
    // Must be read before FScale changes, since the conversion uses the current scale.
    const TMapPoint C = GetCenter();
    FScale = Lowest;
    SetCenter(C, false);
}

void TWorldViewport::SetScale(long double Value)
{
    const long double Scale = std::max(std::min(Value, FMaxScale), LowestScale());
    if (Scale == FScale)
        return;
    const TMapPoint C = GetCenter();
    FScale = Scale;
    SetCenter(C, true);
    // Needed even after SetCenter, which sends nothing when the rounded translation comes out
    // unchanged.
    FOnChanged.Send(this);
}

void TWorldViewport::SetTranslation(const QPoint& Value)
{
    if (Value == FTranslation)
        return;
    FTranslation = Value;
    FOnChanged.Send(this);
}

void TWorldViewport::SetViewSize(const QSize& Value)
{
    if (Value == FViewSize)
        return;
    // Read while the old size still applies; afterwards the middle pixel would stand for another
    // map point.
    const TMapPoint C = GetCenter();
    FViewSize = Value;
    KeepToLowestScale();
    // KeepToLowestScale may have recentred on the middle of the resized view, so the centre saved
    // above is put back last. Both steps are silent, and the events go out once the state is
    // complete.
    SetCenter(C, false);
    FOnChanged.Send(this);
    FOnViewSizeChanged.Send(this);
}

void TWorldViewport::StartPan()
{
    FPanOrigin = FTranslation;
    FIsPanning = true;
}

void TWorldViewport::EndPan()
{
    FIsPanning = false;
}

bool TWorldViewport::PanBy(const QPoint& Point)
{
    if (!FIsPanning)
        return false;
    // Point counts from the start of the pan, not from the last call: with an origin of x 100,
    // offsets of 10 and then 25 give 110 and then 125.
    SetTranslation(FPanOrigin + Point);
    return true;
}

bool TWorldViewport::ZoomTo(const TMapArea& ZoomArea)
{
    const long double Width = ZoomArea.GetWidth();
    const long double Height = ZoomArea.GetHeight();
    // Rejected here because both sizes are divisors below.
    if (SameValue(Width, 0.0L) || SameValue(Height, 0.0L))
        return false;
    const long double Sx = FViewSize.width() / Width;
    const long double Sy = FViewSize.height() / Height;
    const IWorldSystem& S = CheckedSystem(FWorld);
    TMapArea Z = S.ToWorldArea(ZoomArea);
    // Across the wrap line only the far edge moved: stop at the world's edge.
    if (ZoomArea.Left < ZoomArea.Right && Z.Left > Z.Right)
        Z.Right = S.Area().Right;
    // The smaller ratio lets the whole area fit: 10 by 5 units in an 800 by 600 view gives 80 and
    // 120, so 80 is used. The scale is set before the centre because SetCenter works out its pixel
    // offset at the current scale.
    SetScale(std::min(Sx, Sy));
    SetCenter(Z.GetCenter(), true);
    return true;
}

TWorldViewportLocal TWorldViewport::GetLocal() const
{
    return TWorldViewportLocal(FWorld, FScale, FTranslation);
}

} // namespace gpn
