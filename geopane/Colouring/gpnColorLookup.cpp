#include "gpnColorLookup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace gpn {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

int64_t FloatKey(float Value)
{
    const int32_t bits = std::bit_cast<int32_t>(Value);
    return bits >= 0 ? int64_t(bits) : -int64_t(bits & 0x7FFFFFFF);
}

float KeyFloat(int64_t Key)
{
    if (Key >= 0)
        return std::bit_cast<float>(int32_t(Key));
    return std::bit_cast<float>(uint32_t(0x80000000u | uint32_t(-Key)));
}

float NextFloatUp(float Value)
{
    return std::nextafter(Value, kInf);
}

int64_t FindFlip(int64_t Lo, int64_t Hi, int64_t Guess, const std::function<bool(float)>& Pred)
{
    if (Lo > Hi)
        return Hi + 1;
    const bool first = Pred(KeyFloat(Lo));
    Guess = std::clamp(Guess, Lo, Hi);
    // Gallop out from the guess to a bracket [a, b] with the flip in (a, b].
    int64_t a = Lo, b = Hi + 1;
    if (Pred(KeyFloat(Guess)) == first) {
        a = Guess;
        for (int64_t step = 1;; step *= 2) {
            const int64_t probe = Guess + step;
            if (probe > Hi)
                break;
            if (Pred(KeyFloat(probe)) != first) {
                b = probe;
                break;
            }
            a = probe;
        }
    } else {
        b = Guess;
        for (int64_t step = 1;; step *= 2) {
            const int64_t probe = Guess - step;
            if (probe <= Lo)
                break;
            if (Pred(KeyFloat(probe)) == first) {
                a = probe;
                break;
            }
            b = probe;
        }
    }
    while (b - a > 1) {
        const int64_t mid = a + (b - a) / 2;
        if (Pred(KeyFloat(mid)) == first)
            a = mid;
        else
            b = mid;
    }
    return b;
}

TColorLookupPtr TColorLookup::FromBoundaries(std::vector<float> Boundaries, const TColorOfValue& ColorOf)
{
    std::erase_if(Boundaries, [](float v) { return std::isnan(v); });
    std::sort(Boundaries.begin(), Boundaries.end());
    // -0 and +0 are one value.
    Boundaries.erase(std::unique(Boundaries.begin(), Boundaries.end()), Boundaries.end());

    auto lookup = std::make_shared<TColorLookup>();
    lookup->FNanColor = ColorOf(std::numeric_limits<float>::quiet_NaN());
    lookup->FColors.push_back(ColorOf(-kInf));
    for (float bound : Boundaries) {
        const TColor32 color = ColorOf(bound);
        if (color == lookup->FColors.back())
            continue; // the run below goes on
        lookup->FThresholds.push_back(bound);
        lookup->FColors.push_back(color);
    }
    lookup->BuildBuckets();
    return lookup;
}

TColorLookupPtr TColorLookup::PerCell(TColorOfValue ColorOf)
{
    auto lookup = std::make_shared<TColorLookup>();
    lookup->FPerCell = std::move(ColorOf);
    return lookup;
}

void TColorLookup::BuildBuckets()
{
    const size_t m = FThresholds.size();
    if (m < 2)
        return;
    const double lo = FThresholds.front();
    const double span = double(FThresholds.back()) - lo;
    const size_t count = std::clamp<size_t>(m * 2, 16, 16384);
    const double scale = count / span;
    if (!std::isfinite(scale) || scale <= 0)
        return; // every lookup then walks from the first run
    FBucketScale = float(scale);
    FBucketCount = float(count);
    FBucketRun.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const float start = float(lo + double(k) / scale);
        const size_t run =
            size_t(std::upper_bound(FThresholds.begin(), FThresholds.end(), start) - FThresholds.begin());
        FBucketRun[k] = uint32_t(std::clamp<size_t>(run, 1, m - 1));
    }
}

// For Thresholds[0] <= Value < Thresholds[m - 1]: the run holding Value.
inline size_t TColorLookup::RunIndex(float Value) const
{
    const float* t = FThresholds.data();
    size_t run = 1;
    if (!FBucketRun.empty()) {
        const float f = (Value - t[0]) * FBucketScale;
        run = FBucketRun[f < FBucketCount ? size_t(f) : FBucketRun.size() - 1];
    }
    while (Value >= t[run])
        ++run;
    while (Value < t[run - 1])
        --run;
    return run;
}

TColor32 TColorLookup::ColorOf(float Value) const
{
    if (FPerCell)
        return FPerCell(Value);
    const size_t m = FThresholds.size();
    if (m == 0)
        return Value == Value ? FColors[0] : FNanColor;
    if (Value >= FThresholds.front()) {
        if (Value >= FThresholds.back())
            return FColors[m];
        return FColors[RunIndex(Value)];
    }
    return Value < FThresholds.front() ? FColors[0] : FNanColor;
}

void TColorLookup::ColorRow(const float* Values, TColor32* Colors, size_t Count) const
{
    if (FPerCell) {
        for (size_t i = 0; i < Count; ++i)
            Colors[i] = FPerCell(Values[i]);
        return;
    }
    const size_t m = FThresholds.size();
    const TColor32 below = FColors[0];
    const TColor32 nan = FNanColor;
    if (m == 0) {
        for (size_t i = 0; i < Count; ++i)
            Colors[i] = Values[i] == Values[i] ? below : nan;
        return;
    }
    const float lo = FThresholds.front();
    const float hi = FThresholds.back();
    const TColor32 above = FColors[m];
    if (m == 1) {
        for (size_t i = 0; i < Count; ++i) {
            const float v = Values[i];
            Colors[i] = v >= lo ? above : (v < lo ? below : nan);
        }
        return;
    }
    const TColor32* colors = FColors.data();
    for (size_t i = 0; i < Count; ++i) {
        const float v = Values[i];
        if (v >= lo)
            Colors[i] = v < hi ? colors[RunIndex(v)] : above;
        else
            Colors[i] = v < lo ? below : nan;
    }
}

} // namespace gpn
