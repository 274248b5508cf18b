/*
 * Saves a colour-class calculator to an XML element and reads it back, as a type attribute plus
 * child texts for the policy and the class list. Write and Read first narrow the general
 * calculator with CheckedColorCalc, then go through its interface.
 */
#include "gpnColorClassCalculatorPersist.h"

#include "gpnColorClassCalculator.h"

#include "trvSysUtils.h"
#include "trvXml.h"

namespace gpn {

using namespace trv;

IBaseColorCalculatorPtr TColorClassCalculatorPersist::CreateCalculator()
{
    return TColorClassCalculatorFactory::GetObject();
}

void TColorClassCalculatorPersist::Write(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IColorClassCalculator>(ColorCalc);
    Node.toElement().setAttribute(QStringLiteral("colorCalcType"), TypeName());
    // The enum's number is what gets stored, so reordering TOutOfRangePolicy would change the
    // meaning of saved files.
    WriteChildText(Node, QStringLiteral("outOfRangePolicy"), IntToStr(int(calc->GetOutOfRangePolicy())));
    if (const IColorClassesPtr classes = calc->GetColorClasses())
        WriteChildText(Node, QStringLiteral("colorClasses"), classes->Serialize());
}

void TColorClassCalculatorPersist::Read(const IBaseColorCalculatorPtr& ColorCalc, const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IColorClassCalculator>(ColorCalc);
    const QString policyText = XmlGetChildText(Node, QStringLiteral("outOfRangePolicy"), QString());
    const int32_t policy = StrToInt(policyText);
    // Only the two policies exist; another number is a damaged file.
    if (policy != orpReturnNil && policy != orpClosestMatch)
        throw EConvertError(QStringLiteral("'%1' is not a valid out-of-range policy").arg(policyText));
    calc->SetOutOfRangePolicy(TOutOfRangePolicy(policy));
    // SetColorClasses gets a freshly parsed list, so a list the calculator shared before stays
    // untouched.
    if (XmlHasChild(Node, QStringLiteral("colorClasses")))
        calc->SetColorClasses(
            TColorClassesFactory::GetObject(ReadChildText(Node, QStringLiteral("colorClasses"))));
}

} // namespace gpn
