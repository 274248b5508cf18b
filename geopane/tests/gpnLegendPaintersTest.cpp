/*
 * Paints legends into small in-memory bitmaps and checks single pixels and whole areas against
 * positions worked out from the sizes passed in. The gradient tests compare the bar with the
 * colours its own calculator gives. The palette tests first check the list of text and colour
 * entries derived from a calculator, then paint fixed entry lists as rows or columns. The
 * horizontal layout test also asks the layout function for its rectangles and holds the painted
 * image against them, so the painter and the layout must be given the same arguments. Bitmaps
 * start white, which is how untouched pixels are recognised.
 */
#include "gpnGradientLegendPainter.h"
#include "gpnPaletteLegendPainter.h"

#include "TestSupport.h"
#include "TestValues.h"
#include "trvExceptions.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace gpn;
using trv::Color32;

namespace {

using trvtest::kBlack;
using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kGrey;
using trvtest::kRed;
using trvtest::kWhite;
// Shared by the painter calls and by the font metrics that predict label widths. Both must use one
// family and size, or the expected columns move away from the painted ones.
const QString kFont = QStringLiteral("Liberation Sans");

// Spans 0 to 100, so on a bar 100 pixels long one pixel is one unit of value. Red belongs to the
// minimum and blue to the maximum.
IGradientColorCalculatorPtr PainterRedToBlue()
{
    return TGradientColorCalculatorFactory::GetObject(0, 100,
                                                      trv::TGradientFactory::GetObject({kRed, kBlue}));
}

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // A QImage of a given size starts with undefined pixels, so without the fill the checks for
    // untouched white would be meaningless.
    image.fill(kWhite);
    return image;
}

// The area must lie inside the image. QRect::right() and bottom() name the last column and row,
// hence the inclusive loops: QRect(25, 0, 35, 101) covers x 25 to 59 and y 0 to 100. An empty area
// gives true.
bool AllPainterPixels(const QImage& image, const QRect& area, TColor32 color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != color)
                return false;
    return true;
}

TEST(GradientLegendPainterTest, VerticalBarHasTheMaximumAtTheTopAndAnOutline)
{
    const auto calc = PainterRedToBlue();
    // One row more than the 100 of the scale: the outline takes rows 0 and 100, and rows 1 to 99
    // show the gradient.
    QImage image = Blank(60, 101);
    GradientLegendPainter_Paint(&image, loVertical, 24, calc, 0, kGrey, kBlack, kBlack, kFont, 8, {}, "%.3f");
    // The bar is 24 wide and 100 high; row y has the colour at 1 - y / 100.
    for (int y : {1, 30, 50, 99})
        EXPECT_EQ(image.pixel(10, y), calc->GetGradient()->GetColor(1.0f - y / 100.0f)) << y;
    // A literal value, so the check does not rest on the calculator alone. At 0.99 of the way from
    // red to blue, red is 0.01 * 255 = 2.55, rounded to 3, and blue is 252.45, rounded to 252.
    EXPECT_EQ(image.pixel(10, 1), Color32(3, 0, 252));
    // Left, right, top and bottom edge, then the lower right corner. The right edge is at x = 24,
    // the bar width itself, so the bar with its outline takes 25 columns.
    for (const QPoint& p : {QPoint(0, 50), QPoint(24, 50), QPoint(10, 0), QPoint(10, 100), QPoint(24, 100)})
        EXPECT_EQ(image.pixel(p), kBlack) << p.x() << "," << p.y();
    // Without ticks nothing is drawn beside the bar.
    EXPECT_TRUE(AllPainterPixels(image, QRect(25, 0, 35, 101), kGrey));
}

