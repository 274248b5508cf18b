/*
 * Colours a value through the first part whose range holds it, and gives colour 0 where the whole
 * range or the parts leave it out. The lookup is built from the same GetColor, with thresholds
 * gathered from the range and the parts. Since the part list is handed out by reference and can
 * change without notice, each lookup request compares its inputs with those of the kept lookup
 * before reusing it. Clones and factory copies get a list of their own but share the part objects.
 */
#include "gpnMultipartGradientColorCalculator.h"

#include "trvSysUtils.h"

#include <cmath>

namespace gpn {

using namespace trv;

TMultipartGradientColorCalculator::TMultipartGradientColorCalculator(float MinVal, float MaxVal)
{
    FMinVal = MinVal;
    FMaxVal = MaxVal;
}

IGradientColorCalculatorPtr TMultipartGradientColorCalculator::GetGradient(float Value)
{
    // Both ends belong to a part: with parts 0 to 10 and 10 to 20, the value 10 goes to whichever
    // is listed first. Null entries are passed over.
    for (const IGradientColorCalculatorPtr& part : FGradients)
        if (part && part->GetMinVal() <= Value && Value <= part->GetMaxVal())
            return part;
    return nullptr;
}

TColor32 TMultipartGradientColorCalculator::GetColor(float Value)
{
    // The negated test also catches NaN, which fails both comparisons and so gives 0.
    if (!(Value >= FMinVal && Value <= FMaxVal))
        return 0;
    const IGradientColorCalculatorPtr part = GetGradient(Value);
    return part ? part->GetColor(Value) : 0;
}

IBaseColorCalculatorPtr TMultipartGradientColorCalculator::Clone()
{
    auto copy = std::make_shared<TMultipartGradientColorCalculator>(FMinVal, FMaxVal);
    copy->FGradients = FGradients;
    return copy;
}

IBaseMinMaxColorCalculatorPtr TMultipartGradientColorCalculator::Clone(float MinVal, float MaxVal)
{
    auto copy = std::make_shared<TMultipartGradientColorCalculator>(MinVal, MaxVal);
    copy->FGradients = FGradients;
    return copy;
}

TColorLookupPtr TMultipartGradientColorCalculator::GetColorLookup()
{
    // The colour may change at the whole range's ends, at each part's ends
    // and wherever a part's own colouring changes.
    std::vector<float> bounds{FMinVal, NextFloatUp(FMaxVal)};
    std::vector<TColorLookupPtr> partLookups;
    bool perCell = false;
    for (const IGradientColorCalculatorPtr& part : FGradients) {
        TColorLookupPtr partLookup;
        if (part) {
            const float partMin = part->GetMinVal(), partMax = part->GetMaxVal();
            bounds.push_back(partMin);
            // A part still holds its maximum, so its colour ends at the next float above it.
            bounds.push_back(NextFloatUp(partMax));
            // Parts that no value reaches are never asked.
            if (partMin <= partMax && partMax >= FMinVal && partMin <= FMaxVal) {
                partLookup = part->GetColorLookup();
                perCell = perCell || partLookup->IsPerCell();
                bounds.insert(bounds.end(), partLookup->Thresholds().begin(), partLookup->Thresholds().end());
            }
        }
        // Pushed even when null, so the entries stay in step with FGradients.
        partLookups.push_back(partLookup);
    }
    std::lock_guard lock(FCacheLock);
    // Parts and part lookups are compared by identity, so a change inside a part is noticed when
    // that part returns a different lookup object.
    if (FCachedLookup && FCachedMin == FMinVal && FCachedMax == FMaxVal && FCachedParts == FGradients &&
        FCachedPartLookups == partLookups)
        return FCachedLookup;
    if (perCell) {
        // The function keeps a clone, so later changes to this range or list do not reach the
        // lookup. The clone starts with no cached lookup, so the two do not own each other.
        auto copy = Clone();
        FCachedLookup = TColorLookup::PerCell([copy](float v) { return copy->GetColor(v); });
    } else {
        FCachedLookup =
            TColorLookup::FromBoundaries(std::move(bounds), [this](float v) { return GetColor(v); });
    }
    FCachedMin = FMinVal;
    FCachedMax = FMaxVal;
    FCachedParts = FGradients;
    FCachedPartLookups = std::move(partLookups);
    return FCachedLookup;
}

IMultipartGradientColorCalculatorPtr TMultipartGradientColorCalculatorFactory::GetObject()
{
    return std::make_shared<TMultipartGradientColorCalculator>();
}

IMultipartGradientColorCalculatorPtr TMultipartGradientColorCalculatorFactory::GetObject(float MinVal,
                                                                                         float MaxVal)
{
    return std::make_shared<TMultipartGradientColorCalculator>(MinVal, MaxVal);
}

IMultipartGradientColorCalculatorPtr
TMultipartGradientColorCalculatorFactory::GetObject(float MinVal, float MaxVal,
                                                    const TGradientColorCalculators& Gradients)
{
    auto calc = std::make_shared<TMultipartGradientColorCalculator>(MinVal, MaxVal);
    calc->GetGradients() = Gradients;
    return calc;
}

IMultipartGradientColorCalculatorPtr
TMultipartGradientColorCalculatorFactory::GetObject(const IMultipartGradientColorCalculatorPtr& Source)
{
    if (!Source)
        throw EArgumentNilException(QStringLiteral("Source"));
    return GetObject(Source->GetMinVal(), Source->GetMaxVal(), Source->GetGradients());
}

} // namespace gpn
