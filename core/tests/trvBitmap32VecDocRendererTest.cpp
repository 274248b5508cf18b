/*
 * Renders small vector documents into images and compares single pixels, whole images or the
 * extent of the drawn text with expected values. Most tests build a document, add items to it,
 * hand it to a renderer and read back the resulting image. The number mapping is also tested
 * directly, since it carries design coordinates over to the target size. Expected positions are
 * mostly chosen so that shape edges fall on whole pixels, which allows exact colour comparison;
 * text is antialiased and gets a tolerance instead.
 */
#include "trvBitmap32VecDocRenderer.h"
#include "TestSupport.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <cmath>
#include <typeinfo>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kRed;
TColor32 Pixel(const QImage& Image, int X, int Y)
{
    return Image.pixel(X, Y);
}

// Stops at the first pixel that differs. An image without pixels would pass, so callers need one
// with a real size.
bool AllPixelsAre(const QImage& Image, TColor32 Color)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Pixel(Image, x, y) != Color)
                return false;
    return true;
}

// QImage leaves its memory uninitialised, so the fill is needed before a test can read an
// untouched pixel as 0.
QImage BlankImage(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_ARGB32);
    Image.fill(0u);
    return Image;
}

// --- Mapping ----------------------------------------------------------------

struct Mapping
{
    TVecNum Num;
    int32_t Design;
    int32_t Bitmap;
    float Expected;
};

class MapNumber : public ::testing::TestWithParam<Mapping>
{
};

TEST_P(MapNumber, ScalesFromTheDesignSize)
{
    const Mapping& c = GetParam();
    // Pixel values scale by Bitmap / Design, so 42 on a 512 design becomes 42 * 128 / 512 = 10.5
    // on a 128 bitmap. Percentages are taken from the bitmap alone: 25% of 200 is 50 even with a
    // design size of 0.
    EXPECT_FLOAT_EQ(TBitmap32VecDocRenderer::MapNum(c.Num, c.Design, c.Bitmap), c.Expected);
}

// A 512 x 512 document drawn at 256 x 128.
INSTANTIATE_TEST_SUITE_P(Numbers, MapNumber,
                         ::testing::Values(Mapping{VecNum(256.f), 512, 256, 128},
                                           Mapping{VecNum(256.f), 512, 128, 64},
                                           Mapping{VecNum(QStringLiteral("50%")), 512, 256, 128},
                                           Mapping{VecNum(QStringLiteral("50%")), 512, 128, 64},
                                           Mapping{VecNum(QStringLiteral("25%")), 0, 200, 50},
                                           Mapping{VecNum(42.f), 512, 128, 10.5f}));

// TEST uses MapNumber only as a suite name and does not derive from the fixture above. The
// parameterised cases are registered under Numbers/MapNumber, so the two do not clash.
TEST(MapNumber, FailsForANumberWithoutParts)
{
    EXPECT_TRUE(
        ThrowsWithMessage<EInvalidOperation>([] { TBitmap32VecDocRenderer::MapNum(TVecNum(), 512, 256); },
                                             "VecNum is missing Px and Pcnt values"));
}

TEST(MapNumber, PixelsNeedADesignSize)
{
    // Scaling a pixel value divides by the design size, so 0 has to be refused here, although a
    // percentage accepts it.
    EXPECT_THROW(TBitmap32VecDocRenderer::MapNum(VecNum(10.f), 0, 256), EInvalidOperation);
}

TEST(Renderer, DrawsDesignPixelsScaledToTheTarget)
{
    TVectorDoc doc(512, 512);
    doc.Add(std::make_unique<TPolygonItem>(&doc))
        .SetPoints(QStringLiteral("256,256 512,256 512,512 256,512"))
        .SetFillColor(kRed);
    TBitmap32VecDocRenderer renderer(&doc);
    QImage image = BlankImage(256, 128);
    renderer.Render(image);

    // The axes scale separately: x = 256 becomes 128, while y = 256 becomes 64. These four samples
    // sit on both sides of the square's left and top edges and at its far corner, so an error of
    // one pixel shows up.
    EXPECT_EQ(Pixel(image, 128, 64), kRed);
    EXPECT_EQ(Pixel(image, 255, 127), kRed);
    EXPECT_EQ(Pixel(image, 127, 64), 0u);
    EXPECT_EQ(Pixel(image, 128, 63), 0u);
}

// --- Polygons ---------------------------------------------------------------