TEST(GradientLegendPainterTest, HorizontalBarHasTheMinimumAtTheLeft)
{
    const auto calc = PainterRedToBlue();
    // Here the length runs along x, so column x has the colour at x / 100 with no reversal. The
    // bar is 16 thick, its lower outline is row 16, and the 23 rows from 17 to 39 lie outside it.
    QImage image = Blank(101, 40);
    GradientLegendPainter_Paint(&image, loHorizontal, 16, calc, 0, 0, kBlack, kBlack, kFont, 8, {}, "%.3f");
    for (int x : {1, 50, 99})
        EXPECT_EQ(image.pixel(x, 8), calc->GetGradient()->GetColor(x / 100.0f)) << x;
    EXPECT_EQ(image.pixel(50, 16), kBlack);
    // Background 0 leaves the image as it was.
    EXPECT_TRUE(AllPainterPixels(image, QRect(0, 17, 101, 23), kWhite));
}

// A gradient needs two stops to blend. With fewer, the painter must still draw the outlined box
// filled with the background, and must not throw even though ticks are asked for.
TEST(GradientLegendPainterTest, GradientsThatCannotColourDrawAPlainBox)
{
    for (int stops : {0, 1}) {
        SCOPED_TRACE(stops);
        auto gradient = trv::TGradientFactory::GetObject();
        // With 0 stops the gradient stays as the factory made it; with 1 it holds a single red
        // stop, and that red must not appear in the box.
        if (stops == 1)
            gradient->GetStops().emplace_back(kRed, 0.0f);
        const auto calc = TGradientColorCalculatorFactory::GetObject(0, 10, gradient);
        QImage image = Blank(40, 50);
        EXPECT_NO_THROW(GradientLegendPainter_Paint(&image, loVertical, 20, calc, AllTicks, kGrey, kBlack,
                                                    kBlack, kFont, 8, {}, "%.3f"));
        // The box is 20 wide on an image 50 high, so its outline is at x = 0 and 20 and at y = 0
        // and 49. The area tested is the interior, x 1 to 19 and y 1 to 48.
        EXPECT_TRUE(AllPainterPixels(image, QRect(1, 1, 19, 48), kGrey));
        EXPECT_EQ(image.pixel(0, 20), kBlack);
    }
    // No gradient at all, or no calculator.
    QImage image = Blank(40, 50);
    // In contrast to a gradient with too few stops, these two cases draw no outline: after both
    // calls the whole image is background.
    EXPECT_NO_THROW(GradientLegendPainter_Paint(&image, loVertical, 20,
                                                TGradientColorCalculatorFactory::GetObject(), AllTicks, kGrey,
                                                kBlack, kBlack, kFont, 8, {}, "%.3f"));
    EXPECT_NO_THROW(GradientLegendPainter_Paint(&image, loVertical, 20, nullptr, AllTicks, kGrey, kBlack,
                                                kBlack, kFont, 8, {}, "%.3f"));
    EXPECT_TRUE(AllPainterPixels(image, image.rect(), kGrey));
}

TEST(GradientLegendPainterTest, MarksInsideTheRangeAreCircles)
{
    const auto calc = PainterRedToBlue();
    QImage image = Blank(30, 101);
    // The fields used here are shape, value, two colours and spacing. The radius is half the bar's
    // width less the spacing, 12 - 2 = 10, and the centre's row is 100 minus the value.
    const TGradientLegendMarkArray marks{
        {mtCircle, 50, kGreen, kGreen, 2},  // centre (12, 50), radius 10
        {mtCircle, 100, kGreen, kGreen, 2}, // at Max: skipped
        {mtCircle, 0, kGreen, kGreen, 2},   // at Min: skipped
        {mtCircle, 10, kWhite, kWhite, 50}, // spacing beyond half the bar: radius 2 at (12, 90)
    };
    GradientLegendPainter_Paint(&image, loVertical, 24, calc, 0, kGrey, kBlack, kBlack, kFont, 8, marks,
                                "%.3f");
    EXPECT_EQ(image.pixel(12, 50), kGreen);
    // Seven rows above the centre at y = 50, so inside a radius of 10 but outside a much smaller
    // circle.
    EXPECT_EQ(image.pixel(12, 43), kGreen);
    // A mark at Max would have its centre at y = 0 and cover this pixel with green; the gradient's
    // own colour shows that it was skipped. The next check does the same for Min at the other end.
    EXPECT_EQ(image.pixel(12, 1), calc->GetGradient()->GetColor(0.99f));
    EXPECT_EQ(image.pixel(12, 99), calc->GetGradient()->GetColor(0.01f));
    EXPECT_EQ(image.pixel(12, 90), kWhite);
    // Four rows above the small circle's centre at y = 90, beyond its radius of 2, so the gradient
    // shows again: (100 - 86) / 100 = 0.14.
    EXPECT_EQ(image.pixel(12, 86), calc->GetGradient()->GetColor(0.14f));
}

