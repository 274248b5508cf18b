#pragma once

// Latitude/longitude with longitudes 0..360, for maps across the
// antimeridian; areas west of 0 are moved by +360.

#include "nrkLatLonWorldSystem.h"

namespace gpn {

class TLatLonAntimeridianWorldSystem : public TWrappingLatLonWorldSystem
{
public:
    TLatLonAntimeridianWorldSystem();

    QString Name() const override { return QStringLiteral("Lat/lon (Antimeridian)"); }
    // Spelt so in stored documents; matched exactly.
    QString Identifier() const override { return QStringLiteral("latlonAntimerdian"); }
    TMeridian Meridian() const override { return TMeridian{mrAnti}; }
};

class TLatLonAntimeridianWorldSystemFactory
{
public:
    // The one antimeridian system, made on first use.
    static IWorldSystemPtr GetObject();
};

} // namespace gpn
