/*
 * Checks that the flattened lookup of a colour calculator gives the same colours as the calculator
 * itself. ExpectLookupMatches asks a calculator for its lookup, has ProbeValues choose values from
 * the lookup's own thresholds, colours them all in one ColorRow call and compares each result with
 * GetColor, which serves as the reference. The tests feed it gradients, palettes, classes and
 * multipart gradients with awkward ranges. Others cover images, the gradient sampler, and when
 * clones share a lookup.
 */
#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnGradientColorCalculator.h"
#include "gpnMultipartGradientColorCalculator.h"

#include "TestSupport.h"
#include "trvGR32Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace gpn;
using trv::Color32;
using trv::TColorStop;
using trv::TGradientFactory;

namespace {

const float kInf = std::numeric_limits<float>::infinity();

// Values around every threshold, random values over and beyond [Lo, Hi],
// and the special values.
std::vector<float> ProbeValues(const TColorLookup& lookup, float Lo, float Hi)
{
    std::vector<float> values{-kInf,
                              kInf,
                              std::numeric_limits<float>::quiet_NaN(),
                              -9999,
                              -9990,
                              0,
                              -0.0f,
                              Lo,
                              Hi,
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max()};
    // A threshold is where a colour may change, so the float just below it, the threshold itself
    // and the float just above are all tried. A lookup that takes < for <=, or is one float off,
    // fails on one of the three.
    for (float t : lookup.Thresholds())
        for (float v : {std::nextafter(t, -kInf), t, std::nextafter(t, kInf)})
            values.push_back(v);
    // The fixed seed gives the same engine output on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    const float span = Hi - Lo;
    // The draw reaches a tenth of the span past both ends: 0 to 50 is probed from -5 to 55. Lo
    // must not exceed Hi, because the distribution needs its bounds in ascending order.
    std::uniform_real_distribution<float> dist(Lo - span * 0.1f, Hi + span * 0.1f);
    for (int i = 0; i < 20000; ++i)
        values.push_back(dist(random));
    return values;
}

void ExpectLookupMatches(IBaseColorCalculator& calc, float Lo, float Hi, bool ExpectFlattened = true)
{
    const TColorLookupPtr lookup = calc.GetColorLookup();
    // Checked apart from the colours, because a lookup that works per cell could match every
    // colour and still not be flattened.
    EXPECT_EQ(lookup->IsPerCell(), !ExpectFlattened);
    const std::vector<float> values = ProbeValues(*lookup, Lo, Hi);
    std::vector<TColor32> row(values.size());
    lookup->ColorRow(values.data(), row.data(), values.size());
    int mismatches = 0;
    // Stops after five mismatches, so a wrong lookup does not report thousands of values.
    for (size_t i = 0; i < values.size() && mismatches < 5; ++i) {
        const TColor32 expected = calc.GetColor(values[i]);
        if (row[i] != expected) {
            ++mismatches;
            ADD_FAILURE() << "value " << values[i] << ": row colour " << std::hex << row[i] << ", GetColor "
                          << expected;
        }
    }
}

TEST(ColorLookupTest, GradientRowsMatchGetColor)
{
    const auto blackWhite = TGradientFactory::GetObject({Color32(0, 0, 0), Color32(255, 255, 255)});
    ExpectLookupMatches(*TGradientColorCalculatorFactory::GetObject(0, 1, blackWhite), 0, 1);
    ExpectLookupMatches(*TGradientColorCalculatorFactory::GetObject(-40.5f, 35.25f, 0xFF102030u, blackWhite),
                        -40.5f, 35.25f);
    // Many stops, translucent colours, an uneven spread.
    const auto many = TGradientFactory::GetObject(trv::TColorStops{{Color32(0, 0, 255, 0), 0.0f},
                                                                   {Color32(0, 255, 255, 128), 0.1f},
                                                                   {Color32(255, 255, 0), 0.55f},
                                                                   {Color32(255, 0, 0), 0.56f},
                                                                   {Color32(90, 0, 30, 200), 1.0f}});
    // Near 1000 neighbouring floats lie 2^-14 apart, so this range of 0.5 has only 8192 steps and
    // rounding weighs heavily. The next range is tiny and crosses zero, where floats lie far
    // closer together.
    ExpectLookupMatches(*TGradientColorCalculatorFactory::GetObject(1000, 1000.5f, many), 1000, 1000.5f);
    ExpectLookupMatches(*TGradientColorCalculatorFactory::GetObject(-1e-3f, 2e-3f, many), -1e-3f, 2e-3f);
    // A reversed range and stops inside 0..1 only.
    const auto inner = TGradientFactory::GetObject(
        trv::TColorStops{{Color32(255, 0, 0), 0.25f}, {Color32(0, 0, 255), 0.75f}});
    // The calculator runs from 10 down to -10, but the probe bounds are given in ascending order,
    // as the random draw needs.
    ExpectLookupMatches(*TGradientColorCalculatorFactory::GetObject(10, -10, inner), -10, 10);
    // The range is the single point 3, so the probe is widened to 2 to 4; otherwise the random
    // values would all be 3.
    ExpectLookupMatches(*TGradientColorCalculatorFactory::GetObject(3, 3, inner), 2, 4);
}

TEST(ColorLookupTest, GradientWithStopsOutsideZeroToOne)
{
    // What a gradient file gives for a group reaching beyond the range.
    auto gradient = TGradientFactory::GetObject();
    gradient->GetStops() = {
        {Color32(255, 0, 0), -2.0f}, {Color32(0, 255, 0), 0.3f}, {Color32(0, 0, 255), 1.5f}};
    ExpectLookupMatches(*TGradientColorCalculatorFactory::GetObject(0, 50, gradient), 0, 50);
}

TEST(ColorLookupTest, PaletteRowsMatchGetColor)
{
    TColorKeyItems items;
    for (int i = 0; i < 7; ++i)
        items.push_back({QString(), Color32(uint8_t(i * 30), 0, 0)});
    for (bool reserve : {false, true}) {
        SCOPED_TRACE(reserve);
        ExpectLookupMatches(*TBasicPaletteColorCalculatorFactory::GetObject(
                                trv::TValueRange::Create(0.1, 0.7), items, reserve),
                            0.1f, 0.7f);
        ExpectLookupMatches(*TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(-3, 1e6),
                                                                            items, reserve),
                            -3, 1e6f);
    }
    // Red rises while green falls from item to item, so all 256 colours differ and a slip to the
    // neighbouring item shows.
    TColorKeyItems many;
    for (int i = 0; i < 256; ++i)
        many.push_back({QString(), Color32(uint8_t(i), uint8_t(255 - i), 7)});
    ExpectLookupMatches(
        *TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(-9.99, 33.3), many, true),
        -9.99f, 33.3f);
}

TEST(ColorLookupTest, ClassAndMultipartRowsMatchGetColor)
{
    // The red value tells which class coloured a cell. The first two overlap from 3 to 5, one is
    // the single point 10, one has its bounds reversed, and two are open-ended. Probing -200 to 30
    // draws values from -223 to 53, which just reaches the last class.
    const auto classes =
        TColorClassCalculatorFactory::GetObject(TColorClassArray{{"", 0, 5, Color32(1, 0, 0)},
                                                                 {"", 3, 8, Color32(2, 0, 0)},
                                                                 {"", 10, 10, Color32(3, 0, 0)},
                                                                 {"", -kInf, -100, Color32(4, 0, 0)},
                                                                 {"", 20, 15, Color32(5, 0, 0)},
                                                                 {"", 50, kInf, Color32(6, 0, 0)}});
    for (TOutOfRangePolicy policy : {orpReturnNil, orpClosestMatch}) {
        classes->SetOutOfRangePolicy(policy);
        ExpectLookupMatches(*classes, -200, 30);
    }
    const auto blackWhite = TGradientFactory::GetObject({Color32(0, 0, 0), Color32(255, 255, 255)});
    auto low = TGradientColorCalculatorFactory::GetObject(0, 10, 0xFF00FF00u, blackWhite);
    auto high = TGradientColorCalculatorFactory::GetObject(8, 30, blackWhite);
    auto flat = TGradientColorCalculatorFactory::GetObject(32, 32, blackWhite);
    // The parts overlap from 8 to 10, leave -5 to 0 and 30 to 32 uncovered, and end in one of zero
    // width at 32.
    const auto multi = TMultipartGradientColorCalculatorFactory::GetObject(-5, 32, {low, high, flat});
    ExpectLookupMatches(*multi, -10, 40);
}

TEST(ColorLookupTest, ImagesAreColouredRowByRow)
{
    const auto calc = TGradientColorCalculatorFactory::GetObject(
        0, 3, TGradientFactory::GetObject({Color32(0, 0, 0), Color32(255, 255, 255)}));
    // Two rows of three cells, row after row: pixel (x, y) is cell y * 3 + x. The second row holds
    // the upper end, -9999 and a value beyond the range.
    const float cells[] = {0, 1, 2, 3, -9999, 3.5f};
    QImage image;
    ColorCellsToImage(*calc, cells, 3, 2, image);
    ASSERT_EQ(image.size(), QSize(3, 2));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y), calc->GetColor(cells[y * 3 + x])) << x << "," << y;
    // Cell value 1 is a third of the way from 0 to 3, and a third of 255 is 85.
    EXPECT_EQ(image.pixel(1, 0), Color32(85, 85, 85));
    // Cell 4 holds -9999, which must come out fully transparent.
    EXPECT_EQ(image.pixel(1, 1), 0u);
}

} // namespace

