/*
 * Colours values by their place in a range along a gradient, one at a time or through a flattened
 * table of thresholds. GetColor works out the location and asks the gradient. GetColorLookup
 * serves whole images from an entry that clones share under a lock, and rebuilds it when stops,
 * range or default colour differ. A rebuild finds the locations where the gradient's colour steps,
 * then maps each back to the value where it is crossed. Searches run on integer keys of floats, so
 * an edge is exact to the single float.
 */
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

// Adds the first float of each colour change in A..B, in rising order, given the colours at both
// ends. Equal end colours stop the search, so the stretch must be one in which a colour cannot
// change and come back. Each level halves the key distance.
void Bisect(const TGradientSampler& Gradient, int64_t A, TColor32 ColorA, int64_t B, TColor32 ColorB,
            std::vector<float>& Breaks)
{
    if (ColorA == ColorB)
        return;
    // No float lies between neighbouring keys, so B is the first one with the new colour.
    if (B - A == 1) {
        Breaks.push_back(KeyFloat(B));
        return;
    }
    const int64_t mid = A + (B - A) / 2;
    const TColor32 colorMid = Gradient.GetColor(KeyFloat(mid));
    Bisect(Gradient, A, ColorA, mid, colorMid, Breaks);
    Bisect(Gradient, mid, colorMid, B, ColorB, Breaks);
}

// The breaks of [A, B], a stretch strictly between two stop locations that
// blends one pair of stops throughout (each channel then moves one way):
// each channel's byte steps where its offset from the first stop reaches
// the next whole number, found from where the blend puts that step, a few
// floats' search each, so a stretch costs its steps, not a bisection per
// step. Returns false when the stretch is not such a blend.
bool BlendBreaks(const TGradientSampler& Gradient, int64_t A, int64_t B, std::vector<float>& Breaks)
{
    size_t i = 0, j = 0, i2 = 0, j2 = 0;
    if (!Gradient.BlendedAt(KeyFloat(A), i, j) || !Gradient.BlendedAt(KeyFloat(B), i2, j2) || i != i2 ||
        j != j2)
        return false;
    const TColorStop& first = Gradient.Stops()[i];
    const TColorStop& next = Gradient.Stops()[j];
    const float span = next.Location - first.Location;
    // Written as negations so that a NaN span or location fails too; a zero span would otherwise
    // be divided by below.
    if (!(span > 0) || !(KeyFloat(A) > first.Location) || !(KeyFloat(B) < next.Location))
        return false;
    std::vector<int> steps;
    for (int shift : {0, 8, 16, 24}) {
        const int delta = std::abs(int((next.Color >> shift) & 0xFF) - int((first.Color >> shift) & 0xFF));
        // Channels that move equally far step at the same locations, so each distance is searched
        // once: 10 to 60 and 200 to 150 both give 50.
        if (delta > 0 && std::find(steps.begin(), steps.end(), delta) == steps.end())
            steps.push_back(delta);
    }
    const size_t before = Breaks.size();
    for (int delta : steps) {
        // As TGradient::CalcByte takes the offset.
        const auto reached = [&](float Location, int Level) {
            const float p = (Location - first.Location) / span;
            return std::abs(std::nearbyint(double(delta) * double(p))) >= double(Level);
        };
        for (int level = 1; level <= delta; ++level) {
            // Rounding to nearest puts a step half a level early: with a delta of 4, level 1 is
            // guessed at 0.5 / 4 = 0.125 of the span. The guess only starts the search; the
            // rounded float arithmetic in reached decides the exact float.
            const float guess = first.Location + float((level - 0.5) / delta) * span;
            const int64_t key = FindFlip(A, B, std::isfinite(guess) ? FloatKey(guess) : A,
                                         [&](float v) { return reached(v, level); });
            // B + 1 means that the level is not reached by B, or was already reached at A, which
            // GradientBreaks records as a break itself.
            if (key <= B)
                Breaks.push_back(KeyFloat(key));
        }
    }
    // Levels of different deltas interleave and may fall on one float. Only the part added here is
    // sorted; earlier stretches lie below it, so the whole list stays in rising order.
    std::sort(Breaks.begin() + ptrdiff_t(before), Breaks.end());
    Breaks.erase(std::unique(Breaks.begin() + ptrdiff_t(before), Breaks.end()), Breaks.end());
    return true;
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
    // Tested before Location, which divides by the width of the range.
    if (SameValue(FMinVal, FMaxVal))
        return gradient.GetColor(1.0f);
    const float t = Location(Value, FMinVal, FMaxVal);
    if (!(t >= 0 && t <= 1))
        return FDefaultColor;
    return gradient.GetColor(t);
}

