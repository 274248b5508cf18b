#include "trvNZTMDLL.h"

#include <proj.h>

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
    TInverseNZTM() : FContext(proj_context_create()), FTransform(proj_create(FContext, kInverseNZTM)) {}
    ~TInverseNZTM()
    {
        proj_destroy(FTransform);
        proj_context_destroy(FContext);
    }
    TInverseNZTM(const TInverseNZTM&) = delete;
    TInverseNZTM& operator=(const TInverseNZTM&) = delete;

    PJ* Transform() const { return FTransform; }

private:
    PJ_CONTEXT* FContext;
    PJ* FTransform;
};

} // namespace

int nztm_geod_r2d(double Northing, double Easting, double* Latitude, double* Longitude)
{
    // PROJ objects are not shared between threads.
    thread_local TInverseNZTM inverse;
    const PJ_COORD result = proj_trans(inverse.Transform(), PJ_FWD, proj_coord(Easting, Northing, 0, 0));
    *Longitude = result.xy.x;
    *Latitude = result.xy.y;
    return 0;
}

} // namespace trv
