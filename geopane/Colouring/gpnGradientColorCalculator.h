#pragma once

// A gradient stretched over a value range; values outside it take the
// default colour.

#include "gpnBaseColorCalculator.h"

#include "trvGradient.h"
#include "trvValueRange.h"

#include <mutex>

namespace trw {
class TGradientEditor;
}

namespace gpn {

class IGradientColorCalculator;
using IGradientColorCalculatorPtr = std::shared_ptr<IGradientColorCalculator>;

class IGradientColorCalculator : public virtual IBaseMinMaxColorCalculator
{
public:
    virtual trv::IGradientPtr GetGradient() = 0;
    virtual void SetGradient(const trv::IGradientPtr& Gradient) = 0;
    virtual TColor32 GetDefaultColor() = 0;
    virtual void SetDefaultColor(TColor32 Color) = 0;
};

class TGradientColorCalculator : public TBaseMinMaxColorCalculator, public IGradientColorCalculator
{
public:
    TGradientColorCalculator() = default;
    TGradientColorCalculator(float MinVal, float MaxVal, const trv::IGradientPtr& Gradient);
    TGradientColorCalculator(float MinVal, float MaxVal, TColor32 DefaultColor,
                             const trv::IGradientPtr& Gradient);

    // A range whose ends are the same value gives the colour at location 1
    // for every value; otherwise the location (Value - Min) / (Max - Min) in
    // single precision, outside 0..1 (or NaN) the default colour. Raises
    // EInvalidOperation "Gradient not specified" without a gradient.
    TColor32 GetColor(float Value) override;
    IBaseColorCalculatorPtr Clone() override;
    IBaseMinMaxColorCalculatorPtr Clone(float MinVal, float MaxVal) override;
    // Kept until the stops, range or default colour change, and shared with
    // the calculator's clones: a legend cloned for every draw makes it once
    // per range, in time about linear in its stops (and their colour steps).
    TColorLookupPtr GetColorLookup() override;

    trv::IGradientPtr GetGradient() override { return FGradient; }
    void SetGradient(const trv::IGradientPtr& Gradient) override { FGradient = Gradient; }
    TColor32 GetDefaultColor() override { return FDefaultColor; }
    void SetDefaultColor(TColor32 Color) override { FDefaultColor = Color; }

    // The gradient's location for Value over Min..Max, as GetColor takes it.
    static float Location(float Value, float MinVal, float MaxVal)
    {
        return (Value - MinVal) / (MaxVal - MinVal);
    }
    // The locations in 0..1 at which the gradient's colour may change: its
    // colour is constant from each one up to the next.
    static std::vector<float> GradientBreaks(trv::IGradient& Gradient);
    static std::vector<float> GradientBreaks(const trv::TGradientSampler& Gradient,
                                             const trv::TColorStops& Stops);

private:
    // The last lookup made by the calculator or a clone, with what it was
    // made of: a clone whose stops, range and default colour match takes it.
    struct TSharedLookup
    {
        std::mutex Lock;
        trv::TColorStops Stops;
        float Min = 0, Max = 0;
        TColor32 Default = 0;
        TColorLookupPtr Lookup;
    };

    trv::IGradient& CheckedGradient();
    TColorLookupPtr BuildLookup(const trv::TColorStops& Stops) const;

    trv::IGradientPtr FGradient;
    TColor32 FDefaultColor = 0;
    std::shared_ptr<TSharedLookup> FShared = std::make_shared<TSharedLookup>();
};

class TGradientColorCalculatorFactory
{
public:
    TGradientColorCalculatorFactory() = delete;
    static IGradientColorCalculatorPtr GetObject();
    static IGradientColorCalculatorPtr GetObject(const trv::TValueRange& ValueRange,
                                                 const trv::IGradientPtr& Gradient);
    static IGradientColorCalculatorPtr GetObject(float MinVal, float MaxVal,
                                                 const trv::IGradientPtr& Gradient);
    static IGradientColorCalculatorPtr GetObject(float MinVal, float MaxVal, TColor32 DefaultColor,
                                                 const trv::IGradientPtr& Gradient);
    // Range and default colour of Source, a copy of its gradient.
    static IGradientColorCalculatorPtr GetObject(const IGradientColorCalculatorPtr& Source);
    // The editor's value range and its grabbers as a new gradient.
    static IGradientColorCalculatorPtr GetObject(const trw::TGradientEditor& Editor);
};

} // namespace gpn