TEST(PaletteLegendPainterTest, BasicPaletteEntries)
{
    // With the last argument true, the first item stands for missing data and takes no share of
    // the range. The other two split 0 to 10 between them, 5 each.
    const auto calc = TBasicPaletteColorCalculatorFactory::GetObject(
        trv::TValueRange::Create(0, 10), {{"", kGrey}, {"", kRed}, {"", kBlue}}, true);
    EXPECT_EQ(
        PaletteLegendPainter_GetItems(calc),
        (TPaletteValueColorItems{{"NODATA", kGrey}, {"0.000 - 5.000", kRed}, {"5.000 - 10.000", kBlue}}));
    // A named item keeps its name but still moves the range on.
    const auto named = TBasicPaletteColorCalculatorFactory::GetObject(
        trv::TValueRange::Create(0, 3), {{"Dry", kRed}, {"", kGreen}, {"", kBlue}}, false);
    {
        // The block limits the comma to this one check. Entry texts follow the global number
        // format, so a comma left in place would break tests that expect "5.000".
        trv::TFormatSettingsGuard guard;
        trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
        EXPECT_EQ(
            PaletteLegendPainter_GetItems(named),
            (TPaletteValueColorItems{{"Dry", kRed}, {"1,000 - 2,000", kGreen}, {"2,000 - 3,000", kBlue}}));
    }
    // With the only item used for missing data, no items are left to divide the range among. The
    // list must still hold that one entry.
    const auto onlyNoData =
        TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(0, 3), {{"", kGrey}}, true);
    EXPECT_EQ(PaletteLegendPainter_GetItems(onlyNoData), (TPaletteValueColorItems{{"NODATA", kGrey}}));
    EXPECT_TRUE(PaletteLegendPainter_GetItems(TBasicPaletteColorCalculatorFactory::GetObject()).empty());
}

TEST(PaletteLegendPainterTest, ColorClassEntries)
{
    // Colour classes carry their own bounds, so nothing is divided here: a named class shows its
    // name, an unnamed one its bounds with three decimals.
    const auto calc =
        TColorClassCalculatorFactory::GetObject(TColorClassArray{{"Wet", 0, 5, kBlue}, {"", 5, 10, kRed}});
    EXPECT_EQ(PaletteLegendPainter_GetItems(calc),
              (TPaletteValueColorItems{{"Wet", kBlue}, {"5.000 - 10.000", kRed}}));
    EXPECT_TRUE(PaletteLegendPainter_GetItems(TColorClassCalculatorFactory::GetObject()).empty());
    // The height is the box plus the margin above and below plus the spacing: 16 + 2 * 2 + 0 = 20,
    // and 10 + 2 * 3 + 4 = 20.
    EXPECT_EQ(PaletteLegendPainter_GetItemHeight(16, 2, 0), 20);
    EXPECT_EQ(PaletteLegendPainter_GetItemHeight(10, 3, 4), 20);
}

// The three colours differ, so a swapped or shifted entry shows up in a pixel. The filter test
// relies on entry 2 being the blue one.
const TPaletteValueColorItems kThree{{"Dry", kRed}, {"Normal", kGreen}, {"Wet", kBlue}};

