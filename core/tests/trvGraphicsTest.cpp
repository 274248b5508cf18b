/*
 * Checks colour conversion, gradient filling, rotated text, path shortening and pixel access by
 * comparing results with values worked out by hand. Drawing tests paint into a small QImage, or
 * into a recording device where the text's transform matters more than its pixels, and then read
 * the result back. The TBitmapPixels tests follow one image through format changes, resizes,
 * shared copies and painting, and compare what the accessor reports with what the QImage itself
 * holds. Expected system colours come from the application palette at run time, so these tests
 * need a running QApplication.
 */
#include "trvGraphics.h"

#include "RecordingPaintDevice.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <cmath>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

// Bundles three channels so that one comparison covers a whole colour. The defaulted operator
// compares member by member, and GoogleTest finds PrintTo through the argument's namespace when a
// comparison fails.
struct Rgb
{
    uint8_t R, G, B;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The casts to int matter: a uint8_t streams as a character, so 65 would be shown as the letter A.
void PrintTo(const Rgb& C, std::ostream* Out)
{
    *Out << "(" << int(C.R) << ", " << int(C.G) << ", " << int(C.B) << ")";
}

// Turns the three output parameters of HSLtoRGB into a return value that fits inside a single
// EXPECT_EQ.
Rgb HslToRgb(float H, float S, float L)
{
    Rgb c{};
    TColorConvert::HSLtoRGB(H, S, L, c.R, c.G, c.B);
    return c;
}

TEST(HSLtoRGB, PrimaryColoursGreysAndHalvesToEven)
{
    // Hue is a fraction of a full turn, so 0 and 1 are both red, one third is green and two thirds
    // is blue.
    EXPECT_EQ(HslToRgb(0, 1, 0.5f), (Rgb{255, 0, 0}));
    EXPECT_EQ(HslToRgb(1, 1, 0.5f), (Rgb{255, 0, 0}));
    EXPECT_EQ(HslToRgb(1.0f / 3, 1, 0.5f), (Rgb{0, 255, 0}));
    EXPECT_EQ(HslToRgb(2.0f / 3, 1, 0.5f), (Rgb{0, 0, 255}));
    // 127.5 goes to the even 128, with and without saturation.
    for (const float h : {0.0f, 0.3f, 0.7f, 1.0f})
        EXPECT_EQ(HslToRgb(h, 0, 0.5f), (Rgb{128, 128, 128})) << h;
    // Half the lightness of pure red gives 0.5 * 255 = 127.5, which also rounds to 128.
    EXPECT_EQ(HslToRgb(0, 1, 0.25f), (Rgb{128, 0, 0}));
    EXPECT_EQ(HslToRgb(0, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(HslToRgb(0, 0, 1), (Rgb{255, 255, 255}));
    // The packed form has alpha in the top byte, set to 0xFF, followed by red, green and blue.
    EXPECT_EQ(TColorConvert::HSLtoARGB(0, 1, 0.5f), 0xFFFF0000u);
    EXPECT_EQ(TColorConvert::HSLtoARGB(2.0f / 3, 1, 0.5f), 0xFF0000FFu);
}

TEST(RGBtoHSL, HueSaturationAndLightnessOfKnownColours)
{
    struct Case
    {
        uint8_t R, G, B;
        float H, S, L;
    };
    // Greys have no hue or saturation of their own and are expected to report 0 for both. For
    // 255,128,128 the lightness is (255 + 128) / 510 = 383/510, and the saturation is (255 - 128)
    // / (510 - 383) = 127/127 = 1.
    const Case cases[] = {
        {255, 0, 0, 0, 1, 0.5f},          {0, 255, 0, 1.0f / 3, 1, 0.5f},      {0, 0, 255, 2.0f / 3, 1, 0.5f},
        {255, 0, 255, 5.0f / 6, 1, 0.5f}, {128, 128, 128, 0, 0, 128.0f / 255}, {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 0, 1},         {255, 128, 128, 0, 1, 383.0f / 510},
    };
    for (const Case& c : cases) {
        // The outputs start at -1, a value no case expects, so an output that is left unwritten
        // fails the comparison.
        float h = -1, s = -1, l = -1;
        TColorConvert::RGBtoHSL(c.R, c.G, c.B, h, s, l);
        EXPECT_NEAR(h, c.H, 1e-6) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_NEAR(s, c.S, 1e-6) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_NEAR(l, c.L, 1e-6) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        float h2 = -1, s2 = -1, l2 = -1;
        // The packed overload must ignore the alpha byte, here 0x7F, and agree exactly with the
        // three-channel overload, hence EXPECT_EQ instead of a tolerance. Each channel is widened
        // to TColor32 before it is shifted.
        TColorConvert::RGBtoHSL(0x7F000000u | TColor32(c.R) << 16 | TColor32(c.G) << 8 | c.B, h2, s2, l2);
        EXPECT_EQ(h2, h);
        EXPECT_EQ(s2, s);
        EXPECT_EQ(l2, l);
    }
}

TEST(RGBtoHSL, RoundTripsThroughHSLtoRGB)
{
    // A step of 15 lands on both ends of the byte range, since 17 * 15 = 255. That gives 18 levels
    // per channel and 5832 colours, greys, black and white among them.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                float h, s, l;
                TColorConvert::RGBtoHSL(uint8_t(r), uint8_t(g), uint8_t(b), h, s, l);
                // The float values in between must be precise enough to round back to the same
                // bytes. ASSERT stops at the first mismatch, which avoids thousands of repeated
                // failures.
                ASSERT_EQ(HslToRgb(h, s, l), (Rgb{uint8_t(r), uint8_t(g), uint8_t(b)}))
                    << h << " " << s << " " << l;
            }
        }
    }
}

