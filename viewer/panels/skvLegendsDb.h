#pragma once

// The colour calculators of the variables' legends: an asset of the package
// first, else the resource folder's "legends" file.

#include "gpnBaseColorCalculator.h"
#include "skvPackageSource.h"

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
    // None when no legend applies or it cannot be read.
    gpn::IBaseColorCalculatorPtr CreateColorCalc(const sk::TSkVarType* VarType,
                                                 TForecastPackageType SourceType,
                                                 const TPackageSource* PkgSource) const;

private:
    QString FBasePath;
};

} // namespace skv
