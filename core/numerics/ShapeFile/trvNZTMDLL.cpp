#include "trvNZTMDLL.h"

#include "trvExceptions.h"
#include "trvSharedLibrary.h"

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

// PROJ is loaded when the first NZTM point is converted, not with the
// program: it and what it brings (SQLite, libtiff, a second libcurl with
// GnuTLS) cost several milliseconds and megabytes at every start, and only
// shapefiles in NZTM need it.
class TProjLibrary
{
public:
    TProjLibrary()
    {
        FLibrary.Bind(ContextCreate, "proj_context_create");
        FLibrary.Bind(ContextDestroy, "proj_context_destroy");
        FLibrary.Bind(Create, "proj_create");
        FLibrary.Bind(Destroy, "proj_destroy");
        FLibrary.Bind(Trans, "proj_trans");
        FLibrary.Bind(ContextErrno, "proj_context_errno");
        FLibrary.Bind(ContextErrnoString, "proj_context_errno_string");
    }

    decltype(&proj_context_create) ContextCreate = nullptr;
    decltype(&proj_context_destroy) ContextDestroy = nullptr;
    decltype(&proj_create) Create = nullptr;
    decltype(&proj_destroy) Destroy = nullptr;
    decltype(&proj_trans) Trans = nullptr;
    decltype(&proj_context_errno) ContextErrno = nullptr;
    decltype(&proj_context_errno_string) ContextErrnoString = nullptr;

private:
    TSharedLibrary FLibrary{QStringLiteral("projection"), TRV_PROJ_LIBRARY};
};

// Loaded once; a failed load raises and is tried again at the next call.
const TProjLibrary& ProjLibrary()
{
    static const TProjLibrary library;
    return library;
}

class TInverseNZTM
{
public:
    TInverseNZTM()
        : FProj(ProjLibrary()), FContext(FProj.ContextCreate()),
          FTransform(FProj.Create(FContext, kInverseNZTM))
    {
        if (!FTransform) {
            const char* reason = FProj.ContextErrnoString(FContext, FProj.ContextErrno(FContext));
            const QString cause = reason ? QString::fromUtf8(reason) : QStringLiteral("no reason given");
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

int nztm_geod_r2d(double Northing, double Easting, double* Latitude, double* Longitude)
{
    // PROJ objects are not shared between threads.
    thread_local TInverseNZTM inverse;
    const PJ_COORD result = inverse.Transform(Easting, Northing);
    *Longitude = result.xy.x;
    *Latitude = result.xy.y;
    return 0;
}

} // namespace trv
