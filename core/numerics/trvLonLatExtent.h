#pragma once

// Longitudes and latitudes that name places, the step between two
// longitudes taken the short way round, and the extent of shapes on the
// circle of longitudes: the smallest span that holds every place and every
// line joined the short way, so shapes across 180° have the extent they are
// drawn with (160.6 to 188.8, not the 331.8° the other way round).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace trv {

// The degrees of longitude in a whole turn of the globe: the period of
// longitudes that wrap, on the map's worlds, in the regrid and wherever its
// image is read.
inline constexpr double LongitudeTurn = 360;

// Whether a longitude names a place: finite, and within 2^32 degrees (twelve
// million turns) of 0, where a double still tells places a millionth of a
// degree apart. Beyond it a value is a corrupt or hand-written one, and a
// walk that stepped through it in doubles would lose its way (at 1e17
// neighbouring doubles are 16 degrees apart).
inline bool IsPlaceLongitude(double Longitude)
{
    return std::fabs(Longitude) <= 0x1p32; // false for NaN
}

// Whether a latitude names a place: within ±90°, so false for NaN.
inline bool IsPlaceLatitude(double Latitude)
{
    return std::fabs(Latitude) <= 90;
}

// The step from longitude From to To taken the short way round (across the
// seam when that is shorter). A step of exactly a whole turn is kept: it
// joins the seam given twice, as a ring cut at the seam runs along it. A
// step of more than a turn drops its whole turns first, each end brought
// exactly within half a turn of 0, so a far longitude costs the step no
// precision. The difference is judged with its rounding error: one that
// only rounds to a whole turn (179.99999999999997 to -180) is the tiny step
// across the seam it is, not a turn round the globe.
inline double ShortWayStep(double From, double To)
{
    double to = To, from = From;
    double step = to - from;
    const bool oneTurnAtMost = std::fabs(step) <= LongitudeTurn; // false for NaN
    if (!oneTurnAtMost) {
        to = std::remainder(To, LongitudeTurn);
        from = std::remainder(From, LongitudeTurn);
        step = to - from;
    }
    // to - from == step + error exactly (Knuth's two-sum), the ends being
    // finite and within a turn of each other.
    const double toPart = step + from;
    const double fromPart = toPart - step;
    const double error = (to - toPart) - (from - fromPart);
    if (oneTurnAtMost && error == 0 && std::fabs(step) == LongitudeTurn)
        return step;
    // step - or + a turn is exact (step within half a turn to a turn of 0):
    // the error added last rounds the short step once.
    if (step > LongitudeTurn / 2 || (step == LongitudeTurn / 2 && error > 0))
        return (step - LongitudeTurn) + error;
    if (step < -LongitudeTurn / 2 || (step == -LongitudeTurn / 2 && error < 0))
        return (step + LongitudeTurn) + error;
    return step;
}

// Where shapes lie. West runs east to East: West within -180..180, East
// - West within 0..360 (East past 180 for shapes across it; -180 to 180 for
// shapes all round the globe). Lowest and Highest are the places'
// longitudes as given, before any turn is taken off. Places counts the
// points and vertices that are places, Others those that are not; the
// bounds mean something only when Places > 0.
struct TLonLatExtent
{
    double West = 0, East = 0, South = 0, North = 0;
    double Lowest = 0, Highest = 0;
    uint64_t Places = 0, Others = 0;
};

// Gathers the extent of points and of lines, a line's vertices taken in
// order (anything with fields X and Y, in degrees). A vertex that is no place
// (see IsPlaceLongitude, IsPlaceLatitude) adds nothing and breaks its line,
// as the maps draw it. Exact wherever the shapes leave a gap of more than a
// degree of longitude free; shapes that leave none get the whole turn.
// Memory is fixed, whatever the shapes. Inline: a file's every vertex passes
// through it while loading.
class TLonLatExtentBuilder
{
public:
    TLonLatExtentBuilder();

    void AddPoint(double X, double Y)
    {
        TTally tally(*this);
        if (tally.Take(X, Y))
            AddPointArc(X);
        tally.Keep(*this);
    }

    template <typename TPoints> void AddPoints(const TPoints& Points)
    {
        TTally tally(*this);
        for (const auto& point : Points) {
            const double x = point.X, y = point.Y;
            if (tally.Take(x, y))
                AddPointArc(x);
        }
        tally.Keep(*this);
    }

