#pragma once

// Picks the persister for a calculator, a type name or a "colorCalc" element.

#include "gpnColorCalcPersist.h"

namespace gpn {

class TColorCalcPersistFactory
{
public:
    TColorCalcPersistFactory() = delete;
    // By the calculator's kind (gpnColorCalcKinds); nullptr for another.
    static IColorCalcPersistPtr GetPersist(const IBaseColorCalculatorPtr& ColorCalc);
    // By the exact type name; nullptr for another text.
    static IColorCalcPersistPtr GetPersist(const QString& Name);
    // By the element's "colorCalcType" attribute; nullptr without it.
    static IColorCalcPersistPtr GetPersist(const QDomElement& Node);

    // A legend element read into a new calculator; nullptr when the element
    // names no known kind.
    static IBaseColorCalculatorPtr ReadCalculator(const QDomElement& Node);
};

} // namespace gpn
