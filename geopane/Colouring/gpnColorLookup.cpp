#include "gpnColorLookup.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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
    lookup->FThresholds.reserve(Boundaries.size());
    lookup->FColors.reserve(Boundaries.size() + 1);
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
    // The buckets span the finite thresholds; infinite ones (open-ended
    // classes) fall in the end buckets.
    const auto firstFinite =
        std::find_if(FThresholds.begin(), FThresholds.end(), [](float t) { return std::isfinite(t); });
    const auto lastFinite =
        std::find_if(FThresholds.rbegin(), FThresholds.rend(), [](float t) { return std::isfinite(t); });
    if (firstFinite == FThresholds.end())
        return; // every cell then searches the thresholds
    const double lo = *firstFinite;
    const double span = double(*lastFinite) - lo;
    // Legends of many thousand stops or classes have millions of
    // thresholds: more buckets keep the search in each small.
    const size_t count = std::clamp<size_t>(std::bit_ceil(m) * 4, 256, size_t(1) << 18);
    const float scale = float(double(count) / span);
    if (!std::isfinite(scale) || !(scale > 0))
        return;
    FBucketLo = float(lo);
    FBucketScale = scale;
    // Bucket 0 takes the values below the first finite threshold (flags and
    // no-data values mostly), the last one the values above the last finite
    // threshold and NaN.
    const size_t buckets = count + 2;
    FBucketTop = float(count + 1);

    // Cells find their bucket exactly as here, so a threshold t splits a
    // bucket exactly when t and the float just below it share one. Every
    // other threshold lies at or below all values of its bucket.
    std::vector<int32_t> thresholdBucket(m);
    std::vector<uint8_t> splits(buckets, 0);
    std::vector<uint32_t> splitAt(buckets, 0);
    for (size_t i = 0; i < m; ++i) {
        const float t = FThresholds[i];
        thresholdBucket[i] = int32_t(BucketOf(t));
        const int64_t below = BucketOf(std::nextafter(t, -std::numeric_limits<float>::infinity()));
        if (below == thresholdBucket[i]) {
            splits[size_t(below)] = uint8_t(std::min(splits[size_t(below)] + 1, 2));
            splitAt[size_t(below)] = uint32_t(i);
        }
    }
    splits[buckets - 1] = 2; // NaN is not ordered: always searched
    // A marker colour that no run has: one of 1 .. runs + 1 is free.
    std::vector<bool> used(FColors.size() + 2, false);
    for (TColor32 c : FColors)
        if (c < used.size())
            used[c] = true;
    FMixed = 1;
    while (used[FMixed])
        ++FMixed;

    FBuckets.resize(buckets);
    FBucketFirst.resize(buckets + 1);
    size_t run = 0; // thresholds in earlier buckets, or first in this one
    for (size_t k = 0; k < buckets; ++k) {
        while (run < m && thresholdBucket[run] < int64_t(k))
            ++run;
        FBucketFirst[k] = uint32_t(run);
        while (run < m && thresholdBucket[run] == int64_t(k) && !(splits[k] && splitAt[k] == run))
            ++run;
        TBucket& bucket = FBuckets[k];
        bucket.Split = std::numeric_limits<float>::infinity();
        if (splits[k] == 0) {
            bucket.Color[0] = bucket.Color[1] = FColors[run];
        } else if (splits[k] == 1) {
            // Values below the threshold lie in its run, the rest in the next.
            const size_t i = splitAt[k];
            bucket.Split = FThresholds[i];
            bucket.Color[0] = FColors[i];
            bucket.Color[1] = FColors[i + 1];
        } else {
            bucket.Color[0] = bucket.Color[1] = FMixed;
        }
    }
    FBucketFirst[buckets] = uint32_t(m);
}

