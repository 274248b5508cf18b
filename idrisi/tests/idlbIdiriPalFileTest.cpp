/*
 * Checks a palette's defaults, text format, index rules and blending. A palette file has one line
 * per colour, with an index and three components from 0 to 63, so saved colours can come back
 * slightly changed. Reading past the end grows the palette, while writing past it wraps round.
 */
#include "idlbIdiriPalFile.h"
#include "IdrisiTestSupport.h"

#include <gtest/gtest.h>

using namespace idl;
using namespace idltest;

namespace {

class PaletteTest : public TempDirTest
{
};

TEST_F(PaletteTest, NewPaletteHoldsTheSixteenDefaultColours)
{
    TIdrisiPalFile pal;
    EXPECT_EQ(pal.Count(), 16);
    EXPECT_EQ(pal.GetColor(0), trv::ColorFromRGB(252, 252, 252));
    EXPECT_EQ(pal.GetColor(13), trv::ColorFromRGB(252, 0, 0));
    EXPECT_EQ(pal.GetColor(15), trv::ColorFromRGB(128, 0, 40));
    EXPECT_TRUE(pal.FileName().isEmpty());
}

struct LineCase
{
    const char* line;
    trv::TColor expected;
};

// A valid line has exactly 12 characters, four fields of three. A bad line still takes up an
// entry, so the colours after it keep their index.
TEST_F(PaletteTest, EachLineGivesOneColourAndBadLinesGiveBlack)
{
    const LineCase cases[] = {
        {"  0 63  0  0", trv::ColorFromRGB(255, 0, 0)},  // 63 x 4.048 = 255.02
        {"  1  0 32 16", trv::ColorFromRGB(0, 130, 65)}, // 129.54 and 64.77 round up
        {"  2 63 63 6", trv::clBlack},                   // 11 characters
        {"  3 63 63 630", trv::clBlack},                 // 13 characters
        {"  4 63 xx  0", trv::clBlack},                  // not a number
    };
    QByteArray text;
    for (const auto& c : cases)
        text += QByteArray(c.line) + "\n";
    WriteFile(Path("p.pal"), text);
    TIdrisiPalFile pal;
    pal.LoadFromFile(Path("p.pal"));
    ASSERT_EQ(pal.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pal.GetColor(i), cases[i].expected) << cases[i].line;
    EXPECT_EQ(pal.FileName(), Path("p.pal"));
}

TEST_F(PaletteTest, LoadingTheSameNameAgainOrAMissingFileChangesNothing)
{
    WriteFile(Path("p.pal"), "  0 63  0  0\r\n  1  0 63  0\r\n");
    TIdrisiPalFile pal;
    pal.LoadFromFile(Path("p.pal"));
    ASSERT_EQ(pal.Count(), 2);
    WriteFile(Path("p.pal"), "  0  0  0 63\r\n");
    pal.LoadFromFile(Path("p.pal"));
    EXPECT_EQ(pal.GetColor(0), trv::ColorFromRGB(255, 0, 0)); // read once only

    TIdrisiPalFile fresh;
    // A missing file raises no error and leaves the defaults in place.
    fresh.LoadFromFile(Path("missing.pal"));
    EXPECT_EQ(fresh.Count(), 16);
    EXPECT_TRUE(fresh.FileName().isEmpty());
}

TEST_F(PaletteTest, GetColorGrowsThePaletteAndSetColorWraps)
{
    TIdrisiPalFile pal;
    const trv::TColor last = pal.GetColor(15);
    // Reading index 20 changes the palette: entries 16 to 20 are added as copies of the last
    // colour.
    EXPECT_EQ(pal.GetColor(20), last);
    EXPECT_EQ(pal.Count(), 21);
    for (int i = 16; i <= 20; ++i)
        EXPECT_EQ(pal.GetColor(i), last);
    EXPECT_EQ(pal.GetColor(-3), pal.GetColor(0));

    // A new palette is needed, since pal now has 21 entries and would hold index 18 itself. With
    // 16 entries, 18 wraps to 2.
    TIdrisiPalFile wrap;
    wrap.SetColor(18, trv::ColorFromRGB(1, 2, 3));
    EXPECT_EQ(wrap.GetColor(2), trv::ColorFromRGB(1, 2, 3));
    EXPECT_EQ(MessageOf([&] { wrap.SetColor(-1, trv::clBlack); }), "Index out of range");
}

TEST_F(PaletteTest, SetCountShrinksGrowsAndIgnoresZero)
{
    TIdrisiPalFile pal;
    pal.SetCount(4);
    EXPECT_EQ(pal.Count(), 4);
    pal.SetCount(6);
    // New entries copy the last one left, index 3, so the defaults cut off earlier do not return.
    EXPECT_EQ(pal.GetColor(5), pal.GetColor(3));
    pal.SetCount(0);
    EXPECT_EQ(pal.Count(), 6);
}

TEST_F(PaletteTest, SavedPaletteReadsBackWithoutTheTwoLowBits)
{
    TIdrisiPalFile pal;
    pal.SetCount(2);
    pal.SetColor(0, trv::ColorFromRGB(252, 4, 7));
    pal.SetColor(1, trv::ColorFromRGB(0, 255, 128));
    pal.SaveToFile(Path("out.pal"), true);
    EXPECT_EQ(pal.FileName(), Path("out.pal"));
    // Components are divided by 4 and cut, so 7 becomes 1 and 255 becomes 63.
    EXPECT_EQ(ReadText(Path("out.pal")), "  0 63  1  1\r\n  1  0 63 32\r\n");

    TIdrisiPalFile back;
    back.LoadFromFile(Path("out.pal"));
    // Loading multiplies by 4.048 and rounds: 252 was saved as 63 and returns as 255, and 128
    // returns as 130.
    EXPECT_EQ(back.GetColor(0), trv::ColorFromRGB(255, 4, 4));
    EXPECT_EQ(back.GetColor(1), trv::ColorFromRGB(0, 255, 130));
}

TEST_F(PaletteTest, BlendRampsUpToButNotIncludingTheSecondColour)
{
    TIdrisiPalFile pal;
    pal.SetColor(0, trv::ColorFromRGB(0, 0, 0));
    pal.SetColor(3, trv::ColorFromRGB(200, 100, 0));
    // The difference is split into 3 - 0 + 1 = 4 steps, so red rises by 200 / 4 = 50, and entry 3
    // itself is overwritten with 150.
    pal.Blend(0, 3);
    EXPECT_EQ(pal.GetColor(0), trv::ColorFromRGB(0, 0, 0));
    EXPECT_EQ(pal.GetColor(1), trv::ColorFromRGB(50, 25, 0));
    EXPECT_EQ(pal.GetColor(2), trv::ColorFromRGB(100, 50, 0));
    EXPECT_EQ(pal.GetColor(3), trv::ColorFromRGB(150, 75, 0));
    EXPECT_EQ(pal.Count(), 16);
}

TEST_F(PaletteTest, BlendOfAReversedPairIsRefusedAndChangesNothing)
{
    TIdrisiPalFile pal;
    const trv::TColor before = pal.GetColor(14);
    // The order of the pair is checked before a colour is touched.
    EXPECT_EQ(MessageOf([&] { pal.Blend(14, 2); }), "Index out of range");
    EXPECT_EQ(pal.GetColor(14), before);
    EXPECT_EQ(pal.Count(), 16);
}

TEST_F(PaletteTest, FillPaletteSetsEveryColour)
{
    TIdrisiPalFile pal;
    pal.FillPalette(trv::ColorFromRGB(9, 8, 7));
    for (int i = 0; i < pal.Count(); ++i)
        EXPECT_EQ(pal.GetColor(i), trv::ColorFromRGB(9, 8, 7));
}

} // namespace