TEST(ColorLookupTest, GradientSamplerFindsTheStopsTheWalkFinds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TColor32 a = Color32(10, 200, 30), b = Color32(250, 0, 90, 128), c = Color32(0, 0, 255),
                   d = Color32(255, 255, 255);
    // Lists as a file gives them: in order, out of order, repeated
    // locations, a NaN location, stops beyond 0..1.
    const std::vector<trv::TColorStops> lists{
        {{a, 0.0f}, {b, 1.0f}},
        {{a, 0.0f}, {b, 0.3f}, {c, 0.3f}, {d, 1.0f}},
        {{a, 0.2f}, {c, 0.9f}, {b, 0.4f}, {d, 0.6f}},
        {{d, 0.5f}, {a, 0.1f}, {b, 0.7f}, {c, 0.3f}, {a, 0.95f}},
        {{a, 0.0f}, {b, nan}, {c, 0.5f}, {d, 1.0f}},
        {{a, -1.0f}, {b, 0.25f}, {c, 2.0f}},
    };
    std::mt19937 random(99);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (size_t l = 0; l < lists.size(); ++l) {
        SCOPED_TRACE(l);
        trv::TGradient walk;
        // Copied straight into the gradient's stops, the list keeps its order, so the walk and the
        // sampler start from the same sequence.
        walk.GetStops() = lists[l];
        const trv::TGradientSampler sampler(lists[l]);
        std::vector<float> locations{0.0f, 1.0f, 0.5f, std::nextafter(1.0f, 0.0f)};
        // Only locations from 0 to 1 are compared. The range test also drops the NaN stop, since
        // comparisons with NaN are false; of the list with stops at -1, 0.25 and 2 just the three
        // floats around 0.25 are added.
        for (const TColorStop& stop : lists[l])
            for (float t :
                 {std::nextafter(stop.Location, -kInf), stop.Location, std::nextafter(stop.Location, kInf)})
                if (t >= 0 && t <= 1)
                    locations.push_back(t);
        for (int i = 0; i < 2000; ++i)
            locations.push_back(dist(random));
        for (float t : locations)
            ASSERT_EQ(sampler.GetColor(t), walk.GetColor(t)) << "location " << t;
    }
}

TEST(ColorLookupTest, LargeLegendRowsMatchGetColor)
{
    // Stops alternating black and white: every stretch steps through every
    // grey.
    trv::TColorStops stops;
    // 301 stops make 300 stretches of 255 grey steps each, 76,500 in all. That is more than the
    // 20,000 random values can cover, so the probes around the thresholds matter here.
    for (int i = 0; i <= 300; ++i)
        stops.push_back({i % 2 ? Color32(255, 255, 255) : Color32(0, 0, 0), float(i) / 300.0f});
    ExpectLookupMatches(
        *TGradientColorCalculatorFactory::GetObject(0, 50, TGradientFactory::GetObject(stops)), 0, 50);
    // Overlapping classes in no order, some empty, some open-ended.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
    TColorClassArray classes;
    for (int i = 0; i < 400; ++i) {
        const float lo = dist(random);
        // Each seventh class ends 1 below its start and so holds nothing; the others are at most
        // 12.5 wide. Classes 5 and 9, opened to infinity below, are not among the empty ones.
        const float hi = i % 7 == 0 ? lo - 1 : lo + std::abs(dist(random)) / 8;
        // Red alone would repeat after 256 classes, so green carries the rest: class 300 gets red
        // 44 and green 1.
        classes.push_back(
            {"", i == 5 ? -kInf : lo, i == 9 ? kInf : hi, Color32(uint8_t(i), uint8_t(i / 256), 1)});
    }
    const auto calc = TColorClassCalculatorFactory::GetObject(classes);
    for (TOutOfRangePolicy policy : {orpReturnNil, orpClosestMatch}) {
        SCOPED_TRACE(policy);
        calc->SetOutOfRangePolicy(policy);
        ExpectLookupMatches(*calc, -120, 120);
    }
}

TEST(ColorLookupTest, ClonesShareTheLookupOfTheirColouring)
{
    const auto gradient = TGradientColorCalculatorFactory::GetObject(
        0, 10, TGradientFactory::GetObject({Color32(0, 0, 0), Color32(255, 255, 255)}));
    const TColorLookupPtr made = gradient->GetColorLookup();
    // Compares the pointers, so the clone must hand out the very same lookup and not an equal one.
    EXPECT_EQ(gradient->Clone()->GetColorLookup(), made);
    // Another range or other stops colour otherwise: a lookup of their own.
    EXPECT_NE(gradient->Clone(0, 20)->GetColorLookup(), made);
    const auto changed = std::dynamic_pointer_cast<IGradientColorCalculator>(gradient->Clone());
    // The stop is changed in place, with no call on the calculator, and the lookup is asked for
    // only afterwards. The clone must notice the new colour, and the source's gradient must not be
    // affected by it.
    changed->GetGradient()->GetStops().back().Color = Color32(255, 0, 0);
    EXPECT_NE(changed->GetColorLookup(), made);

    const auto classes = TColorClassCalculatorFactory::GetObject(
        TColorClassArray{{"", 0, 5, Color32(1, 0, 0)}, {"", 5, 8, Color32(2, 0, 0)}});
    const TColorLookupPtr classLookup = classes->GetColorLookup();
    EXPECT_EQ(classes->Clone()->GetColorLookup(), classLookup);
    // A value such as 9 lies beyond both classes, so its colour depends on the policy and the
    // earlier lookup no longer fits.
    classes->SetOutOfRangePolicy(orpClosestMatch);
    EXPECT_NE(classes->GetColorLookup(), classLookup);
}
