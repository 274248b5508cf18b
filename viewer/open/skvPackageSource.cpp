#include "skvPackageSource.h"

#include "skSafePath.h"
#include "skVarTypes.h"
#include "skvBasePkgLocalStore.h"
#include "skvPackageImageProvider.h"
#include "skvPackageLegends.h"
#include "skvSkyrandelPackage.h"
#include "trvSysUtils.h"

namespace skv {

namespace {

// Runs Work on the package of FileName; a member it refuses is refused with
// the file's name in front, so the user learns which file it was.
template <typename F> void AsPackageError(const QString& FileName, F&& Work)
{
    try {
        Work();
    } catch (const sk::EPackageMemberError& e) {
        std::throw_with_nested(sk::EPackageMemberError(
            e.PackageFile(), e.Member(),
            QStringLiteral("Cannot open the package \"%1\". %2").arg(FileName, e.Message())));
    }
}

// A package opened, with what its check will read planned from its
// directory (what the directory alone shows to be wrong is refused here).
struct TPlannedPackage
{
    std::unique_ptr<sk::TSkyrandelPackage> Package;
    int64_t Bytes = 0;
};

TPlannedPackage OpenPlannedPackage(const QString& FileName, const sk::TPackageProgress& Progress)
{
    TPlannedPackage p;
    AsPackageError(FileName, [&] {
        p.Package = sk::TSkyrandelPackage::OpenPackage(FileName, Progress);
        p.Bytes = p.Package->PlannedBytes();
    });
    return p;
}

// Every member the panels read, read and checked once: a damaged package is
// refused here, before anything open is let go, rather than blanking the
// panels after it replaced what the user had. Progress hears Done from
// Before on.
void CheckPackage(sk::TSkyrandelPackage& Package, int64_t Before, int64_t Total,
                  const sk::TPackageProgress& Progress)
{
    AsPackageError(Package.FileName(), [&] {
        Package.CheckMembers([&](int64_t Done, int64_t) { Progress(Before + Done, Total); });
    });
}

std::unique_ptr<const TPackageLegends> ReadLegends(const sk::TSkyrandelPackage* Package,
                                                   const std::function<void()>& Heard = {})
{
    return Package ? TPackageLegends::Read(*Package, Heard) : nullptr;
}

} // namespace

TPackageSource::TPackageSource() = default;
TPackageSource::~TPackageSource() = default;

void TPackageSource::Open(const QString& FileName, const sk::TBasePkgLocalStore* BasePkgLS,
                          const sk::TPackageProgress& Progress)
{
    if (!IsEmpty())
        throw trv::EInvalidOperation(QStringLiteral("PackageSource has already been loaded"));
    // What the caller's progress throws (a cancel) ends the open, whichever
    // package is being read.
    bool stopped = false;
    const sk::TPackageProgress heard = [&](int64_t Done, int64_t Total) {
        if (!Progress)
            return;
        try {
            Progress(Done, Total);
        } catch (...) {
            stopped = true;
            throw;
        }
    };
    // Everything is opened first and kept only when all of it succeeded.
    TPlannedPackage opened = OpenPlannedPackage(FileName, heard);
    std::unique_ptr<sk::TBasePkg> basePkg;
    // Without the country's base data (cleared, or never downloaded, or no
    // country named at all) the package still opens, without what they give.
    // A code that cannot name a folder of the store is refused, the package
    // and its description named.
    const QString country = opened.Package->Info()->CountryCode;
    bool baseDataMissing = false;
    if (BasePkgLS) {
        try {
            baseDataMissing = country.isEmpty() || !BasePkgLS->HasData(country);
        } catch (const sk::EUnsafeName& e) {
            throw sk::EPackageMemberError(
                FileName, QStringLiteral("Info.xml"),
                QStringLiteral(
                    "Cannot open the package \"%1\". The country code of Info.xml cannot be looked up "
                    "in the base data: %2")
                    .arg(FileName, e.Message()));
        }
    }
    if (BasePkgLS && !baseDataMissing)
        basePkg = BasePkgLS->Open(country);
    TPlannedPackage forecast;
    TPlannedPackage historical;
    QString forecastFileName;
    QString historicalFileName;
    QString historicalDamage;
    // The forecast does not need its normals: a climatology of the store
    // that does not open is left out, and why is kept for the user.
    const auto leaveOutClimatology = [&](const trv::Exception& e) {
        historicalDamage = e.Message();
        historical = {};
        historicalFileName.clear();
    };
    if (opened.Package->Info()->ForecastID.IsCLM) {
        historical = std::move(opened);
        historicalFileName = FileName;
    } else {
        forecast = std::move(opened);
        forecastFileName = FileName;
        if (basePkg && basePkg->HasHistorical()) {
            try {
                historical = OpenPlannedPackage(basePkg->HistoricalFileName(), heard);
                historicalFileName = basePkg->HistoricalFileName();
            } catch (const trv::Exception& e) {
                if (stopped)
                    throw;
                leaveOutClimatology(e);
            }
        }
    }
    // One range for both packages, planned before either is read.
    const int64_t total = forecast.Bytes + historical.Bytes;
    if (forecast.Package)
        CheckPackage(*forecast.Package, 0, total, heard);
    if (historical.Package) {
        try {
            CheckPackage(*historical.Package, forecast.Bytes, total, heard);
        } catch (const trv::Exception& e) {
            if (stopped || !forecast.Package)
                throw;
            leaveOutClimatology(e);
        }
    }
    // Read here, on the opening thread, once per package: a draw only makes
    // its calculator from them. The progress stands at the end meanwhile and
    // hears every legend, so a cancel or the program's end stops the read.
    const auto heardLegend = [&] { heard(total, total); };
    std::unique_ptr<const TPackageLegends> forecastLegends = ReadLegends(forecast.Package.get(), heardLegend);
    std::unique_ptr<const TPackageLegends> historicalLegends =
        ReadLegends(historical.Package.get(), heardLegend);
    FForecastLegends = std::move(forecastLegends);
    FHistoricalLegends = std::move(historicalLegends);
    FForecastFileName = forecastFileName;
    FHistoricalFileName = historicalFileName;
    FHistoricalDamage = historicalDamage;
    FBaseDataMissing = baseDataMissing;
    FBasePkg = std::move(basePkg);
    FForecast = std::move(forecast.Package);
    FHistorical = std::move(historical.Package);
}

void TPackageSource::SetHistorical(std::unique_ptr<sk::TSkyrandelPackage> Value)
{
    FHistorical = std::move(Value);
    FHistoricalLegends = ReadLegends(FHistorical.get());
    FHistoricalFileName.clear();
    FHistoricalDamage.clear();
}

void TPackageSource::SetForecast(std::unique_ptr<sk::TSkyrandelPackage> Value)
{
    FForecast = std::move(Value);
    FForecastLegends = ReadLegends(FForecast.get());
    FForecastFileName.clear();
}

sk::TSkyrandelPackage* TPackageSource::DefaultPackage() const
{
    return FForecast ? FForecast.get() : FHistorical.get();
}

QString TPackageSource::CountryCode() const
{
    const sk::TSkyrandelPackage* package = DefaultPackage();
    return package && package->Info() ? package->Info()->CountryCode : QString();
}

sk::TSkyrandelPackage* TPackageSource::GetPackage(TForecastPackageType PkgType) const
{
    switch (PkgType) {
    case ssForecast:
        return FForecast.get();
    case ssHistorical:
        return FHistorical.get();
    case ssDataLayer:
        break;
    }
    return nullptr;
}

const TPackageLegends* TPackageSource::GetLegends(TForecastPackageType PkgType) const
{
    if (PkgType == ssForecast)
        return FForecastLegends.get();
    return PkgType == ssHistorical ? FHistoricalLegends.get() : nullptr;
}

IImageProviderPtr TPackageSource::GetImageProvider(TForecastPackageType PkgType) const
{
    if (PkgType == ssDataLayer)
        return nullptr;
    return std::make_shared<TPackageImageProvider>(GetPackage(PkgType));
}

QStringList TPackageSource::GetVars() const
{
    const sk::TSkyrandelPackage* package = DefaultPackage();
    return package && package->Info() ? package->Info()->Vars : QStringList();
}

QString TPackageSource::GetPackageVarName(TForecastPackageType PkgType, const QString& VarName,
                                          const sk::TSkVarTypes& Types)
{
    if (PkgType == ssDataLayer)
        return QString();
    const sk::TSkVarType* type =
        PkgType == ssForecast ? Types.GetVarType(VarName) : Types.GetHistoricalVarType(VarName);
    return type ? type->ID() : VarName;
}

trv::TIntegerArray TPackageSource::GetMonths(TForecastPackageType PkgType, const QString& VarName,
                                             const sk::TSkVarTypes& Types) const
{
    sk::TSkyrandelPackage* package = GetPackage(PkgType);
    const QString name = GetPackageVarName(PkgType, VarName, Types);
    if (!package || name.isEmpty() || !package->HasVar(name))
        return {};
    return package->GetMonths(name);
}

} // namespace skv
