#include "trvLonLatExtent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

using namespace trv;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TLL
{
    double X, Y; // longitude, latitude
};

// A vertex with a height and a measure after it, as the Z kinds store
// them: values that would be places, were they read as the vertex.
struct TLLZM
{
    double X, Y, Z = -170, M = 80;
};

// Points (a line of one vertex stands for a point) and lines, gathered;
// with Heights, each vertex carries a height and a measure.
TLonLatExtent ExtentOf(const std::vector<std::vector<TLL>>& Lines, bool Heights = false)
{
    TLonLatExtentBuilder builder;
    for (const auto& line : Lines) {
        if (line.size() == 1) {
            builder.AddPoints(line);
        } else if (Heights) {
            std::vector<TLLZM> withHeights;
            for (const TLL& p : line)
                withHeights.push_back({p.X, p.Y});
            builder.AddLine(withHeights);
        } else {
            builder.AddLine(line);
        }
    }
    return builder.Extent();
}

} // namespace

// The smallest span of longitude that holds every place and every line as
// the maps draw it (joined the short way), across 180° or 0° as the shapes
// lie; what is no place adds nothing and breaks its line.
TEST(LonLatExtent, HoldsThePlacesAndTheirLinesTheShortWay)
{
    const struct
    {
        const char* Name;
        std::vector<std::vector<TLL>> Lines;
        double West, East, South, North;
        uint64_t Places, Others;
    } cases[] = {
        {"a line near Wellington", {{{174.7, -41.3}, {174.85, -41.18}}}, 174.7, 174.85, -41.3, -41.18, 2, 0},
        {"one point", {{{-150.25, 60}}}, -150.25, -150.25, 60, 60, 1, 0},
        {"a line across 180", {{{160.6, -55.95}, {-171.2, -25.88}}}, 160.6, 188.8, -55.95, -25.88, 2, 0},
        {"a line across 180 written past it", {{{160.6, -40}, {188.8, -40}}}, 160.6, 188.8, -40, -40, 2, 0},
        {"points on both sides of 180", {{{175, -40}}, {{-175, -44}}}, 175, 185, -44, -40, 2, 0},
        {"a line across 0", {{{-10, 5}, {10, 6}}}, -10, 10, 5, 6, 2, 0},
        // neither -180..180 nor 0..360 holds both at their narrowest
        {"lines across 0 and across 180", {{{-10, 0}, {10, 0}}, {{165, 0}, {-170, 0}}}, -10, 190, 0, 0, 4, 0},
        {"a line the long way, in steps", {{{0, 0}, {120, 0}, {240, 0}}}, 0, 240, 0, 0, 3, 0},
        {"a line winding once round",
         {{{0, -60}, {120, -61}, {240, -62}, {0, -63}}},
         -180,
         180,
         -63,
         -60,
         4,
         0},
        {"places all round, half a degree apart",
         [] {
             std::vector<std::vector<TLL>> out;
             for (int i = 0; i < 720; ++i)
                 out.push_back({{i * 0.5 + 0.25, 0}});
             return out;
         }(),
         -180, 180, 0, 0, 720, 0},
        {"places a degree apart but one",
         [] {
             std::vector<std::vector<TLL>> out;
             for (int i = 0; i < 359; ++i)
                 out.push_back({{i + 0.5, 0}});
             return out;
         }(),
         0.5, 358.5, 0, 0, 359, 0},
        {"a far longitude, a turn away many times",
         {{{174.5 + 360 * 1e6, -41}}},
         174.5,
         174.5,
         -41,
         -41,
         1,
         0},
        // what is no place adds nothing, and the line breaks there
        {"a latitude beyond the pole inside a line",
         {{{-100, -20}, {-80, 1e17}, {-60, -20}}},
         -100,
         -60,
         -20,
         -20,
         2,
         1},
        {"no place first", {{{kNaN, -20}, {-100, -20}, {-80, -30}}}, -100, -80, -30, -20, 2, 1},
        {"infinite coordinates",
         {{{-100, -20}, {kInf, -20}, {-80, -kInf}, {-60, -20}}, {{-70, kInf}}},
         -100,
         -60,
         -20,
         -20,
         2,
         3},
        {"a far latitude of either sign", {{{10, -1e300}}, {{20, 90}}, {{30, 90.5}}}, 20, 20, 90, 90, 1, 2},
        {"a longitude beyond any turn", {{{10, 0}, {1e17, 0}, {20, 1}}}, 10, 20, 0, 1, 2, 1},
        // joined across the gap, the line would reach round the whole turn
        {"a break leaves its gap", {{{0, 0}, {179, 0}, {kNaN, 0}, {-179, 0}, {0, 0}}}, -179, 179, 0, 0, 4, 1},
        // a line is taken whole only when its longitudes span half a turn or
        // less and each is a place; these are not, and are walked
        {"a line across 180 in steps",
         {{{175, -40}, {178, -41}, {-179, -42}, {-176, -43}}},
         175,
         184,
         -43,
         -40,
         4,
         0},
        {"a step longer than half a turn goes the other way", {{{-100, 0}, {100, 0}}}, 100, 260, 0, 0, 2, 0},
        // the difference rounds to a whole turn; the step is one place's
        // width across the seam
        {"a line across 180 by the last place's width",
         {{{179.99999999999997, 10}, {-180, 11}}},
         179.99999999999997,
         180,
         10,
         11,
         2,
         0},
        {"a ring round the South Pole",
         {{{-135, -80}, {-45, -81}, {45, -82}, {135, -83}, {-135, -80}}},
         -180,
         180,
         -83,
         -80,
         5,
         0},
        {"a line of vertices that are no place",
         {{{kNaN, kNaN}, {kInf, 0}, {10, 95}, {20, -1e17}}, {{-60, 30}, {-50, 31}}},
         -60,
         -50,
         30,
         31,
         2,
         4},
        // joined across the break, the first line would fill the largest gap
        {"a latitude that is no place breaks a line within half a turn",
         {{{0, 0}, {10, 0}, {5, kNaN}, {170, 0}, {180, 0}}, {{190, 0}, {350, 0}}},
         170,
         370,
         0,
         0,
         6,
         1},
        {"a long line reaching furthest at its last vertex",
         [] {
             std::vector<TLL> line;
             for (int i = 0; i < 100; ++i)
                 line.push_back({100.0 + i, -10});
             line.push_back({200, -20});
             return std::vector<std::vector<TLL>>{line};
         }(),
         100, 200, -20, -10, 101, 0},
    };
    for (const bool heights : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (heights ? ", with heights" : ""));
            const TLonLatExtent e = ExtentOf(c.Lines, heights);
            EXPECT_EQ(e.Places, c.Places);
            EXPECT_EQ(e.Others, c.Others);
            EXPECT_NEAR(e.West, c.West, 1e-9);
            EXPECT_NEAR(e.East, c.East, 1e-9);
            EXPECT_EQ(e.South, c.South);
            EXPECT_EQ(e.North, c.North);
        }
    }
}

