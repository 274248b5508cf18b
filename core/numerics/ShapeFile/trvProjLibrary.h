#pragma once

// The projection library (PROJ), loaded when first needed: it and what it
// brings (SQLite, libtiff, a second libcurl with GnuTLS) cost several
// milliseconds and megabytes at every start, and only shapefiles with a
// ".prj" or in NZTM need it. Only the core library's own units include this
// header.

#include <proj.h>

#include <QByteArray>
#include <QString>

namespace trv {

// The entry points the system uses.
class TProjLibrary
{
public:
    TProjLibrary();

    decltype(&proj_context_create) ContextCreate = nullptr;
    decltype(&proj_context_destroy) ContextDestroy = nullptr;
    decltype(&proj_context_errno) ContextErrno = nullptr;
    decltype(&proj_context_errno_string) ContextErrnoString = nullptr;
    decltype(&proj_log_func) LogFunc = nullptr;
    decltype(&proj_log_level) LogLevel = nullptr;
    decltype(&proj_context_get_database_path) ContextGetDatabasePath = nullptr;
    decltype(&proj_context_set_enable_network) ContextSetEnableNetwork = nullptr;
    decltype(&proj_context_set_fileapi) ContextSetFileapi = nullptr;
    decltype(&proj_context_set_search_paths) ContextSetSearchPaths = nullptr;
    decltype(&proj_create) Create = nullptr;
    decltype(&proj_create_from_wkt) CreateFromWkt = nullptr;
    decltype(&proj_create_from_database) CreateFromDatabase = nullptr;
    decltype(&proj_string_list_destroy) StringListDestroy = nullptr;
    decltype(&proj_destroy) Destroy = nullptr;
    decltype(&proj_trans) Trans = nullptr;
    decltype(&proj_get_type) GetType = nullptr;
    decltype(&proj_get_name) GetName = nullptr;
    decltype(&proj_get_source_crs) GetSourceCrs = nullptr;
    decltype(&proj_crs_get_sub_crs) CrsGetSubCrs = nullptr;
    decltype(&proj_crs_is_derived) CrsIsDerived = nullptr;
    decltype(&proj_crs_get_coordinate_system) CrsGetCoordinateSystem = nullptr;
    decltype(&proj_cs_get_axis_info) CsGetAxisInfo = nullptr;
    decltype(&proj_get_prime_meridian) GetPrimeMeridian = nullptr;
    decltype(&proj_prime_meridian_get_parameters) PrimeMeridianGetParameters = nullptr;
    decltype(&proj_cs_get_axis_count) CsGetAxisCount = nullptr;
    decltype(&proj_crs_get_coordoperation) CrsGetCoordoperation = nullptr;
    decltype(&proj_coordoperation_get_method_info) CoordoperationGetMethodInfo = nullptr;
    decltype(&proj_coordoperation_get_param_count) CoordoperationGetParamCount = nullptr;
    decltype(&proj_coordoperation_get_param) CoordoperationGetParam = nullptr;
    decltype(&proj_crs_get_datum) CrsGetDatum = nullptr;
    decltype(&proj_get_ellipsoid) GetEllipsoid = nullptr;
    decltype(&proj_ellipsoid_get_parameters) EllipsoidGetParameters = nullptr;
    decltype(&proj_get_id_auth_name) GetIdAuthName = nullptr;
    decltype(&proj_get_id_code) GetIdCode = nullptr;
    decltype(&proj_get_area_of_use) GetAreaOfUse = nullptr;

    // The reason PROJ gives for the last failure in Context.
    QString LastError(PJ_CONTEXT* Context) const;

    // The folder of the database PROJ finds as it is loaded (PROJ_DATA, the
    // user's copy, the installed one), its links resolved; empty when it
    // finds none. PROJ's default context, which the contexts PROJ makes for
    // itself copy, is set then to search only there and never the network.
    QByteArray DataFolder;
};

// Loaded once, and never freed: a thread may still be in it when static
// objects go. A failed load raises Exception with the loader's reason and
// is tried again at the next call.
const TProjLibrary& ProjLibrary();

} // namespace trv
