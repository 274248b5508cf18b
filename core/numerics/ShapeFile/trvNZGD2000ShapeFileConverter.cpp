/*
 * Passes the coordinates on northing first, as nztm_geod_r2d expects, and returns longitude as X
 * and latitude as Y.
 */
#include "trvNZGD2000ShapeFileConverter.h"

#include "trvNZTMDLL.h"

namespace trv {

void TNZGD2000ShapeFileConverter::Convert(double X, double Y, double& Xout, double& Yout)
{
    double latitude = 0;
    double longitude = 0;
    nztm_geod_r2d(Y, X, &latitude, &longitude);
    Xout = longitude;
    Yout = latitude;
}

} // namespace trv
