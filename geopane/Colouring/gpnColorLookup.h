#pragma once

// A colour calculator flattened for colouring whole images: every calculator
// here colours the float line in runs of one colour, so its colouring is
// kept as sorted value thresholds with one colour per run. It is made once
// per image (or taken from the cache a gradient or class calculator shares
// with its clones, so a legend cloned for every draw makes it once per
// range) and colours rows straight into scan lines, giving exactly the
// colours of the calculator's GetColor. A legend of tens of thousands of
// stops has millions of thresholds: buckets that several split search only
// their own.

#include "trvColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gpn {

using trv::TColor32;

using TColorOfValue = std::function<TColor32(float)>;

class TColorLookup
{
public:
    // Runs from the points where the colour may change (a superset is fine):
    // each run takes ColorOf at its own first value, the run below the
    // lowest point takes ColorOf(-inf). Points must include every value at
    // which ColorOf changes.
    static std::shared_ptr<const TColorLookup> FromBoundaries(std::vector<float> Boundaries,
                                                              const TColorOfValue& ColorOf);
    // For colourings that cannot be flattened: asks ColorOf per cell.
    static std::shared_ptr<const TColorLookup> PerCell(TColorOfValue ColorOf);

    bool IsPerCell() const { return bool(FPerCell); }
    TColor32 ColorOf(float Value) const;
    void ColorRow(const float* Values, TColor32* Colors, size_t Count) const;

    // Thresholds: Colors()[0] lies below Thresholds()[0], Colors()[i] from
    // Thresholds()[i - 1] up to Thresholds()[i]; NaN takes NanColor().
    const std::vector<float>& Thresholds() const { return FThresholds; }
    const std::vector<TColor32>& Colors() const { return FColors; }
    TColor32 NanColor() const { return FNanColor; }

private:
    void BuildBuckets();
    // The bucket of Value.
    int64_t BucketOf(float Value) const;
    // The colour of Value by a search of the thresholds (those from First
    // to before Last, which must hold its run's end).
    TColor32 EdgeColor(float Value) const;
    TColor32 EdgeColor(float Value, size_t First, size_t Last) const;
    // The same within the thresholds of Value's bucket.
    TColor32 BucketEdgeColor(float Value, size_t Bucket) const;

    std::vector<float> FThresholds;
    std::vector<TColor32> FColors;
    TColor32 FNanColor = 0;
    TColorOfValue FPerCell;
    // Buckets over [first threshold, last threshold]. A bucket within one
    // run has the same colour below and above; one that a single threshold
    // splits has it as Split; one that more split holds FMixed and its cells
    // search the thresholds.
    struct TBucket
    {
        float Split;
        TColor32 Color[2]; // below Split, at or above it
    };
    std::vector<TBucket> FBuckets;
    // The first threshold of each bucket (and the count after the last).
    std::vector<uint32_t> FBucketFirst;
    TColor32 FMixed = 0;
    float FBucketLo = 0;
    float FBucketScale = 0;
    float FBucketTop = 0;
};

using TColorLookupPtr = std::shared_ptr<const TColorLookup>;

// Ordered integer keys of floats (NaN excluded): -0 and +0 share key 0.
int64_t FloatKey(float Value);
float KeyFloat(int64_t Key);
float NextFloatUp(float Value);
// The smallest key in [Lo, Hi] where Pred(KeyFloat(key)) differs from
// Pred(KeyFloat(Lo)); Hi + 1 when it never does. Pred must change at most
// once over the range. Starts looking near Guess.
int64_t FindFlip(int64_t Lo, int64_t Hi, int64_t Guess, const std::function<bool(float)>& Pred);

} // namespace gpn
