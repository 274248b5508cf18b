#include "MapControlFixture.h"

#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInterpolateImageCreator.h"
#include "gpnRegriddedImage.h"

#include "trmSpatialConst.h"
#include "trvGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gpn;
using namespace gpntest;
using trv::TSingleArray;

namespace {

// Three by three nodes half a degree apart, each with its own value.
struct TEdgeGrid
{
    const char* What;
    // South to north and west to east, as a user would type them.
    double Lats[3], Lons[3];
};

const TEdgeGrid kGrids[] = {
    {"edges on whole degrees", {-41, -40.5, -40}, {175, 175.5, 176}},
    {"edges on half degrees", {-41.5, -41, -40.5}, {175.5, 176, 176.5}},
    {"edges not exact in single precision", {-41.1, -40.6, -40.1}, {175.1, 175.6, 176.1}},
};

float NodeValue(int Lat, int Lon)
{
    return float(1 + Lat * 3 + Lon);
}

std::shared_ptr<const TSingleArray> SharedValues(TSingleArray Values)
{
    return std::make_shared<const TSingleArray>(std::move(Values));
}

TSharedGrid GridOf(const TEdgeGrid& G)
{
    TSingleArray lats, lons, data;
    for (int i = 0; i < 3; ++i) {
        lats.push_back(float(G.Lats[i]));
        lons.push_back(float(G.Lons[i]));
        for (int j = 0; j < 3; ++j)
            data.push_back(NodeValue(i, j));
    }
    return {SharedValues(lats), SharedValues(lons), SharedValues(data)};
}

class RegriddedEdgesTest : public MapControlTest
{
protected:
    // The regrid of G on the map, zoomed to Margin degrees around it.
    TIdrisiMapLayer* ShowRegrid(const TEdgeGrid& G, bool KeepSource, double Margin)
    {
        const TSharedGrid grid = GridOf(G);
        TRegridBuffers buffers;
        std::unique_ptr<TRegriddedImage> image =
            KeepSource
                ? InterpolateAndCreateImageFromGrid(grid, -9999, true, buffers)
                : InterpolateAndCreateImageFromGrid(*grid.Lats, *grid.Lons, *grid.Data, -9999, true, buffers);
        auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
        layer->SetImage(std::move(image));
        layer->SetColorCalc(std::make_shared<TGradientColorCalculator>(
            0.0f, 10.0f, 0xFF123456u, trv::TGradientFactory::GetObject({0xFF000000u, 0xFF0000FFu})));
        layer->Render();
        TIdrisiMapLayer* added = Manager->GetLayers().Add(std::move(layer));
        Map->Viewport()->ZoomTo(
            TMapArea(G.Lons[0] - Margin, G.Lats[2] + Margin, G.Lons[2] + Margin, G.Lats[0] - Margin));
        return added;
    }

    // Whether the places, the values window and the footer show a value at
    // the point.
    static bool ShowsValue(idl::TAbstractImage& Image, double X, double Y, float& Value)
    {
        return ImageValueAt(Image, X, Y, Value) && trm::TSpatialConst::IsValue(Value);
    }