// Gives the opaque value expected for a system colour. The palette's own alpha is masked off and
// replaced by 0xFF, so the result doesn't depend on how the style defines that role.
TColor32 PaletteArgb(QPalette::ColorRole Role)
{
    return 0xFF000000u | (QApplication::palette().color(Role).rgb() & 0xFFFFFFu);
}

TEST(ColorConvert, ToARGBResolvesSystemColoursAndSetsTheAlpha)
{
    EXPECT_EQ(TColorConvert::ToARGB(clRed), 0xFFFF0000u);
    EXPECT_EQ(TColorConvert::ToARGB(ColorFromRGB(0x12, 0x34, 0x56)), 0xFF123456u);
    // The overload with two arguments takes the alpha first: 128 becomes the top byte 0x80.
    EXPECT_EQ(TColorConvert::ToARGB(128, clBlue), 0x800000FFu);
    EXPECT_EQ(TColorConvert::ToARGB(clBtnFace), PaletteArgb(QPalette::Button));
    // clWindowText is matched with the palette's Text role, not with its WindowText role. The two
    // can differ under some styles.
    EXPECT_EQ(TColorConvert::ToARGB(clWindowText), PaletteArgb(QPalette::Text));
}

TEST(ColorConvert, ToColorDropsTheAlpha)
{
    // Transparent, half transparent and opaque inputs must all give the same TColor.
    for (const TColor32 alpha : {0x00000000u, 0x7F000000u, 0xFF000000u})
        EXPECT_EQ(TColorConvert::ToColor(alpha | 0x123456u), ColorFromRGB(0x12, 0x34, 0x56));
}

TEST(ColorConvert, SplitsIntoComponents)
{
    uint8_t a = 0, r = 0, g = 0, b = 0;
    // The outputs come in the order of the bytes from high to low: 0x12 is alpha, then 0x34, 0x56
    // and 0x78 are red, green and blue.
    TColorConvert::ARGBtoARGBComponents(0x12345678u, a, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0x34, 0x56, 0x78}));
    EXPECT_EQ(a, 0x12);
    TColorConvert::ARGBtoRGBComponents(0xFFABCDEFu, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0xAB, 0xCD, 0xEF}));
    TColorConvert::DelphiColorToRGBComponents(ColorFromRGB(1, 2, 3), r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3}));
    // A system colour has to be looked up in the palette before it is split. Its raw bytes are an
    // index and a marker, not channels.
    TColorConvert::DelphiColorToRGBComponents(clBtnFace, r, g, b);
    const QColor button = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{uint8_t(button.red()), uint8_t(button.green()), uint8_t(button.blue())}));
}

