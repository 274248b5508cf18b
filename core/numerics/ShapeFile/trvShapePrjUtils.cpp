#include "trvShapePrjUtils.h"

#include "trvFileIO.h"
#include "trvLatLonShapeFileConverter.h"
#include "trvPrjHelper.h"
#include "trvPrjText.h"
#include "trvProjContext.h"
#include "trvProjLibrary.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace trv {

namespace {

// The first index at or after From where Text holds C, or -1. Searches move
// forward only, so a remembered answer is reused while it still lies ahead:
// the whole scan stays linear however hostile the text.
class TForwardFinder
{
public:
    TForwardFinder(const QString& Text, QChar C) : FText(Text), FChar(C) {}

    qsizetype From(qsizetype From)
    {
        if (FSearched && From >= FFrom && (FFound < 0 || FFound >= From))
            return FFound;
        FFrom = From;
        FFound = FText.indexOf(FChar, From);
        FSearched = true;
        return FFound;
    }

private:
    const QString& FText;
    QChar FChar;
    bool FSearched = false;
    qsizetype FFrom = 0;
    qsizetype FFound = -1;
};

// Objects of the projection library, freed with their holder.
struct TProjObjectDeleter
{
    void operator()(PJ* Object) const { ProjLibrary().Destroy(Object); }
};
using TProjObject = std::unique_ptr<PJ, TProjObjectDeleter>;

constexpr double DegreeInRadians = std::numbers::pi / 180;

// A unit written to fewer digits (a degree as 0.0174532925) is still that
// unit: Factor, in units of Unit, snaps to Unit within a millionth.
double Snapped(double Factor, double Unit)
{
    return std::fabs(Factor / Unit - 1) < 1e-6 ? Unit : Factor;
}

double InDegrees(double UnitInRadians)
{
    return Snapped(UnitInRadians, DegreeInRadians) / DegreeInRadians;
}

// The horizontal part of a compound system, the system itself of one bound
// to WGS84 by a transformation; the system as it is otherwise.
TProjObject HorizontalPart(PJ_CONTEXT* Context, TProjObject System)
{
    const TProjLibrary& proj = ProjLibrary();
    while (System) {
        switch (proj.GetType(System.get())) {
        case PJ_TYPE_BOUND_CRS:
            System.reset(proj.GetSourceCrs(Context, System.get()));
            break;
        case PJ_TYPE_COMPOUND_CRS:
            System.reset(proj.CrsGetSubCrs(Context, System.get(), 0));
            break;
        default:
            return System;
        }
    }
    return System;
}

bool IsCoordinateSystem(PJ_TYPE Type)
{
    switch (Type) {
    case PJ_TYPE_GEODETIC_CRS:
    case PJ_TYPE_GEOCENTRIC_CRS:
    case PJ_TYPE_GEOGRAPHIC_CRS:
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
    case PJ_TYPE_VERTICAL_CRS:
    case PJ_TYPE_PROJECTED_CRS:
    case PJ_TYPE_COMPOUND_CRS:
    case PJ_TYPE_TEMPORAL_CRS:
    case PJ_TYPE_ENGINEERING_CRS:
    case PJ_TYPE_BOUND_CRS:
    case PJ_TYPE_OTHER_CRS:
        return true;
    default:
        return false;
    }
}

// Letters and digits only, A to Z folded to lower case: "D_NZGD_2000" and
// "New Zealand Geodetic Datum 2000" as their writers spell them.
QString Folded(const char* Name)
{
    QString out;
    for (const QChar c : QString::fromUtf8(Name ? Name : "")) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            out += QChar(c.unicode() + 32);
        else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                 (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out += c;
    }
    return out;
}

bool IsId(const PJ* Object, const char* Authority, const char* Code)
{
    const TProjLibrary& proj = ProjLibrary();
    for (int i = 0; const char* code = proj.GetIdCode(Object, i); ++i) {
        const char* authority = proj.GetIdAuthName(Object, i);
        if (authority && QLatin1String(authority) == QLatin1String(Authority) &&
            QLatin1String(code) == QLatin1String(Code))
            return true;
    }
    return false;
}

bool Near(double Value, double Expected)
{
    return std::fabs(Value - Expected) <= 1e-9 * std::max(1.0, std::fabs(Expected));
}

// NZGD2000 by its code or one of its names, on GRS 1980 from Greenwich.
bool IsNZGD2000(PJ_CONTEXT* Context, const PJ* System)
{
    const TProjLibrary& proj = ProjLibrary();
    const TProjObject base(proj.GetSourceCrs(Context, System));
    const TProjObject datum(base ? proj.CrsGetDatum(Context, base.get()) : nullptr);
    if (!datum)
        return false;
    static const QStringList names{QStringLiteral("newzealandgeodeticdatum2000"), QStringLiteral("nzgd2000"),
                                   QStringLiteral("dnzgd2000")};
    if (!IsId(datum.get(), "EPSG", "6167") && !names.contains(Folded(proj.GetName(datum.get()))))
        return false;
    const TProjObject ellipsoid(proj.GetEllipsoid(Context, System));
    double a = 0, b = 0, inverseFlattening = 0;
    int computed = 0;
    if (!ellipsoid ||
        !proj.EllipsoidGetParameters(Context, ellipsoid.get(), &a, &b, &computed, &inverseFlattening) ||
        !Near(a, 6378137) || !Near(inverseFlattening, 298.257222101))
        return false;
    const TProjObject meridian(proj.GetPrimeMeridian(Context, System));
    double longitude = 0, unit = 0;
    return meridian && proj.PrimeMeridianGetParameters(Context, meridian.get(), &longitude, &unit, nullptr) &&
           longitude == 0;
}

// Easting and northing in metres, in either order: a shapefile holds easting
// before northing anyway.
bool IsEastingNorthingInMetres(PJ_CONTEXT* Context, const PJ* System)
{
    const TProjLibrary& proj = ProjLibrary();
    const TProjObject axes(proj.CrsGetCoordinateSystem(Context, System));
    if (!axes || proj.CsGetAxisCount(Context, axes.get()) != 2)
        return false;
    QStringList directions;
    for (int i = 0; i < 2; ++i) {
        const char* direction = nullptr;
        double factor = 0;
        if (!proj.CsGetAxisInfo(Context, axes.get(), i, nullptr, nullptr, &direction, &factor, nullptr,
                                nullptr, nullptr) ||
            Snapped(factor, 1) != 1)
            return false;
        directions << Folded(direction);
    }
    directions.sort();
    return directions == QStringList({QStringLiteral("east"), QStringLiteral("north")});
}

// Transverse Mercator with NZTM's parameters; one left out is 0, as WKT1
// has it.
bool HasNZTMConversion(PJ_CONTEXT* Context, const PJ* System)
{
    const TProjLibrary& proj = ProjLibrary();
    const TProjObject conversion(proj.CrsGetCoordoperation(Context, System));
    const char *method = nullptr, *authority = nullptr, *code = nullptr;
    if (!conversion ||
        !proj.CoordoperationGetMethodInfo(Context, conversion.get(), &method, &authority, &code))
        return false;
    const bool transverseMercator = (authority && code && QLatin1String(authority) == QLatin1String("EPSG") &&
                                     QLatin1String(code) == QLatin1String("9807")) ||
                                    Folded(method) == QLatin1String("transversemercator");
    if (!transverseMercator)
        return false;
    // By their EPSG codes, or names where WKT2 gives no code: latitude and
    // longitude of origin (degrees), scale, false easting and northing
    // (metres).
    struct TParameter
    {
        const char* Code;
        const char* Name; // folded
        double Unit;
        double Expected;
        double Value = 0;
    } parameters[] = {
        {"8801", "latitudeofnaturalorigin", DegreeInRadians, 0},
        {"8802", "longitudeofnaturalorigin", DegreeInRadians, 173},
        {"8805", "scalefactoratnaturalorigin", 1, 0.9996},
        {"8806", "falseeasting", 1, 1600000},
        {"8807", "falsenorthing", 1, 10000000},
    };
    const int count = proj.CoordoperationGetParamCount(Context, conversion.get());
    for (int i = 0; i < count; ++i) {
        const char *paramName = nullptr, *paramAuthority = nullptr, *paramCode = nullptr;
        double value = 0, factor = 0;
        if (!proj.CoordoperationGetParam(Context, conversion.get(), i, &paramName, &paramAuthority,
                                         &paramCode, &value, nullptr, &factor, nullptr, nullptr, nullptr,
                                         nullptr))
            return false;
        const bool coded =
            paramAuthority && paramCode && QLatin1String(paramAuthority) == QLatin1String("EPSG");
        TParameter* known = nullptr;
        for (TParameter& p : parameters)
            if (coded ? QLatin1String(paramCode) == QLatin1String(p.Code)
                      : Folded(paramName) == QLatin1String(p.Name))
                known = &p;
        if (!known)
            return false; // not among Transverse Mercator's
        known->Value = value * Snapped(factor, known->Unit) / known->Unit;
    }
    return std::all_of(std::begin(parameters), std::end(parameters),
                       [](const TParameter& p) { return Near(p.Value, p.Expected); });
}

// Whether the projected System is NZTM: see DescribePrjSystem.
bool IsNZTM(PJ_CONTEXT* Context, const PJ* System)
{
    return HasNZTMConversion(Context, System) && IsEastingNorthingInMetres(Context, System) &&
           IsNZGD2000(Context, System);
}

// NZTM's area of use, for its texts that carry none (WKT1 never does).
TAreaOfUse NZTMArea()
{
    return {true,   166.37,
            -47.33, 178.63,
            -34.1,  QStringLiteral("New Zealand - North Island, South Island, Stewart Island - onshore.")};
}

TAreaOfUse AreaOfUse(PJ_CONTEXT* Context, const PJ* System)
{
    const TProjLibrary& proj = ProjLibrary();
    TAreaOfUse area;
    const char* name = nullptr;
    area.Known =
        proj.GetAreaOfUse(Context, System, &area.West, &area.South, &area.East, &area.North, &name) &&
        area.West >= -180 && area.East <= 180 && area.South >= -90 && area.North <= 90 &&
        area.South <= area.North;
    if (area.Known && name)
        area.Name = QString::fromUtf8(name);
    return area;
}

// What a text that is no coordinate system describes instead.
QString WhatItDescribes(PJ_TYPE Type)
{
    switch (Type) {
    case PJ_TYPE_ELLIPSOID:
        return QStringLiteral("an ellipsoid");
    case PJ_TYPE_PRIME_MERIDIAN:
        return QStringLiteral("a prime meridian");
    case PJ_TYPE_GEODETIC_REFERENCE_FRAME:
    case PJ_TYPE_DYNAMIC_GEODETIC_REFERENCE_FRAME:
    case PJ_TYPE_VERTICAL_REFERENCE_FRAME:
    case PJ_TYPE_DYNAMIC_VERTICAL_REFERENCE_FRAME:
    case PJ_TYPE_DATUM_ENSEMBLE:
    case PJ_TYPE_ENGINEERING_DATUM:
    case PJ_TYPE_TEMPORAL_DATUM:
    case PJ_TYPE_PARAMETRIC_DATUM:
        return QStringLiteral("a datum");
    case PJ_TYPE_CONVERSION:
    case PJ_TYPE_TRANSFORMATION:
    case PJ_TYPE_CONCATENATED_OPERATION:
    case PJ_TYPE_OTHER_COORDINATE_OPERATION:
        return QStringLiteral("a coordinate operation");
    default:
        return QStringLiteral("something else");
    }
}

// Latitude north and longitude east, in either order (a shapefile holds
// longitude first whatever its ".prj" says), of a system not derived from
// another: a rotated pole or a longitude counted west is not latitude and
// longitude as the maps draw them.
bool IsPlainGeographic(PJ_CONTEXT* Context, const PJ* System)
{
    const TProjLibrary& proj = ProjLibrary();
    if (proj.CrsIsDerived(Context, System))
        return false;
    const TProjObject axes(proj.CrsGetCoordinateSystem(Context, System));
    if (!axes || proj.CsGetAxisCount(Context, axes.get()) < 2)
        return false;
    QStringList directions;
    for (int i = 0; i < 2; ++i) {
        const char* direction = nullptr;
        if (!proj.CsGetAxisInfo(Context, axes.get(), i, nullptr, nullptr, &direction, nullptr, nullptr,
                                nullptr, nullptr))
            return false;
        directions << Folded(direction);
    }
    directions.sort();
    return directions == QStringList({QStringLiteral("east"), QStringLiteral("north")});
}

// Fills the angle unit and prime meridian of the geographic System; false
// when the library cannot tell them.
bool ReadLatLon(PJ_CONTEXT* Context, const PJ* System, TPrjSystem& Result)
{
    const TProjLibrary& proj = ProjLibrary();
    const TProjObject axes(proj.CrsGetCoordinateSystem(Context, System));
    double unit = 0;
    if (!axes || !proj.CsGetAxisInfo(Context, axes.get(), 0, nullptr, nullptr, nullptr, &unit, nullptr,
                                     nullptr, nullptr))
        return false;
    const TProjObject meridian(proj.GetPrimeMeridian(Context, System));
    double longitude = 0, meridianUnit = 0;
    if (!meridian ||
        !proj.PrimeMeridianGetParameters(Context, meridian.get(), &longitude, &meridianUnit, nullptr))
        return false;
    Result.DegreesPerUnit = InDegrees(unit);
    Result.PrimeMeridian = longitude * meridianUnit / DegreeInRadians;
    return std::isfinite(Result.DegreesPerUnit) && Result.DegreesPerUnit > 0 &&
           std::isfinite(Result.PrimeMeridian);
}

// The object the screened Text describes. WKT goes to the library's WKT
// reader, which takes round brackets too (the general reader looks a text
// in round brackets up as a name); a code is looked up as a coordinate
// system only, never as an operation the library would build.
TProjObject Read(TProjContext& Context, const TPrjText& Text)
{
    const TProjLibrary& proj = ProjLibrary();
    switch (Text.Form) {
    case ptfWkt: {
        PROJ_STRING_LIST warnings = nullptr, errors = nullptr;
        TProjObject read(
            proj.CreateFromWkt(Context.Get(), Text.Utf8.constData(), nullptr, &warnings, &errors));
        if (!read && errors && errors[0])
            Context.SetLastError(QString::fromUtf8(errors[0]));
        proj.StringListDestroy(warnings);
        proj.StringListDestroy(errors);
        return read;
    }
    case ptfAuthorityCode:
        return TProjObject(proj.CreateFromDatabase(Context.Get(), Text.Authority.constData(),
                                                   Text.Code.constData(), PJ_CATEGORY_CRS, 0, nullptr));
    case ptfProjJson:
        return TProjObject(proj.Create(Context.Get(), Text.Utf8.constData()));
    case ptfRefused:
        break;
    }
    return nullptr;
}

// What the screened Text describes, read in Context.
TPrjSystem Describe(TProjContext& Context, const TPrjText& Text)
{
    const TProjLibrary& proj = ProjLibrary();
    PJ_CONTEXT* ctx = Context.Get();
    TProjObject read = Read(Context, Text);
    if (!read) {
        QString reason = Context.LastError();
        if (!Context.HasDatabase())
            reason += QStringLiteral(" (the projection library's database, proj.db, cannot be found)");
        return UnreadablePrjSystem(reason);
    }
    const PJ_TYPE type = proj.GetType(read.get());
    if (!IsCoordinateSystem(type))
        return UnreadablePrjSystem(
            QStringLiteral("it describes %1, not a coordinate system").arg(WhatItDescribes(type)));
    TAreaOfUse area = AreaOfUse(ctx, read.get());
    const TProjObject system = HorizontalPart(ctx, std::move(read));
    if (!system)
        return UnreadablePrjSystem(Context.LastError());
    TPrjSystem result;
    const char* name = proj.GetName(system.get());
    result.Name = name ? QString::fromUtf8(name) : QString();
    if (!area.Known)
        area = AreaOfUse(ctx, system.get());
    switch (proj.GetType(system.get())) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
        result.Kind = IsPlainGeographic(ctx, system.get()) && ReadLatLon(ctx, system.get(), result)
                          ? pskLatLon
                          : pskOther;
        break;
    case PJ_TYPE_PROJECTED_CRS:
        result.Kind = IsNZTM(ctx, system.get()) ? pskNZTM : pskOther;
        if (result.Kind == pskNZTM && !area.Known)
            area = NZTMArea();
        break;
    default: // geocentric, vertical, local and engineering systems
        result.Kind = pskOther;
        break;
    }
    result.Area = area;
    return result;
}

} // namespace

