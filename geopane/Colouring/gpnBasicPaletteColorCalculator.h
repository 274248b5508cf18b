#pragma once

// Equal-interval classes over a value range, one per colour-key item; item 0
// may be kept for no data (values outside the range).

#include "gpnBaseColorCalculator.h"
#include "gpnColorKey.h"

#include "trvValueRange.h"

namespace gpn {

class IBasicPaletteColorCalculator;
using IBasicPaletteColorCalculatorPtr = std::shared_ptr<IBasicPaletteColorCalculator>;

class IBasicPaletteColorCalculator : public virtual IBaseMinMaxColorCalculator
{
public:
    virtual IColorKeyPtr GetColorKey() = 0;
    virtual void SetColorKey(const IColorKeyPtr& Value) = 0;
    virtual bool GetReserveFirstColorForNoData() = 0;
    virtual void SetReserveFirstColorForNoData(bool Value) = 0;
};

class TBasicPaletteColorCalculator : public TBaseMinMaxColorCalculator, public IBasicPaletteColorCalculator
{
public:
    TBasicPaletteColorCalculator() = default;
    TBasicPaletteColorCalculator(float MinVal, float MaxVal, const IColorKeyPtr& ColorKey, bool Reserve);

    // Class floor((Value - Min) / step), step = (Max - Min) / classes in
    // single precision, the top end in the last class. Raises
    // EInvalidOperation "ColorKey not specified" / "ColorKey contains no
    // entries". When only the reserved item is left every value takes it;
    // an empty range (step 0) puts its one value in the first class.
    TColor32 GetColor(float Value) override;
    IBaseColorCalculatorPtr Clone() override;
    IBaseMinMaxColorCalculatorPtr Clone(float MinVal, float MaxVal) override;
    TColorLookupPtr GetColorLookup() override;

    IColorKeyPtr GetColorKey() override { return FColorKey; }
    void SetColorKey(const IColorKeyPtr& Value) override { FColorKey = Value; }
    bool GetReserveFirstColorForNoData() override { return FReserveFirstColorForNoData; }
    void SetReserveFirstColorForNoData(bool Value) override { FReserveFirstColorForNoData = Value; }

    // The class count and step GetColor works with (step as single).
    static float ClassStep(float MinVal, float MaxVal, int64_t Classes);

private:
    const TColorKeyItems& CheckedItems();
    // The class of an in-range value, 0..Classes - 1.
    int64_t ClassIndex(float Value, float Step, int64_t Classes) const;

    IColorKeyPtr FColorKey;
    bool FReserveFirstColorForNoData = false;
};

class TBasicPaletteColorCalculatorFactory
{
public:
    TBasicPaletteColorCalculatorFactory() = delete;
    static IBasicPaletteColorCalculatorPtr GetObject();
    static IBasicPaletteColorCalculatorPtr GetObject(const trv::TValueRange& ValueRange,
                                                     const TColorKeyItems& ColorKeys, bool FirstColorNoData);
    // Range and flag of Source, a copy of its key.
    static IBasicPaletteColorCalculatorPtr GetObject(const IBasicPaletteColorCalculatorPtr& Source);
};

} // namespace gpn
