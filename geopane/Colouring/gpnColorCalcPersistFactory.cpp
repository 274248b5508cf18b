#include "gpnColorCalcPersistFactory.h"

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnBasicPaletteColorCalculatorPersist.h"
#include "gpnColorClassCalculator.h"
#include "gpnColorClassCalculatorPersist.h"
#include "gpnGradientColorCalculator.h"
#include "gpnGradientColorCalculatorPersist.h"
#include "gpnMultipartGradientColorCalculator.h"
#include "gpnMultipartGradientColorCalculatorPersist.h"

namespace gpn {

IColorCalcPersistPtr TColorCalcPersistFactory::GetPersist(const IBaseColorCalculatorPtr& ColorCalc)
{
    if (std::dynamic_pointer_cast<IBasicPaletteColorCalculator>(ColorCalc))
        return std::make_shared<TBasicPaletteColorCalculatorPersist>();
    if (std::dynamic_pointer_cast<IColorClassCalculator>(ColorCalc))
        return std::make_shared<TColorClassCalculatorPersist>();
    if (std::dynamic_pointer_cast<IGradientColorCalculator>(ColorCalc))
        return std::make_shared<TGradientColorCalculatorPersist>();
    if (std::dynamic_pointer_cast<IMultipartGradientColorCalculator>(ColorCalc))
        return std::make_shared<TMultipartGradientColorCalculatorPersist>();
    return nullptr;
}

IColorCalcPersistPtr TColorCalcPersistFactory::GetPersist(const QString& Name)
{
    if (Name == QLatin1String("BasicPaletteColorCalculator"))
        return std::make_shared<TBasicPaletteColorCalculatorPersist>();
    if (Name == QLatin1String("ColorClassCalculator"))
        return std::make_shared<TColorClassCalculatorPersist>();
    if (Name == QLatin1String("GradientColorCalculator"))
        return std::make_shared<TGradientColorCalculatorPersist>();
    if (Name == QLatin1String("MultipartGradientColorCalculator"))
        return std::make_shared<TMultipartGradientColorCalculatorPersist>();
    return nullptr;
}

IColorCalcPersistPtr TColorCalcPersistFactory::GetPersist(const QDomElement& Node)
{
    if (Node.isNull() || !Node.hasAttribute(QStringLiteral("colorCalcType")))
        return nullptr;
    return GetPersist(Node.attribute(QStringLiteral("colorCalcType")));
}

IBaseColorCalculatorPtr TColorCalcPersistFactory::ReadCalculator(const QDomElement& Node)
{
    const IColorCalcPersistPtr persist = GetPersist(Node);
    if (!persist)
        return nullptr;
    const IBaseColorCalculatorPtr calc = persist->CreateCalculator();
    persist->Read(calc, Node);
    return calc;
}

} // namespace gpn
