/*
 * Checks colour text, the checkerboard and opacity swatch painters, channel offsets and the
 * Windows pixel records against exact values. Colour text runs red, green, blue, alpha, while a
 * TColor32 holds alpha in its top byte, so the last pair of the text becomes the front of the
 * number. The painters work on small images filled beforehand, so that a pixel left alone or
 * wrongly blended shows up.
 */
#include "trvGR32Utils.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

TEST(Color32String, WritesUpperCaseInRedGreenBlueAlphaOrder)
{
    EXPECT_EQ(Color32ToString(Color32(255, 0, 16, 128)), "#FF001080");
    EXPECT_EQ(Color32ToString(0xFFFF0000u), "#FF0000FF");
    EXPECT_EQ(Color32ToString(0), "#00000000");
}

TEST(Color32String, ReadsDigitsInEitherCase)
{
    EXPECT_EQ(StringToColor32("#ff0000ff"), 0xFFFF0000u);
    EXPECT_EQ(StringToColor32("#FF0000FF"), 0xFFFF0000u);
    EXPECT_EQ(StringToColor32("#0a0B0c0D"), 0x0D0A0B0Cu);
}

TEST(Color32String, RoundTripsEveryChannelValue)
{
    for (uint32_t v = 0; v < 256; ++v) {
        // The first colour repeats v in all four channels, the second varies only alpha, and the
        // third runs red up while blue runs down. For v = 1 they are 0x01010101, 0x01123456 and
        // 0x800100FE.
        for (const TColor32 c : {v * 0x01010101u, v << 24 | 0x123456u, 0x80000000u | v << 16 | (255 - v)}) {
            ASSERT_EQ(StringToColor32(Color32ToString(c)), c) << std::hex << c;
        }
    }
}

struct BadColorText
{
    const char* Text;
    const char* Message;
    // True when length and '#' are right but a pair is not hexadecimal, which raises
    // EConvertError; false for EArgumentException.
    bool ConvertError;
};

class Color32StringErrors : public ::testing::TestWithParam<BadColorText>
{
};

TEST_P(Color32StringErrors, FailWithTheExactText)
{
    const BadColorText& c = GetParam();
    auto call = [&] { StringToColor32(QString::fromUtf8(c.Text)); };
    if (c.ConvertError)
        EXPECT_TRUE(ThrowsWithMessage<EConvertError>(call, c.Message));
    else
        EXPECT_TRUE(ThrowsWithMessage<EArgumentException>(call, c.Message));
}

// Length is checked before the leading '#': FF0000FF breaks both rules and reports its length.
// Blanks are not trimmed, so a trailing one makes ten characters and a leading one stands where
// '#' belongs.
INSTANTIATE_TEST_SUITE_P(
    Texts, Color32StringErrors,
    ::testing::Values(BadColorText{"FF0000FF", "ColorString is an invalid length", false},
                      BadColorText{"", "ColorString is an invalid length", false},
                      BadColorText{"#FF0000FF ", "ColorString is an invalid length", false},
                      BadColorText{"AFF0000FF", "Invalid ColorString", false},
                      BadColorText{" #FF0000F", "Invalid ColorString", false},
                      BadColorText{"#GG0000FF", "'$GG' is not a valid integer value", true},
                      // the pairs are read last to first
                      BadColorText{"#GG0000ZZ", "'$ZZ' is not a valid integer value", true},
                      BadColorText{"#FF00 0FF", "'$ 0' is not a valid integer value", true},
                      BadColorText{"#FF0000F-", "'$F-' is not a valid integer value", true}));

TEST(Checkerboard, CellsAlternateAndEdgeCellsAreCut)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    // Neither cell colour, so a pixel the call missed fails the comparison.
    image.fill(0x12345678u);
    const TColor32 c1 = 0xFFFFFFFFu;
    const TColor32 c2 = 0x80A9A9A9u;
    DrawCheckerboard(&image, c1, c2, 4);
    // cells of 4 pixels: columns/rows 0-3, 4-7 and the cut 8-9
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const TColor32 expected = ((x / 4 + y / 4) % 2 == 0) ? c1 : c2;
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(image.pixel(4, 0), c2);
    EXPECT_EQ(image.pixel(0, 4), c2);
    EXPECT_EQ(image.pixel(5, 5), c1);
    EXPECT_EQ(image.pixel(9, 9), c1);
}

TEST(Checkerboard, SetsTranslucentPixelsWithoutBlending)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    // Blending a fully transparent colour would leave this red in place, so reading back
    // 0x00000000 shows the pixel was overwritten.
    image.fill(0xFFFF0000u);
    DrawCheckerboard(&image, 0x00000000u, 0x40102030u, 1);
    EXPECT_EQ(image.pixel(0, 0), 0x00000000u);
    EXPECT_EQ(image.pixel(1, 0), 0x40102030u);
}

