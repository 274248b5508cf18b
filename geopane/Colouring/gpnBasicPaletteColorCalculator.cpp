/*
 * Colours values by equal-width classes over a range, taking the colours from a colour key.
 * GetColor checks the key, sorts out values outside the range, then turns the value into a class
 * and the class into an item. GetColorLookup finds the exact floats at which that result changes
 * and has GetColor colour the pieces, so both agree. Range, key and reserve flag are the whole
 * state, and a lookup must be fetched again after changing them.
 */
#include "gpnBasicPaletteColorCalculator.h"

#include "trvSysUtils.h"

#include <cmath>
#include <limits>

namespace gpn {

using namespace trv;

// The key is shared with the caller, not copied. The ends are taken as given: with MinVal above
// MaxVal no value is in range.
TBasicPaletteColorCalculator::TBasicPaletteColorCalculator(float MinVal, float MaxVal,
                                                           const IColorKeyPtr& ColorKey, bool Reserve)
    : FColorKey(ColorKey), FReserveFirstColorForNoData(Reserve)
{
    FMinVal = MinVal;
    FMaxVal = MaxVal;
}

const TColorKeyItems& TBasicPaletteColorCalculator::CheckedItems()
{
    if (!FColorKey)
        throw EInvalidOperation(QStringLiteral("ColorKey not specified"));
    const TColorKeyItems& items = FColorKey->GetColors();
    if (items.empty())
        throw EInvalidOperation(QStringLiteral("ColorKey contains no entries"));
    return items;
}

// The difference is taken in long double because two large floats of opposite sign could overflow
// a float; only the quotient is rounded. Range 0..10 with 4 classes gives 2.5. Classes must not be
// 0.
float TBasicPaletteColorCalculator::ClassStep(float MinVal, float MaxVal, int64_t Classes)
{
    return float((static_cast<long double>(MaxVal) - MinVal) / Classes);
}

int64_t TBasicPaletteColorCalculator::ClassIndex(float Value, float Step, int64_t Classes) const
{
    // Written as a negation so that a NaN step also ends here instead of reaching the division.
    if (!(Step > 0))
        return 0;
    const long double position = std::floor((static_cast<long double>(Value) - FMinVal) / Step);
    // Max itself, and a step rounded down, would reach one class beyond.
    if (position >= Classes)
        return Classes - 1;
    return position < 0 ? 0 : int64_t(position);
}

TColor32 TBasicPaletteColorCalculator::GetColor(float Value)
{
    const TColorKeyItems& items = CheckedItems();
    const bool reserve = FReserveFirstColorForNoData;
    // The negated test sends NaN the same way as values outside the range.
    if (!(Value >= FMinVal && Value <= FMaxVal))
        return reserve ? items[0].Color : 0;
    const int64_t classes = int64_t(items.size()) - (reserve ? 1 : 0);
    // Happens only when the sole item is the reserved one; returning here also keeps ClassStep
    // from dividing by 0.
    if (classes <= 0)
        return items[0].Color;
    // With 5 items, the first reserved, and range 0..10 there are 4 classes of step 2.5: value 6
    // gives floor(2.4) = 2 and so item 3, while 10 gives 4, is held to class 3 and takes item 4.
    const int64_t i = ClassIndex(Value, ClassStep(FMinVal, FMaxVal, classes), classes);
    return items[size_t(i + (reserve ? 1 : 0))].Color;
}

IBaseColorCalculatorPtr TBasicPaletteColorCalculator::Clone()
{
    return std::make_shared<TBasicPaletteColorCalculator>(
        FMinVal, FMaxVal, FColorKey ? TColorKeyFactory::GetObject(FColorKey) : nullptr,
        FReserveFirstColorForNoData);
}

IBaseMinMaxColorCalculatorPtr TBasicPaletteColorCalculator::Clone(float MinVal, float MaxVal)
{
    return std::make_shared<TBasicPaletteColorCalculator>(
        MinVal, MaxVal, FColorKey ? TColorKeyFactory::GetObject(FColorKey) : nullptr,
        FReserveFirstColorForNoData);
}

TColorLookupPtr TBasicPaletteColorCalculator::GetColorLookup()
{
    const TColorKeyItems& items = CheckedItems();
    std::vector<float> bounds{FMinVal};
    // The maximum itself is in range, so the change comes at the next float above it; an infinite
    // maximum has none.
    if (FMaxVal < std::numeric_limits<float>::infinity())
        bounds.push_back(NextFloatUp(FMaxVal));
    const int64_t classes = int64_t(items.size()) - (FReserveFirstColorForNoData ? 1 : 0);
    const float step = classes > 0 ? ClassStep(FMinVal, FMaxVal, classes) : 0.0f;
    // A single class, a zero step or a reversed range has no change of class inside it, so the two
    // ends are enough.
    if (classes > 1 && step > 0 && FMinVal <= FMaxVal) {
        const int64_t lo = FloatKey(FMinVal), hi = FloatKey(FMaxVal);
        for (int64_t i = 1; i < classes; ++i) {
            // Only a starting point for the search: its rounding differs from that of ClassIndex,
            // so used as the bound itself it could be some floats off. A guess that is not finite
            // starts at the minimum instead.
            const double guess = double(FMinVal) + double(i) * double(step);
            // ClassIndex does not fall as v grows, so the test turns true at most once between lo
            // and hi, which the search relies on.
            const int64_t key = FindFlip(lo, hi, std::isfinite(guess) ? FloatKey(float(guess)) : lo,
                                         [&](float v) { return ClassIndex(v, step, classes) >= i; });
            // A key beyond hi means no float in the range reaches class i, as can happen when the
            // range holds fewer floats than there are classes.
            if (key <= hi)
                bounds.push_back(KeyFloat(key));
        }
    }
    return TColorLookup::FromBoundaries(std::move(bounds), [this](float v) { return GetColor(v); });
}

IBasicPaletteColorCalculatorPtr TBasicPaletteColorCalculatorFactory::GetObject()
{
    return std::make_shared<TBasicPaletteColorCalculator>();
}

IBasicPaletteColorCalculatorPtr
TBasicPaletteColorCalculatorFactory::GetObject(const TValueRange& ValueRange, const TColorKeyItems& ColorKeys,
                                               bool FirstColorNoData)
{
    return std::make_shared<TBasicPaletteColorCalculator>(float(ValueRange.Min), float(ValueRange.Max),
                                                          TColorKeyFactory::GetObject(ColorKeys),
                                                          FirstColorNoData);
}

IBasicPaletteColorCalculatorPtr
TBasicPaletteColorCalculatorFactory::GetObject(const IBasicPaletteColorCalculatorPtr& Source)
{
    if (!Source)
        throw EArgumentNilException(QStringLiteral("Source"));
    const IColorKeyPtr key = Source->GetColorKey();
    return std::make_shared<TBasicPaletteColorCalculator>(Source->GetMinVal(), Source->GetMaxVal(),
                                                          key ? TColorKeyFactory::GetObject(key) : nullptr,
                                                          Source->GetReserveFirstColorForNoData());
}

} // namespace gpn