TEST(PaletteLegendPainterTest, VerticalRowsOfFramedBoxes)
{
    QImage image = Blank(80, 70);
    // Box 16, gap 8, spacing 3, margin 2: rows of 23 pixels.
    PaletteLegendPainter_Paint(&image, loVertical, kThree, 16, 8, 3, 2, kBlack, kFont, 8, kBlack, nullptr);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // A row is 16 + 2 * 2 + 3 = 23 high and its box starts one margin down, so the boxes begin
        // at y = 2, 25 and 48. The last ends at 63, within the 70 rows.
        const int top = k * 23 + 2;
        // The box covers x 2 to 17 with its frame, which leaves an interior of 14 by 14 starting
        // at x = 3.
        EXPECT_TRUE(AllPainterPixels(image, QRect(3, top + 1, 14, 14), kThree[size_t(k)].Color));
        EXPECT_EQ(image.pixel(2, top), kBlack);
        EXPECT_EQ(image.pixel(17, top + 15), kBlack);
        // First pixel of the gap between box and label, so the frame is not wider than 16. The
        // next check looks just above the box.
        EXPECT_EQ(image.pixel(18, top + 8), kWhite);
        EXPECT_EQ(image.pixel(2, top - 1), kWhite);
    }
}

TEST(PaletteLegendPainterTest, HorizontalRowAlternatesLabelsAboveAndBelow)
{
    QImage image = Blank(200, 60);
    PaletteLegendPainter_Paint(&image, loHorizontal, kThree, 12, 8, 4, 2, kBlack, kFont, 8, kBlack, nullptr);
    QFont font(kFont);
    font.setPointSize(8);
    // Measured for the image as paint device, since a size in points becomes pixels through the
    // device's resolution.
    const QFontMetrics metrics(font, &image);
    int widest = 0;
    for (const auto& item : kThree)
        widest = std::max(widest, metrics.horizontalAdvance(item.Text));
    // Each column holds the box or the widest label, whichever is wider, plus the spacing of 4.
    const int column = std::max(12, widest) + 4;
    // Centres the three columns on the 200 pixel width. An odd column gives a half: 37 gives 100 -
    // 55.5 = 44.5, and nearbyint takes it to the even 44 in the default rounding mode. Another
    // rounding rule could miss the painted box by a pixel.
    const int origin = int(std::nearbyint(100 - column * 1.5));
    const int boxTop = 2 + metrics.height();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The box is centred in its column: half a column in, less half the box of 12. With a
        // column of 37 and k = 0 this is 18.5 - 6 = 12.5, rounded to 12.
        const int left = origin + int(std::nearbyint(column * k + column / 2.0 - 6));
        EXPECT_TRUE(AllPainterPixels(image, QRect(left + 1, boxTop + 1, 10, 10), kThree[size_t(k)].Color));
        EXPECT_EQ(image.pixel(left, boxTop), kBlack);
        EXPECT_EQ(image.pixel(left + 11, boxTop + 11), kBlack);
    }
    // Labels of entries 0 and 2 lie above the boxes, of entry 1 below them:
    // the band above entry 1's box and below entries 0 and 2 stays clear.
    EXPECT_TRUE(AllPainterPixels(image, QRect(origin + column, 0, column, boxTop), kWhite));
    // The box ends at boxTop + 11, so starting at boxTop + 14 keeps clear of the frame and looks
    // just at the space a lower label would use.
    EXPECT_TRUE(AllPainterPixels(image, QRect(origin, boxTop + 14, column, 60 - boxTop - 14), kWhite));
    EXPECT_TRUE(
        AllPainterPixels(image, QRect(origin + 2 * column, boxTop + 14, column, 60 - boxTop - 14), kWhite));
}

