#pragma once

// One gradient calculator per value sub-range; values in no part, or
// outside the whole range, are transparent.

#include "gpnGradientColorCalculator.h"

#include <mutex>
#include <vector>

namespace gpn {

using TGradientColorCalculators = std::vector<IGradientColorCalculatorPtr>;

class IMultipartGradientColorCalculator;
using IMultipartGradientColorCalculatorPtr = std::shared_ptr<IMultipartGradientColorCalculator>;

class IMultipartGradientColorCalculator : public virtual IBaseMinMaxColorCalculator
{
public:
    // The first part, in list order, whose range holds Value; nullptr for none.
    virtual IGradientColorCalculatorPtr GetGradient(float Value) = 0;
    // The live, ordered list of parts.
    virtual TGradientColorCalculators& GetGradients() = 0;
};

class TMultipartGradientColorCalculator : public TBaseMinMaxColorCalculator,
                                          public IMultipartGradientColorCalculator
{
public:
    TMultipartGradientColorCalculator() = default;
    TMultipartGradientColorCalculator(float MinVal, float MaxVal);

    TColor32 GetColor(float Value) override;
    // Shares the parts with this calculator.
    IBaseColorCalculatorPtr Clone() override;
    IBaseMinMaxColorCalculatorPtr Clone(float MinVal, float MaxVal) override;
    TColorLookupPtr GetColorLookup() override;

    IGradientColorCalculatorPtr GetGradient(float Value) override;
    TGradientColorCalculators& GetGradients() override { return FGradients; }

private:
    TGradientColorCalculators FGradients;

    // The last lookup, kept while the range, the parts and their own
    // lookups stay the same.
    std::mutex FCacheLock;
    float FCachedMin = 0, FCachedMax = 0;
    TGradientColorCalculators FCachedParts;
    std::vector<TColorLookupPtr> FCachedPartLookups;
    TColorLookupPtr FCachedLookup;
};

class TMultipartGradientColorCalculatorFactory
{
public:
    TMultipartGradientColorCalculatorFactory() = delete;
    static IMultipartGradientColorCalculatorPtr GetObject();
    static IMultipartGradientColorCalculatorPtr GetObject(float MinVal, float MaxVal);
    static IMultipartGradientColorCalculatorPtr GetObject(float MinVal, float MaxVal,
                                                          const TGradientColorCalculators& Gradients);
    // Range of Source and its very parts, in order.
    static IMultipartGradientColorCalculatorPtr GetObject(const IMultipartGradientColorCalculatorPtr& Source);
};

} // namespace gpn