TEST(MakeTRect, RightAndBottomAreTheFarEdges)
{
    // The last two arguments are a width and a height: 10 + 30 = 40 and 20 + 40 = 60. A size of
    // zero makes right equal left and bottom equal top.
    EXPECT_EQ(MakeTRect(10, 20, 30, 40), (TRect{10, 20, 40, 60}));
    EXPECT_EQ(MakeTRect(-5, -5, 0, 0), (TRect{-5, -5, -5, -5}));
}

TEST(DarkenLighten, ShiftEveryChannelWithinByteRange)
{
    struct Case
    {
        TColor Color;
        int32_t Amount;
        TColor Darker, Lighter;
    };
    // Channels are clamped one at a time: 200 + 60 = 260 becomes 255 while the other two still
    // move by the full 60. The smallest int32_t has no positive counterpart in 32 bits, so plain
    // negation or subtraction would overflow. Darkening by it must still end at white, and
    // lightening by it at black.
    const Case cases[] = {
        {clWhite, 300, clBlack, clWhite},
        {clBlack, 300, clBlack, clWhite},
        {ColorFromRGB(100, 150, 200), 60, ColorFromRGB(40, 90, 140), ColorFromRGB(160, 210, 255)},
        {ColorFromRGB(100, 150, 200), 0, ColorFromRGB(100, 150, 200), ColorFromRGB(100, 150, 200)},
        // A negative amount turns the direction round and still stays in range.
        {ColorFromRGB(5, 250, 128), -10, ColorFromRGB(15, 255, 138), ColorFromRGB(0, 240, 118)},
        {ColorFromRGB(1, 2, 3), std::numeric_limits<int32_t>::min(), clWhite, clBlack},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DarkenColour(c.Color, c.Amount), c.Darker) << c.Amount;
        EXPECT_EQ(LightenColour(c.Color, c.Amount), c.Lighter) << c.Amount;
    }
    // With an amount of 0 the shift disappears, which leaves just the resolving of the system
    // colour to be seen.
    EXPECT_EQ(DarkenColour(clBtnFace, 0), ColorToRGB(clBtnFace));
}

// A white image with one gradient drawn on it.
QImage Filled(int Width, int Height, const std::function<void(QPainter&)>& Draw)
{
    // Format_RGB32 has no transparency, so pixels can be compared directly with qRgb values.
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter);
    // Ends painting before the image is returned, because a QImage must not be moved away while a
    // painter is active on it.
    painter.end();
    return image;
}

// Allows a difference of 2 per channel, enough for rounding in the gradient but not for swapped
// colours or a wrong direction.
void ExpectColourNear(QRgb Actual, int R, int G, int B, const char* Where)
{
    EXPECT_NEAR(qRed(Actual), R, 2) << Where;
    EXPECT_NEAR(qGreen(Actual), G, 2) << Where;
    EXPECT_NEAR(qBlue(Actual), B, 2) << Where;
}

TEST(GradFill, HorizontalRunsFromTheFirstColourToTheSecond)
{
    const QImage image =
        Filled(100, 10, [](QPainter& p) { GradFill(p, clRed, clBlue, 0, 0, 100, 10, gfHorizontal); });
    // The colour follows x / width, so pixel 99 of 100 is still one step short of pure blue: red
    // is 255 * 0.01 = 2.55, near 3, and blue is near 252. Checking rows 0 and 9 shows that the
    // full height is painted.
    for (int y : {0, 9}) {
        ExpectColourNear(image.pixel(0, y), 255, 0, 0, "left");
        ExpectColourNear(image.pixel(50, y), 128, 0, 128, "middle");
        ExpectColourNear(image.pixel(99, y), 3, 0, 252, "right");
    }
    EXPECT_EQ(image.pixel(30, 2), image.pixel(30, 7)); // no change down a column
}

