#include "trvLonLatExtent.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trv {

namespace {

// The lowest and highest longitude and latitude of a run of vertices, and
// their sums: NaN when any value is NaN, and then the lowest and highest
// mean nothing.
struct TRunBox
{
    double MinX, MinY, MaxX, MaxY, SumX, SumY;
};

TRunBox BoxOfRun(const char* First, size_t Count, size_t Stride)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
#if defined(__SSE2__)
    // Longitude and latitude side by side in one register, two vertices a
    // step in chains of their own. A NaN may reach the lowest or highest
    // (the instructions give their second operand then), but never leaves
    // the sum.
    __m128d low0 = _mm_set1_pd(inf), low1 = low0, high0 = _mm_set1_pd(-inf), high1 = high0;
    __m128d sum0 = _mm_setzero_pd(), sum1 = sum0;
    auto at = [&](size_t I) { return _mm_loadu_pd(reinterpret_cast<const double*>(First + I * Stride)); };
    size_t i = 0;
    for (; i + 1 < Count; i += 2) {
        const __m128d a = at(i), b = at(i + 1);
        low0 = _mm_min_pd(low0, a), high0 = _mm_max_pd(high0, a), sum0 = _mm_add_pd(sum0, a);
        low1 = _mm_min_pd(low1, b), high1 = _mm_max_pd(high1, b), sum1 = _mm_add_pd(sum1, b);
    }
    if (i < Count) {
        const __m128d a = at(i);
        low0 = _mm_min_pd(low0, a), high0 = _mm_max_pd(high0, a), sum0 = _mm_add_pd(sum0, a);
    }
    double low[2], high[2], sum[2];
    _mm_storeu_pd(low, _mm_min_pd(low0, low1));
    _mm_storeu_pd(high, _mm_max_pd(high0, high1));
    _mm_storeu_pd(sum, _mm_add_pd(sum0, sum1));
    return {low[0], low[1], high[0], high[1], sum[0], sum[1]};
#else
    TRunBox box{inf, inf, -inf, -inf, 0, 0};
    for (size_t i = 0; i < Count; ++i) {
        double xy[2];
        std::memcpy(xy, First + i * Stride, sizeof xy);
        box.MinX = xy[0] < box.MinX ? xy[0] : box.MinX;
        box.MaxX = xy[0] > box.MaxX ? xy[0] : box.MaxX;
        box.MinY = xy[1] < box.MinY ? xy[1] : box.MinY;
        box.MaxY = xy[1] > box.MaxY ? xy[1] : box.MaxY;
        box.SumX += xy[0];
        box.SumY += xy[1];
    }
    return box;
#endif
}

} // namespace

TLonLatExtentBuilder::TLonLatExtentBuilder()
    : FSouth(std::numeric_limits<double>::infinity()), FNorth(-FSouth), FLowest(FSouth), FHighest(-FSouth)
{
    FLow.fill(std::numeric_limits<double>::infinity());
    FHigh.fill(-std::numeric_limits<double>::infinity());
}

bool TLonLatExtentBuilder::AddWholeRun(const char* First, size_t Count, size_t Stride)
{
    const TRunBox box = BoxOfRun(First, Count, Stride);
    if (std::isnan(box.SumX) || std::isnan(box.SumY))
        return false;
    // No NaN: every vertex lies within the box. When all of one coordinate
    // lie beyond the places' bound on one side, none is a place (a projected
    // file read as degrees).
    auto beyond = [](double Low, double High, bool (*IsPlace)(double)) {
        return (Low > 0 && !IsPlace(Low)) || (High < 0 && !IsPlace(High));
    };
    if (beyond(box.MinX, box.MaxX, IsPlaceLongitude) || beyond(box.MinY, box.MaxY, IsPlaceLatitude)) {
        FOthers += Count;
        return true;
    }
    if (!IsPlaceLongitude(box.MinX) || !IsPlaceLongitude(box.MaxX) || !IsPlaceLatitude(box.MinY) ||
        !IsPlaceLatitude(box.MaxY) || !(box.MaxX - box.MinX <= LongitudeTurn / 2))
        return false;
    // Every vertex a place, and no step longer than half a turn: each step
    // the short way is the step as given, and the line runs from its lowest
    // longitude to its highest.
    FPlaces += Count;
    FSouth = std::min(FSouth, box.MinY);
    FNorth = std::max(FNorth, box.MaxY);
    FLowest = std::min(FLowest, box.MinX);
    FHighest = std::max(FHighest, box.MaxX);
    AddLineArc(box.MinX, 0, box.MaxX - box.MinX);
    return true;
}

