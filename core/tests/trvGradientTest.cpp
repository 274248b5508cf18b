/*
 * Checks gradients and their colour stops: interpolation, text form and the factory that builds
 * them. GetStops() hands out the live list, so tests can set it directly and hold orders or counts
 * that the factory would change or refuse. Text is read stop by stop into that list, and a failure
 * part way leaves what was read so far. Sorting by location happens in the factory call that takes
 * an array of stops, not when text is read or a gradient is copied.
 */
#include "trvGradient.h"
#include "TestSupport.h"
#include "TestValues.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

using trvtest::kBlack;
using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kRed;
using trvtest::kWhite;
// Assigns the stops through the live list instead of passing them to GetObject, which would sort
// them, so a test can keep a descending order.
IGradientPtr MakeGradient(const TColorStops& stops)
{
    auto g = TGradientFactory::GetObject();
    g->GetStops() = stops;
    return g;
}

struct ColorAt
{
    TColorStops Stops;
    float Location;
    TColor32 Expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// ColorAt would show as raw bytes.
void PrintTo(const ColorAt& c, std::ostream* os)
{
    *os << "location " << c.Location << " over " << c.Stops.size() << " stops";
}

class GradientColor : public ::testing::TestWithParam<ColorAt>
{
};

TEST_P(GradientColor, AtStopsAndBetweenThem)
{
    const ColorAt& c = GetParam();
    EXPECT_EQ(Color32ToString(MakeGradient(c.Stops)->GetColor(c.Location)), Color32ToString(c.Expected));
}

// In the last row 0.75 lies midway from green to blue: green falls by 128 to 127 and blue rises to
// 128, giving 007F80.
INSTANTIATE_TEST_SUITE_P(
    Locations, GradientColor,
    ::testing::Values(
        // 127.5 goes to the even neighbour
        ColorAt{{{kBlack, 0}, {kWhite, 1}}, 0.5f, 0xFF808080u},
        ColorAt{{{kBlack, 0}, {kWhite, 1}}, 0, kBlack}, ColorAt{{{kBlack, 0}, {kWhite, 1}}, 1, kWhite},
        ColorAt{{{kBlack, 0}, {kWhite, 1}}, 0.25f, 0xFF404040u}, // 63.75
        // before the first stop and after the last one
        ColorAt{{{kRed, 0.2f}, {kBlue, 0.8f}}, 0.1f, kRed},
        ColorAt{{{kRed, 0.2f}, {kBlue, 0.8f}}, 0.9f, kBlue},
        // offsets of -127.5 and +127.5 both round to even: 255-128 and 0+128
        ColorAt{{{kRed, 0.2f}, {kBlue, 0.8f}}, 0.5f, 0xFF7F0080u},
        // the alpha channel is interpolated on its own, straight not premultiplied
        ColorAt{{{0x00FF0000u, 0}, {0xFFFF0000u, 1}}, 0.5f, 0x80FF0000u},
        // a hard edge: the colour at the shared location is the later stop's
        ColorAt{{{kBlack, 0}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1}}, 0.5f, kGreen},
        ColorAt{{{kBlack, 0}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1}}, 0.25f, 0xFF800000u},
        ColorAt{{{kBlack, 0}, {kRed, 0.5f}, {kGreen, 0.5f}, {kWhite, 1}}, 0.75f, 0xFF80FF80u},
        // three stops, between the second and the third
        ColorAt{{{kRed, 0}, {kGreen, 0.5f}, {kBlue, 1}}, 0.75f, 0xFF007F80u}));

TEST(Gradient, GetColorRejectsTooFewStopsAndLocationsOutsideTheRange)
{
    // A location of 2.0 is out of range too, yet the stop count is what gets reported, so it is
    // checked first.
    auto one = MakeGradient({{kRed, 0.5f}});
    for (float location : {0.0f, 0.5f, 2.0f})
        EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>(
            [&] { one->GetColor(location); }, "Two or more color stops are required to get gradient color"));
    auto two = MakeGradient({{kBlack, 0}, {kWhite, 1}});
    // NaN compares false with both limits, so a check for below 0 or above 1 alone would let it
    // through.
    for (float location : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_TRUE(ThrowsWithMessage<EArgumentException>([&] { two->GetColor(location); },
                                                          "Location must range from 0.0 to 1.0"));
}

