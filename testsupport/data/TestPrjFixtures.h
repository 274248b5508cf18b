#pragma once

// The ".prj" texts kept in testsupport/data/prj, written by the projection
// library's own tool (projinfo) for one system in each form it writes:
// <system>.<form>.prj.

#include <QString>
#include <QStringList>

#include <vector>

namespace trvtest {

// The forms, as the files name them: WKT1 as GDAL and as ESRI write it,
// WKT2 of 2015 and 2019, and PROJJSON (on one line).
QStringList PrjFixtureForms();
// The text of System in Form; raises std::runtime_error when there is none.
QString PrjFixture(const QString& System, const QString& Form);

// PROJJSON of a system bound to WGS84, whose own system is bound again,
// Levels times over (Levels 1: one plain bound system). The library's cost
// for it grows with the square of its length.
QString NestedBoundCrsJson(int Levels);

struct TNamedPrjText
{
    const char* Name;
    QString Text;
};

// Texts that make the projection library, reading them, open a file in
// Folder: "user.init" (a PROJ "+init" file), "grid.gsb" (a grid) or "pipe":
// PROJ strings hidden in WKT's EXTENSION["PROJ4", ...] and in methods named
// "PROJ ...", and PROJJSON read by the library up to a NUL.
std::vector<TNamedPrjText> PrjTextsNamingFiles(const QString& Folder);
// Texts once inside the screening's bounds that cost the library 0.2 s and
// more of processor time: compound systems of many parts, a conversion of
// hundreds of parameters, counts blinded by printed quotation marks and
// keywords spelt otherwise, an ensemble behind a NUL.
std::vector<TNamedPrjText> CostlyPrjTexts();
// Projected systems whose conversion names a grid file that the library's
// data folder holds under a name its database knows, on their own, as a
// compound system's first part and as a bound system's source: the library
// (9.1) dereferences a null pointer when the conversion is asked for.
std::vector<TNamedPrjText> PrjTextsStoppingTheLibrary();
// Map projections naming a grid or model file that the library's database
// knows: exporting such a conversion, the library fails outright. In WKT
// whole, spelt otherwise, as a compound system's first part, as a bound
// system's source, as a derived system's conversion, and in PROJJSON.
std::vector<TNamedPrjText> ConversionsNamingGrids();
// NZTM bound to WGS84 by NTv2, naming its grid: in WKT2 and in PROJJSON.
std::vector<TNamedPrjText> BoundToWgs84ByAGrid();
// WKT1 as GDAL writes it with EXTENSION["PROJ4", ...] beside the system's
// own clauses, named by what GDAL was given; and "+proj=healpix", which
// GDAL writes as PROJECTION["custom_proj4"] with the extension alone.
std::vector<TNamedPrjText> GdalProj4ExtensionTexts();
// The text of that Name in Texts; raises std::runtime_error when there is none.
QString PrjTextNamed(const std::vector<TNamedPrjText>& Texts, const char* Name);

} // namespace trvtest
