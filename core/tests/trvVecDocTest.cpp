/*
 * Checks how texts, floats and pairs of nullables become a TVecNum, which holds either a
 * percentage or a pixel value, and how points, polygon items and text items use such numbers.
 * Tests compare numbers through Describe, which turns part and value into one string, so a wrong
 * unit and a wrong amount show in the same message. The suites with parameters run one test per
 * row of text. Tests of items make the TVectorDoc first, as an item is built with the address of
 * its document.
 */
#include "trvVecDoc.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

// A number as "Pcnt 50" / "Px 12" / "empty" for failure messages.
std::string Describe(const TVecNum& n)
{
    // Asked first, because a number with both parts set would otherwise be reported as a plain
    // percentage and could match an expected text.
    if (n.Pcnt.HasValue() && n.Px.HasValue())
        return "both";
    if (n.Pcnt.HasValue())
        return "Pcnt " + std::to_string(n.Pcnt.GetValue());
    // std::to_string writes six decimals, so 12 becomes "Px 12.000000". The literal texts expected
    // further down rely on this form.
    if (n.Px.HasValue())
        return "Px " + std::to_string(n.Px.GetValue());
    return "empty";
}

struct NumText
{
    const char* Text;
    bool IsPcnt;
    float Value;
};

class VecNumFromText : public ::testing::TestWithParam<NumText>
{
};

TEST_P(VecNumFromText, ReadsPartAndValue)
{
    const NumText& c = GetParam();
    const TVecNum n = VecNum(QString::fromUtf8(c.Text));
    // The expected number is filled part by part and not made with VecNum, so the conversion under
    // test is not compared with itself.
    TVecNum expected;
    if (c.IsPcnt)
        expected.Pcnt.SetValue(c.Value);
    else
        expected.Px.SetValue(c.Value);
    EXPECT_EQ(Describe(n), Describe(expected)) << c.Text;
}

// A text without a suffix counts as pixels: "12" and "12px" give the same number. Sign and
// decimals are kept in both units.
INSTANTIATE_TEST_SUITE_P(Texts, VecNumFromText,
                         ::testing::Values(NumText{"50%", true, 50}, NumText{"12px", false, 12},
                                           NumText{"12", false, 12}, NumText{"-2.5%", true, -2.5f},
                                           NumText{"0.125px", false, 0.125f}, NumText{"256", false, 256}));

class VecNumBadText : public ::testing::TestWithParam<const char*>
{
};

TEST_P(VecNumBadText, FailsAsNotANumber)
{
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([&] { VecNum(QString::fromUtf8(GetParam())); },
                                                     "Specified point value is not a valid number"));
}

// Suffixes match with their case; a suffix alone leaves no number.
INSTANTIATE_TEST_SUITE_P(Texts, VecNumBadText,
                         ::testing::Values("12PX", "", "%", "px", "12Px", "12pt", "abc", "1,5", "5%%",
                                           "12%px"));

TEST(VecNum, ReadsPointDecimalsWhateverTheNumberFormat)
{
    TFormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    // With a comma set as decimal separator, the point must still be the decimal sign: "1.5px"
    // gives 1.5 pixels, while "1,5" fails just as it does among the bad texts above.
    EXPECT_EQ(Describe(VecNum(QStringLiteral("1.5px"))), Describe(VecNum(1.5f)));
    EXPECT_THROW(VecNum(QStringLiteral("1,5")), EInvalidOperation);
}

// The first argument is the percentage and the second the pixels. None set and both set are
// separate errors with their own messages, so a caller must decide on one unit before the call.
TEST(VecNum, FromNullablesNeedsExactlyOnePart)
{
    TNullable<float> none;
    TNullable<float> fifty(50.f);
    TNullable<float> twelve(12.f);
    EXPECT_EQ(Describe(VecNum(fifty, none)), "Pcnt 50.000000");
    EXPECT_EQ(Describe(VecNum(none, twelve)), "Px 12.000000");
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([&] { VecNum(none, none); },
                                                     "Neither pcnt or px values are set (one must be set)"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>(
        [&] { VecNum(fifty, twelve); }, "Pcnt and px values are both specified (only one may be set)"));
}

TEST(VecNum, FromFloatIsPixels)
{
    EXPECT_EQ(Describe(VecNum(7.5f)), "Px 7.500000");
}

TEST(NumPoint, FromTextsReadsBothNumbers)
{
    // The first text goes to X and the second to Y, and each keeps its own unit, so one point may
    // mix percentages and pixels.
    const TNumPoint p = TNumPoint::Create(QStringLiteral("25%"), QStringLiteral("40px"));
    EXPECT_EQ(Describe(p.X), "Pcnt 25.000000");
    EXPECT_EQ(Describe(p.Y), "Px 40.000000");
}