    // A line's vertices, each joined to the one before it the short way.
    template <typename TPoints> void AddLine(const TPoints& Points)
    {
        using TPoint = std::remove_cvref_t<decltype(*std::data(Points))>;
        static_assert(std::is_standard_layout_v<TPoint> && offsetof(TPoint, Y) == offsetof(TPoint, X) + 8,
                      "a point's Y follows its X");
        if (std::empty(Points))
            return;
        if (AddWholeRun(reinterpret_cast<const char*>(std::data(Points)) + offsetof(TPoint, X),
                        std::size(Points), sizeof(TPoint)))
            return;
        TTally tally(*this);
        bool inLine = false;
        double start = 0, last = 0, along = 0, west = 0, east = 0;
        for (const auto& point : Points) {
            const double x = point.X, y = point.Y;
            if (!tally.Take(x, y)) {
                if (inLine)
                    AddLineArc(start, west, east);
                inLine = false;
                continue;
            }
            if (!inLine) {
                inLine = true;
                start = last = x;
                along = west = east = 0;
                continue;
            }
            along += ShortWayStep(last, x);
            last = x;
            west = std::min(west, along);
            east = std::max(east, along);
        }
        if (inLine)
            AddLineArc(start, west, east);
        tally.Keep(*this);
    }

    // The extent so far.
    TLonLatExtent Extent() const;

private:
    static constexpr int kBins = 360; // a degree each

    // The counts and latitude and longitude bounds, kept in locals while a
    // run of points is taken.
    struct TTally
    {
        double South, North, Lowest, Highest;
        uint64_t Places, Others;
        explicit TTally(const TLonLatExtentBuilder& B)
            : South(B.FSouth), North(B.FNorth), Lowest(B.FLowest), Highest(B.FHighest), Places(B.FPlaces),
              Others(B.FOthers)
        {}
        // Counts the point; false for no place.
        bool Take(double X, double Y)
        {
            if (!IsPlaceLongitude(X) || !IsPlaceLatitude(Y)) {
                ++Others;
                return false;
            }
            ++Places;
            South = std::min(South, Y);
            North = std::max(North, Y);
            Lowest = std::min(Lowest, X);
            Highest = std::max(Highest, X);
            return true;
        }
        void Keep(TLonLatExtentBuilder& B) const
        {
            B.FSouth = South, B.FNorth = North, B.FLowest = Lowest, B.FHighest = Highest;
            B.FPlaces = Places, B.FOthers = Others;
        }
    };

    // A line of Count vertices, the first's X at First and each Stride bytes
    // after the one before, its Y 8 bytes after its X, taken whole from one
    // pass that gives its box: true when every vertex is a place and the
    // longitudes span half a turn or less, or when none is a place. False,
    // taking nothing, for any other line (one across the seam, round a pole,
    // or broken by a vertex that is no place), which is walked vertex by
    // vertex.
    bool AddWholeRun(const char* First, size_t Count, size_t Stride);
    // A point at longitude X, a place.
    void AddPointArc(double X)
    {
        double from = X < 0 ? X + LongitudeTurn : X;
        if (!(from >= 0 && from < LongitudeTurn))
            from = WithinTurn(X);
        const int bin = int(from);
        FLow[bin] = std::min(FLow[bin], from);
        FHigh[bin] = std::max(FHigh[bin], from);
    }
    // A line that ran from West to East of its first vertex, at Start.
    void AddLineArc(double Start, double West, double East)
    {
        // The start brought within a turn of 0 first, so a far one costs the
        // arc no precision.
        AddArc(std::remainder(Start, LongitudeTurn) + West, East - West);
    }
    // Longitude brought within 0..360 (below it).
    static double WithinTurn(double Longitude);
    // Adds the arc from From running east Width degrees.
    void AddArc(double From, double Width);
    // Adds From..To, both within 0..360 and From <= To.
    void AddWithinTurn(double From, double To);

    // Each bin's lowest and highest covered longitude (0..360); Low > High
    // while it has none. Bins wholly covered are counted by the difference
    // list Covers instead: their count is its sum up to them.
    std::array<double, kBins> FLow, FHigh;
    std::array<int64_t, kBins + 1> FCovers{};
    bool FAllRound = false;
    double FSouth, FNorth, FLowest, FHighest;
    uint64_t FPlaces = 0, FOthers = 0;
};

} // namespace trv
