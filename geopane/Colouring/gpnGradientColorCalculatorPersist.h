#pragma once

#include "gpnBaseMinMaxColorCalculatorPersist.h"

namespace gpn {

// "GradientColorCalculator": defaultColor, gradient, minVal, maxVal. Both
// defaultColor and gradient are required when reading.
class TGradientColorCalculatorPersist : public TBaseMinMaxColorCalculatorPersist
{
public:
    // The kind's "colorCalcType".
    static QString TypeName() { return QStringLiteral("GradientColorCalculator"); }
    IBaseColorCalculatorPtr CreateCalculator() override;
    void Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
    void Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
};

} // namespace gpn
