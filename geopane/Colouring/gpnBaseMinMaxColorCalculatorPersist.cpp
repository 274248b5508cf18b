/*
 * Stores the value range of a calculator as two child elements and restores it. Both directions
 * first cast the calculator to the range interface, so one without a range raises before any
 * element or property is touched.
 */
#include "gpnBaseMinMaxColorCalculatorPersist.h"

#include "trvSysUtils.h"
#include "trvXml.h"

#include <algorithm>

namespace gpn {

using namespace trv;

void TBaseMinMaxColorCalculatorPersist::Write(const IBaseColorCalculatorPtr& ColorCalc,
                                              const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IBaseMinMaxColorCalculator>(ColorCalc);
    WriteChildText(Node, QStringLiteral("minVal"), ColorCalcNumberText(calc->GetMinVal()));
    WriteChildText(Node, QStringLiteral("maxVal"), ColorCalcNumberText(calc->GetMaxVal()));
}

void TBaseMinMaxColorCalculatorPersist::Read(const IBaseColorCalculatorPtr& ColorCalc,
                                             const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IBaseMinMaxColorCalculator>(ColorCalc);
    float minVal = 0, maxVal = 0;
    if (XmlHasChild(Node, QStringLiteral("minVal")))
        minVal = ReadColorCalcNumber(ReadChildText(Node, QStringLiteral("minVal")));
    if (XmlHasChild(Node, QStringLiteral("maxVal")))
        maxVal = ReadColorCalcNumber(ReadChildText(Node, QStringLiteral("maxVal")));
    // Both numbers are read before either is set, so an exception while reading leaves the old
    // range whole. Texts 10 and 2 give the range 2..10; a lone maxVal of -5 gives -5..0.
    calc->SetMinVal(std::min(minVal, maxVal));
    calc->SetMaxVal(std::max(minVal, maxVal));
}

} // namespace gpn
