/*
 * Stores a gradient calculator in an XML node and fills one from it. Both directions handle the
 * default colour and the gradient here, then pass the same node to the base class for the rest.
 */
#include "gpnGradientColorCalculatorPersist.h"

#include "gpnGradientColorCalculator.h"

#include "trvGR32Utils.h"
#include "trvSysUtils.h"
#include "trvXml.h"

namespace gpn {

using namespace trv;

IBaseColorCalculatorPtr TGradientColorCalculatorPersist::CreateCalculator()
{
    return TGradientColorCalculatorFactory::GetObject();
}

void TGradientColorCalculatorPersist::Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IGradientColorCalculator>(ColorCalc);
    Node.toElement().setAttribute(QStringLiteral("colorCalcType"), TypeName());
    WriteChildText(Node, QStringLiteral("defaultColor"), Color32ToString(calc->GetDefaultColor()));
    const IGradientPtr gradient = calc->GetGradient();
    WriteChildText(Node, QStringLiteral("gradient"), gradient ? gradient->Serialize() : QString());
    TBaseMinMaxColorCalculatorPersist::Write(ColorCalc, Node);
}

void TGradientColorCalculatorPersist::Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IGradientColorCalculator>(ColorCalc);
    // Checked before anything is set, so a node lacking either child leaves the calculator
    // unchanged.
    if (!XmlHasChild(Node, QStringLiteral("defaultColor")) || !XmlHasChild(Node, QStringLiteral("gradient")))
        throw Exception(QStringLiteral("Missing gradient nodes"));
    calc->SetDefaultColor(StringToColor32(ReadChildText(Node, QStringLiteral("defaultColor"))));
    // Filled before it is handed over: if DeSerialize raises, the calculator keeps its former
    // gradient, though it already has the new default colour.
    const IGradientPtr gradient = TGradientFactory::GetObject();
    gradient->DeSerialize(ReadChildText(Node, QStringLiteral("gradient")));
    calc->SetGradient(gradient);
    TBaseMinMaxColorCalculatorPersist::Read(ColorCalc, Node);
}

} // namespace gpn