TEST(GradFill, VerticalRunsFromTopToBottom)
{
    // This overload takes just a size and starts at the origin.
    const QImage image =
        Filled(10, 100, [](QPainter& p) { GradFill(p, clBlack, clWhite, 10, 100, gfVertical); });
    ExpectColourNear(image.pixel(5, 0), 0, 0, 0, "top");
    ExpectColourNear(image.pixel(5, 50), 128, 128, 128, "middle");
    ExpectColourNear(image.pixel(5, 99), 252, 252, 252, "bottom");
    EXPECT_EQ(image.pixel(1, 40), image.pixel(8, 40));
}

TEST(GradFill, FillsOnlyItsRectangleAndResolvesSystemColours)
{
    // Using the same colour at both ends makes the fill flat, so its edges can be checked exactly.
    // Right and bottom are exclusive: with TRect{10, 2, 30, 8} the last painted pixel is 29,7,
    // while column 30 and row 8 stay white.
    const QImage image = Filled(40, 12, [](QPainter& p) {
        GradFill(p, clBtnFace, clBtnFace, TRect{10, 2, 30, 8}, gfHorizontal);
    });
    const QRgb face = QApplication::palette().color(QPalette::Button).rgb();
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(10, 2), face);
    EXPECT_EQ(image.pixel(29, 7), face);
    EXPECT_EQ(image.pixel(9, 5), white);
    EXPECT_EQ(image.pixel(30, 5), white);
    EXPECT_EQ(image.pixel(15, 1), white);
    EXPECT_EQ(image.pixel(15, 8), white);
}

