#include "gpnGradientColorCalculator.h"

#include "trvFloatUtils.h"
#include "trvGradientEditor.h"
#include "trvSysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gpn {

using namespace trv;

namespace {

void Bisect(IGradient& Gradient, int64_t A, TColor32 ColorA, int64_t B, TColor32 ColorB,
            std::vector<float>& Breaks)
{
    if (ColorA == ColorB)
        return;
    if (B - A == 1) {
        Breaks.push_back(KeyFloat(B));
        return;
    }
    const int64_t mid = A + (B - A) / 2;
    const TColor32 colorMid = Gradient.GetColor(KeyFloat(mid));
    Bisect(Gradient, A, ColorA, mid, colorMid, Breaks);
    Bisect(Gradient, mid, colorMid, B, ColorB, Breaks);
}

bool SameStops(const TColorStops& A, const TColorStops& B)
{
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](const TColorStop& a, const TColorStop& b) { return a.Equals(b); });
}

} // namespace

TGradientColorCalculator::TGradientColorCalculator(float MinVal, float MaxVal, const IGradientPtr& Gradient)
    : TGradientColorCalculator(MinVal, MaxVal, 0, Gradient)
{}

TGradientColorCalculator::TGradientColorCalculator(float MinVal, float MaxVal, TColor32 DefaultColor,
                                                   const IGradientPtr& Gradient)
    : FGradient(Gradient), FDefaultColor(DefaultColor)
{
    FMinVal = MinVal;
    FMaxVal = MaxVal;
}

IGradient& TGradientColorCalculator::CheckedGradient()
{
    if (!FGradient)
        throw EInvalidOperation(QStringLiteral("Gradient not specified"));
    return *FGradient;
}

TColor32 TGradientColorCalculator::GetColor(float Value)
{
    IGradient& gradient = CheckedGradient();
    if (SameValue(FMinVal, FMaxVal))
        return gradient.GetColor(1.0f);
    const float t = Location(Value, FMinVal, FMaxVal);
    if (!(t >= 0 && t <= 1))
        return FDefaultColor;
    return gradient.GetColor(t);
}

IBaseColorCalculatorPtr TGradientColorCalculator::Clone()
{
    return std::make_shared<TGradientColorCalculator>(
        FMinVal, FMaxVal, FDefaultColor, FGradient ? TGradientFactory::GetObject(FGradient) : nullptr);
}

IBaseMinMaxColorCalculatorPtr TGradientColorCalculator::Clone(float MinVal, float MaxVal)
{
    return TGradientColorCalculatorFactory::GetObject(
        MinVal, MaxVal, FGradient ? TGradientFactory::GetObject(FGradient) : nullptr);
}

std::vector<float> TGradientColorCalculator::GradientBreaks(IGradient& Gradient)
{
    // Between two stop locations each channel moves one way only, so a
    // stretch whose ends share a colour has that colour throughout: bisect
    // the floats of each stretch down to the single steps where it changes.
    const int64_t first = FloatKey(0.0f), last = FloatKey(1.0f);
    std::vector<int64_t> splits{first};
    for (const TColorStop& stop : Gradient.GetStops()) {
        if (!(stop.Location >= 0.0f && stop.Location <= 1.0f))
            continue;
        const int64_t key = FloatKey(stop.Location);
        splits.push_back(key);
        if (key < last)
            splits.push_back(key + 1);
    }
    std::sort(splits.begin(), splits.end());
    splits.erase(std::unique(splits.begin(), splits.end()), splits.end());

    std::vector<float> breaks;
    for (size_t i = 0; i < splits.size(); ++i) {
        const int64_t a = splits[i];
        const int64_t b = i + 1 < splits.size() ? splits[i + 1] - 1 : last;
        breaks.push_back(KeyFloat(a));
        if (b > a)
            Bisect(Gradient, a, Gradient.GetColor(KeyFloat(a)), b, Gradient.GetColor(KeyFloat(b)), breaks);
    }
    return breaks;
}

