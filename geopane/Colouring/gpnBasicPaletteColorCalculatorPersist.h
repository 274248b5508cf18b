#pragma once

#include "gpnBaseMinMaxColorCalculatorPersist.h"

namespace gpn {

// "BasicPaletteColorCalculator": reserveFirstColorForNoData, colorKey (when
// the calculator has a key), minVal, maxVal.
class TBasicPaletteColorCalculatorPersist : public TBaseMinMaxColorCalculatorPersist
{
public:
    // The kind's "colorCalcType".
    static QString TypeName() { return QStringLiteral("BasicPaletteColorCalculator"); }
    IBaseColorCalculatorPtr CreateCalculator() override;
    void Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
    void Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
};

} // namespace gpn
