#include "MapControlFixture.h"

#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInterpolateImageCreator.h"
#include "gpnRegriddedImage.h"

#include "trmSpatialConst.h"
#include "trvGradient.h"

#include <gtest/gtest.h>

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
};

// Every pixel of the map is coloured exactly where a value is shown at its
// centre (pixel X spans X to X + 1, as the map's other layers are drawn): along all four edges of the grid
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
                // What the control shows, and what it paints afresh (a copy,
                // a print).
                const QImage screen = Screen();
                const QImage painted = Painted();
                const QRgb background = Map->BackgroundColor();
                int coloured = 0, blank = 0, mismatches = 0;
                for (int py = 0; py < painted.height(); ++py)
                    for (int px = 0; px < painted.width(); ++px) {
                        // The pixel's centre.
                        const TMapPoint at =
                            Map->Viewport()->PointToMapPoint(TMapPoint(px + 0.5L, py + 0.5L));
                        float value = 0;
                        const bool shown = ShowsValue(*layer->Image(), double(at.X), double(at.Y), value);
                        const bool isColoured = painted.pixel(px, py) != background;
                        (isColoured ? coloured : blank)++;
                        if (isColoured != (screen.pixel(px, py) != background) && ++mismatches <= 8)
                            ADD_FAILURE() << "pixel " << px << "," << py << " differs on the screen";
                        if (shown != isColoured && ++mismatches <= 8)
                            ADD_FAILURE()
                                << "pixel " << px << "," << py << " at " << double(at.X) << ", "
                                << double(at.Y)
                                << (isColoured ? " is coloured, no value shown" : " is blank, a value shown");
                    }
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

} // namespace