TEST(Checkerboard, RejectsMissingBitmapBeforeSize)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // A null bitmap with size 0 breaks both rules; the message must name Bitmap, so that argument
    // is checked first.
    EXPECT_TRUE(
        ThrowsWithMessage<EArgumentNilException>([] { DrawCheckerboard(nullptr, 0, 0, 0); }, "Bitmap"));
    EXPECT_TRUE(
        ThrowsWithMessage<EArgumentNilException>([] { DrawCheckerboard(nullptr, 0, 0, 5); }, "Bitmap"));
    EXPECT_TRUE(ThrowsWithMessage<EArgumentException>([&] { DrawCheckerboard(&image, 0, 0, 0); }, "Size"));
    EXPECT_TRUE(ThrowsWithMessage<EArgumentException>([&] { DrawCheckerboard(&image, 0, 0, -3); }, "Size"));
}

TEST(OpacitySwatch, OpaqueColourIsFilledAndFramedWithoutTriangle)
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    const TColor32 fill = 0xFF2080C0u;
    const TColor32 frame = 0xFF000000u;
    // The QRect covers pixels 1 to 10 both ways, so the frame lies on 1 and 10 and the fill on 2
    // to 9.
    DrawOpacityColor(&image, QRect(1, 1, 10, 10), fill, frame);
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu); // outside
    EXPECT_EQ(image.pixel(11, 11), 0xFFFFFFFFu);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(image.pixel(i, 1), frame);
        EXPECT_EQ(image.pixel(i, 10), frame);
        EXPECT_EQ(image.pixel(1, i), frame);
        EXPECT_EQ(image.pixel(10, i), frame);
    }
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            ASSERT_EQ(image.pixel(x, y), fill) << x << "," << y;
}

TEST(OpacitySwatch, TranslucentColourShowsOpaqueLowerRightHalf)
{
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    DrawOpacityColor(&image, QRect(1, 1, 20, 20), 0x800000FFu, 0x80000000u);
    // lower right: the colour made opaque
    EXPECT_EQ(image.pixel(18, 16), 0xFF0000FFu);
    // upper left: half blue over white
    const QColor upper = QColor::fromRgba(image.pixel(4, 6));
    EXPECT_EQ(upper.alpha(), 255);
    EXPECT_EQ(upper.blue(), 255);
    EXPECT_NEAR(upper.red(), 127, 2);
    EXPECT_NEAR(upper.green(), 127, 2);
    // the translucent frame is blended once, corners included
    EXPECT_EQ(image.pixel(1, 1), image.pixel(5, 1));
    // The frame is black at alpha 128 over the half-blue fill: 127 * 127 / 255 is about 63. A
    // corner painted by two sides would drop to about 31.
    EXPECT_NEAR(QColor::fromRgba(image.pixel(1, 1)).red(), 63, 2);
}

TEST(OffsetColor32, AddsAndClampsEachChannelKeepingAlpha)
{
    EXPECT_EQ(OffsetColor32(0x80102030u, 300), 0x80FFFFFFu);
    EXPECT_EQ(OffsetColor32(0x80102030u, -300), 0x80000000u);
    EXPECT_EQ(OffsetColor32(0xFF102030u, 16), 0xFF203040u);
    // The three offsets apply to red, green and blue in turn: 0x10 - 16 is 0, 0x20 stays, and 0x30
    // + 1000 is cut to 0xFF.
    EXPECT_EQ(OffsetColor32(0xFF102030u, -16, 0, 1000), 0xFF0020FFu);
}

TEST(RandomColor32, IsOpaque)
{
    // Repeated because a random alpha could be 255 by chance in a single draw.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(GetAValue(GetRandomColor32()), 255);
}

TEST(WindowsPixelRecords, TakeTheColourBytesAsTheyStand)
{
    // Red is the lowest byte of a TColor. The triple has no fourth byte, so 0x7F is lost on the
    // way back.
    const TColor color = static_cast<TColor>(0x7F332211);
    const TRGBTriple triple = ColorToRGBTriple(color);
    EXPECT_EQ(triple.rgbtRed, 0x11);
    EXPECT_EQ(triple.rgbtGreen, 0x22);
    EXPECT_EQ(triple.rgbtBlue, 0x33);
    EXPECT_EQ(RGBTripleToColor(triple), static_cast<TColor>(0x00332211));
    const TRGBQuad quad = ColorToRGBQuad(clBtnFace);
    EXPECT_EQ(quad.rgbRed, 0x0F); // not resolved to the palette
    EXPECT_EQ(quad.rgbGreen, 0);
    EXPECT_EQ(quad.rgbBlue, 0);
    EXPECT_EQ(quad.rgbReserved, 0xFF);
}

} // namespace
