/*
 * Places points and areas on a world and picks the world system for a raster. Points past the
 * edges of a wrapping world come back by whole turns: WrapOntoWorld serves points of a view, while
 * PlaceOnWorld takes written longitudes and may answer that there is no such place. Both leave X
 * unwrapped when the system has no meridian.
 */
#include "nrkWorldSystem.h"

#include "idlbIdrisiImageHeader.h"
#include "nrkLatLonAntimerdianWorldSystem.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkNZMGWorldSystem.h"
#include "trvExceptions.h"

#include <algorithm>
#include <cmath>

namespace gpn {

bool OnWorld(const IWorldSystem& System, const TMapPoint& Pt)
{
    return System.Area().Contains(Pt);
}

TMapPoint WrapOntoWorld(const IWorldSystem& System, const TMapPoint& Pt)
{
    const TMapArea area = System.Area();
    if (System.Meridian().IsEmpty() || !std::isfinite(Pt.X) || (Pt.X >= area.Left && Pt.X <= area.Right))
        return Pt;
    // fmod keeps the sign of its first argument, hence the correction below. On -180..180, X 190
    // gives 370, then 10, then -170; X -190 gives -10, then 350, then 170.
    long double x = std::fmod(Pt.X - area.Left, (long double)LongitudeTurn);
    if (x < 0)
        x += LongitudeTurn;
    return TMapPoint(area.Left + x, Pt.Y);
}

std::optional<TMapPoint> PlaceOnWorld(const IWorldSystem& System, const TMapPoint& Place)
{
    TMapPoint onTurn = Place;
    if (!System.Meridian().IsEmpty()) {
        // A longitude that names no place (not finite, or too far out to tell
        // places apart) lies on no world.
        if (!IsPlaceLongitude(double(Place.X)))
            return std::nullopt;
        // Written a turn or more further round: whole turns off, exactly, to
        // where the same place is written within -180..360.
        if (onTurn.X > 360) {
            onTurn.X = std::fmod(onTurn.X, (long double)LongitudeTurn);
        } else if (onTurn.X < -180) {
            onTurn.X = std::fmod(onTurn.X, (long double)LongitudeTurn);
            // The remainder lies between -360 and 0, so one turn is enough: -550 leaves -190 and
            // becomes 170, while -500 leaves -140 and stays.
            if (onTurn.X < -180)
                onTurn.X += LongitudeTurn;
        }
    }
    // Converted before the area test, because the area is in the system's own longitudes.
    const TMapPoint local = System.ToLocalPoint(onTurn);
    if (!OnWorld(System, local))
        return std::nullopt;
    return local;
}

TMapArea TBaseWorldSystem::CreateMapArea(long double MinX, long double MinY, long double MaxX,
                                         long double MaxY) const
{
    return TMapArea(MinX, MaxY, MaxX, MinY);
}

TMapArea TBaseWorldSystem::ConstrainRect(const TMapArea& Rect) const
{
    // Top is the larger Y, so it takes the minimum and Bottom the maximum. A rectangle wholly
    // outside comes back with crossed edges: 200..210 against -180..180 gives Left 200 and Right
    // 180.
    return TMapArea(std::max(Rect.Left, FArea.Left), std::min(Rect.Top, FArea.Top),
                    std::min(Rect.Right, FArea.Right), std::max(Rect.Bottom, FArea.Bottom));
}

TWorldMapArea::TWorldMapArea(const TMapArea& AArea, const IWorldSystemPtr& WorldSystemVal)
    : Area(AArea), WorldSystem(WorldSystemVal)
{
    if (!WorldSystem)
        throw trv::EExArgumentNilException(QStringLiteral("TWorldMapArea.Create"),
                                           QStringLiteral("WorldSystemVal"));
}

TWorldMapArea::TWorldMapArea(const idl::TImageHeader* IdrisiImageHeader)
{
    if (!IdrisiImageHeader)
        throw trv::EExArgumentNilException(QStringLiteral("TWorldMapArea.Create"),
                                           QStringLiteral("IdrisiImageHeader"));
    const idl::TImageHeader& H = *IdrisiImageHeader;
    // A raster not in latitude and longitude is taken as NZMG; otherwise one edge past 180 is
    // enough to choose the antimeridian system.
    if (!H.IsLatLon())
        WorldSystem = TNZMGWorldSystemFactory::GetObject();
    else if (H.Minx > 180 || H.Maxx > 180)
        WorldSystem = TLatLonAntimeridianWorldSystemFactory::GetObject();
    else
        WorldSystem = TLatLonWorldSystemFactory::GetObject();
    Area = TMapArea(H.Minx, H.Maxy, H.Maxx, H.Miny);
}

bool TWorldMapArea::Equals(const TWorldMapArea& Other) const
{
    return WorldSystem == Other.WorldSystem && Area.Equals(Other.Area);
}

} // namespace gpn
