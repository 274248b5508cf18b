#pragma once

// The value range part of the persisters of range kinds: "minVal" and
// "maxVal".

#include "gpnColorCalcPersist.h"

namespace gpn {

class TBaseMinMaxColorCalculatorPersist : public IColorCalcPersist
{
public:
    // Raise EArgumentException "ColorCalc" for a calculator without a range.
    void Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
    // A missing end counts as 0; the smaller end becomes the minimum.
    void Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node) override;
};

} // namespace gpn
