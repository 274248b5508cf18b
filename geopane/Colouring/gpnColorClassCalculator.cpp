#include "gpnColorClassCalculator.h"

#include "trvSysUtils.h"

#include <algorithm>
#include <cmath>
#include <set>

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
    auto copy = std::make_shared<TColorClassCalculator>(
        FColorClasses ? TColorClassesFactory::GetObject(FColorClasses) : nullptr);
    copy->FShared = FShared;
    return copy;
}

std::vector<TColorClassCalculator::TClassKey> TColorClassCalculator::ClassKeys(IColorClasses& Classes)
{
    std::vector<TClassKey> keys;
    keys.reserve(Classes.GetClasses().size());
    for (const auto& colorClass : Classes.GetClasses())
        keys.push_back({colorClass->MinValue(), colorClass->MaxValue(), colorClass->Color()});
    return keys;
}

TColorLookupPtr TColorClassCalculator::BuildLookup(const std::vector<TClassKey>& Classes)
{
    // Membership of a class changes at its minimum and just above its
    // maximum; the closest match changes just above the lowest minimum and
    // at the highest maximum, which are among those already.
    std::vector<float> bounds;
    bounds.reserve(Classes.size() * 4);
    for (const TClassKey& c : Classes) {
        bounds.push_back(c.Min);
        bounds.push_back(NextFloatUp(c.Min));
        bounds.push_back(c.Max);
        bounds.push_back(NextFloatUp(c.Max));
    }
    std::erase_if(bounds, [](float v) { return std::isnan(v); });
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    // GetColor at every bound in one sweep rather than a walk of the
    // classes per bound: the first class in list order holding the bound
    // is the lowest index among those that began at or below it and have
    // not ended below it.
    std::vector<size_t> byMin, byMax;
    for (size_t i = 0; i < Classes.size(); ++i)
        if (Classes[i].Min <= Classes[i].Max) { // no value lies in the others (nor in NaN ones)
            byMin.push_back(i);
            byMax.push_back(i);
        }
    std::sort(byMin.begin(), byMin.end(),
              [&](size_t a, size_t b) { return Classes[a].Min < Classes[b].Min; });
    std::sort(byMax.begin(), byMax.end(),
              [&](size_t a, size_t b) { return Classes[a].Max < Classes[b].Max; });
    // Out of every class, the closest match as GetClass finds it: the first
    // class of the lowest minimum and the first of the highest maximum.
    const TClassKey* lowest = Classes.empty() ? nullptr : &Classes.front();
    const TClassKey* highest = lowest;
    for (const TClassKey& c : Classes) {
        if (c.Min < lowest->Min)
            lowest = &c;
        if (c.Max > highest->Max)
            highest = &c;
    }
    std::vector<TColor32> colors(bounds.size());
    std::set<size_t> open;
    size_t nextMin = 0, nextMax = 0;
    for (size_t b = 0; b < bounds.size(); ++b) {
        const float v = bounds[b];
        for (; nextMin < byMin.size() && Classes[byMin[nextMin]].Min <= v; ++nextMin)
            open.insert(byMin[nextMin]);
        for (; nextMax < byMax.size() && Classes[byMax[nextMax]].Max < v; ++nextMax)
            open.erase(byMax[nextMax]);
        if (!open.empty())
            colors[b] = Classes[*open.begin()].Color;
        else if (lowest && FOutOfRangePolicy != orpReturnNil && v <= lowest->Min)
            colors[b] = lowest->Color;
        else if (lowest && FOutOfRangePolicy != orpReturnNil && v >= highest->Max)
            colors[b] = highest->Color;
        else
            colors[b] = 0;
    }
    // Values that are not bounds (below them all, NaN) ask GetColor once.
    return TColorLookup::FromBoundaries(bounds, [&](float v) {
        const auto at = std::lower_bound(bounds.begin(), bounds.end(), v);
        if (at != bounds.end() && *at == v)
            return colors[size_t(at - bounds.begin())];
        const TColorClass* colorClass = CheckedClasses().GetClass(v, FOutOfRangePolicy);
        return colorClass ? colorClass->Color() : TColor32(0);
    });
}

TColorLookupPtr TColorClassCalculator::GetColorLookup()
{
    std::vector<TClassKey> classes = ClassKeys(CheckedClasses());
    TSharedLookup& shared = *FShared;
    std::lock_guard lock(shared.Lock);
    if (shared.Lookup && shared.Policy == FOutOfRangePolicy && shared.Classes == classes)
        return shared.Lookup;
    shared.Lookup = BuildLookup(classes);
    shared.Classes = std::move(classes);
    shared.Policy = FOutOfRangePolicy;
    return shared.Lookup;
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