TEST(Gradient, SerializesStopsInListOrder)
{
    auto g = MakeGradient({{kBlue, 0}, {kRed, 1}});
    EXPECT_EQ(g->Serialize(), "(0.0000:#0000FFFF),(1.0000:#FF0000FF)");
    EXPECT_EQ(TColorStop(kRed, 0.5f).Serialize(), "(0.5000:#FF0000FF)");
    // Locations are written with four decimals, so 0.33333 becomes 0.3333, and the alpha 80 moves
    // to the end of the colour.
    EXPECT_EQ(TColorStop(0x80102030u, 0.33333f).Serialize(), "(0.3333:#10203080)");
    EXPECT_EQ(TGradientFactory::GetObject()->Serialize(), "");
}

TEST(Gradient, DeSerializeReadsItsOwnTextAndToleratesBlanks)
{
    // The second text puts blanks, a tab and a line end around the brackets, the comma and the
    // colour, and uses lower case digits; both texts must give equal stops.
    for (const QString& text : {QStringLiteral("(0.0000:#0000FFFF),(1.0000:#FF0000FF)"),
                                QStringLiteral(" (0.0000:#0000FFFF) ,\t(1.0000: #ff0000ff )\r\n")}) {
        auto g = TGradientFactory::GetObject();
        g->GetStops().push_back(TColorStop(kGreen, 0.3f)); // replaced
        g->DeSerialize(text);
        ASSERT_EQ(g->GetStops().size(), 2u) << text.toStdString();
        EXPECT_TRUE(g->GetStops()[0].Equals(TColorStop(kBlue, 0)));
        EXPECT_TRUE(g->GetStops()[1].Equals(TColorStop(kRed, 1)));
    }
}

TEST(Gradient, DeSerializeKeepsTheOrderOfTheText)
{
    auto g = TGradientFactory::GetObject();
    g->DeSerialize("(1.0000:#FF0000FF),(0.2500:#00FF00FF)");
    ASSERT_EQ(g->GetStops().size(), 2u);
    EXPECT_EQ(g->GetStops()[0].Location, 1.0f);
    EXPECT_EQ(g->GetStops()[1].Location, 0.25f);
}

TEST(Gradient, DeSerializeOfEmptyTextGivesNoStops)
{
    auto g = MakeGradient({{kBlue, 0}});
    g->DeSerialize("");
    EXPECT_TRUE(g->GetStops().empty());
}

TEST(Gradient, FailingDeSerializeKeepsTheStopsReadBeforeTheBadPiece)
{
    auto g = TGradientFactory::GetObject();
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { g->DeSerialize("(0.0000:#0000FFFF),(abc:#FF0000FF)"); },
                                             "Invalid ColorStop format - failed to convert location value"));
    ASSERT_EQ(g->GetStops().size(), 1u);
    EXPECT_TRUE(g->GetStops()[0].Equals(TColorStop(kBlue, 0)));

    // The stop from the call above is still in the list. Ending with one again means the list is
    // cleared before reading: one removed, one read, then the empty piece after the comma fails.
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { g->DeSerialize("(0.0000:#0000FFFF),"); },
                                             "Invalid ColorStop format - invalid length"));
    EXPECT_EQ(g->GetStops().size(), 1u);
}

struct BadStop
{
    const char* Text;
    const char* Message;
};

class ColorStopErrors : public ::testing::TestWithParam<BadStop>
{
};

TEST_P(ColorStopErrors, NameWhatIsWrong)
{
    TColorStop stop;
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { stop.DeSerialize(QString::fromUtf8(GetParam().Text)); },
                                             QString::fromUtf8(GetParam().Message)));
}

// The texts reach different checks: FF0000FFF has nine characters, so it passes the length test
// and fails on the missing '#', while #FF00X0FF passes both and fails on its digits. The message
// is then the stop's own, not the "not a valid integer value" wording of StringToColor32.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColorStopErrors,
    ::testing::Values(
        BadStop{"", "Invalid ColorStop format - invalid length"},
        BadStop{" ( ", "Invalid ColorStop format - invalid length"},
        BadStop{"0.5:#FF0000FF)", "Invalid ColorStop format - missing '('"},
        BadStop{"(0.5:#FF0000FF", "Invalid ColorStop format - missing ')'"},
        BadStop{"(0.5:#FF0000FF:1)", "Invalid ColorStop format - missing or invalid placement of ':'"},
        BadStop{"(0.5#FF0000FF)", "Invalid ColorStop format - missing or invalid placement of ':'"},
        BadStop{"(0,5:#FF0000FF)", "Invalid ColorStop format - failed to convert location value"},
        BadStop{"(:#FF0000FF)", "Invalid ColorStop format - failed to convert location value"},
        BadStop{"(0.5:#12345)", "Invalid ColorStop format - invalid color string length"},
        BadStop{"(0.5:FF0000FFF)", "Invalid ColorStop format - missing '#'"},
        BadStop{"(0.5:#FF00X0FF)", "Invalid ColorStop format - unable to convert color string"}));

