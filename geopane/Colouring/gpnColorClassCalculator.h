#pragma once

// Explicit value ranges with colours; a value in no class is transparent
// (or, with orpClosestMatch, below all or above all takes the end class).

#include "gpnBaseColorCalculator.h"
#include "gpnColorClassList.h"

#include <mutex>
#include <vector>

namespace gpn {

class IColorClassCalculator;
using IColorClassCalculatorPtr = std::shared_ptr<IColorClassCalculator>;

class IColorClassCalculator : public virtual IBaseColorCalculator
{
public:
    virtual IColorClassesPtr GetColorClasses() = 0;
    virtual void SetColorClasses(const IColorClassesPtr& Value) = 0;
    virtual TOutOfRangePolicy GetOutOfRangePolicy() = 0;
    virtual void SetOutOfRangePolicy(TOutOfRangePolicy Value) = 0;
};

class TColorClassCalculator : public IColorClassCalculator
{
public:
    TColorClassCalculator() = default;
    explicit TColorClassCalculator(const IColorClassesPtr& ColorClasses) : FColorClasses(ColorClasses) {}

    // Raises EInvalidOperation "ColorClasses not specified" without a list.
    TColor32 GetColor(float Value) override;
    // Copies of the classes; the policy starts again at orpReturnNil.
    IBaseColorCalculatorPtr Clone() override;
    // Kept until the classes or the policy change, and shared with the
    // calculator's clones; made in time about N log N in the classes.
    TColorLookupPtr GetColorLookup() override;

    IColorClassesPtr GetColorClasses() override { return FColorClasses; }
    void SetColorClasses(const IColorClassesPtr& Value) override { FColorClasses = Value; }
    TOutOfRangePolicy GetOutOfRangePolicy() override { return FOutOfRangePolicy; }
    void SetOutOfRangePolicy(TOutOfRangePolicy Value) override { FOutOfRangePolicy = Value; }

private:
    // What a class gives the colouring.
    struct TClassKey
    {
        float Min, Max;
        TColor32 Color;
        bool operator==(const TClassKey&) const = default;
    };
    // The last lookup made by the calculator or a clone, with what it was
    // made of.
    struct TSharedLookup
    {
        std::mutex Lock;
        std::vector<TClassKey> Classes;
        TOutOfRangePolicy Policy = orpReturnNil;
        TColorLookupPtr Lookup;
    };

    IColorClasses& CheckedClasses();
    static std::vector<TClassKey> ClassKeys(IColorClasses& Classes);
    TColorLookupPtr BuildLookup(const std::vector<TClassKey>& Classes);

    IColorClassesPtr FColorClasses;
    TOutOfRangePolicy FOutOfRangePolicy = orpReturnNil;
    std::shared_ptr<TSharedLookup> FShared = std::make_shared<TSharedLookup>();
};

class TColorClassCalculatorFactory
{
public:
    TColorClassCalculatorFactory() = delete;
    static IColorClassCalculatorPtr GetObject();
    // Shares the list.
    static IColorClassCalculatorPtr GetObject(const IColorClassesPtr& ColorClasses);
    static IColorClassCalculatorPtr GetObject(const TColorClassArray& ColorClasses);
    // Copies Source's classes; the policy is orpReturnNil, not Source's.
    static IColorClassCalculatorPtr GetObject(const IColorClassCalculatorPtr& Source);
};

} // namespace gpn
