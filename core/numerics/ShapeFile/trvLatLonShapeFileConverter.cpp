/*
 * Scales both coordinates to degrees, then shifts only X by the prime meridian, which is already
 * in degrees.
 */
#include "trvLatLonShapeFileConverter.h"

namespace trv {

TLatLonShapeFileConverter::TLatLonShapeFileConverter(double DegreesPerUnit, double PrimeMeridian)
    : FDegreesPerUnit(DegreesPerUnit), FPrimeMeridian(PrimeMeridian)
{}

void TLatLonShapeFileConverter::Convert(double X, double Y, double& Xout, double& Yout)
{
    Xout = X * FDegreesPerUnit + FPrimeMeridian;
    Yout = Y * FDegreesPerUnit;
}

} // namespace trv