struct PolygonCase
{
    const char* Name;
    bool Fill;
    bool Stroke;
    int32_t StrokeSize;
    TColor32 Inside; // well inside the outline
    TColor32 OnEdge; // under the outline, just outside the filled area
    TColor32 Corner; // the outer corner of a mitred join
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter, so it has to stay in the same namespace as the struct.
void PrintTo(const PolygonCase& c, std::ostream* os)
{
    *os << c.Name;
}

class PolygonDrawing : public ::testing::TestWithParam<PolygonCase>
{
};

TEST_P(PolygonDrawing, FillsAndOutlinesAsColoured)
{
    const PolygonCase& c = GetParam();
    TVectorDoc doc(32, 32);
    TPolygonItem& square = doc.Add(std::make_unique<TPolygonItem>(&doc));
    square.SetPoints(QStringLiteral("4,4 28,4 28,28 4,28"));
    // Colours are set only when the row asks for them, because an item without a fill or stroke
    // colour is expected to leave that part undrawn.
    if (c.Fill)
        square.SetFillColor(kRed);
    if (c.Stroke)
        square.SetStrokeColor(kBlue).SetStrokeSize(c.StrokeSize);
    const QImage image = TBitmap32VecDocRenderer(&doc).Render();

    EXPECT_EQ(Pixel(image, 16, 16), c.Inside);
    // A stroke of 2 centred on x = 4 covers 3 to 5, so pixel column 3 is fully painted and column
    // 1 stays empty. Pixel (3, 3) is filled completely only if the join is mitred; a bevelled or
    // round join would cut it.
    EXPECT_EQ(Pixel(image, 3, 16), c.OnEdge);
    EXPECT_EQ(Pixel(image, 3, 3), c.Corner);
    EXPECT_EQ(Pixel(image, 1, 16), 0u);
    EXPECT_EQ(Pixel(image, 30, 30), 0u);
}

// In Qt a pen of width 0 still draws a line one pixel wide. The last row therefore requires that a
// stroke size of 0 gives no outline at all.
INSTANTIATE_TEST_SUITE_P(Colours, PolygonDrawing,
                         ::testing::Values(PolygonCase{"fill and stroke", true, true, 2, kRed, kBlue, kBlue},
                                           PolygonCase{"fill only", true, false, 2, kRed, 0, 0},
                                           PolygonCase{"stroke only", false, true, 2, 0, kBlue, kBlue},
                                           PolygonCase{"neither", false, false, 2, 0, 0, 0},
                                           PolygonCase{"stroke of width 0", true, true, 0, kRed, 0, 0}));

TEST(PolygonDrawing, FillsWithTheAlternateRule)
{
    // A five-pointed star drawn in one stroke: its centre is covered twice
    // and stays empty; its points are filled.
    TVectorDoc doc(100, 100);
    TNumPoints star;
    // Steps of 144 degrees visit every second corner and close after two full turns. Starting at
    // -90 degrees puts the first tip at the top, since y grows downwards: (50, 5).
    for (int k = 0; k < 5; ++k) {
        const double angle = (-90.0 + 144.0 * k) * M_PI / 180.0;
        star.push_back(TNumPoint::Create(VecNum(float(50 + 45 * std::cos(angle))),
                                         VecNum(float(50 + 45 * std::sin(angle)))));
    }
    doc.Add(std::make_unique<TPolygonItem>(&doc)).SetPoints(star).SetFillColor(kGreen);
    const QImage image = TBitmap32VecDocRenderer(&doc).Render();

    // The winding rule would fill the centre, because the outline goes round it twice. The upper
    // tip reaches from y = 5 to about y = 36, where the inner pentagon starts, so (50, 20) lies in
    // a part covered once.
    EXPECT_EQ(Pixel(image, 50, 50), 0u);
    EXPECT_EQ(Pixel(image, 50, 20), kGreen);
}

TEST(PolygonDrawing, WithoutPointsDrawsNothing)
{
    TVectorDoc doc(8, 8);
    doc.Add(std::make_unique<TPolygonItem>(&doc)).SetFillColor(kRed).SetStrokeColor(kBlue).SetStrokeSize(3);
    EXPECT_TRUE(AllPixelsAre(TBitmap32VecDocRenderer(&doc).Render(), 0u));
}

// --- Clear, rendering order and failures ------------------------------------

TEST(Renderer, ClearSetsEveryPixelWithoutBlending)
{
    TVectorDoc doc(5, 4);
    doc.Add(std::make_unique<TClearItem>(&doc)).SetColor(kRed);
    // The second colour is half transparent on purpose: blended over the red it would give another
    // value, while a plain overwrite leaves exactly 0x80123456.
    doc.Add(std::make_unique<TClearItem>(&doc)).SetColor(0x80123456u);
    // This format has no alpha channel, so the expected pixels could not be stored in it. Render
    // has to replace the caller's image with an ARGB32 one, which the format check below confirms.
    QImage image(10, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    TBitmap32VecDocRenderer(&doc).Render(image);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(AllPixelsAre(image, 0x80123456u));
}

TEST(Renderer, RenderMakesATransparentImageOfTheDesignSize)
{
    TVectorDoc doc(20, 10);
    doc.Add(std::make_unique<TPolygonItem>(&doc))
        .SetPoints(QStringLiteral("50%,0 100%,0 100%,100% 50%,100%"))
        .SetFillColor(kBlue);
    const QImage image = TBitmap32VecDocRenderer(&doc).Render();
    EXPECT_EQ(image.size(), QSize(20, 10));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    // 50% of the design width of 20 is 10, so column 9 is the last empty one and column 10 the
    // first blue one.
    EXPECT_EQ(Pixel(image, 9, 5), 0u);
    EXPECT_EQ(Pixel(image, 10, 5), kBlue);
}

TEST(Renderer, WithoutDocumentFails)
{
    TBitmap32VecDocRenderer renderer;
    QImage image = BlankImage(4, 4);
    EXPECT_TRUE(
        ThrowsWithMessage<EInvalidOperation>([&] { renderer.Render(image); }, "VectorDoc not initialized"));
    try {
        renderer.Render();
        ADD_FAILURE() << "nothing was thrown";
    } catch (const Exception& e) {
        // The handler would also accept derived classes such as EInvalidOperation. Comparing the
        // type ids shows that the overload without an image throws exactly Exception, unlike the
        // one above.
        EXPECT_EQ(typeid(e), typeid(Exception));
        EXPECT_STREQ(e.what(), "VectorDoc not initialized");
    }
}

TEST(Renderer, SkipsCommandsOfOtherKinds)
{
    TVectorDoc doc(4, 4);
    // Items of the general kinds carry colours but have nothing to draw. They stand before and
    // after the clear, so the green result shows that they neither stop the run nor paint over it.
    doc.Add(std::make_unique<TVectorItem>(&doc)).SetFillColor(kRed).SetStrokeColor(kRed).SetStrokeSize(9);
    doc.Add(std::make_unique<TRelativeVectorItem>(&doc)).SetFillColor(kRed);
    doc.Add(std::make_unique<TClearItem>(&doc)).SetColor(kGreen);
    doc.Add(std::make_unique<TVectorItem>(&doc)).SetFillColor(kRed);
    EXPECT_TRUE(AllPixelsAre(TBitmap32VecDocRenderer(&doc).Render(), kGreen));
}

TEST(Renderer, StopsAtTheFirstFailingCommandKeepingEarlierDrawing)
{
    TVectorDoc doc(8, 8);
    doc.Add(std::make_unique<TClearItem>(&doc)).SetColor(kRed);
    TPolygonItem& broken = doc.Add(std::make_unique<TPolygonItem>(&doc));
    // The second point has an x with neither pixels nor a percentage, so mapping fails in the
    // middle of the outline.
    broken.SetPoints({TNumPoint::Create(VecNum(0.f), VecNum(0.f)), TNumPoint::Create(TVecNum(), VecNum(8.f)),
                      TNumPoint::Create(VecNum(8.f), VecNum(8.f))});
    broken.SetFillColor(kBlue);
    doc.Add(std::make_unique<TClearItem>(&doc)).SetColor(kGreen);

    QImage image = BlankImage(8, 8);
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([&] { TBitmap32VecDocRenderer(&doc).Render(image); },
                                                     "VecNum is missing Px and Pcnt values"));
    // Red everywhere means that the first clear was kept, that no part of the broken polygon was
    // painted and that the last clear was not reached.
    EXPECT_TRUE(AllPixelsAre(image, kRed));
}

// --- Text -------------------------------------------------------------------

struct InkBox
{
    // These start values lose every comparison, so the first inked pixel sets all four sides. That
    // is also why checking Right alone is enough to detect an empty box.
    int Left = INT_MAX, Top = INT_MAX, Right = -1, Bottom = -1; // inclusive
    bool Empty() const { return Right < 0; }
};

InkBox FindInk(const QImage& Image)
{
    InkBox box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qAlpha(Image.pixel(x, y)) != 0) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

bool HasPixel(const QImage& Image, TColor32 Color)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Pixel(Image, x, y) == Color)
                return true;
    return false;
}

