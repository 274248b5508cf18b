/*
 * Paints a ruler into an image and reads the ticks back from the pixels. Each strip case gives an
 * orientation, a size and the expected ticks; the parameterised test configures a ruler from it,
 * paints it through Paint and walks along the strip, measuring how far tick colour reaches from
 * the base. The measured positions and lengths are then compared with the case's two lists.
 */
#include "gpnGeoPaneRuler.h"

#include "trvGR32Utils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

using namespace gpn;
using namespace trv;

namespace {

QImage Paint(const TGeoPaneRuler& Ruler)
{
    QImage image(Ruler.size(), QImage::Format_ARGB32);
    // A transparent start makes a pixel the ruler leaves unpainted differ from the opaque white
    // the test demands beside the ticks.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Ruler.PaintTo(painter);
    return image;
}

struct StripCase
{
    const char* Name;
    TMapRulerOrientation Orientation;
    QSize Size;
    // Tick positions along the strip and how far each reaches across it.
    std::vector<int> At;
    std::vector<int> Reach;
};

class RulerStrip : public ::testing::TestWithParam<StripCase>
{
};

} // namespace

TEST(RulerStrip, StartsTwentyPixelsSquareAndHorizontal)
{
    TGeoPaneRuler ruler;
    EXPECT_EQ(ruler.size(), QSize(20, 20));
    EXPECT_EQ(ruler.Orientation(), TMapRulerOrientation::roHorizontal);
}

TEST_P(RulerStrip, DrawsATickEveryFifteenPixelsEveryTenthAcrossTheStrip)
{
    const StripCase& c = GetParam();
    TGeoPaneRuler ruler;
    ruler.SetColor(clWhite);
    ruler.SetOrientation(c.Orientation);
    ruler.resize(c.Size);
    const QImage image = Paint(ruler);
    const QRgb tick = Color32(clBtnShadow);
    const QRgb back = 0xFFFFFFFF;
    // If both colours were equal, the scan below would take bare background for a tick.
    ASSERT_NE(tick, back);
    const bool vertical = c.Orientation == TMapRulerOrientation::roVertical;
    const int along = vertical ? c.Size.height() : c.Size.width();
    const int across = vertical ? c.Size.width() : c.Size.height();
    // Maps (position along the strip, distance from the strip's base) to a pixel:
    // a vertical strip's ticks grow from its left edge, a horizontal strip's
    // from its bottom edge.
    auto pixel = [&](int Along, int FromBase) {
        return vertical ? image.pixel(FromBase, Along) : image.pixel(Along, c.Size.height() - 1 - FromBase);
    };
    std::vector<int> at, reach;
    for (int a = 0; a < along; ++a) {
        int r = 0;
        while (r < across && pixel(a, r) == tick)
            ++r;
        if (r > 0) {
            at.push_back(a);
            reach.push_back(r);
        }
        // Beyond the tick's end the rest must be plain background, so a broken or detached tick
        // fails here.
        for (int rest = r; rest < across; ++rest)
            ASSERT_EQ(pixel(a, rest), back) << "at " << a << ", " << rest;
    }
    EXPECT_EQ(at, c.At);
    EXPECT_EQ(reach, c.Reach);
}

// A tick is expected for each whole spacing of 15 that fits: 100 / 15 gives 6, so 90 has none
// although it lies inside the strip; 180 / 15 gives 12, ending at 165; 14 gives none, not even at
// 0.
INSTANTIATE_TEST_SUITE_P(
    Strips, RulerStrip,
    ::testing::Values(StripCase{"HundredWide",
                                TMapRulerOrientation::roHorizontal,
                                {100, 20},
                                {0, 15, 30, 45, 60, 75},
                                {20, 10, 10, 10, 10, 10}},
                      StripCase{"VerticalWithALongEleventhTick",
                                TMapRulerOrientation::roVertical,
                                {21, 180},
                                {0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165},
                                {21, 10, 10, 10, 10, 10, 10, 10, 10, 10, 21, 10}},
                      StripCase{
                          "ShorterThanOneSpacing", TMapRulerOrientation::roHorizontal, {14, 20}, {}, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });
