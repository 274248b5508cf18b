#pragma once

// Latitude/longitude with longitudes -180..180; areas beyond 180 are moved
// back by -360.

#include "nrkWorldSystem.h"

namespace gpn {

// A lat/lon system with a wrap line: coordinates beyond it are brought into
// the world by Shift (-360 when the world lies west of the line, +360 when it
// lies east).
class TWrappingLatLonWorldSystem : public TBaseWorldSystem
{
public:
    TWrappingLatLonWorldSystem(const TMapArea& Area, long double WrapLine, long double Shift);

    QString Units() const override { return QStringLiteral("Degrees"); }
    QString GetGroup() const override { return QStringLiteral("latlon"); }
    bool IsTranslationRequired(const TMapArea& Area) const override;
    // The part inside the world first, then the part beyond the line with
    // its translation; an area wholly beyond is one translated piece.
    std::vector<TMapArea> TranslateArea(const TMapArea& Area) const override;
    TMapPoint ToWorldPoint(const TMapPoint& MapPt) const override;
    // True beyond the wrap line.
    bool IsWorldPoint(const TMapPoint& MapPt) const override;
    // The longitude in the system's meridian convention. Final, so that
    // loops over many points may call LocalPointFor with Meridian() read once.
    TMapPoint ToLocalPoint(const TMapPoint& MapPt) const final { return LocalPointFor(MapPt, Meridian()); }
    static TMapPoint LocalPointFor(const TMapPoint& MapPt, TMeridian SystemMeridian)
    {
        return TMapPoint(TranslateValue(MapPt.X, SystemMeridian), MapPt.Y);
    }
    // Each edge brought back on its own.
    TMapArea ToWorldArea(const TMapArea& MapArea) const override;
    bool Wraps(const TMapPoint& Pt1, const TMapPoint& Pt2) const override;

private:
    bool Beyond(long double X) const { return FShift < 0 ? X > FWrapLine : X < FWrapLine; }

    long double FWrapLine;
    long double FShift;
};

class TLatLonWorldSystem : public TWrappingLatLonWorldSystem
{
public:
    TLatLonWorldSystem();

    QString Name() const override { return QStringLiteral("Lat/lon"); }
    QString Identifier() const override { return QStringLiteral("latlon"); }
    TMeridian Meridian() const override { return TMeridian{mrPrime}; }
};

class TLatLonWorldSystemFactory
{
public:
    // The one lat/lon system, made on first use.
    static IWorldSystemPtr GetObject();
};

} // namespace gpn