IBaseColorCalculatorPtr TGradientColorCalculator::Clone()
{
    auto copy = std::make_shared<TGradientColorCalculator>(
        FMinVal, FMaxVal, FDefaultColor, FGradient ? TGradientFactory::GetObject(FGradient) : nullptr);
    // The clone has its own gradient object but the same cache, which compares stops by content,
    // so it can take a lookup made by the source.
    copy->FShared = FShared;
    return copy;
}

IBaseMinMaxColorCalculatorPtr TGradientColorCalculator::Clone(float MinVal, float MaxVal)
{
    auto copy = std::make_shared<TGradientColorCalculator>(
        MinVal, MaxVal, FGradient ? TGradientFactory::GetObject(FGradient) : nullptr);
    copy->FShared = FShared;
    return copy;
}

std::vector<float> TGradientColorCalculator::GradientBreaks(IGradient& Gradient)
{
    return GradientBreaks(TGradientSampler(Gradient.GetStops()), Gradient.GetStops());
}

std::vector<float> TGradientColorCalculator::GradientBreaks(const TGradientSampler& Gradient,
                                                            const TColorStops& Stops)
{
    // Between two stop locations each channel moves one way only, so a
    // stretch whose ends share a colour has that colour throughout: each
    // stretch's steps are found from its blend (BlendBreaks), else by a
    // bisection of its floats down to the single steps where it changes.
    const int64_t first = FloatKey(0.0f), last = FloatKey(1.0f);
    std::vector<int64_t> splits{first};
    for (const TColorStop& stop : Stops) {
        if (!(stop.Location >= 0.0f && stop.Location <= 1.0f))
            continue;
        const int64_t key = FloatKey(stop.Location);
        splits.push_back(key);
        // A stop becomes a stretch of one float, so the next stretch starts strictly past it, as
        // BlendBreaks demands. Stops at 0, 0.5 and 1 give five stretches: the three stops and the
        // two gaps between them. A stop at 1 has no successor inside the range.
        if (key < last)
            splits.push_back(key + 1);
    }
    std::sort(splits.begin(), splits.end());
    splits.erase(std::unique(splits.begin(), splits.end()), splits.end());

    std::vector<float> breaks;
    for (size_t i = 0; i < splits.size(); ++i) {
        const int64_t a = splits[i];
        const int64_t b = i + 1 < splits.size() ? splits[i + 1] - 1 : last;
        // The start of a stretch is recorded even if the colour stays the same there, since a
        // superset of the changes is allowed.
        breaks.push_back(KeyFloat(a));
        if (b > a && !BlendBreaks(Gradient, a, b, breaks))
            Bisect(Gradient, a, Gradient.GetColor(KeyFloat(a)), b, Gradient.GetColor(KeyFloat(b)), breaks);
    }
    return breaks;
}