TEST(GradFill, AnotherModeDrawsNothing)
{
    // Mode 2 is neither direction. Comparing the whole image shows that not a single pixel was
    // touched.
    const QImage image = Filled(20, 20, [](QPainter& p) { GradFill(p, clRed, clBlue, 20, 20, 2); });
    QImage white(20, 20, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
}

TEST(AngleTextOut, TurnsTheTextCounterClockwiseAboutItsTopLeft)
{
    struct Case
    {
        int Angle;
        QPointF XAxis; // where the text's baseline direction points on screen
    };
    // Screen y grows downwards, so a quarter turn counter-clockwise points the baseline at (0, -1)
    // and -90 points it at (0, 1).
    const Case cases[] = {
        {0, QPointF(1, 0)}, {90, QPointF(0, -1)}, {180, QPointF(-1, 0)}, {-90, QPointF(0, 1)}};
    for (const Case& c : cases) {
        RecordingPaintDevice device;
        QPainter painter(&device);
        painter.setFont(QFont(QStringLiteral("Arial"), 12));
        // The ascent is measured for the recording device, because font metrics depend on the
        // resolution of the device.
        const int ascent = QFontMetrics(painter.font(), &device).ascent();
        AngleTextOut(painter, c.Angle, 50, 60, QStringLiteral("North"));
        // The rotation must be undone before AngleTextOut returns, or later drawing with the same
        // painter would be turned as well.
        EXPECT_TRUE(painter.transform().isIdentity());
        painter.end();

        // An ASSERT is needed here, since front() below has no meaning on an empty list.
        ASSERT_FALSE(device.Engine().Texts.empty()) << c.Angle;
        // Text may reach the paint engine in several pieces, so they are joined before the
        // comparison.
        QString text;
        for (const RecordedText& item : device.Engine().Texts)
            text += item.Text;
        EXPECT_EQ(text.toStdString(), "North");
        const RecordedText& first = device.Engine().Texts.front();
        EXPECT_EQ(first.Font.family(), QStringLiteral("Arial"));
        const QTransform& t = first.Transform;
        const QPointF origin = t.map(QPointF(0, 0));
        EXPECT_NEAR(origin.x(), 50, 1e-9) << c.Angle;
        EXPECT_NEAR(origin.y(), 60, 1e-9) << c.Angle;
        // Subtracting the mapped origin removes the translation and leaves the direction of the
        // text alone.
        const QPointF axis = t.map(QPointF(1, 0)) - origin;
        EXPECT_NEAR(axis.x(), c.XAxis.x(), 1e-9) << c.Angle;
        EXPECT_NEAR(axis.y(), c.XAxis.y(), 1e-9) << c.Angle;
        // The baseline lies one ascent below the given point, in the text's own frame.
        EXPECT_NEAR(first.Position.x(), 0, 1e-9);
        EXPECT_NEAR(first.Position.y(), ascent, 1e-9);
    }
}

// Supplies a painter with a known font. Expected widths are measured with that same font on the
// same image, so the tests don't depend on which font the system puts in Arial's place.
class EllipsePath : public ::testing::Test
{
protected:
    EllipsePath() : FImage(400, 40, QImage::Format_RGB32), FPainter(&FImage)
    {
        FPainter.setFont(QFont(QStringLiteral("Arial"), 10));
    }

    int Width(const QString& Text) { return QFontMetrics(FPainter.font(), &FImage).horizontalAdvance(Text); }

    // The image must be declared before the painter: members are built in this order and destroyed
    // in reverse, so the painter opens on an existing image and ends before it goes.
    QImage FImage;
    QPainter FPainter;
};

TEST_F(EllipsePath, KeepsAsMuchOfTheFoldersAsFitsAndTheWholeFileName)
{
    const QString path = QStringLiteral("C:\\path1\\path2\\sample.txt");
    // Ordered from wide to narrow. As room runs out, the ellipsis eats further into the folders,
    // until just the ellipsis, the separator and the file name remain.
    const QString cases[] = {
        QStringLiteral("C:\\path1\\...\\sample.txt"),
        QStringLiteral("C:\\pat...\\sample.txt"),
        QStringLiteral("C:\\p...\\sample.txt"),
        QStringLiteral("C...\\sample.txt"),
        QStringLiteral("...\\sample.txt"),
    };
    // The room offered is exactly the width of the expected text, so a result that needs one pixel
    // more would not fit, and a shorter result would mean that space was wasted.
    for (const QString& expected : cases)
        EXPECT_EQ(EllipsePathString(path, FPainter, Width(expected)).toStdString(), expected.toStdString());
    // One pixel short of a candidate gives a shorter one.
    EXPECT_EQ(EllipsePathString(path, FPainter, Width(cases[1]) - 1).size(), cases[1].size() - 1);
}

TEST_F(EllipsePath, NeverCutsTheFileName)
{
    const QString path = QStringLiteral("/home/user/forecasts/a-rather-long-file-name.nc");
    // One pixel holds nothing, yet the file name stays whole. The result may therefore be wider
    // than the width asked for.
    EXPECT_EQ(EllipsePathString(path, FPainter, 1).toStdString(), ".../a-rather-long-file-name.nc");
}

TEST_F(EllipsePath, ReturnsThePathUnchangedWhenItFitsOrCannotBeShortened)
{
    const QString path = QStringLiteral("/data/regions/north.shp");
    // A width exactly equal to that of the path counts as fitting.
    EXPECT_EQ(EllipsePathString(path, FPainter, Width(path)), path);
    // Without a folder part there is nothing to replace, so a bare name comes back as it is even
    // when it is too wide. An empty path stays empty.
    EXPECT_EQ(EllipsePathString(QStringLiteral("north.shp"), FPainter, 1), QStringLiteral("north.shp"));
    EXPECT_EQ(EllipsePathString(QString(), FPainter, 0), QString());

    // 260 characters are shortened, 261 are not.
    const QString name = QStringLiteral("/name.txt");
    // The name with its slash has 9 characters, so 251 letters make a path of 260 and 252 letters
    // make one of 261.
    const QString fits = QString(260 - name.size(), u'a') + name;
    const QString tooLong = QString(261 - name.size(), u'a') + name;
    // The room is that of the name alone, less than even the shortest form needs, so the folder
    // part vanishes completely.
    EXPECT_EQ(EllipsePathString(fits, FPainter, Width(name)).toStdString(), ".../name.txt");
    EXPECT_EQ(EllipsePathString(tooLong, FPainter, Width(name)), tooLong);
}

TEST(EllipsePathLabel, UsesTheLabelsFontAndWidth)
{
    QLabel label;
    label.setFont(QFont(QStringLiteral("Arial"), 10));
    // The path mixes both separators. The one directly before the file name, here a backslash, is
    // kept after the ellipsis.
    const QString expected = QStringLiteral("/srv/...\\sample.txt");
    label.resize(label.fontMetrics().horizontalAdvance(expected), 20);
    EXPECT_EQ(EllipsePathString(QStringLiteral("/srv/data/deeper\\sample.txt"), label).toStdString(),
              expected.toStdString());
    // The label's width is read at each call, so widening it brings the full path back.
    label.resize(1000, 20);
    EXPECT_EQ(EllipsePathString(QStringLiteral("/srv/data/deeper\\sample.txt"), label),
              QStringLiteral("/srv/data/deeper\\sample.txt"));
}

TEST(BitmapPixels, ANewBitmapIs24BitAndOwned)
{
    TBitmapPixels pixels(7, 5);
    EXPECT_EQ(pixels.Width(), 7);
    EXPECT_EQ(pixels.Height(), 5);
    EXPECT_EQ(pixels.PixelFormat(), QImage::Format_RGB888);
    ASSERT_NE(pixels.Bitmap(), nullptr);
    pixels.SetPixel(3, 4, ColorFromRGB(10, 20, 30));
    EXPECT_EQ(pixels.Pixel(3, 4), ColorFromRGB(10, 20, 30));
    EXPECT_EQ(pixels.Bitmap()->pixel(3, 4), qRgb(10, 20, 30));
    // At three bytes per pixel, column 3 starts at byte 9. Format_RGB888 stores red first.
    const uchar* bytes = pixels.Bitmap()->constScanLine(4) + 9;
    EXPECT_EQ((Rgb{bytes[0], bytes[1], bytes[2]}), (Rgb{10, 20, 30}));
}

TEST(BitmapPixels, WorksOnTheCallersBitmapOrOnACopy)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    {
        // The inner block ends the accessor's life before the caller's image is examined. A copy
        // must leave both its format and its pixels as they were.
        TBitmapPixels copy(&image, true);
        EXPECT_NE(copy.Bitmap(), &image);
        copy.SetPixel(0, 0, clRed);
        EXPECT_EQ(copy.Pixel(1, 1), ColorFromRGB(1, 2, 3));
    }
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
    {
        TBitmapPixels shared(&image, false);
        EXPECT_EQ(shared.Bitmap(), &image);
        shared.SetPixel(0, 0, clRed);
    }
    // Converted to 24-bit in place, written, and still the caller's after the accessor is gone.
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 3), qRgb(1, 2, 3));
}