TEST(LonLatExtent, NothingThatIsAPlaceGivesNoExtent)
{
    const TLonLatExtent none = ExtentOf({});
    EXPECT_EQ(none.Places, 0u);
    EXPECT_EQ(none.Others, 0u);
    const TLonLatExtent noPlace = ExtentOf({{{1748000, 5427000}, {1760000, 5440000}}, {{kNaN, kNaN}}});
    EXPECT_EQ(noPlace.Places, 0u);
    EXPECT_EQ(noPlace.Others, 3u);
}

// The step between two longitudes the short way: at most half a turn either
// way, exact where the ends are, and a whole turn only where the file gave
// the seam twice.
TEST(LonLatExtent, AStepGoesTheShortWayRound)
{
    constexpr double kBelow180 = 179.99999999999997; // 180 - 2^-45
    const struct
    {
        const char* Name;
        double From, To, Step;
    } cases[] = {
        {"east", 10, 20, 10},
        {"west", 20, 10, -10},
        {"east across the seam", 170, -170, 20},
        {"west across the seam", -170, 170, -20},
        {"the seam given twice, east", -180, 180, 360},
        {"the seam given twice, west", 180, -180, -360},
        // the differences round to a whole turn
        {"a place's width east across the seam", kBelow180, -180, 0x1p-45},
        {"a place's width west across the seam", -180, kBelow180, -0x1p-45},
        {"a place's width east from the seam", 180, -kBelow180, 0x1p-45},
        {"a place's width west onto the seam", -kBelow180, 180, -0x1p-45},
        {"far ends a place's width apart", -900, kBelow180, -0x1p-45},
        // just over half a turn east is just under half a turn west
        {"half a turn and a little", -0x1p-60, 180, -180},
        {"half a turn", 0, 180, 180},
        {"two turns are no step", 540, -180, 0},
        {"a turn and a half", -180, 360, 180},
        {"a far longitude", 360 * 1e6 + 170, -170, 20},
        {"from far west", -360 * 1e9 - 10, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ShortWayStep(c.From, c.To), c.Step);
    }

    // Around the seams and their neighbouring places, every pair: the step
    // lies within half a turn and differs from To - From by whole turns
    // exactly (long double holds these differences exactly), or is the
    // whole turn the two ends are apart.
    std::vector<double> longitudes;
    for (int turns = -6; turns <= 6; ++turns)
        for (int places = -2; places <= 2; ++places)
            longitudes.push_back(turns * 90.0 + places * 0x1p-45);
    for (const double from : longitudes)
        for (const double to : longitudes) {
            SCOPED_TRACE(testing::Message() << std::setprecision(17) << from << " to " << to);
            const long double apart = (long double)to - from;
            const double step = ShortWayStep(from, to);
            if (std::fabs(apart) == 360) {
                EXPECT_EQ(step, apart);
                continue;
            }
            EXPECT_LE(std::fabs(step), 180);
            const long double turns = (apart - step) / 360;
            EXPECT_EQ(turns, std::nearbyint(turns));
        }
    for (const double noPlace : {kNaN, kInf, -kInf}) {
        EXPECT_TRUE(std::isnan(ShortWayStep(noPlace, 10)));
        EXPECT_TRUE(std::isnan(ShortWayStep(10, noPlace)));
    }
}
