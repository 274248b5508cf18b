#pragma once

// The text of a ".prj", told apart and bounded before the projection library
// sees it. A ".prj" holds WKT (any version, in square or round brackets),
// PROJJSON or an authority code ("EPSG:2193"); nothing else is handed on.
// PROJ strings are not: no writer of ".prj" files writes them, and they are
// the form that names files (+init, +grids, pipelines of grid shifts) and
// costs work growing with its length. Nor is a coordinate operation: the
// library builds one as it reads it, opening the grids it names. The
// bounds are fitted to real texts: PROJJSON of NZTM with NZVD2016 heights,
// pretty-printed, is 3.6 KB, 7 levels deep and 73 values; any text
// within them is read or refused in bounded work (bench_prj_read measures
// the costliest).

#include <QByteArray>
#include <QString>

namespace trv {

constexpr qsizetype MaxPrjTextBytes = 36 * 1024;
constexpr int MaxPrjTextDepth = 20;
constexpr int MaxPrjTextValues = 2000;
// The library looks each member of a datum ensemble up in its database, at
// a millisecond or more each: WGS 84's lists 8 and ETRS89's 13.
constexpr int MaxPrjEnsembleMembers = 32;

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
    // The text in UTF-8, without a byte-order mark and surrounding blanks.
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