struct RendererTextCase
{
    const char* Name;
    const char* X;
    const char* Y;
    THAlign HAlign;
    TVAlign VAlign;
    int32_t FontSize; // -1: 84 design pixels high
    float TargetX;    // the position on the 256 x 256 target
    float TargetY;
};

void PrintTo(const RendererTextCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TextPlacement : public ::testing::TestWithParam<RendererTextCase>
{
};

// The text's box is measured here with the same font; the drawn glyph must lie
// inside the box placed at the rounded, aligned position, with the glyph's
// height that of the font's capitals.
TEST_P(TextPlacement, PutsTheAlignedBoxAtThePosition)
{
    const RendererTextCase& c = GetParam();
    // The colour is opaque, so a fully covered pixel holds exactly this value even though the
    // glyph's edges are blended.
    const TColor32 ink = 0xFF204060u;
    TVectorDoc doc(512, 512);
    TTextItem& item = doc.Add(std::make_unique<TTextItem>(&doc));
    item.SetText(QStringLiteral("W")).SetFont(QStringLiteral("Arial"), c.FontSize);
    item.SetPos(VecNum(QString::fromUtf8(c.X)), VecNum(QString::fromUtf8(c.Y)))
        .SetSize(VecNum(0.f), VecNum(84.f))
        .SetAlign(c.HAlign, c.VAlign);
    item.SetFillColor(ink);
    QImage image = BlankImage(256, 256);
    TBitmap32VecDocRenderer(&doc).Render(image);

    QFont font(QStringLiteral("Arial"));
    if (c.FontSize == -1)
        font.setPixelSize(42);
    else
        font.setPointSize(c.FontSize);
    // Passing the image makes the metrics use its resolution, which decides how many pixels a size
    // in points takes.
    const QFontMetrics metrics(font, &image);
    const float w = float(metrics.horizontalAdvance(QStringLiteral("W")));
    const float h = float(metrics.height());
    // Centring moves the box back by half its size, and right or bottom alignment by all of it: a
    // target of 256 with haRight puts the left edge at 256 - w.
    float x = c.TargetX - (c.HAlign == haCenter ? w / 2 : c.HAlign == haRight ? w : 0);
    float y = c.TargetY - (c.VAlign == vaCenter ? h / 2 : c.VAlign == vaBottom ? h : 0);
    // Rounding comes after the alignment shift, and by default nearbyint takes halves to the even
    // number. In the row with points, y = 25.6 becomes 26.
    const int left = int(std::nearbyint(x));
    const int top = int(std::nearbyint(y));

    const InkBox box = FindInk(image);
    // An empty box still holds its start values, so the comparisons below would mean nothing; the
    // assertion ends the test first.
    ASSERT_FALSE(box.Empty());
    const int slack = 1; // antialiased edges
    EXPECT_GE(box.Left, left - slack);
    EXPECT_LE(box.Right, left + int(w) - 1 + slack);
    EXPECT_GE(box.Top, top - slack);
    EXPECT_LE(box.Bottom, top + metrics.ascent() - 1 + slack); // "W" sits on the baseline
    EXPECT_NEAR(box.Bottom - box.Top + 1, metrics.capHeight(), 2);
    // The glyph spans most of its advance: a box off by an alignment shift
    // could not hold it.
    EXPECT_GE(box.Right - box.Left + 1, int(w * 0.8f));
    EXPECT_TRUE(HasPixel(image, ink));
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, TextPlacement,
    ::testing::Values(RendererTextCase{"centre top", "256", "0", haCenter, vaTop, -1, 128, 0},
                      RendererTextCase{"left top", "0", "0", haLeft, vaTop, -1, 0, 0},
                      RendererTextCase{"right bottom", "512", "512", haRight, vaBottom, -1, 256, 256},
                      RendererTextCase{"centre centre", "50%", "50%", haCenter, vaCenter, -1, 128, 128},
                      RendererTextCase{"left centre", "100px", "300", haLeft, vaCenter, -1, 50, 150},
                      RendererTextCase{"points, right top", "100%", "10%", haRight, vaTop, 20, 256, 25.6f}));

TEST(TextDrawing, NeedsTextAndAFillColour)
{
    TVectorDoc doc(64, 64);
    // The first item has text but only a stroke colour, the second a fill colour but no text. Each
    // lacks one of the two things needed, so the image stays blank.
    doc.Add(std::make_unique<TTextItem>(&doc))
        .SetText(QStringLiteral("N"))
        .SetFont(QStringLiteral("Arial"), 12)
        .SetPos(VecNum(0.f), VecNum(0.f))
        .SetStrokeColor(kRed);
    doc.Add(std::make_unique<TTextItem>(&doc))
        .SetFont(QStringLiteral("Arial"), 12)
        .SetPos(VecNum(0.f), VecNum(0.f))
        .SetFillColor(kRed);
    EXPECT_TRUE(AllPixelsAre(TBitmap32VecDocRenderer(&doc).Render(), 0u));
}

TEST(TextDrawing, AHeightlessPixelFontFailsLikeAnyNumber)
{
    TVectorDoc doc(64, 64);
    TTextItem& item = doc.Add(std::make_unique<TTextItem>(&doc));
    // A font size of -1 takes the size from the item's height. No size is set here, so that height
    // is a number without parts and fails in the mapping.
    item.SetText(QStringLiteral("N")).SetFont(QStringLiteral("Arial"), -1).SetPos(VecNum(0.f), VecNum(0.f));
    item.SetFillColor(kRed);
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([&] { TBitmap32VecDocRenderer(&doc).Render(); },
                                                     "VecNum is missing Px and Pcnt values"));
}

} // namespace