TPrjSystem UnreadablePrjSystem(const QString& Reason)
{
    TPrjSystem result;
    result.Kind = pskUnreadable;
    result.Reason = Reason;
    return result;
}

TPrjSystem DescribePrjSystem(const QString& Text)
{
    return DescribeScreenedPrjText(ScreenPrjText(Text));
}

TPrjSystem DescribeScreenedPrjText(const TPrjText& Text)
{
    if (Text.Form == ptfRefused)
        return UnreadablePrjSystem(Text.Reason);
    return ReadPrjTextInHelper(Text);
}

TPrjSystem ReadPrjTextInThisProcess(const TPrjText& Text)
{
    if (Text.Form == ptfRefused)
        return UnreadablePrjSystem(Text.Reason);
    TPrjSystem result;
    ReadInProjContext([&](TProjContext& Context) { result = Describe(Context, Text); });
    return result;
}

TPrjSystem PrjSystemOf(const QString& ShpFileName)
{
    // Read no further than a text that could be one: a ".prj" is a line or
    // two.
    QFile file(FindCompanionFile(ShpFileName, QStringLiteral(".prj")));
    if (!QFileInfo(file.fileName()).isFile())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return UnreadablePrjSystem(file.errorString());
    const QByteArray bytes = file.read(MaxPrjTextBytes + 1);
    if (bytes.size() > MaxPrjTextBytes)
        return UnreadablePrjSystem(PrjTextTooLargeReason());
    if (file.error() != QFileDevice::NoError)
        return UnreadablePrjSystem(file.errorString());
    return DescribePrjSystem(QString::fromUtf8(bytes));
}

