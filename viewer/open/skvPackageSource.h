#pragma once

// What the viewer has open: a forecast package, the country's climatology
// package from the base-data store, and the country's base data.

#include "skvImageProvider.h"
#include "skvSkyrandelPackage.h"
#include "trvType.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace sk {
class TBasePkg;
class TBasePkgLocalStore;
class TSkVarTypes;
} // namespace sk

namespace skv {

class TPackageLegends;

enum TForecastPackageType
{
    ssForecast,
    ssHistorical,
    ssDataLayer
};

class TPackageSource
{
public:
    TPackageSource();
    ~TPackageSource();
    TPackageSource(const TPackageSource&) = delete;
    TPackageSource& operator=(const TPackageSource&) = delete;

    // Opens the package; a forecast package brings the climatology package
    // of its country's base data when the store (may be null) holds one.
    // A second Open raises EInvalidOperation "PackageSource has already been
    // loaded"; any failure leaves the source empty. A store without the
    // base data of the package's country does not refuse it: it opens
    // without them, and BaseDataMissing says so. Before anything is kept,
    // every variable of both packages is checked once the way a panel reads
    // it (TSkyrandelPackage::CheckMembers: months without a gap and no more
    // than twelve, coordinates the regrid takes at a size it draws, grids that
    // fit them and hold a value, every member read through), so a package
    // that opens is one the panels can draw. A damaged forecast or
    // climatology opened by the user raises sk::EPackageMemberError "Cannot
    // open the package "<file>". " followed by the member's error, with the
    // file and the member. A climatology from the store that does not open
    // does not refuse the forecast: it opens without normals, and
    // HistoricalDamage says why.
    // Progress hears one range for both packages: (0, 0) while their
    // descriptions are read, then the bytes checked of the total that both
    // directories plan (TSkyrandelPackage::PlannedBytes). What it throws (a
    // cancel) ends the open at once and passes out as it is. It may run on a
    // worker thread that opens the source for the main thread, which does not
    // touch the source until the open has returned.
    // The packages' legend assets are read and parsed here too, once
    // (GetLegends), each heard by Progress at the end of the range; a legend
    // that cannot be used is left out and listed (TPackageLegends::Refused).
    void Open(const QString& FileName, const sk::TBasePkgLocalStore* BasePkgLS,
              const sk::TPackageProgress& Progress = {});

    sk::TSkyrandelPackage* Historical() const { return FHistorical.get(); }
    void SetHistorical(std::unique_ptr<sk::TSkyrandelPackage> Value);
    sk::TSkyrandelPackage* Forecast() const { return FForecast.get(); }
    void SetForecast(std::unique_ptr<sk::TSkyrandelPackage> Value);
    // The forecast package, else the climatology package.
    sk::TSkyrandelPackage* DefaultPackage() const;
    const sk::TBasePkg* BasePkg() const { return FBasePkg.get(); }
    // The files the packages were opened from; empty for a package set
    // directly. A worker thread opens its own copies from them, so that it
    // shares no package with the main thread.
    const QString& ForecastFileName() const { return FForecastFileName; }
    const QString& HistoricalFileName() const { return FHistoricalFileName; }
    // Why the base data's climatology of the forecast's country was left
    // out (it is damaged); empty when it opened or there is none.
    const QString& HistoricalDamage() const { return FHistoricalDamage; }
    // Whether the store Open was given holds no base data of the country
    // (cleared, or never downloaded): no normals for a forecast, no
    // boundaries, data layers or place names.
    bool BaseDataMissing() const { return FBaseDataMissing; }
    QString CountryCode() const;

    sk::TSkyrandelPackage* GetPackage(TForecastPackageType PkgType) const;
    // The legend assets of the package of PkgType, read and parsed once when
    // it was opened or set; none for data layers or a missing package.
    const TPackageLegends* GetLegends(TForecastPackageType PkgType) const;
    // None for data layers.
    IImageProviderPtr GetImageProvider(TForecastPackageType PkgType) const;
    QStringList GetVars() const;
    bool IsEmpty() const { return !FForecast && !FHistorical; }

    // The name under which the package of PkgType holds the variable a panel
    // shows: the identifier of VarName's type, for climatology the identifier
    // of its historical type. A variable no type lists stands under its own
    // name in both packages (it is drawn all the same, in the default
    // colours). Empty for data layers.
    static QString GetPackageVarName(TForecastPackageType PkgType, const QString& VarName,
                                     const sk::TSkVarTypes& Types);
    // The calendar months of that variable in the package of PkgType, in file
    // order; empty when the package or the variable is missing.
    trv::TIntegerArray GetMonths(TForecastPackageType PkgType, const QString& VarName,
                                 const sk::TSkVarTypes& Types) const;

private:
    std::unique_ptr<sk::TSkyrandelPackage> FHistorical;
    std::unique_ptr<sk::TSkyrandelPackage> FForecast;
    std::unique_ptr<sk::TBasePkg> FBasePkg;
    std::unique_ptr<const TPackageLegends> FForecastLegends;
    std::unique_ptr<const TPackageLegends> FHistoricalLegends;
    QString FForecastFileName;
    QString FHistoricalFileName;
    QString FHistoricalDamage;
    bool FBaseDataMissing = false;
};

} // namespace skv
