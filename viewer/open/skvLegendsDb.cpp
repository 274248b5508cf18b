/*
 * Finds the colour calculator that a variable's legend describes. CreateColorCalc asks the
 * package's own legends through PackageColorCalc and, when these give none, parses an XML file
 * from the forecast or historical folder under the base path. A null result means that no legend
 * applies or that the file could not be used, so callers need a colouring of their own to fall
 * back on. ReadLegend turns a document's root element into a calculator and raises when its
 * entries, as LegendEntries counts them, are too many.
 */
#include "skvLegendsDb.h"

#include "gpnColorCalcKinds.h"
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
    // The folder is resolved once, at the first call; the one object then lasts until the program
    // ends.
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
    if (gpn::IBaseColorCalculatorPtr calc = PackageColorCalc(id, SourceType, PkgSource))
        return calc;
    // A data layer ends here with null whatever the package holds, since PackageColorCalc gives
    // none for that type either.
    if (SourceType == ssDataLayer)
        return nullptr;
    // With data layers gone, whatever is not a forecast counts as historical: the ID "T1" then
    // leads to historical/T1.xml below the base path.
    const QString sub = SourceType == ssForecast ? "forecast" : "historical";
    const QString fileName = QDir(FBasePath).filePath(sub + "/" + id + ".xml");
    if (!QFileInfo::exists(fileName))
        return nullptr;
    try {
        return ReadLegend(trv::XmlLoadDocument(fileName, LegendXmlLimits).documentElement());
    } catch (const std::exception&) {
        // A broken legend falls back to the gradients.
        return nullptr;
    }
}

gpn::IBaseColorCalculatorPtr TLegendsDb::PackageColorCalc(const QString& PackageVarName,
                                                          TForecastPackageType SourceType,
                                                          const TPackageSource* PkgSource)
{
    // No source, or a data layer, leaves the pointer null, which the return below turns into "no
    // legend" rather than an error.
    const TPackageLegends* packageLegends =
        PkgSource && SourceType != ssDataLayer ? PkgSource->GetLegends(SourceType) : nullptr;
    return packageLegends ? packageLegends->CreateColorCalc(PackageVarName) : nullptr;
}

namespace {

// How many entries (stops, classes, colours) a legend has, and their name.
std::pair<size_t, QString> LegendEntries(const gpn::IBaseColorCalculatorPtr& Calc)
{
    return gpn::VisitColorCalc(
        Calc, trv::TOverloaded{
                  [](const gpn::IGradientColorCalculatorPtr& Gradient) -> std::pair<size_t, QString> {
                      const trv::IGradientPtr g = Gradient->GetGradient();
                      return {g ? g->GetStops().size() : 0, QStringLiteral("colour stops")};
                  },
                  [](const gpn::IMultipartGradientColorCalculatorPtr& Parts) -> std::pair<size_t, QString> {
                      size_t stops = 0;
                      // A part with a gradient counts for at least one, so that a legend made of
                      // very many empty parts still meets the limit: parts with 0, 2 and 5 stops
                      // count 1 + 2 + 5 = 8. A null part, or one without a gradient, adds nothing.
                      for (const gpn::IGradientColorCalculatorPtr& part : Parts->GetGradients())
                          if (const trv::IGradientPtr g = part ? part->GetGradient() : nullptr)
                              stops += std::max<size_t>(g->GetStops().size(), 1);
                      return {stops, QStringLiteral("colour stops")};
                  },
                  [](const gpn::IColorClassCalculatorPtr& Classes) -> std::pair<size_t, QString> {
                      const gpn::IColorClassesPtr c = Classes->GetColorClasses();
                      return {c ? c->GetClasses().size() : 0, QStringLiteral("classes")};
                  },
                  [](const gpn::IBasicPaletteColorCalculatorPtr& Palette) -> std::pair<size_t, QString> {
                      const gpn::IColorKeyPtr key = Palette->GetColorKey();
                      return {key ? key->GetColors().size() : 0, QStringLiteral("colours")};
                  },
                  [](gpn::TUnknownColorCalc) -> std::pair<size_t, QString> {
                      return {0, QString()};
                  },
              });
}

} // namespace

gpn::IBaseColorCalculatorPtr TLegendsDb::ReadLegend(const QDomElement& Root)
{
    const gpn::IBaseColorCalculatorPtr calc = gpn::TColorCalcPersistFactory::ReadCalculator(Root);
    if (!calc)
        throw trv::EConvertError(QStringLiteral("The legend's colour calculator \"%1\" is of no known kind")
                                     .arg(Root.attribute(QStringLiteral("colorCalcType"))));
    const auto [entries, noun] = LegendEntries(calc);
    // The limit itself is allowed: 1024 entries pass, 1025 raise. The count needs the finished
    // calculator, because each kind keeps its entries in a different place.
    if (entries > MaxLegendEntries)
        throw trv::EConvertError(QStringLiteral("The legend has %1 %2, more than the %3 a legend may have")
                                     .arg(entries)
                                     .arg(noun)
                                     .arg(MaxLegendEntries));
    return calc;
}

} // namespace skv
