#pragma once

// The coordinate reference of a map: its world's extent in map units, the
// direction of its axes and how coordinates beyond its wrap line come back.
// Each system is a process-wide singleton held by std::shared_ptr.

#include "nrkMappingTypes.h"
#include "nrkMeridian.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace idl {
class TImageHeader;
}

namespace gpn {

// The sign of each axis as map coordinates grow: X 1 is rightwards, Y -1
// upwards (north up).
struct TMapOrientation
{
    int32_t X = 0;
    int32_t Y = 0;
};

class IWorldSystem
{
public:
    virtual ~IWorldSystem() = default;

    virtual QString Name() const = 0;
    virtual QString Identifier() const = 0;
    virtual QString Units() const = 0;
    virtual TMeridian Meridian() const = 0;
    virtual QString GetGroup() const = 0;
    virtual TMapArea Area() const = 0;
    virtual bool IsTranslationRequired(const TMapArea& Area) const = 0;
    // The pieces to draw, each with the translation that brings it into the
    // world.
    virtual std::vector<TMapArea> TranslateArea(const TMapArea& Area) const = 0;
    virtual TMapOrientation GetOrientation() const = 0;
    virtual TMapPoint ToWorldPoint(const TMapPoint& MapPt) const = 0;
    virtual bool IsWorldPoint(const TMapPoint& MapPt) const = 0;
    virtual TMapPoint ToLocalPoint(const TMapPoint& MapPt) const = 0;
    virtual TMapArea ToWorldArea(const TMapArea& MapArea) const = 0;
    virtual bool Wraps(const TMapPoint& Pt1, const TMapPoint& Pt2) const = 0;
    virtual TMapArea CreateMapArea(long double MinX, long double MinY, long double MaxX,
                                   long double MaxY) const = 0;
    virtual TMapArea ConstrainRect(const TMapArea& Rect) const = 0;
};

using IWorldSystemPtr = std::shared_ptr<IWorldSystem>;

// Whether a point of a map lies on its world's area, edges included. A view
// may reach past the area of a world that wraps: what lies a whole turn
// away (shapes, pins, query points, the grid) is drawn there
// (TWorldViewportLocal::ShownTurns), and a point there reads as the point on
// the world a whole number of turns from it (WrapOntoWorld).
bool OnWorld(const IWorldSystem& System, const TMapPoint& Pt);

// The point moved a whole number of turns onto the area of a world that
// wraps (a lat/lon world); a point on the area, and any point of a world
// that does not wrap, as it is.
TMapPoint WrapOntoWorld(const IWorldSystem& System, const TMapPoint& Pt);

// Where a place lies on a world. Places are written either way round the
// globe, a longitude from -180 to 360 (west of Greenwich negative, or
// counted on east past 180) or whole turns further round (543.44 is
// 183.44), and either latitude/longitude world measures them one way: the
// longitude goes whole turns on or back to where the world measures it
// (ToLocalPoint). None when that lies off the world's area (a latitude past
// a pole; a plane world holds no latitudes and longitudes) and for a
// longitude that names no place (IsPlaceLongitude). What a map shows of a
// place (its pin, its values) is found through here; a point of a view past
// the world's edges is no place (OnWorld).
std::optional<TMapPoint> PlaceOnWorld(const IWorldSystem& System, const TMapPoint& Place);

// What the three systems share: a fixed area, north-up orientation, north-up
// areas and clamping to the area.
class TBaseWorldSystem : public IWorldSystem
{
public:
    explicit TBaseWorldSystem(const TMapArea& Area) : FArea(Area), FMapOrientation{1, -1} {}

    TMapArea Area() const override { return FArea; }
    TMapOrientation GetOrientation() const override { return FMapOrientation; }
    TMapArea CreateMapArea(long double MinX, long double MinY, long double MaxX,
                           long double MaxY) const override;
    // Each edge clamped against the area (north up); zero translation.
    TMapArea ConstrainRect(const TMapArea& Rect) const override;

protected:
    TMapArea FArea;
    TMapOrientation FMapOrientation;
};

// An area with the world system it is measured in. The default value (zero
// area, no system) is a layer without extent.
struct TWorldMapArea
{
    TMapArea Area;
    IWorldSystemPtr WorldSystem;

    TWorldMapArea() = default;
    // A null world system raises EExArgumentNilException "WorldSystemVal".
    TWorldMapArea(const TMapArea& AArea, const IWorldSystemPtr& WorldSystemVal);
    // The area and system of an Idrisi raster image; a null header raises
    // EExArgumentNilException "IdrisiImageHeader".
    explicit TWorldMapArea(const idl::TImageHeader* IdrisiImageHeader);

    // The same system object and the same area.
    bool Equals(const TWorldMapArea& Other) const;
};

} // namespace gpn