bool MeetsAreaOfUse(const TAreaOfUse& Area, double MinLon, double MinLat, double MaxLon, double MaxLat)
{
    if (!Area.Known)
        return true;
    if (!(MaxLat >= Area.South - AreaOfUseMargin && MinLat <= Area.North + AreaOfUseMargin))
        return false;
    // Longitudes on the circle: the area runs east from West to East.
    const double west = Area.West - AreaOfUseMargin;
    const double east = (Area.East < Area.West ? Area.East + 360 : Area.East) + AreaOfUseMargin;
    const double width = MaxLon - MinLon;
    if (!(width >= 0))
        return false;
    if (east - west >= 360 || width >= 360)
        return true;
    // The box's west end brought within the turn east of the area's.
    const double from = west + std::fmod(std::fmod(MinLon - west, 360) + 360, 360);
    return from <= east || from + width >= west + 360;
}

IShapePointConverterPtr LatLonConverterOf(const TPrjSystem& System)
{
    if (System.Kind != pskLatLon || (System.DegreesPerUnit == 1 && System.PrimeMeridian == 0))
        return nullptr;
    return std::make_shared<TLatLonShapeFileConverter>(System.DegreesPerUnit, System.PrimeMeridian);
}

QString FindDatum(const QString& Text)
{
    static const QString kOpening = QStringLiteral("DATUM[\"");
    TForwardFinder quotes(Text, QLatin1Char('"'));
    TForwardFinder newlines(Text, QLatin1Char('\n'));
    for (qsizetype i = Text.indexOf(kOpening); i >= 0; i = Text.indexOf(kOpening, i + 1)) {
        // One or more characters of a line, then the closing quotation mark;
        // the first of them may itself be a quotation mark.
        const qsizetype first = i + kOpening.size();
        if (first >= Text.size())
            break;
        const qsizetype close = quotes.From(first + 1);
        if (close < 0)
            break; // no later opening can be closed either
        const qsizetype newline = newlines.From(first);
        if (newline >= 0 && newline < close)
            continue;
        return Text.mid(first, close - first);
    }
    throw Exception(QStringLiteral("Datum not found"));
}

QString GetDatum(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FileName), file.errorString()));
    return FindDatum(QString::fromUtf8(file.readAll()));
}

} // namespace trv
