#pragma once

// The colour calculators of the variables' legends: an asset of the package
// first (parsed when the package source opened, skvPackageLegends.h), else
// the resource folder's "legends" file. A package's legend that could not be
// used gives way to the resource folder's, as for a package without one.

#include "gpnBaseColorCalculator.h"
#include "skvPackageSource.h"
#include "trvXml.h"

class QDomElement;

namespace sk {
class TSkVarType;
}

namespace skv {

class TLegendsDb
{
public:
    explicit TLegendsDb(QString BasePath);
    static TLegendsDb& Instance();
    const QString& BasePath() const { return FBasePath; }
    // None when no legend applies or it cannot be read. Reads nothing of
    // the package: its legends were parsed when the source opened.
    gpn::IBaseColorCalculatorPtr CreateColorCalc(const sk::TSkVarType* VarType,
                                                 TForecastPackageType SourceType,
                                                 const TPackageSource* PkgSource) const;
    // The package's own legend of the variable it names PackageVarName (a
    // type's ID, or the name of a variable no type lists), none when it holds
    // no usable one. A variable no type lists takes only this: the resource
    // folder's legends are the types'.
    static gpn::IBaseColorCalculatorPtr PackageColorCalc(const QString& PackageVarName,
                                                         TForecastPackageType SourceType,
                                                         const TPackageSource* PkgSource);
    // The most stops, classes or colours a legend may have. A legend names a
    // few dozen at most; this bound keeps a month step with any legend a
    // package may carry within about the cost of a ten-class one (a colour
    // lookup grows with the stops: 4,096 stops already cost four times as
    // much, and tens of thousands held hundreds of MB each).
    static constexpr size_t MaxLegendEntries = 1024;
    // What a legend document may make. Its entries are text inside a handful
    // of elements, so a legend of a thousand nodes is far beyond any we
    // read; a package may carry dozens of legends, each read whole at its
    // open, and this keeps each one's read to milliseconds (the reading
    // step's default lets a document build tens of megabytes).
    static constexpr trv::TXmlLimits LegendXmlLimits{.MaxNodes = 1024};
    // The calculator a legend document's root element describes, through the
    // map library's persistence. Raises when no persister knows it, it does
    // not load, or it has more than MaxLegendEntries entries, with the cause.
    static gpn::IBaseColorCalculatorPtr ReadLegend(const QDomElement& Root);

private:
    QString FBasePath;
};

} // namespace skv
