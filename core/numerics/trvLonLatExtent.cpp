#include "trvLonLatExtent.h"

#include <algorithm>
#include <limits>

namespace trv {

TLonLatExtentBuilder::TLonLatExtentBuilder()
    : FSouth(std::numeric_limits<double>::infinity()), FNorth(-FSouth), FLowest(FSouth), FHighest(-FSouth)
{
    FLow.fill(std::numeric_limits<double>::infinity());
    FHigh.fill(-std::numeric_limits<double>::infinity());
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
