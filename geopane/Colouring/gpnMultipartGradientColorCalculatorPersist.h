#pragma once

#include "gpnColorCalcPersist.h"

namespace gpn {

// Multipart gradients have no stored form: every operation raises
// ENotImplemented "Not Implemented".
class TMultipartGradientColorCalculatorPersist : public IColorCalcPersist
{
public:
    // The kind's "colorCalcType".
    static QString TypeName() { return QStringLiteral("MultipartGradientColorCalculator"); }
    IBaseColorCalculatorPtr CreateCalculator() override;
    void Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
    void Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
};

} // namespace gpn
