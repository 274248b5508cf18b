#include "skvLegendsDb.h"

#include "gpnColorCalcPersistFactory.h"
#include "skVarTypes.h"
#include "skvAppConfig.h"
#include "skvPackageLegends.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

namespace skv {

TLegendsDb::TLegendsDb(QString BasePath) : FBasePath(std::move(BasePath)) {}

TLegendsDb& TLegendsDb::Instance()
{
    static TLegendsDb db(TAppConfig::GetResourceFileName("legends"));
    return db;
}

gpn::IBaseColorCalculatorPtr TLegendsDb::CreateColorCalc(const sk::TSkVarType* VarType,
                                                         TForecastPackageType SourceType,
                                                         const TPackageSource* PkgSource) const
{
    if (!VarType)
        return nullptr;
    const QString id = VarType->ID();
    const TPackageLegends* packageLegends =
        PkgSource && SourceType != ssDataLayer ? PkgSource->GetLegends(SourceType) : nullptr;
    if (packageLegends && packageLegends->Has(id))
        return packageLegends->CreateColorCalc(id);
    if (SourceType == ssDataLayer)
        return nullptr;
    const QString sub = SourceType == ssForecast ? "forecast" : "historical";
    QFile f(QDir(FBasePath).filePath(sub + "/" + id + ".xml"));
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return nullptr;
    return CalcFromLegend(doc.documentElement());
}

gpn::IBaseColorCalculatorPtr TLegendsDb::CalcFromLegend(const QDomElement& Root)
{
    try {
        return gpn::TColorCalcPersistFactory::ReadCalculator(Root);
    } catch (const std::exception&) {
        // A broken legend falls back to the gradients.
        return nullptr;
    }
}

} // namespace skv