TEST(BitmapPixels, WritesEachClassicFormatsLayout)
{
    struct Case
    {
        QImage::Format Format;
        TColor Color;
        uint32_t Raw; // the stored pixel value
        TColor ReadBack;
    };
    // Channels are cut down, not rounded, in both directions. In 5-6-5 bits red 15 reads back as
    // 15 * 255 / 31 = 123.4, so 123, and green 15 as 15 * 255 / 63 = 60.7, so 60. In 5-5-5 bits
    // green 64 is stored as 64 / (255/31) = 7.8, so 7, and reads back as 57.
    const Case cases[] = {
        {QImage::Format_RGB32, ColorFromRGB(1, 2, 3), 0xFF010203u, ColorFromRGB(1, 2, 3)},
        {QImage::Format_RGB16, clWhite, 0xFFFFu, clWhite},
        {QImage::Format_RGB16, clRed, 31u * 2048, clRed},
        // 128 / (255/31) = 15.6 -> 15; 64 / (255/63) = 15.8 -> 15; 32 / (255/31) = 3.9 -> 3.
        {QImage::Format_RGB16, ColorFromRGB(128, 64, 32), 15u * 2048 + 15 * 32 + 3,
         ColorFromRGB(123, 60, 24)},
        {QImage::Format_RGB555, clWhite, 0x7FFFu, clWhite},
        {QImage::Format_RGB555, clLime, 31u * 32, clLime},
        {QImage::Format_RGB555, ColorFromRGB(128, 64, 32), 15u * 1024 + 7 * 32 + 3,
         ColorFromRGB(123, 57, 24)},
    };
    for (const Case& c : cases) {
        TBitmapPixels pixels(3, 2);
        pixels.SetPixelFormat(c.Format);
        EXPECT_EQ(pixels.PixelFormat(), c.Format);
        pixels.SetPixel(2, 1, c.Color);
        const uchar* line = pixels.Bitmap()->constScanLine(1);
        // RGB32 stores one 32-bit value per pixel and the other formats listed here one 16-bit
        // value, so index 2 reaches column 2 in both.
        const uint32_t raw = c.Format == QImage::Format_RGB32 ? reinterpret_cast<const uint32_t*>(line)[2]
                                                              : reinterpret_cast<const uint16_t*>(line)[2];
        EXPECT_EQ(raw, c.Raw) << c.Format;
        EXPECT_EQ(pixels.Pixel(2, 1), c.ReadBack) << c.Format;
        // An untouched pixel is still white, so neither the format change nor the write disturbed
        // the rest of the image.
        EXPECT_EQ(pixels.Pixel(0, 0), clWhite) << c.Format;
    }
}

