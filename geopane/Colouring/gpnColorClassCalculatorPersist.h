#pragma once

#include "gpnColorCalcPersist.h"

namespace gpn {

// "ColorClassCalculator": outOfRangePolicy (required when reading: 0 or 1),
// colorClasses (when the calculator has a list; kept when absent).
class TColorClassCalculatorPersist : public IColorCalcPersist
{
public:
    // The kind's "colorCalcType".
    static QString TypeName() { return QStringLiteral("ColorClassCalculator"); }
    IBaseColorCalculatorPtr CreateCalculator() override;
    void Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
    void Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
};

} // namespace gpn