// Nine classes with long labels, each in its own colour, like a rainfall
// legend in a narrow panel.
TPaletteValueColorItems NineClasses()
{
    TPaletteValueColorItems items;
    const QStringList labels{"less than 10 mm", "10 - 25 mm",   "25 - 50 mm",
                             "50 - 75 mm",      "75 - 100 mm",  "100 - 150 mm",
                             "150 - 200 mm",    "200 - 400 mm", "more than 400 mm"};
    // The last of the nine, k = 8, gets 220, 40, 120. A tenth label would still fit a byte per
    // channel, but at k = 10 red would be 270 and wrap round.
    for (int k = 0; k < labels.size(); ++k)
        items.push_back(
            {labels[k], Color32(uint8_t(20 + 25 * k), uint8_t(200 - 20 * k), uint8_t(40 + 10 * k))});
    return items;
}

TEST(PaletteLegendPainterTest, HorizontalLegendStaysInsideItsBitmapWithLabelsApart)
{
    const TPaletteValueColorItems items = NineClasses();
    QFont font(kFont);
    font.setPointSize(8);
    const QImage probe = Blank(10, 10);
    const QFontMetrics metrics(font, &probe);
    int widest = 0;
    for (const auto& item : items)
        widest = std::max(widest, metrics.horizontalAdvance(item.Text));
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    // Two label rows, the box of 12, a margin of 2 above and below, and 2 rows to spare.
    const int height = 2 * metrics.height() + 12 + 2 * 2 + 2;
    // Spacing 4, and 0 as the legend on the map passes. Exactly fitting, one
    // pixel short, half as wide (every label still fits on the two rows),
    // and so narrow that the rows cannot hold all their labels (fewer
    // entries are labelled, each label whole).
    for (const int spacing : {4, 0}) {
        // The width at which each entry's column can hold the widest label. At half of this the
        // labels still fit, because neighbours sit on different rows and each may reach across two
        // columns.
        const int natural = (widest + spacing) * int(items.size());
        for (const int width : {natural, natural - 1, natural / 2 + 1, widest + 10}) {
            const bool all = width != widest + 10;
            SCOPED_TRACE(QStringLiteral("spacing %1, width %2").arg(spacing).arg(width).toStdString());
            QImage image = Blank(width, height);
            PaletteLegendPainter_Paint(&image, loHorizontal, items, 12, 8, spacing, 2, kBlack, kFont, 8,
                                       kBlack, nullptr);
            // Given the same width, entries and sizes as the paint call above; the checks that
            // follow compare the two.
            const TPaletteLegendCells cells =
                PaletteLegendPainter_GetHorizontalLayout(width, metrics, items, 12, spacing, 2);
            ASSERT_EQ(cells.size(), items.size());
            // Starts below zero so that a first box at x = 0 passes the strictly increasing check.
            int lastLeft = -1;
            std::vector<size_t> labelled;
            // Keyed by the label's top edge, which separates the upper row from the lower without
            // knowing either position.
            std::map<int, std::vector<QRect>> rows;
            for (size_t k = 0; k < cells.size(); ++k) {
                SCOPED_TRACE(k);
                const QRect& box = cells[k].Box;
                EXPECT_TRUE(image.rect().contains(box));
                EXPECT_GT(box.left(), lastLeft);
                lastLeft = box.left();
                // The box is painted where the layout puts it.
                EXPECT_TRUE(AllPainterPixels(image, box.adjusted(1, 1, -1, -1), items[k].Color));
                EXPECT_EQ(image.pixel(box.topLeft()), kBlack);
                EXPECT_EQ(image.pixel(box.bottomRight()), kBlack);
                // A label is whole or left out, never cut.
                const QString& text = cells[k].Text;
                if (text.isEmpty()) {
                    EXPECT_TRUE(cells[k].Label.isEmpty());
                    continue;
                }
                EXPECT_EQ(text, items[k].Text);
                labelled.push_back(k);
                EXPECT_EQ(cells[k].Label.width(), metrics.horizontalAdvance(text));
                EXPECT_TRUE(image.rect().contains(cells[k].Label)) << cells[k].Label.left();
                rows[cells[k].Label.top()].push_back(cells[k].Label);
            }
            // Labelled: every entry while there is room, else every n-th
            // from the first, taking the rows above and below in turn.
            ASSERT_GE(labelled.size(), 2u);
            const size_t stride = labelled[1];
            EXPECT_EQ(stride == 1, all);
            for (size_t j = 0; j < labelled.size(); ++j)
                EXPECT_EQ(labelled[j], j * stride);
            // No further entry could have been labelled: with labels at 0, 3 and 6 the next would
            // be 9, past the last index 8.
            EXPECT_GT(labelled.back() + stride, items.size() - 1);
            EXPECT_EQ(rows.size(), 2u);
            // On each row, at least a space (or the spacing) between labels.
            for (auto& [top, labels] : rows) {
                // The gap check compares neighbours, so the labels have to be in order from left
                // to right.
                std::sort(labels.begin(), labels.end(),
                          [](const QRect& A, const QRect& B) { return A.left() < B.left(); });
                // The end is taken as left + width because QRect::right() is one less. A label at
                // 10 of width 30 ends before 40, and one at 44 leaves a gap of 4. With spacing 0
                // the width of a space is the smallest gap allowed.
                for (size_t j = 1; j < labels.size(); ++j)
                    EXPECT_GE(labels[j].left() - (labels[j - 1].left() + labels[j - 1].width()),
                              std::max(space, spacing))
                        << top;
            }
            // Nothing is drawn outside the boxes and the label rectangles.
            QImage outside = image;
            QPainter cover(&outside);
            for (const TPaletteLegendCell& cell : cells) {
                cover.fillRect(cell.Box, QColor::fromRgba(kWhite));
                cover.fillRect(cell.Label.adjusted(-1, 0, 1, 0), QColor::fromRgba(kWhite));
            }
            // The painter must let go of the image before its pixels are read.
            cover.end();
            EXPECT_TRUE(AllPainterPixels(outside, outside.rect(), kWhite));
        }
    }
}