TEST(BitmapPixels, OtherFormatsGoThroughTheImagesPixelAccess)
{
    TBitmapPixels pixels(4, 4);
    pixels.SetPixelFormat(QImage::Format_ARGB32);
    pixels.SetPixel(1, 1, ColorFromRGB(9, 8, 7));
    EXPECT_EQ(pixels.Bitmap()->pixel(1, 1), qRgb(9, 8, 7));
    EXPECT_EQ(pixels.Pixel(1, 1), ColorFromRGB(9, 8, 7));

    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(250, 0, 0), qRgb(0, 0, 250)});
    indexed.fill(0);
    TBitmapPixels onIndexed(&indexed, true); // made 24-bit
    onIndexed.SetPixelFormat(QImage::Format_Indexed8);
    // The three-colour table has to be in place before the write, because the colour is matched
    // against the table in force. 200,10,30 is closest to 250,0,0, and that entry is what reads
    // back.
    onIndexed.Bitmap()->setColorTable(indexed.colorTable());
    onIndexed.SetPixel(2, 2, ColorFromRGB(200, 10, 30));
    EXPECT_EQ(onIndexed.Pixel(2, 2), ColorFromRGB(250, 0, 0));
}

TEST(BitmapPixels, WritesSystemColoursWithoutResolvingThem)
{
    TBitmapPixels pixels(2, 2);
    pixels.SetPixel(0, 0, clBtnFace); // 0xFF00000F: red byte 0x0F
    // TColor keeps red in its lowest byte. SetPixel copies the channel bytes as they are, unlike
    // ToARGB, which looks the colour up in the palette first.
    EXPECT_EQ(pixels.Bitmap()->pixel(0, 0), qRgb(0x0F, 0, 0));
}

TEST(BitmapPixels, AnUnsupportedFormatKeepsThePreviousOne)
{
    TBitmapPixels pixels(2, 2);
    pixels.SetPixelFormat(QImage::Format_RGB16);
    pixels.SetPixel(1, 1, clRed);
    // The refusal must come before anything changes: format and pixels are both checked
    // afterwards.
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { pixels.SetPixelFormat(QImage::Format_Invalid); },
                                             QStringLiteral("Pixel format is not supported")));
    EXPECT_EQ(pixels.PixelFormat(), QImage::Format_RGB16);
    EXPECT_EQ(pixels.Pixel(1, 1), clRed);
}

TEST(BitmapPixels, ANewSizeKeepsThePixelsAndDropsTheCachedRow)
{
    TBitmapPixels pixels(2, 2);
    pixels.SetPixel(1, 0, clBlue);
    pixels.SetWidth(5);
    EXPECT_EQ(pixels.Width(), 5);
    EXPECT_EQ(pixels.PixelFormat(), QImage::Format_RGB888);
    EXPECT_EQ(pixels.Pixel(1, 0), clBlue);
    // Columns gained by widening are filled with white, like a new bitmap.
    EXPECT_EQ(pixels.Pixel(4, 0), clWhite);
    // This row was in use before the resize, so a row pointer remembered from then would lead into
    // the old image data.
    pixels.SetPixel(4, 0, clRed);
    EXPECT_EQ(pixels.Bitmap()->pixel(4, 0), qRgb(255, 0, 0));
    // A height of 0 is allowed and must not lose the format, because growing again depends on it.
    pixels.SetHeight(0);
    EXPECT_EQ(pixels.Height(), 0);
    EXPECT_EQ(pixels.PixelFormat(), QImage::Format_RGB888);
    pixels.SetHeight(3);
    EXPECT_EQ(pixels.Pixel(4, 2), clWhite);
}