TEST(ColorStop, FailingColourLeavesTheLocationAlreadyRead)
{
    // The location is stored before the colour is parsed, so a bad colour leaves the stop with the
    // new 0.75 and its old red. 0.75 is exact in a float, which allows the plain comparison.
    TColorStop stop(kRed, 0.1f);
    EXPECT_ANY_THROW(stop.DeSerialize("(0.7500:#XX0000FF)"));
    EXPECT_EQ(stop.Location, 0.75f);
    EXPECT_EQ(stop.Color, kRed);
}

TEST(ColorStop, ConstructorsMakeOpaqueColours)
{
    EXPECT_TRUE(TColorStop(1, 2, 3, 0.5f).Equals(TColorStop(0xFF010203u, 0.5f)));
    TRGBTriple triple;
    triple.rgbtRed = 9;
    triple.rgbtGreen = 8;
    triple.rgbtBlue = 7;
    EXPECT_TRUE(TColorStop(triple, 1).Equals(TColorStop(0xFF090807u, 1)));
    // Equals is stricter than the text form: 0.5 and 0.50001 are both written as 0.5000.
    EXPECT_FALSE(TColorStop(kRed, 0.5f).Equals(TColorStop(kRed, 0.50001f)));
}

TEST(GradientFactory, SpreadsColoursEvenly)
{
    auto three = TGradientFactory::GetObject({kRed, kGreen, kBlue});
    ASSERT_EQ(three->GetStops().size(), 3u);
    EXPECT_EQ(three->GetStops()[0].Location, 0.0f);
    EXPECT_EQ(three->GetStops()[1].Location, 0.5f);
    EXPECT_EQ(three->GetStops()[2].Location, 1.0f);
    EXPECT_EQ(three->GetStops()[1].Color, kGreen);

    auto six = TGradientFactory::GetObject(std::vector<TColor32>(6, kWhite));
    // Six colours leave five gaps, hence 1/5. The locations are compared exactly, so the factory's
    // rounding must match i * step.
    const float step = 1.0f / 5.0f;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(six->GetStops()[i].Location, float(i) * step);

    EXPECT_TRUE(ThrowsWithMessage<EArgumentException>([] { TGradientFactory::GetObject({kRed}); },
                                                      "Two or more colors must be specified"));
    EXPECT_TRUE(
        ThrowsWithMessage<EArgumentException>([] { TGradientFactory::GetObject(std::vector<TColor32>{}); },
                                              "Two or more colors must be specified"));
}

TEST(GradientFactory, StopArrayIsReorderedAndCopyIsNot)
{
    auto ordered = TGradientFactory::GetObject(TColorStops{{kRed, 1}, {kGreen, 0}, {kBlue, 0.5f}});
    const TColorStops& stops = ordered->GetStops();
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].Location, 0.0f);
    EXPECT_EQ(stops[1].Location, 0.5f);
    EXPECT_EQ(stops[2].Location, 1.0f);

    // Built by MakeGradient to keep its descending order; equal text then shows that the copy was
    // not sorted. Clearing the copy must leave the source its two stops, so the lists are
    // separate.
    auto source = MakeGradient({{kRed, 1}, {kGreen, 0}});
    auto copy = TGradientFactory::GetObject(source);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->Serialize(), source->Serialize());
    copy->GetStops().clear();
    EXPECT_EQ(source->GetStops().size(), 2u);
}

TEST(GradientFactory, EveryCallMakesANewGradient)
{
    // Both gradients stay alive until the comparison ends, so the second cannot reuse the address
    // of a freed first one.
    EXPECT_NE(TGradientFactory::GetObject(), TGradientFactory::GetObject());
}

} // namespace