inline int64_t TColorLookup::BucketOf(float Value) const
{
    // Shifted by one so that truncation sends everything below the first
    // threshold to bucket 0; NaN fails the first test and goes to the top.
    float f = (Value - FBucketLo) * FBucketScale + 1.0f;
    f = f < FBucketTop ? f : FBucketTop;
    f = f > 0.0f ? f : 0.0f;
    return int32_t(f);
}

TColor32 TColorLookup::EdgeColor(float Value) const
{
    return EdgeColor(Value, 0, FThresholds.size());
}

TColor32 TColorLookup::EdgeColor(float Value, size_t First, size_t Last) const
{
    // Also the search for buckets that several thresholds split.
    if (Value < FThresholds.front())
        return FColors.front();
    if (Value >= FThresholds.back())
        return FColors.back();
    if (Value != Value)
        return FNanColor;
    const auto begin = FThresholds.begin();
    return FColors[size_t(std::upper_bound(begin + ptrdiff_t(First), begin + ptrdiff_t(Last), Value) -
                          begin)];
}

TColor32 TColorLookup::BucketEdgeColor(float Value, size_t Bucket) const
{
    // Bucket numbers rise with the value: thresholds of lower buckets lie at
    // or below Value, those of higher ones above it.
    return EdgeColor(Value, FBucketFirst[Bucket], FBucketFirst[Bucket + 1]);
}

TColor32 TColorLookup::ColorOf(float Value) const
{
    if (FPerCell)
        return FPerCell(Value);
    if (FThresholds.empty())
        return Value == Value ? FColors[0] : FNanColor;
    if (FBuckets.empty())
        return EdgeColor(Value);
    const size_t k = size_t(BucketOf(Value));
    const TBucket& bucket = FBuckets[k];
    const TColor32 color = bucket.Color[Value >= bucket.Split];
    return color != FMixed ? color : BucketEdgeColor(Value, k);
}

void TColorLookup::ColorRow(const float* Values, TColor32* Colors, size_t Count) const
{
    if (FPerCell) {
        for (size_t i = 0; i < Count; ++i)
            Colors[i] = FPerCell(Values[i]);
        return;
    }
    if (FBuckets.empty()) {
        for (size_t i = 0; i < Count; ++i)
            Colors[i] = ColorOf(Values[i]);
        return;
    }
    const float lo = FBucketLo, scale = FBucketScale, top = FBucketTop;
    const TBucket* buckets = FBuckets.data();
    const TColor32 mixedMark = FMixed;
    // Bucket numbers a block at a time (four lanes where the processor
    // has them, the same arithmetic as BucketOf), then the colours.
    constexpr size_t kBlock = 256;
    int32_t bucketOf[kBlock];
    for (size_t start = 0; start < Count; start += kBlock) {
        const size_t n = std::min(kBlock, Count - start);
        const float* values = Values + start;
        size_t i = 0;
#if defined(__SSE2__)
        const __m128 vLo = _mm_set1_ps(lo), vScale = _mm_set1_ps(scale), vTop = _mm_set1_ps(top);
        const __m128 vOne = _mm_set1_ps(1.0f), vZero = _mm_setzero_ps();
        for (; i + 4 <= n; i += 4) {
            __m128 f = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(values + i), vLo), vScale), vOne);
            f = _mm_max_ps(_mm_min_ps(f, vTop), vZero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bucketOf + i), _mm_cvttps_epi32(f));
        }
#endif
        for (; i < n; ++i)
            bucketOf[i] = int32_t(BucketOf(values[i]));
        TColor32* colors = Colors + start;
        for (i = 0; i < n; ++i) {
            const float v = values[i];
            const TBucket& bucket = buckets[bucketOf[i]];
            // Indexed rather than branched: split buckets go either way.
            const TColor32 color = bucket.Color[v >= bucket.Split];
            if (color != mixedMark) [[likely]]
                colors[i] = color;
            else
                colors[i] = BucketEdgeColor(v, size_t(bucketOf[i]));
        }
    }
}

} // namespace gpn