TColorLookupPtr TGradientColorCalculator::BuildLookup(const TColorStops& Stops)
{
    IGradientPtr gradient = FGradient;
    if (Stops.size() < 2 || !std::isfinite(FMinVal) || !std::isfinite(FMaxVal)) {
        // Per cell, as GetColor would (also raising as GetColor would).
        auto copy = std::make_shared<TGradientColorCalculator>(FMinVal, FMaxVal, FDefaultColor, gradient);
        return TColorLookup::PerCell([copy](float v) { return copy->GetColor(v); });
    }
    if (SameValue(FMinVal, FMaxVal)) {
        const TColor32 color = gradient->GetColor(1.0f);
        return TColorLookup::FromBoundaries({}, [color](float) { return color; });
    }
    if (!FHaveBreaks || !SameStops(Stops, FBreaksStops)) {
        FCachedBreaks = GradientBreaks(*gradient);
        FBreaksStops = Stops;
        FHaveBreaks = true;
    }
    // Where the location crosses 0, 1 or a break, in values.
    const float mn = FMinVal, mx = FMaxVal;
    const int64_t lo = FloatKey(-std::numeric_limits<float>::infinity());
    const int64_t hi = FloatKey(std::numeric_limits<float>::infinity());
    std::vector<float> bounds;
    auto addFlips = [&](float Level, bool Strict) {
        const float guess = float(double(mn) + double(Level) * (double(mx) - double(mn)));
        const int64_t key = FindFlip(lo, hi, std::isfinite(guess) ? FloatKey(guess) : 0, [&](float v) {
            const float t = Location(v, mn, mx);
            return Strict ? t > Level : t >= Level;
        });
        if (key <= hi)
            bounds.push_back(KeyFloat(key));
    };
    addFlips(0.0f, false);
    addFlips(1.0f, true);
    for (float level : FCachedBreaks)
        addFlips(level, false);
    return TColorLookup::FromBoundaries(std::move(bounds), [this](float v) { return GetColor(v); });
}

TColorLookupPtr TGradientColorCalculator::GetColorLookup()
{
    IGradient& gradient = CheckedGradient();
    std::lock_guard lock(FCacheLock);
    const TColorStops& stops = gradient.GetStops();
    const bool same = FCachedLookup && FCachedGradient == &gradient && FCachedMin == FMinVal &&
                      FCachedMax == FMaxVal && FCachedDefault == FDefaultColor &&
                      SameStops(stops, FCachedStops);
    if (same)
        return FCachedLookup;
    FCachedLookup = BuildLookup(stops);
    FCachedStops = stops;
    FCachedGradient = &gradient;
    FCachedMin = FMinVal;
    FCachedMax = FMaxVal;
    FCachedDefault = FDefaultColor;
    return FCachedLookup;
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject()
{
    return std::make_shared<TGradientColorCalculator>();
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject(const TValueRange& ValueRange,
                                                                       const IGradientPtr& Gradient)
{
    return std::make_shared<TGradientColorCalculator>(float(ValueRange.Min), float(ValueRange.Max), Gradient);
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject(float MinVal, float MaxVal,
                                                                       const IGradientPtr& Gradient)
{
    return std::make_shared<TGradientColorCalculator>(MinVal, MaxVal, Gradient);
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject(float MinVal, float MaxVal,
                                                                       TColor32 DefaultColor,
                                                                       const IGradientPtr& Gradient)
{
    return std::make_shared<TGradientColorCalculator>(MinVal, MaxVal, DefaultColor, Gradient);
}

IGradientColorCalculatorPtr
TGradientColorCalculatorFactory::GetObject(const IGradientColorCalculatorPtr& Source)
{
    if (!Source)
        throw EArgumentNilException(QStringLiteral("Source"));
    const IGradientPtr gradient = Source->GetGradient();
    return std::make_shared<TGradientColorCalculator>(
        Source->GetMinVal(), Source->GetMaxVal(), Source->GetDefaultColor(),
        gradient ? TGradientFactory::GetObject(gradient) : nullptr);
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject(const trw::TGradientEditor& Editor)
{
    return GetObject(Editor.ValueRange(), Editor.GetGradient());
}

} // namespace gpn
