#include "trvProjLibrary.h"

#include "trvSharedLibrary.h"

namespace trv {

namespace {

const TSharedLibrary& ProjSharedLibrary()
{
    static const TSharedLibrary library{QStringLiteral("projection"), TRV_PROJ_LIBRARY};
    return library;
}

} // namespace

TProjLibrary::TProjLibrary()
{
    const TSharedLibrary& library = ProjSharedLibrary();
    library.Bind(ContextCreate, "proj_context_create");
    library.Bind(ContextDestroy, "proj_context_destroy");
    library.Bind(ContextErrno, "proj_context_errno");
    library.Bind(ContextErrnoString, "proj_context_errno_string");
    library.Bind(LogFunc, "proj_log_func");
    library.Bind(Create, "proj_create");
    library.Bind(CreateFromWkt, "proj_create_from_wkt");
    library.Bind(StringListDestroy, "proj_string_list_destroy");
    library.Bind(Destroy, "proj_destroy");
    library.Bind(Trans, "proj_trans");
    library.Bind(GetType, "proj_get_type");
    library.Bind(GetName, "proj_get_name");
    library.Bind(GetSourceCrs, "proj_get_source_crs");
    library.Bind(CrsGetSubCrs, "proj_crs_get_sub_crs");
    library.Bind(CrsGetCoordinateSystem, "proj_crs_get_coordinate_system");
    library.Bind(CsGetAxisInfo, "proj_cs_get_axis_info");
    library.Bind(GetPrimeMeridian, "proj_get_prime_meridian");
    library.Bind(PrimeMeridianGetParameters, "proj_prime_meridian_get_parameters");
    library.Bind(NormalizeForVisualization, "proj_normalize_for_visualization");
    library.Bind(IsEquivalentToWithCtx, "proj_is_equivalent_to_with_ctx");
}

QString TProjLibrary::LastError(PJ_CONTEXT* Context) const
{
    const char* reason = ContextErrnoString(Context, ContextErrno(Context));
    return reason && *reason ? QString::fromUtf8(reason) : QStringLiteral("no reason given");
}

const TProjLibrary& ProjLibrary()
{
    static const TProjLibrary library;
    return library;
}

} // namespace trv
