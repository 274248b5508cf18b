/*
 * Finds the persister for a calculator or a type name by searching the shared table of kinds, so a
 * kind added there is found here too. An element is resolved through its type attribute, and
 * ReadCalculator goes on to build and fill a calculator from it.
 */
#include "gpnColorCalcPersistFactory.h"

#include "gpnColorCalcKinds.h"

namespace gpn {

IColorCalcPersistPtr TColorCalcPersistFactory::GetPersist(const IBaseColorCalculatorPtr& ColorCalc)
{
    return VisitColorCalcKind(ColorCalc,
                              trv::TOverloaded{
                                  [](TUnknownColorCalc) -> IColorCalcPersistPtr { return nullptr; },
                                  [](auto Kind, const auto&) -> IColorCalcPersistPtr {
                                      // Kind is an empty tag passed by value only to carry the
                                      // persister type.
                                      return std::make_shared<typename decltype(Kind)::Persist>();
                                  },
                              });
}

IColorCalcPersistPtr TColorCalcPersistFactory::GetPersist(const QString& Name)
{
    IColorCalcPersistPtr persist;
    AnyColorCalcKind([&](auto Kind) {
        using TPersist = typename decltype(Kind)::Persist;
        // TypeName is static, so names are compared without creating a persister for each kind.
        if (Name != TPersist::TypeName())
            return false;
        persist = std::make_shared<TPersist>();
        return true;
    });
    // Still null when no kind matched, since only a match assigns it.
    return persist;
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
    // The calculator comes from the same persister, so its kind suits Read. An exception from Read
    // passes on to the caller, and no half-filled calculator is returned.
    persist->Read(calc, Node);
    return calc;
}

} // namespace gpn
