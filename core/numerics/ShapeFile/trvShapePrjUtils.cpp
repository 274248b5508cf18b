#include "trvShapePrjUtils.h"

#include "trvFileIO.h"
#include "trvLatLonShapeFileConverter.h"
#include "trvProjLibrary.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// A context for one reading: contexts are not shared between threads. It
// logs nothing: what fails is asked of it. Declared before the objects made
// in it, so that it goes after them.
class TProjContext
{
public:
    TProjContext() : FProj(ProjLibrary()), FContext(FProj.ContextCreate())
    {
        if (!FContext)
            throw Exception(QStringLiteral("The projection library cannot make a context"));
        FProj.LogFunc(FContext, nullptr, [](void*, int, const char*) {});
    }
    ~TProjContext() { FProj.ContextDestroy(FContext); }
    TProjContext(const TProjContext&) = delete;
    TProjContext& operator=(const TProjContext&) = delete;

    PJ_CONTEXT* Get() const { return FContext; }

private:
    const TProjLibrary& FProj;
    PJ_CONTEXT* FContext;
};

constexpr double DegreeInRadians = std::numbers::pi / 180;

// A degree written to fewer digits (0.0174532925) is still a degree.
double InDegrees(double UnitInRadians)
{
    const double degrees = UnitInRadians / DegreeInRadians;
    return std::fabs(degrees - 1) < 1e-6 ? 1 : degrees;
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

// Whether the projected System is NZTM: see DescribePrjSystem.
bool IsNZTM(PJ_CONTEXT* Context, const PJ* System)
{
    const TProjLibrary& proj = ProjLibrary();
    const TProjObject nztm(proj.Create(Context, "EPSG:2193"));
    if (!nztm)
        throw Exception(
            QStringLiteral("The projection library cannot set up New Zealand Transverse Mercator: %1")
                .arg(proj.LastError(Context)));
    // Both with easting first, so that only the order of their axes may differ.
    const TProjObject eastingFirst(proj.NormalizeForVisualization(Context, System));
    const TProjObject nztmEastingFirst(proj.NormalizeForVisualization(Context, nztm.get()));
    return eastingFirst && nztmEastingFirst &&
           proj.IsEquivalentToWithCtx(Context, eastingFirst.get(), nztmEastingFirst.get(),
                                      PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS);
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

} // namespace

TPrjSystem DescribePrjSystem(const QString& Text)
{
    const TProjLibrary& proj = ProjLibrary();
    const TProjContext context;
    PJ_CONTEXT* ctx = context.Get();
    // A byte-order mark some writers put first is no part of the text.
    QString text = Text;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    PROJ_STRING_LIST warnings = nullptr, errors = nullptr;
    TProjObject read(proj.CreateFromWkt(ctx, Trim(text).toUtf8().constData(), nullptr, &warnings, &errors));
    proj.StringListDestroy(warnings);
    proj.StringListDestroy(errors);
    if (!read || !IsCoordinateSystem(proj.GetType(read.get())))
        return {};
    const TProjObject system = HorizontalPart(ctx, std::move(read));
    if (!system)
        return {};
    TPrjSystem result;
    const char* name = proj.GetName(system.get());
    result.Name = name ? QString::fromUtf8(name) : QString();
    switch (proj.GetType(system.get())) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
        result.Kind = ReadLatLon(ctx, system.get(), result) ? pskLatLon : pskOther;
        break;
    case PJ_TYPE_PROJECTED_CRS:
        result.Kind = IsNZTM(ctx, system.get()) ? pskNZTM : pskOther;
        break;
    default: // geocentric, vertical, local and engineering systems
        result.Kind = pskOther;
        break;
    }
    return result;
}

TPrjSystem PrjSystemOf(const QString& ShpFileName)
{
    // A ".prj" is a line or two; anything far larger is not one.
    constexpr qint64 MaxPrjSize = 1 << 20;
    QFile file(FindCompanionFile(ShpFileName, QStringLiteral(".prj")));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(MaxPrjSize + 1);
    if (bytes.size() > MaxPrjSize)
        return {};
    return DescribePrjSystem(QString::fromUtf8(bytes));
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
