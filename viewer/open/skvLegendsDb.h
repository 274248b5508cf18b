#pragma once

// The colour calculators of the variables' legends: an asset of the package
// first (parsed when the package source opened, skvPackageLegends.h), else
// the resource folder's "legends" file. A package's legend that could not be
// used gives way to the resource folder's, as for a package without one.

#include "gpnBaseColorCalculator.h"
#include "skvPackageSource.h"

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
    // The calculator a legend document's root element describes, through the
    // map library's persistence. Raises when no persister knows it or it
    // does not load, with the cause.
    static gpn::IBaseColorCalculatorPtr ReadLegend(const QDomElement& Root);

private:
    QString FBasePath;
};

} // namespace skv
