#include "skvLegendsDb.h"

#include "gpnColorCalcPersistFactory.h"
#include "skVarTypes.h"
#include "skvAppConfig.h"
#include "skvPackageLegends.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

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
    const QString fileName = QDir(FBasePath).filePath(sub + "/" + id + ".xml");
    if (!QFileInfo::exists(fileName))
        return nullptr;
    try {
        return ReadLegend(trv::XmlLoadDocument(fileName).documentElement());
    } catch (const std::exception&) {
        // A broken legend falls back to the gradients.
        return nullptr;
    }
}

gpn::IBaseColorCalculatorPtr TLegendsDb::ReadLegend(const QDomElement& Root)
{
    const gpn::IBaseColorCalculatorPtr calc = gpn::TColorCalcPersistFactory::ReadCalculator(Root);
    if (!calc)
        throw trv::EConvertError(QStringLiteral("The legend's colour calculator \"%1\" is of no known kind")
                                     .arg(Root.attribute(QStringLiteral("colorCalcType"))));
    return calc;
}

} // namespace skv
