#pragma once

// The text of a ".prj", told apart and bounded before the projection library
// sees it. A ".prj" holds WKT (any version, in square or round brackets),
// PROJJSON or an authority code ("EPSG:2193"); nothing else is handed on,
// and the library reads exactly the text screened here, less what is set
// aside. PROJ strings are not: no writer of ".prj" files writes them, and
// they are the form that names files (+init, +grids, pipelines of grid
// shifts) and costs work growing with its length; nor are those the
// library builds from WKT or PROJJSON (methods named "PROJ ...",
// EXTENSION["PROJ4", ...]). GDAL writes that extension beside WKT1's own
// clauses of a projected system (Web Mercator): it is set aside, comma and
// all, and the system read by its clauses; where they describe nothing
// without it (PROJECTION["custom_proj4"]) the text is refused. Nor is a
// coordinate operation: the library builds one as it reads it, opening the
// grids it names; nor a map projection naming a grid or model file, which
// only a transformation takes (a system bound to WGS84 by NTv2 is read).
// The text is counted as the library's WKT reader reads it
// (printed quotation marks as marks, keywords in any case, blanks before a
// bracket). The bounds are fitted to real texts: PROJJSON of NZTM with
// NZVD2016 heights, pretty-printed, is 3.6 KB, 7 levels deep and 73
// values; any text within them is read or refused in bounded work
// (bench_prj_read measures the costliest).

#include <QByteArray>
#include <QString>

namespace trv {

constexpr qsizetype MaxPrjTextBytes = 36 * 1024;
constexpr int MaxPrjTextDepth = 20;
constexpr int MaxPrjTextValues = 2000;
// The library looks each member of a datum ensemble, each part of a
// compound system and each parameter up in its database, at a millisecond
// or more each. WGS 84's ensemble lists 8 members and ETRS89's 13; a
// compound system joins a horizontal system to heights (and a time); EPSG's
// conversions take at most 7 parameters, its transformations 15. A system
// bound to WGS 84 by a transformation, of NZTM and heights, holds 6 systems
// (the bound one, the compound one, NZTM and its base, heights and WGS 84).
constexpr int MaxPrjEnsembleMembers = 32;
constexpr int MaxPrjSystems = 8;
constexpr int MaxPrjCompoundParts = 3;
constexpr int MaxPrjParameters = 20;

enum TPrjTextForm
{
    ptfRefused,
    ptfWkt,
    ptfProjJson,
    ptfAuthorityCode
};

struct TPrjText
{
    TPrjTextForm Form = ptfRefused;
    // The text in UTF-8, without a byte-order mark and surrounding blanks,
    // and without the PROJ4 extensions set aside.
    QByteArray Utf8;
    // ptfAuthorityCode only: "EPSG" and "2193".
    QByteArray Authority;
    QByteArray Code;
    // ptfRefused only: why, as a clause ("it is empty").
    QString Reason;
};

// Which form Text is in, or why it is refused. Linear in the text's length.
TPrjText ScreenPrjText(const QString& Text);

// Why a text of more than MaxPrjTextBytes is refused, as a clause.
QString PrjTextTooLargeReason();

} // namespace trv