    // Compares every pixel of the map (what it paints afresh, and what the
    // control shows) with whether a value is shown at its centre (pixel X
    // spans X to X + 1, as the map's other layers are drawn); counts the
    // coloured and blank pixels and the disagreements, the first few
    // reported.
    void ComparePixels(TIdrisiMapLayer& Layer, int& Coloured, int& Blank, int& Mismatches)
    {
        const QImage screen = Screen();
        const QImage painted = Painted();
        const QRgb background = Map->BackgroundColor();
        Coloured = Blank = Mismatches = 0;
        for (int py = 0; py < painted.height(); ++py)
            for (int px = 0; px < painted.width(); ++px) {
                const TMapPoint at = Map->Viewport()->PointToMapPoint(TMapPoint(px + 0.5L, py + 0.5L));
                float value = 0;
                const bool shown = ShowsValue(*Layer.Image(), double(at.X), double(at.Y), value);
                const bool isColoured = painted.pixel(px, py) != background;
                (isColoured ? Coloured : Blank)++;
                if (isColoured != (screen.pixel(px, py) != background) && ++Mismatches <= 8)
                    ADD_FAILURE() << "pixel " << px << "," << py << " differs on the screen";
                if (shown != isColoured && ++Mismatches <= 8)
                    ADD_FAILURE() << "pixel " << px << "," << py << " at " << double(at.X) << ", "
                                  << double(at.Y)
                                  << (isColoured ? " is coloured, no value shown"
                                                 : " is blank, a value shown");
            }
    }
};

// Every pixel of the map is coloured exactly where a value is shown at its
// centre: along all four edges of the grid
// and at its corners, with image cells some 20 pixels wide and with cells under a pixel. And a point typed on
// any node of the edges reads that node's value.
TEST_F(RegriddedEdgesTest, TheMapIsColouredExactlyWhereAValueIsShown)
{
    const struct
    {
        const char* What;
        double Margin;
        int Coloured; // at least: the grid's pixels
    } zooms[] = {{"about 80 pixels a degree", 0.6, 70 * 70}, {"about 3 pixels a degree", 29.5, 2 * 2}};
    for (const auto& zoom : zooms)
        for (const TEdgeGrid& g : kGrids)
            for (const bool keepSource : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << g.What << (keepSource ? ", keeping its grid" : ", cells only") << ", "
                             << zoom.What);
                // A fresh map for each.
                TearDown();
                SetUp();
                TIdrisiMapLayer* layer = ShowRegrid(g, keepSource, zoom.Margin);
                int coloured = 0, blank = 0, mismatches = 0;
                ComparePixels(*layer, coloured, blank, mismatches);
                EXPECT_EQ(mismatches, 0);
                // The grid lies inside the view with blank map around it.
                EXPECT_GE(coloured, zoom.Coloured);
                EXPECT_GT(blank, 10000);

                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        if (i == 1 && j == 1)
                            continue;
                        SCOPED_TRACE(::testing::Message() << "node " << g.Lons[j] << ", " << g.Lats[i]);
                        float value = 0;
                        if (!ShowsValue(*layer->Image(), g.Lons[j], g.Lats[i], value)) {
                            ADD_FAILURE() << "no value shown";
                            continue;
                        }
                        // Cells hold the values at their centres.
                        if (!keepSource)
                            continue;
                        // A coordinate of an inner node typed in double precision
                        // lies a hair off the float node.
                        EXPECT_NEAR(value, NodeValue(i, j), 1e-3);
                        if (i != 1 && j != 1)
                            EXPECT_EQ(value, NodeValue(i, j)) << "on a corner";
                    }
            }
}

// A grid of 21 by 21 nodes half a degree apart, a smooth field with some
// nodes missing.
struct TCoastGrid
{
    const char* What;
    std::function<bool(int Lat, int Lon)> Missing;
};

TSharedGrid CoastGridOf(const TCoastGrid& G)
{
    constexpr int n = 21;
    TSingleArray lats, lons, data;
    for (int i = 0; i < n; ++i) {
        lats.push_back(float(-45 + 0.5 * i));
        lons.push_back(float(170 + 0.5 * i));
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            data.push_back(G.Missing(i, j) ? -9999.0f : float(1 + 0.4 * i + 0.3 * j));
    return {SharedValues(lats), SharedValues(lons), SharedValues(data)};
}

// Along every edge of missing data inside a grid (a coast, a hole, nodes
// missing here and there), as along its outer edges, every pixel of the map
// is coloured exactly where a value is shown at its centre.
TEST_F(RegriddedEdgesTest, AlongEveryCoastTheMapIsColouredExactlyWhereAValueIsShown)
{
    // A fixed sequence: the same nodes go missing on every run.
    uint32_t seed = 12345;
    std::vector<bool> randomMissing;
    for (int k = 0; k < 21 * 21; ++k) {
        seed = seed * 1664525u + 1013904223u;
        randomMissing.push_back(seed % 100 < 20);
    }
    const TCoastGrid grids[] = {
        {"a diagonal coast", [](int i, int j) { return i + j > 22; }},
        {"a hole", [](int i, int j) { return (i - 10) * (i - 10) + (j - 9) * (j - 9) <= 10; }},
        {"a fifth of the nodes missing at random",
         [&](int i, int j) { return randomMissing[size_t(i * 21 + j)]; }},
    };
    const struct
    {
        const char* What;
        double Margin;
    } zooms[] = {{"cells some 15 pixels wide", 0.3}, {"cells under 2 pixels wide", 40}};
    for (const auto& zoom : zooms)
        for (const TCoastGrid& g : grids)
            for (const bool bestGuess : {true, false})
                for (const bool keepSource : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << g.What << ", " << zoom.What << (bestGuess ? ", best-guess edges" : "")
                                 << (keepSource ? ", keeping its grid" : ", cells only"));
                    TearDown();
                    SetUp();
                    Map->resize(800, 600);
                    const TSharedGrid grid = CoastGridOf(g);
                    TRegridBuffers buffers;
                    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
                    layer->SetImage(keepSource
                                        ? InterpolateAndCreateImageFromGrid(grid, -9999, bestGuess, buffers)
                                        : InterpolateAndCreateImageFromGrid(
                                              *grid.Lats, *grid.Lons, *grid.Data, -9999, bestGuess, buffers));
                    layer->SetColorCalc(std::make_shared<TGradientColorCalculator>(
                        0.0f, 20.0f, 0xFF123456u,
                        trv::TGradientFactory::GetObject({0xFF000000u, 0xFF0000FFu})));
                    layer->Render();
                    TIdrisiMapLayer* added = Manager->GetLayers().Add(std::move(layer));
                    Map->Viewport()->ZoomTo(
                        TMapArea(170 - zoom.Margin, -35 + zoom.Margin, 180 + zoom.Margin, -45 - zoom.Margin));
                    int coloured = 0, blank = 0, mismatches = 0;
                    ComparePixels(*added, coloured, blank, mismatches);
                    EXPECT_EQ(mismatches, 0);
                    // Land and sea both lie in the view.
                    EXPECT_GT(coloured, 100);
                    EXPECT_GT(blank, 100);
                }
}