TEST(BitmapPixels, WritesNeverReachAnotherCopyOfTheImage)
{
    TBitmapPixels pixels(3, 3);
    pixels.SetPixel(0, 0, clRed);
    const QImage snapshot = *pixels.Bitmap(); // shares the data until one side writes
    // QImage shares its data between copies, so the accessor has to detach before writing. Going
    // through a remembered row pointer would change the snapshot too.
    pixels.SetPixel(1, 0, clBlue);            // same row as the cached one
    EXPECT_EQ(snapshot.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(pixels.Pixel(1, 0), clBlue);
    EXPECT_EQ(pixels.Bitmap()->pixel(1, 0), qRgb(0, 0, 255));
}

TEST(BitmapPixels, PositionsOutsideTheImageAreRefused)
{
    TBitmapPixels pixels(3, 2);
    // Each point lies one step beyond a different edge of the 3 by 2 image, whose last position is
    // 2,1.
    for (const QPoint p : {QPoint(-1, 0), QPoint(3, 0), QPoint(0, 2), QPoint(0, -1)}) {
        EXPECT_THROW(pixels.SetPixel(p.x(), p.y(), clRed), EArgumentOutOfRangeException);
        EXPECT_THROW(pixels.Pixel(p.x(), p.y()), EArgumentOutOfRangeException);
    }
    // A missing bitmap is refused on construction, before there is anything to access.
    EXPECT_THROW(TBitmapPixels(nullptr, false), EArgumentNilException);
}

TEST(BitmapPixels, CanvasDrawsOnTheSameImage)
{
    TBitmapPixels pixels(4, 4);
    pixels.Canvas().fillRect(QRect(0, 0, 2, 2), QColor(0, 255, 0));
    EXPECT_EQ(pixels.Pixel(1, 1), clLime);
    pixels.SetPixelFormat(QImage::Format_RGB32); // ends the painter before converting
    // Asking for the canvas again must give a painter on the converted image, while the green
    // drawn earlier survives the conversion.
    pixels.Canvas().fillRect(QRect(2, 2, 2, 2), QColor(0, 0, 255));
    EXPECT_EQ(pixels.Pixel(3, 3), clBlue);
    EXPECT_EQ(pixels.Pixel(1, 1), clLime);
}

TEST(GetWindowBitmap, PaintsTheWidgetAtOffsetOneOne)
{
    QWidget form;
    form.resize(30, 20);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(200, 0, 0));
    form.setPalette(palette);
    form.setAutoFillBackground(true);
    // The child marks the widget's top left corner, which makes the offset measurable and shows
    // that children are painted too.
    QWidget corner(&form);
    corner.setGeometry(0, 0, 5, 5);
    QPalette cornerPalette = corner.palette();
    cornerPalette.setColor(QPalette::Window, QColor(0, 0, 200));
    corner.setPalette(cornerPalette);
    corner.setAutoFillBackground(true);

    // The bitmap has the widget's size, but the content is shifted by one pixel. Row 0 and column
    // 0 stay white, the child's pixels 0 to 4 appear at 1 to 5, and the widget's last row and
    // column fall outside.
    const QImage bitmap = GetWindowBitmap(form);
    EXPECT_EQ(bitmap.size(), QSize(30, 20));
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(29, 0), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(1, 1), qRgb(0, 0, 200));
    EXPECT_EQ(bitmap.pixel(5, 5), qRgb(0, 0, 200));
    EXPECT_EQ(bitmap.pixel(6, 6), qRgb(200, 0, 0));
    EXPECT_EQ(bitmap.pixel(29, 19), qRgb(200, 0, 0));
}

} // namespace