TEST(PolygonItem, ReadsBlankSeparatedPairs)
{
    TVectorDoc doc(512, 512);
    TPolygonItem item(&doc);
    // A blank separates points and a comma separates X from Y. The text gives three points, and
    // the middle one mixes units: 50% across and 256 pixels down.
    item.SetPoints(QStringLiteral("256,53 50%,256px 203,203"));
    // An ASSERT, since the lines below index up to Points[2] and would read past the end of a
    // shorter list.
    ASSERT_EQ(item.Points.size(), 3u);
    EXPECT_EQ(Describe(item.Points[0].X), "Px 256.000000");
    EXPECT_EQ(Describe(item.Points[0].Y), "Px 53.000000");
    EXPECT_EQ(Describe(item.Points[1].X), "Pcnt 50.000000");
    EXPECT_EQ(Describe(item.Points[1].Y), "Px 256.000000");
    EXPECT_EQ(Describe(item.Points[2].Y), "Px 203.000000");
}

struct BadPoints
{
    const char* Text;
    const char* Message;
};

class PolygonBadPoints : public ::testing::TestWithParam<BadPoints>
{
};

TEST_P(PolygonBadPoints, FailsAndKeepsThePreviousPoints)
{
    TVectorDoc doc(10, 10);
    TPolygonItem item(&doc);
    // Two valid points go in first, so that the failing call below has earlier content it could
    // damage.
    item.SetPoints(QStringLiteral("1,2 3,4"));
    const BadPoints& c = GetParam();
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([&] { item.SetPoints(QString::fromUtf8(c.Text)); },
                                                     QString::fromUtf8(c.Message)))
        << c.Text;
    // Most bad rows begin with the valid pair "5,6". Code that cleared the list or stored pairs
    // while still reading would leave other points here, so the new list may replace the old one
    // only after the whole text has been read.
    ASSERT_EQ(item.Points.size(), 2u);
    EXPECT_EQ(Describe(item.Points[1].X), "Px 3.000000");
    EXPECT_EQ(Describe(item.Points[1].Y), "Px 4.000000");
}

// Two blanks in a row, or one at the end, leave an empty entry that does not split into two
// numbers. "7," does split into two, but its second half is empty, so it fails later, as a number.
INSTANTIATE_TEST_SUITE_P(
    Texts, PolygonBadPoints,
    ::testing::Values(BadPoints{"", ""}, BadPoints{"5,6 12", "Split point value must have two entries"},
                      BadPoints{"5,6 1,2,3", "Split point value must have two entries"},
                      BadPoints{"5,6  7,8", "Split point value must have two entries"},
                      BadPoints{"5,6 7,8 ", "Split point value must have two entries"},
                      BadPoints{"5,6 7,x", "Specified point value is not a valid number"},
                      BadPoints{"5,6 7,", "Specified point value is not a valid number"}));

TEST(VectorDoc, OwnsItsCommandsAndSettersChain)
{
    TVectorDoc doc(100, 50);
    // The document takes over the unique_ptr and Add hands back a reference to the item. The
    // reference holds as long as the document keeps the item.
    TTextItem& text = doc.Add(std::make_unique<TTextItem>(&doc));
    text.SetText(QStringLiteral("N")).SetFont(QStringLiteral("Arial"), -1);
    text.SetPos(VecNum(QStringLiteral("50%")), VecNum(0.f)).SetAlign(haCenter, vaTop);
    // An empty nullable as stroke colour means no colour at all, which is checked below with
    // HasValue and is not the same as a colour of value 0.
    text.SetFillColor(0xFF102030u).SetStrokeColor(TNullable<TColor32>()).SetStrokeSize(2);

    ASSERT_EQ(doc.Commands.size(), 1u);
    // The same address proves that Add stored the very object it returned, so changes made through
    // the reference reach the document's item.
    EXPECT_EQ(doc.Commands[0].get(), &text);
    EXPECT_EQ(text.Doc, &doc);
    EXPECT_EQ(text.FontSize, -1);
    EXPECT_EQ(text.HAlign, haCenter);
    EXPECT_EQ(text.FillColor.GetValue(), 0xFF102030u);
    EXPECT_FALSE(text.StrokeColor.HasValue());
    EXPECT_EQ(text.StrokeSize, 2);
}

TEST(VectorItem, StartsWithoutColoursOrStroke)
{
    TVectorDoc doc;
    EXPECT_EQ(doc.Width, 0);
    EXPECT_EQ(doc.Height, 0);
    // The item is made on its own and not added to the document, so these are the values its
    // constructor leaves.
    const TVectorItem item(&doc);
    EXPECT_FALSE(item.FillColor.HasValue());
    EXPECT_FALSE(item.StrokeColor.HasValue());
    EXPECT_EQ(item.StrokeSize, 0);
}

} // namespace
