#include "trvNZTMDLL.h"

#include "trvExceptions.h"
#include "trvProjLibrary.h"

#include <cmath>
#include <limits>

namespace trv {

namespace {

// NZTM2000: transverse Mercator on GRS80, central meridian 173 E, scale
// 0.9996, false easting 1 600 000 m and northing 10 000 000 m. Given as a
// pipeline, so no database look-up is needed at run time.
constexpr const char* kInverseNZTM = "+proj=pipeline "
                                     "+step +inv +proj=tmerc +lat_0=0 +lon_0=173 +k=0.9996 +x_0=1600000 "
                                     "+y_0=10000000 +ellps=GRS80 "
                                     "+step +proj=unitconvert +xy_in=rad +xy_out=deg";

class TInverseNZTM
{
public:
    TInverseNZTM()
        : FProj(ProjLibrary()), FContext(FProj.ContextCreate()),
          FTransform(FProj.Create(FContext, kInverseNZTM))
    {
        if (!FTransform) {
            const QString cause = FProj.LastError(FContext);
            FProj.ContextDestroy(FContext);
            throw Exception(
                QStringLiteral("The projection library cannot set up the NZTM conversion: %1").arg(cause));
        }
    }
    ~TInverseNZTM()
    {
        FProj.Destroy(FTransform);
        FProj.ContextDestroy(FContext);
    }
    TInverseNZTM(const TInverseNZTM&) = delete;
    TInverseNZTM& operator=(const TInverseNZTM&) = delete;

    PJ_COORD Transform(double Easting, double Northing) const
    {
        PJ_COORD in{};
        in.xyzt = {Easting, Northing, 0, 0};
        return FProj.Trans(FTransform, PJ_FWD, in);
    }

private:
    const TProjLibrary& FProj;
    PJ_CONTEXT* FContext;
    PJ* FTransform;
};

} // namespace

// The northing of either pole away from the false northing: GRS80's quarter
// meridian (10 001 965.729 m) at NZTM's scale. Beyond it the projection
// library folds a northing over the pole onto the opposite meridian, so a
// corrupt 1e17 would land on the globe.
constexpr double kFalseNorthing = 10000000;
constexpr double kPoleNorthing = 0.9996 * 10001965.729;

int nztm_geod_r2d(double Northing, double Easting, double* Latitude, double* Longitude)
{
    if (!(std::fabs(Northing - kFalseNorthing) <= kPoleNorthing)) {
        *Latitude = *Longitude = std::numeric_limits<double>::quiet_NaN();
        return 0;
    }
    // PROJ objects are not shared between threads.
    thread_local TInverseNZTM inverse;
    const PJ_COORD result = inverse.Transform(Easting, Northing);
    *Longitude = result.xy.x;
    *Latitude = result.xy.y;
    return 0;
}

} // namespace trv