double TLonLatExtentBuilder::WithinTurn(double Longitude)
{
    double from = std::fmod(Longitude, LongitudeTurn);
    if (from < 0)
        from += LongitudeTurn;
    return from >= LongitudeTurn ? 0 : from; // a tiny negative rounded up to the turn
}

void TLonLatExtentBuilder::AddArc(double From, double Width)
{
    if (!(Width < LongitudeTurn)) {
        FAllRound = true;
        return;
    }
    const double from = WithinTurn(From);
    const double to = from + Width;
    if (to <= LongitudeTurn) {
        AddWithinTurn(from, to);
    } else {
        AddWithinTurn(from, LongitudeTurn);
        AddWithinTurn(0, to - LongitudeTurn);
    }
}

void TLonLatExtentBuilder::AddWithinTurn(double From, double To)
{
    const int first = std::min(int(From), kBins - 1);
    const int last = std::min(int(To), kBins - 1);
    FLow[first] = std::min(FLow[first], From);
    FHigh[first] = std::max(FHigh[first], first == last ? To : double(first + 1));
    if (first == last)
        return;
    FLow[last] = std::min(FLow[last], double(last));
    FHigh[last] = std::max(FHigh[last], To);
    ++FCovers[first + 1];
    --FCovers[last];
}

TLonLatExtent TLonLatExtentBuilder::Extent() const
{
    TLonLatExtent result;
    result.Places = FPlaces;
    result.Others = FOthers;
    if (result.Places == 0)
        return result;
    result.South = FSouth;
    result.North = FNorth;
    result.Lowest = FLowest;
    result.Highest = FHighest;
    result.West = -LongitudeTurn / 2;
    result.East = LongitudeTurn / 2;
    if (FAllRound)
        return result;
    // The largest gap between the bins' covered spans, across the seam too:
    // the shapes lie in the rest of the turn.
    struct TSpan
    {
        double Low, High;
    };
    std::array<TSpan, kBins> spans;
    int count = 0;
    int64_t covers = 0;
    for (int b = 0; b < kBins; ++b) {
        covers += FCovers[b];
        if (covers > 0)
            spans[count++] = {double(b), double(b + 1)};
        else if (FLow[b] <= FHigh[b])
            spans[count++] = {FLow[b], FHigh[b]};
    }
    double gap = -1, gapStart = 0, gapEnd = 0;
    for (int i = 0; i < count; ++i) {
        const bool wraps = i + 1 == count;
        const double next = wraps ? spans[0].Low + LongitudeTurn : spans[i + 1].Low;
        if (next - spans[i].High > gap) {
            gap = next - spans[i].High;
            gapStart = spans[i].High;
            gapEnd = wraps ? spans[0].Low : next;
        }
    }
    // A gap within a bin is not seen; one that wide or wider is the largest.
    if (gap < LongitudeTurn / kBins)
        return result;
    // The shapes run east from the gap's end to its start, West brought
    // within -180..180 and East taken from the same turn or the next.
    const double shift = gapEnd >= LongitudeTurn / 2 ? LongitudeTurn : 0;
    result.West = gapEnd - shift;
    result.East = gapStart - shift;
    if (result.East < result.West)
        result.East += LongitudeTurn;
    return result;
}

} // namespace trv