// Flattens the colouring for the current range. Breaks are locations, but a lookup needs values,
// so each break is turned into the float value at which Location crosses it.
TColorLookupPtr TGradientColorCalculator::BuildLookup(const TColorStops& Stops) const
{
    IGradientPtr gradient = FGradient;
    if (Stops.size() < 2 || !std::isfinite(FMinVal) || !std::isfinite(FMaxVal)) {
        // Per cell, as GetColor would (also raising as GetColor would).
        auto copy = std::make_shared<TGradientColorCalculator>(FMinVal, FMaxVal, FDefaultColor, gradient);
        return TColorLookup::PerCell([copy](float v) { return copy->GetColor(v); });
    }
    const TGradientSampler sampler(Stops);
    if (SameValue(FMinVal, FMaxVal)) {
        const TColor32 color = sampler.GetColor(1.0f);
        // Every value takes the colour at location 1, so there is one run and no boundary.
        return TColorLookup::FromBoundaries({}, [color](float) { return color; });
    }
    // Not kept: a legend of many stops has millions, and its lookup is made
    // once per range.
    const std::vector<float> breaks = GradientBreaks(sampler, Stops);
    // Where the location crosses 0, 1 or a break, in values.
    const float mn = FMinVal, mx = FMaxVal;
    const int64_t lo = FloatKey(-std::numeric_limits<float>::infinity());
    const int64_t hi = FloatKey(std::numeric_limits<float>::infinity());
    std::vector<float> bounds;
    bounds.reserve(breaks.size() + 2);
    // Adds the first value at which the test against Level changes. The test may turn true or
    // false, so a range with Min above Max, where locations fall as values rise, is covered as
    // well.
    auto addFlips = [&](float Level, bool Strict) {
        // Taken in double so that the difference of two large floats cannot overflow. For 10..20
        // and level 0.5 the guess is 15; rounding inside Location can move the real edge by some
        // floats, hence the search.
        const float guess = float(double(mn) + double(Level) * (double(mx) - double(mn)));
        const int64_t key = FindFlip(lo, hi, std::isfinite(guess) ? FloatKey(guess) : 0, [&](float v) {
            const float t = Location(v, mn, mx);
            return Strict ? t > Level : t >= Level;
        });
        // A level that is never crossed adds no boundary.
        if (key <= hi)
            bounds.push_back(KeyFloat(key));
    };
    addFlips(0.0f, false);
    // Strict because location 1 still belongs to the gradient: the default colour begins just past
    // it, while 0 is itself the first location inside.
    addFlips(1.0f, true);
    for (float level : breaks)
        addFlips(level, false);
    // GetColor's answer, from the sampler.
    const TColor32 defaultColor = FDefaultColor;
    return TColorLookup::FromBoundaries(std::move(bounds), [&](float v) {
        const float t = Location(v, mn, mx);
        return t >= 0 && t <= 1 ? sampler.GetColor(t) : defaultColor;
    });
}

TColorLookupPtr TGradientColorCalculator::GetColorLookup()
{
    const TColorStops& stops = CheckedGradient().GetStops();
    TSharedLookup& shared = *FShared;
    // Held through the build, so clones on other threads wait for the result instead of each
    // making their own.
    std::lock_guard lock(shared.Lock);
    // A NaN bound never equals itself, so such a range is built anew on each call.
    const bool same = shared.Lookup && shared.Min == FMinVal && shared.Max == FMaxVal &&
                      shared.Default == FDefaultColor && SameStops(stops, shared.Stops);
    if (same)
        return shared.Lookup;
    // Built before the entry is changed: if this raises, the old lookup still matches its stored
    // inputs. There is one entry, so clones with different ranges used in turn replace each
    // other's, while a lookup already handed out lives on through its own pointer.
    shared.Lookup = BuildLookup(stops);
    shared.Stops = stops;
    shared.Min = FMinVal;
    shared.Max = FMaxVal;
    shared.Default = FDefaultColor;
    return shared.Lookup;
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject()
{
    return std::make_shared<TGradientColorCalculator>();
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject(const TValueRange& ValueRange,
                                                                       const IGradientPtr& Gradient)
{
    // The bounds are narrowed to single precision, in which the calculator works.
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
    // A source without a gradient gives a calculator without one, which raises only when a colour
    // is asked for.
    return std::make_shared<TGradientColorCalculator>(
        Source->GetMinVal(), Source->GetMaxVal(), Source->GetDefaultColor(),
        gradient ? TGradientFactory::GetObject(gradient) : nullptr);
}

IGradientColorCalculatorPtr TGradientColorCalculatorFactory::GetObject(const trw::TGradientEditor& Editor)
{
    return GetObject(Editor.ValueRange(), Editor.GetGradient());
}

} // namespace gpn