// A global grid: nodes Step apart from latitude -90 to 90 and from
// longitude First, all round the globe, the seam given once or twice.
struct TGlobalGrid
{
    double Step;
    double First;
    bool SeamTwice;
};

const TGlobalGrid kGlobalGrids[] = {
    {0.1, -180, false}, {0.1, 0, false}, {0.5, -180, false}, {0.5, 0, false}, {1, -180, false}, {1, 0, false},
    {2.5, -180, false}, {2.5, 0, false}, {2, -180, true},    {2, 0, true},    {1, 0, true},
};

std::string DescribeGlobal(const TGlobalGrid& G)
{
    return (::testing::Message() << G.Step << " degree grid from " << G.First
                                 << (G.SeamTwice ? ", the seam given twice" : ""))
        .GetString();
}

// The columns of one turn.
int GlobalColumns(const TGlobalGrid& G)
{
    return int(std::lround(360 / G.Step));
}

// Column J's value, the same along every latitude; the column a turn on is
// the first one again.
float GlobalColumnValue(int J, int Columns)
{
    return float(J % Columns % 7);
}

TSharedGrid GlobalGridOf(const TGlobalGrid& G)
{
    const int cols = GlobalColumns(G) + (G.SeamTwice ? 1 : 0);
    const int rows = int(std::lround(180 / G.Step)) + 1;
    TSingleArray lats(static_cast<size_t>(rows)), lons(static_cast<size_t>(cols));
    TSingleArray data(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    for (int i = 0; i < rows; ++i)
        lats[size_t(i)] = float(-90 + i * G.Step);
    for (int j = 0; j < cols; ++j)
        lons[size_t(j)] = float(G.First + j * G.Step);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            data[size_t(i) * size_t(cols) + size_t(j)] = GlobalColumnValue(j, GlobalColumns(G));
    return {std::make_shared<const TSingleArray>(std::move(lats)),
            std::make_shared<const TSingleArray>(std::move(lons)),
            std::make_shared<const TSingleArray>(std::move(data))};
}

// The blend of the columns either side of longitude X.
double ExpectedAcrossTheSeam(const TGlobalGrid& G, double X)
{
    const int cols = GlobalColumns(G);
    double p = std::fmod((X - G.First) / G.Step, cols);
    if (p < 0)
        p += cols;
    const int j = int(std::floor(p));
    const double a = GlobalColumnValue(j, cols), b = GlobalColumnValue(j + 1, cols);
    return a + (b - a) * (p - j);
}

// The regrid of Grid, its grid kept, on the map of Manager, coloured by
// Calc.
TIdrisiMapLayer* ShowRegrid(const ILayerManagerPtr& Manager, const TSharedGrid& Grid,
                            const IBaseColorCalculatorPtr& Calc)
{
    TRegridBuffers buffers;
    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
    layer->SetImage(InterpolateAndCreateImageFromGrid(Grid, -9999, false, buffers));
    layer->SetColorCalc(Calc);
    layer->Render();
    return Manager->GetLayers().Add(std::move(layer));
}

class GlobalGridsTest : public MapControlTest
{
protected:
    TIdrisiMapLayer* Show(const TGlobalGrid& G)
    {
        return ShowRegrid(
            Manager, GlobalGridOf(G),
            std::make_shared<TGradientColorCalculator>(
                0.0f, 6.0f, 0xFF123456u, trv::TGradientFactory::GetObject({0xFF000000u, 0xFF0000FFu})));
    }

    // Every pixel of the map in the view whose centre lies on the world is
    // coloured and shows a value there; those beyond it are blank. So many
    // as fail are counted (the first few reported).
    int CountUncovered(TIdrisiMapLayer& Layer, const TMapArea& View)
    {
        Map->Viewport()->ZoomTo(View);
        const QImage painted = Painted();
        const QRgb background = Map->BackgroundColor();
        const IWorldSystemPtr& system = Layer.LayerArea().WorldSystem;
        const TMapArea world = Map->WorldSystem()->Area();
        int failures = 0;
        for (int py = 0; py < painted.height(); ++py)
            for (int px = 0; px < painted.width(); ++px) {
                const TMapPoint at = Map->Viewport()->PointToMapPoint(TMapPoint(px + 0.5L, py + 0.5L));
                const bool onWorld = at.X >= world.Left && at.X <= world.Right && std::fabs(at.Y) <= 90;
                const TMapPoint local = system->ToLocalPoint(at);
                float value = 0;
                const bool shown = ImageValueAt(*Layer.Image(), double(local.X), double(local.Y), value) &&
                                   trm::TSpatialConst::IsValue(value);
                const bool coloured = painted.pixel(px, py) != background;
                if (onWorld ? !(shown && coloured) : coloured) {
                    if (++failures <= 4)
                        ADD_FAILURE() << "pixel " << px << "," << py << " at " << double(at.X) << ", "
                                      << double(at.Y) << (coloured ? " is coloured" : " is blank")
                                      << (shown ? ", a value shown" : ", no value shown");
                }
            }
        return failures;
    }
};

// A whole-world view of a global grid is coloured everywhere with a value
// shown everywhere, and so is a close view of the world's edges (the grid's
// seam). Across the seam a value is the blend of the columns either side,
// in either longitude convention, up to the poles.
TEST_F(GlobalGridsTest, GlobalGridsWrapAtTheSeam)
{
    for (const TGlobalGrid& g : kGlobalGrids) {
        SCOPED_TRACE(DescribeGlobal(g));
        TearDown();
        SetUp();
        TIdrisiMapLayer* layer = Show(g);
        ASSERT_TRUE(Map->WorldSystem());
        const TMapArea world = Map->WorldSystem()->Area();
        EXPECT_EQ(CountUncovered(*layer, world), 0) << "whole world";
        // Four steps by two, as the map is wide.
        const double s = g.Step;
        EXPECT_EQ(CountUncovered(*layer, TMapArea(world.Right - 4 * s, s, world.Right, -s)), 0)
            << "east edge";
        EXPECT_EQ(CountUncovered(*layer, TMapArea(world.Left, s, world.Left + 4 * s, -s)), 0) << "west edge";
        EXPECT_EQ(CountUncovered(*layer, TMapArea(world.Left, 90, world.Left + 4 * s, 90 - 2 * s)), 0)
            << "north-west corner";

        const double last = g.First + (GlobalColumns(g) - 1) * g.Step;
        for (const double x : {g.First, g.First + 0.4 * g.Step, last, last + 0.3 * g.Step,
                               last + 0.95 * g.Step, g.First - 0.05 * g.Step})
            for (const double turns : {-1, 0, 1})
                for (const double y : {0.0, 90 - g.Step / 4, -90 + g.Step / 4, 90.0, -90.0}) {
                    const double at = x + 360 * turns;
                    float value = 0;
                    ASSERT_TRUE(ImageValueAt(*layer->Image(), at, y, value)) << at << ", " << y;
                    EXPECT_NEAR(value, ExpectedAcrossTheSeam(g, x), 2e-3) << at << ", " << y;
                }
    }
}

// A grid whose value at a node is the sum of a value for its longitude and
// one for its latitude. The regrid's blend of such a grid is the sum of the
// blends along either axis, so the least and greatest values shown over a
// box are found at its corners and where its sides cross lines of nodes.
struct TColourGrid
{
    std::string What;
    TSingleArray Lats, Lons;
    TSingleArray LatPart, LonPart;
    // Global grids: every pixel on the world within the grid's latitudes
    // shows a value.
    bool Global = false;
};

// Count values from First, Step apart: computed in double and held as
// floats, or added up a step at a time in single precision.
TSingleArray AxisOf(double First, double Step, int Count, bool AddedUp = false)
{
    TSingleArray values;
    float sum = float(First);
    for (int i = 0; i < Count; ++i) {
        values.push_back(AddedUp ? sum : float(First + i * Step));
        sum += float(Step);
    }
    return values;
}

// 0 and 3 in squares of 30 degrees from From.
TSingleArray ThirtyDegreeSquares(const TSingleArray& Axis, double From)
{
    TSingleArray part;
    for (const float v : Axis)
        part.push_back(int(std::floor((double(v) - From) / 30)) % 2 != 0 ? 3.0f : 0.0f);
    return part;
}

// 0 and 3 at every other node.
TSingleArray AlternateNodes(const TSingleArray& Axis)
{
    TSingleArray part;
    for (size_t i = 0; i < Axis.size(); ++i)
        part.push_back(i % 2 != 0 ? 3.0f : 0.0f);
    return part;
}

// A global grid on a checkerboard of 30-degree squares.
TColourGrid GlobalColourGrid(std::string What, TSingleArray Lats, TSingleArray Lons)
{
    TColourGrid g{std::move(What), std::move(Lats), std::move(Lons), {}, {}, true};
    g.LatPart = ThirtyDegreeSquares(g.Lats, -90);
    // From -180, so that a meridian a turn on is the same (-180, 180, 540).
    g.LonPart = ThirtyDegreeSquares(g.Lons, -180);
    return g;
}

// A regional grid whose value changes as much as it can from node to node.
TColourGrid RegionalColourGrid(std::string What, TSingleArray Lats, TSingleArray Lons)
{
    TColourGrid g{std::move(What), std::move(Lats), std::move(Lons), {}, {}, false};
    g.LatPart = AlternateNodes(g.Lats);
    g.LonPart = AlternateNodes(g.Lons);
    return g;
}

float ColourNodeValue(const TColourGrid& G, size_t Lat, size_t Lon)
{
    return G.LatPart[Lat] + G.LonPart[Lon];
}

TSharedGrid SharedGridOf(const TColourGrid& G)
{
    TSingleArray data;
    data.reserve(G.Lats.size() * G.Lons.size());
    for (size_t i = 0; i < G.Lats.size(); ++i)
        for (size_t j = 0; j < G.Lons.size(); ++j)
            data.push_back(ColourNodeValue(G, i, j));
    return {SharedValues(G.Lats), SharedValues(G.Lons), SharedValues(std::move(data))};
}

class PaintedColoursTest : public MapControlTest
{
protected:
    TIdrisiMapLayer* Show(const TColourGrid& G)
    {
        Calc = std::make_shared<TGradientColorCalculator>(
            0.0f, 6.0f, 0xFF123456u, trv::TGradientFactory::GetObject({0xFF000000u, 0xFF00FF00u}));
        return ShowRegrid(Manager, SharedGridOf(G), Calc);
    }

    // The coordinates of Axis that lie between A and B, a turn either way
    // along longitudes (Turns).
    static void NodesBetween(const TSingleArray& Axis, double A, double B, bool Turns,
                             std::vector<double>& Out)
    {
        for (const double shift : {-360.0, 0.0, 360.0}) {
            if (!Turns && shift != 0)
                continue;
            auto it = std::upper_bound(Axis.begin(), Axis.end(), A - shift,
                                       [](double v, float node) { return v < double(node); });
            for (; it != Axis.end() && double(*it) + shift < B; ++it)
                Out.push_back(double(*it) + shift);
        }
    }

    // Every pixel of the map in View is painted in the colour of a value
    // shown within half a cell of its centre (the cell it is painted from
    // is centred there), and exactly where a value is shown at its centre;
    // on a global grid, everywhere on the world within its latitudes. So
    // many pixels as fail are
    // counted (the first few reported).
    int CountMiscoloured(TIdrisiMapLayer& Layer, const TColourGrid& G, const TMapArea& View)
    {
        Map->Viewport()->ZoomTo(View);
        return CountMiscolouredShown(Layer, G);
    }
    // The same over the view as it is. Past the edge of the world a pixel
    // must show what the world shows a whole number of turns from it.
    int CountMiscolouredShown(TIdrisiMapLayer& Layer, const TColourGrid& G)
    {
        const QImage painted = Painted();
        const QRgb background = Map->BackgroundColor();
        const IWorldSystemPtr& system = Layer.LayerArea().WorldSystem;
        const TMapArea world = Map->WorldSystem()->Area();
        idl::TAbstractImage& image = *Layer.Image();
        const double halfX = double(image.Header()->ResolutionX) / 2;
        const double halfY = double(image.Header()->ResolutionY) / 2;
        int failures = 0;
        const auto fail = [&](int Px, int Py, const TMapPoint& At, const std::string& Why) {
            if (++failures <= 6)
                ADD_FAILURE() << "pixel " << Px << "," << Py << " at " << double(At.X) << ", " << double(At.Y)
                              << ": " << Why;
        };
        std::vector<double> xs, ys;
        for (int py = 0; py < painted.height(); ++py)
            for (int px = 0; px < painted.width(); ++px) {
                const TMapPoint at = WrapOntoWorld(
                    *Map->WorldSystem(), Map->Viewport()->PointToMapPoint(TMapPoint(px + 0.5L, py + 0.5L)));
                const TMapPoint local = system->ToLocalPoint(at);
                const double x = double(local.X), y = double(local.Y);
                float value = 0;
                const bool shown = ImageValueAt(image, x, y, value) && trm::TSpatialConst::IsValue(value);
                const QRgb pixel = painted.pixel(px, py);
                const bool coloured = pixel != background;
                const bool onWorld = at.X >= world.Left && at.X <= world.Right && std::fabs(at.Y) <= 90;
                if (!onWorld) {
                    if (coloured)
                        fail(px, py, at, "coloured off the world");
                    continue;
                }
                if (G.Global && y >= G.Lats.front() && y <= G.Lats.back() && !shown) {
                    fail(px, py, at, "no value shown on the world, within the grid's latitudes");
                    continue;
                }
                if (shown != coloured) {
                    fail(px, py, at, coloured ? "coloured, no value shown" : "blank, a value shown");
                    continue;
                }
                if (!shown)
                    continue;
                xs = {x - halfX, x + halfX};
                ys = {y - halfY, y + halfY};
                NodesBetween(G.Lons, x - halfX, x + halfX, G.Global, xs);
                NodesBetween(G.Lats, y - halfY, y + halfY, false, ys);
                float lo = value, hi = value;
                for (const double bx : xs)
                    for (const double by : ys) {
                        float v = 0;
                        if (ImageValueAt(image, bx, by, v) && trm::TSpatialConst::IsValue(v)) {
                            lo = std::min(lo, v);
                            hi = std::max(hi, v);
                        }
                    }
                // The gradient runs through green alone.
                const int green = qGreen(pixel);
                const int least = qGreen(Calc->GetColor(lo)), greatest = qGreen(Calc->GetColor(hi));
                if (green < least - 1 || green > greatest + 1)
                    fail(px, py, at,
                         (::testing::Message()
                          << "green " << green << ", the values within half a cell " << lo << " to " << hi
                          << " are green " << least << " to " << greatest)
                             .GetString());
            }
        return failures;
    }

    std::shared_ptr<TGradientColorCalculator> Calc;
};

// Every pixel is painted in the colour of the value shown at its centre,
// within a cell, on global grids from 0.1 to 5 degrees, however their
// longitudes start, and on regional grids whose half step does not divide
// their span; and every node of a regional grid reads back its own value,
// its pixel coloured.
TEST_F(PaintedColoursTest, EveryPixelIsPaintedInTheColourOfTheValueShownThere)
{
    const TColourGrid grids[] = {
        GlobalColourGrid("0.1 degree from -180", AxisOf(-90, 0.1, 1801), AxisOf(-180, 0.1, 3600)),
        GlobalColourGrid("0.1 degree from 0", AxisOf(-90, 0.1, 1801), AxisOf(0, 0.1, 3600)),
        GlobalColourGrid("0.1 degree, cell centres", AxisOf(-89.95, 0.1, 1800), AxisOf(-179.95, 0.1, 3600)),
        GlobalColourGrid("0.1 degree from 0, added up in single precision, the seam twice",
                         AxisOf(-90, 0.1, 1801, true), AxisOf(0, 0.1, 3601, true)),
        GlobalColourGrid("0.2 degree from -180, added up in single precision", AxisOf(-90, 0.2, 901, true),
                         AxisOf(-180, 0.2, 1800, true)),
        GlobalColourGrid("0.25 degree from -180", AxisOf(-90, 0.25, 721), AxisOf(-180, 0.25, 1440)),
        GlobalColourGrid("0.5 degree from 0, the seam twice", AxisOf(-90, 0.5, 361), AxisOf(0, 0.5, 721)),
        GlobalColourGrid("1 degree by 0.7 degree", AxisOf(-89.6, 0.7, 257), AxisOf(-180, 1, 360)),
        GlobalColourGrid("2.5 degrees from 0", AxisOf(-90, 2.5, 73), AxisOf(0, 2.5, 144)),
        GlobalColourGrid("5 degrees, cell centres", AxisOf(-87.5, 5, 36), AxisOf(-177.5, 5, 72)),
        RegionalColourGrid("0.3 degree", AxisOf(-47.8, 0.3, 31), AxisOf(160.1, 0.3, 35)),
        RegionalColourGrid("0.7 degree", AxisOf(-48.2, 0.7, 15), AxisOf(165.35, 0.7, 19)),
        RegionalColourGrid("1.2 degrees", AxisOf(-49.4, 1.2, 10), AxisOf(160.6, 1.2, 12)),
        RegionalColourGrid("2.4 degrees", AxisOf(-50.3, 2.4, 6), AxisOf(165.5, 2.4, 6)),
    };
    for (const TColourGrid& g : grids) {
        SCOPED_TRACE(g.What);
        TearDown();
        SetUp();
        Map->resize(g.Global ? QSize(720, 360) : QSize(800, 600));
        TIdrisiMapLayer* layer = Show(g);
        ASSERT_TRUE(Map->WorldSystem());
        if (g.Global) {
            const TMapArea world = Map->WorldSystem()->Area();
            EXPECT_EQ(CountMiscoloured(*layer, g, world), 0) << "whole world";
            // Close views of the seam and of a corner of the squares, some
            // 40 pixels a degree.
            EXPECT_EQ(CountMiscoloured(*layer, g, TMapArea(world.Right - 18, 2, world.Right, -7)), 0)
                << "east edge";
            EXPECT_EQ(CountMiscoloured(*layer, g, TMapArea(world.Left, 9, world.Left + 18, 0)), 0)
                << "west edge";
            EXPECT_EQ(CountMiscoloured(*layer, g, TMapArea(world.Left + 51, 64.5, world.Left + 69, 55.5)), 0)
                << "where four squares meet";
            continue;
        }
        const TMapArea view(g.Lons.front() - 0.5, g.Lats.back() + 0.5, g.Lons.back() + 0.5,
                            g.Lats.front() - 0.5);
        EXPECT_EQ(CountMiscoloured(*layer, g, view), 0);
        const QImage painted = Painted();
        for (size_t i = 0; i < g.Lats.size(); ++i)
            for (size_t j = 0; j < g.Lons.size(); ++j) {
                SCOPED_TRACE(::testing::Message() << "node " << g.Lons[j] << ", " << g.Lats[i]);
                float value = 0;
                EXPECT_TRUE(ImageValueAt(*layer->Image(), g.Lons[j], g.Lats[i], value));
                EXPECT_EQ(value, ColourNodeValue(g, i, j));
                // The pixel whose centre lies within half a pixel of the
                // node, on the grid.
                const TMapPoint p = Map->Viewport()->MapPointToPoint(TMapPoint(g.Lons[j], g.Lats[i]));
                const double inX = j == 0 ? 0.5 : j + 1 == g.Lons.size() ? -0.5 : 0;
                const double inY = i == 0 ? -0.5 : i + 1 == g.Lats.size() ? 0.5 : 0;
                const QPoint pixel(int(std::floor(double(p.X) + inX)), int(std::floor(double(p.Y) + inY)));
                EXPECT_NE(painted.pixel(pixel), Map->BackgroundColor())
                    << "at pixel " << pixel.x() << "," << pixel.y();
            }
    }
}

// Whether longitudes wrap is decided from the axis alone.
// A world that wraps shows the same map on every copy a view shows, the
// grid too: zoomed out as far as the map goes and panned past either edge,
// or close up across an edge, every pixel is painted in the colour of the
// value shown where the world lies a whole number of turns from it.
TEST_F(PaintedColoursTest, EveryCopyOfTheWorldAViewShowsShowsTheGrid)
{
    const TColourGrid grids[] = {
        GlobalColourGrid("1 degree from -180", AxisOf(-90, 1, 181), AxisOf(-180, 1, 360)),
        GlobalColourGrid("2.5 degrees from 0", AxisOf(-90, 2.5, 73), AxisOf(0, 2.5, 144)),
        RegionalColourGrid("1.2 degrees from 170.6", AxisOf(-49.4, 1.2, 10), AxisOf(170.6, 1.2, 12)),
    };
    for (const TColourGrid& g : grids) {
        SCOPED_TRACE(g.What);
        TearDown();
        SetUp();
        Map->resize(720, 360);
        TIdrisiMapLayer* layer = Show(g);
        ASSERT_TRUE(Map->WorldSystem());
        const TMapArea world = Map->WorldSystem()->Area();
        struct View
        {
            const char* Name;
            long double Scale, CentreLon, CentreLat;
        } views[] = {
            {"zoomed out, centred on the east edge", 0.0001L, world.Right, 0},
            {"zoomed out, centred on the west edge", 0.0001L, world.Left, 0},
            {"zoomed out, three quarters of a turn east", 0.0001L, world.Right + 90, 0},
            {"10 pixels a degree across the east edge", 10, world.Right, -44},
        };
        for (const View& v : views) {
            SCOPED_TRACE(v.Name);
            Map->Viewport()->SetScale(v.Scale);
            Map->Viewport()->SetCenter(TMapPoint(v.CentreLon, v.CentreLat));
            ASSERT_NE(Map->Viewport()->ShownTurns().First, Map->Viewport()->ShownTurns().Last)
                << "the view shows two copies";
            EXPECT_EQ(CountMiscolouredShown(*layer, g), 0);
        }
    }
}

TEST(LongitudesWrapTest, AWholeTurnWithinAFloatsRounding)
{
    const auto axis = [](double First, double Step, int Count) {
        TSingleArray lons;
        for (int j = 0; j < Count; ++j)
            lons.push_back(float(First + j * Step));
        return lons;
    };
    const struct
    {
        const char* What;
        TSingleArray Lons;
        bool Wraps;
    } cases[] = {
        {"1 degree from -180 to 179", axis(-180, 1, 360), true},
        {"2.5 degrees from 0 to 357.5", axis(0, 2.5, 144), true},
        {"0.1 degree from -179.95 to 179.95", axis(-179.95, 0.1, 3600), true},
        {"2 degrees from -180 to 180", axis(-180, 2, 181), true},
        {"1 degree from 0 to 360", axis(0, 1, 361), true},
        // Added up a step at a time in single precision.
        {"0.2 degree from -180, to 179.7968", AxisOf(-180, 0.2, 1800, true), true},
        {"0.1 degree from -180 with the seam twice, to 180.0036", AxisOf(-180, 0.1, 3601, true), true},
        {"0.1 degree from 0 with the seam twice, to 360.0128", AxisOf(0, 0.1, 3601, true), true},
        {"0.1 degree from 0, to 359.9128", AxisOf(0, 0.1, 3600, true), true},
        {"0.1 degree from 0, a step short", AxisOf(0, 0.1, 3599, true), false},
        {"0.1 degree from 0, a step too many", AxisOf(0, 0.1, 3602, true), false},
        {"1 degree from -180 to 178", axis(-180, 1, 359), false},
        {"1 degree from -180 to 181", axis(-180, 1, 362), false},
        {"a regional grid", axis(160, 0.5, 61), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LongitudesWrap(c.Lons), c.Wraps) << c.What;
}

} // namespace
