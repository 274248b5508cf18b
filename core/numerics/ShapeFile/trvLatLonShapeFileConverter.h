#pragma once

#include "trvShapePointConverter.h"

namespace trv {

// Longitude (X) and latitude (Y) in another angle unit, or counted from
// another prime meridian, to degrees from Greenwich.
class TLatLonShapeFileConverter : public IShapePointConverter
{
public:
    // DegreesPerUnit: degrees in one unit of the coordinates; PrimeMeridian:
    // where their longitudes count from, in degrees east of Greenwich.
    TLatLonShapeFileConverter(double DegreesPerUnit, double PrimeMeridian);

    void Convert(double X, double Y, double& Xout, double& Yout) override;
    QString GetName() override { return QStringLiteral("WGS84"); }

private:
    double FDegreesPerUnit;
    double FPrimeMeridian;
};

} // namespace trv
