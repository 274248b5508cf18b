/*
 * Loads PROJ at run time and resolves its entry points into typed function pointers that callers
 * share through one object. The first ProjLibrary() call builds that object: it binds the
 * functions, asks a short-lived context where the database lies, then sets PROJ's default context
 * to no network, no logging and that one search folder. Binding has to come first, since the setup
 * already calls through the pointers.
 */
#include "trvProjLibrary.h"

#include "trvSharedLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace trv {

namespace {

const TSharedLibrary& ProjSharedLibrary()
{
    // Built at the first call rather than at program start; if its constructor throws, it stays
    // unbuilt and the next call tries again.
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
    library.Bind(LogLevel, "proj_log_level");
    library.Bind(ContextGetDatabasePath, "proj_context_get_database_path");
    library.Bind(ContextSetEnableNetwork, "proj_context_set_enable_network");
    library.Bind(ContextSetFileapi, "proj_context_set_fileapi");
    library.Bind(ContextSetSearchPaths, "proj_context_set_search_paths");
    library.Bind(Create, "proj_create");
    library.Bind(CreateFromWkt, "proj_create_from_wkt");
    library.Bind(CreateFromDatabase, "proj_create_from_database");
    library.Bind(StringListDestroy, "proj_string_list_destroy");
    library.Bind(Destroy, "proj_destroy");
    library.Bind(Trans, "proj_trans");
    library.Bind(GetType, "proj_get_type");
    library.Bind(GetName, "proj_get_name");
    library.Bind(GetSourceCrs, "proj_get_source_crs");
    library.Bind(CrsGetSubCrs, "proj_crs_get_sub_crs");
    library.Bind(CrsIsDerived, "proj_crs_is_derived");
    library.Bind(CrsGetCoordinateSystem, "proj_crs_get_coordinate_system");
    library.Bind(CsGetAxisInfo, "proj_cs_get_axis_info");
    library.Bind(GetPrimeMeridian, "proj_get_prime_meridian");
    library.Bind(PrimeMeridianGetParameters, "proj_prime_meridian_get_parameters");
    library.Bind(CsGetAxisCount, "proj_cs_get_axis_count");
    library.Bind(CrsGetCoordoperation, "proj_crs_get_coordoperation");
    library.Bind(CoordoperationGetMethodInfo, "proj_coordoperation_get_method_info");
    library.Bind(CoordoperationGetParamCount, "proj_coordoperation_get_param_count");
    library.Bind(CoordoperationGetParam, "proj_coordoperation_get_param");
    library.Bind(CrsGetDatum, "proj_crs_get_datum");
    library.Bind(GetEllipsoid, "proj_get_ellipsoid");
    library.Bind(EllipsoidGetParameters, "proj_ellipsoid_get_parameters");
    library.Bind(GetIdAuthName, "proj_get_id_auth_name");
    library.Bind(GetIdCode, "proj_get_id_code");
    library.Bind(GetAreaOfUse, "proj_get_area_of_use");

    // Before any other context is made from the default one.
    if (PJ_CONTEXT* probe = ContextCreate()) {
        if (const char* database = ContextGetDatabasePath(probe)) {
            // Given no buffer, realpath allocates its result with malloc, hence std::free as the
            // deleter. It returns null when the path cannot be resolved, and DataFolder then stays
            // empty.
            const std::unique_ptr<char, decltype(&std::free)> real(realpath(database, nullptr), &std::free);
            if (real) {
                DataFolder = QByteArray(real.get());
                // Drops the file name: /usr/share/proj/proj.db has its last slash at 15 and
                // becomes /usr/share/proj. With the slash at 0 the folder comes out empty, and no
                // search path is set below.
                DataFolder.truncate(std::max<qsizetype>(DataFolder.lastIndexOf('/'), 0));
            }
        }
        // The database path belongs to the probe, so it had to be copied before this.
        ContextDestroy(probe);
    }
    // A null context stands for PROJ's default one, here and in the calls below.
    ContextSetEnableNetwork(nullptr, 0);
    // PROJ's own contexts would write their errors to the standard error.
    LogLevel(nullptr, PJ_LOG_NONE);
    if (!DataFolder.isEmpty()) {
        const char* paths[] = {DataFolder.constData()};
        ContextSetSearchPaths(nullptr, 1, paths);
    }
}

QString TProjLibrary::LastError(PJ_CONTEXT* Context) const
{
    const char* reason = ContextErrnoString(Context, ContextErrno(Context));
    return reason && *reason ? QString::fromUtf8(reason) : QStringLiteral("no reason given");
}

const TProjLibrary& ProjLibrary()
{
    // Only a reference is static, so no destructor runs at exit; concurrent first calls wait for a
    // single construction.
    static const TProjLibrary& library = *new TProjLibrary;
    return library;
}

} // namespace trv
