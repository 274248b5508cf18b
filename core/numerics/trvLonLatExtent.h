#pragma once

// Longitudes and latitudes that name places, the step between two
// longitudes taken the short way round, and the extent of shapes on the
// circle of longitudes: the smallest span that holds every place and every
// line joined the short way, so shapes across 180° have the extent they are
// drawn with (160.6 to 188.8, not the 331.8° the other way round).

#include <array>
#include <cmath>
#include <cstdint>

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
// precision.
inline double ShortWayStep(double From, double To)
{
    double step = To - From;
    if (!(std::fabs(step) <= LongitudeTurn))
        step = std::remainder(To, LongitudeTurn) - std::remainder(From, LongitudeTurn);
    else if (std::fabs(step) == LongitudeTurn)
        return step;
    if (step > LongitudeTurn / 2)
        return step - LongitudeTurn;
    if (step < -LongitudeTurn / 2)
        return step + LongitudeTurn;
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
// order. A vertex that is no place (see IsPlaceLongitude, IsPlaceLatitude)
// adds nothing and breaks its line, as the maps draw it. Exact wherever the
// shapes leave a gap of more than a degree of longitude free; shapes that
// leave none get the whole turn. Memory is fixed, whatever the shapes.
class TLonLatExtentBuilder
{
public:
    TLonLatExtentBuilder();

    void AddPoint(double Longitude, double Latitude);
    // A line's next vertex, joined to the one before it the short way.
    void AddVertex(double Longitude, double Latitude);
    // Ends the line: the next vertex starts another.
    void EndLine();

    // Ends the line and gives the extent so far.
    TLonLatExtent Extent();

private:
    static constexpr int kBins = 360; // a degree each

    // Counts a place's latitude; false (and counted) for no place.
    bool TakePlace(double Longitude, double Latitude);
    // Adds the arc from From running east Width degrees (below a turn).
    void AddArc(double From, double Width);
    // Adds From..To, both within 0..360 and From <= To.
    void AddWithinTurn(double From, double To);

    // Each bin's lowest and highest covered longitude (0..360); Low > High
    // while it has none. Bins wholly covered are counted by the difference
    // list Covers instead: their count is its sum up to them.
    std::array<double, kBins> FLow, FHigh;
    std::array<int64_t, kBins + 1> FCovers{};
    bool FAllRound = false;
    // The line being walked: its first vertex's longitude as stored, and how
    // far west and east of it the walk has gone.
    bool FInLine = false;
    double FLast = 0, FAlong = 0, FLineWest = 0, FLineEast = 0, FLineStart = 0;
    TLonLatExtent FExtent;
    double FSouth, FNorth, FLowest, FHighest;
};

} // namespace trv
