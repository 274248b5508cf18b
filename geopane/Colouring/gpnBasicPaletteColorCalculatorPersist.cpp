/*
 * Writes a palette calculator to an XML element and reads it back, adding the reserve flag and the
 * colour key to the range handled by the base class. The type name goes on as an attribute, by
 * which the right persister can be picked again on reading.
 */
#include "gpnBasicPaletteColorCalculatorPersist.h"

#include "gpnBasicPaletteColorCalculator.h"

#include "trvSysUtils.h"
#include "trvXml.h"

namespace gpn {

using namespace trv;

IBaseColorCalculatorPtr TBasicPaletteColorCalculatorPersist::CreateCalculator()
{
    return TBasicPaletteColorCalculatorFactory::GetObject();
}

void TBasicPaletteColorCalculatorPersist::Write(const IBaseColorCalculatorPtr& ColorCalc,
                                                const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IBasicPaletteColorCalculator>(ColorCalc);
    // Node is const, but toElement returns another handle to the same element, so the attribute
    // lands on Node itself.
    Node.toElement().setAttribute(QStringLiteral("colorCalcType"), TypeName());
    WriteChildText(Node, QStringLiteral("reserveFirstColorForNoData"),
                   BoolToStr(calc->GetReserveFirstColorForNoData()));
    // Without a key no child is written, and reading such an element leaves the calculator's key
    // as it was.
    if (const IColorKeyPtr key = calc->GetColorKey())
        WriteChildText(Node, QStringLiteral("colorKey"), key->Serialize());
    TBaseMinMaxColorCalculatorPersist::Write(ColorCalc, Node);
}

void TBasicPaletteColorCalculatorPersist::Read(const IBaseColorCalculatorPtr& ColorCalc,
                                               const QDomElement& Node)
{
    const auto calc = CheckedColorCalc<IBasicPaletteColorCalculator>(ColorCalc);
    if (XmlHasChild(Node, QStringLiteral("reserveFirstColorForNoData")))
        calc->SetReserveFirstColorForNoData(
            StrToBool(ReadChildText(Node, QStringLiteral("reserveFirstColorForNoData"))));
    if (XmlHasChild(Node, QStringLiteral("colorKey")))
        calc->SetColorKey(TColorKeyFactory::GetObject(ReadChildText(Node, QStringLiteral("colorKey"))));
    // The range comes last, so if reading it raises, the flag and key are already changed.
    TBaseMinMaxColorCalculatorPersist::Read(ColorCalc, Node);
}

} // namespace gpn