TEST(PaletteLegendPainterTest, FilterAndMissingBitmap)
{
    // One image serves both paints: the first, whose filter refuses each entry, has to leave it
    // white for the second.
    QImage image = Blank(80, 70);
    PaletteLegendPainter_Paint(&image, loVertical, kThree, 16, 8, 0, 2, kBlack, kFont, 8, kBlack,
                               [](int, const TPaletteValueColorItem&) { return false; });
    EXPECT_TRUE(AllPainterPixels(image, image.rect(), kWhite));
    // Keeping only entry 2: it takes the first row.
    PaletteLegendPainter_Paint(&image, loVertical, kThree, 16, 8, 0, 2, kBlack, kFont, 8, kBlack,
                               [](int index, const TPaletteValueColorItem&) { return index == 2; });
    // With spacing 0 a row is 20 high, so the first box covers y 2 to 17 and a second would cover
    // 22 to 37. Blue at y = 10 and white at y = 30 mean that refused entries take no row, while
    // the filter still sees the index in the full list.
    EXPECT_EQ(image.pixel(10, 10), kBlue);
    EXPECT_EQ(image.pixel(10, 30), kWhite);
    // Caught by hand because the exception's method and argument names are checked as well as its
    // type.
    try {
        PaletteLegendPainter_Paint(nullptr, loVertical, kThree, 16, 8, 0, 2, kBlack, kFont, 8, kBlack,
                                   nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const trv::EExArgumentNilException& e) {
        EXPECT_EQ(e.TypeAndMethod(), QStringLiteral("PaletteLegendPainter_Paint"));
        EXPECT_EQ(e.ArgName(), QStringLiteral("Bitmap"));
    }
}

} // namespace
