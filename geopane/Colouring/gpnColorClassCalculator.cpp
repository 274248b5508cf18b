#include "gpnColorClassCalculator.h"

#include "trvSysUtils.h"

namespace gpn {

using namespace trv;

IColorClasses& TColorClassCalculator::CheckedClasses()
{
    if (!FColorClasses)
        throw EInvalidOperation(QStringLiteral("ColorClasses not specified"));
    return *FColorClasses;
}

TColor32 TColorClassCalculator::GetColor(float Value)
{
    const TColorClass* colorClass = CheckedClasses().GetClass(Value, FOutOfRangePolicy);
    return colorClass ? colorClass->Color() : 0;
}

IBaseColorCalculatorPtr TColorClassCalculator::Clone()
{
    return std::make_shared<TColorClassCalculator>(
        FColorClasses ? TColorClassesFactory::GetObject(FColorClasses) : nullptr);
}

TColorLookupPtr TColorClassCalculator::GetColorLookup()
{
    IColorClasses& classes = CheckedClasses();
    // Membership of a class changes at its minimum and just above its
    // maximum; the closest match changes just above the lowest minimum and
    // at the highest maximum, which are among those already.
    std::vector<float> bounds;
    for (const auto& colorClass : classes.GetClasses()) {
        bounds.push_back(colorClass->MinValue());
        bounds.push_back(NextFloatUp(colorClass->MinValue()));
        bounds.push_back(colorClass->MaxValue());
        bounds.push_back(NextFloatUp(colorClass->MaxValue()));
    }
    return TColorLookup::FromBoundaries(std::move(bounds), [this](float v) { return GetColor(v); });
}

IColorClassCalculatorPtr TColorClassCalculatorFactory::GetObject()
{
    return std::make_shared<TColorClassCalculator>();
}

IColorClassCalculatorPtr TColorClassCalculatorFactory::GetObject(const IColorClassesPtr& ColorClasses)
{
    return std::make_shared<TColorClassCalculator>(ColorClasses);
}

IColorClassCalculatorPtr TColorClassCalculatorFactory::GetObject(const TColorClassArray& ColorClasses)
{
    return std::make_shared<TColorClassCalculator>(TColorClassesFactory::GetObject(ColorClasses));
}

IColorClassCalculatorPtr TColorClassCalculatorFactory::GetObject(const IColorClassCalculatorPtr& Source)
{
    if (!Source)
        throw EArgumentNilException(QStringLiteral("Source"));
    const IColorClassesPtr classes = Source->GetColorClasses();
    return std::make_shared<TColorClassCalculator>(classes ? TColorClassesFactory::GetObject(classes)
                                                           : nullptr);
}

} // namespace gpn
