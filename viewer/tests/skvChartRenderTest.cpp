/*
 * Checks chart series, the data range, the layout and the drawn picture against worked-out
 * numbers. The render tests fill a TChartData, hand it to a TChartRender with SetData, and then
 * ask for its range or layout, or draw into a QImage and read the pixels back. Where a chart is
 * drawn, the places to look come from GetLayout for the same image size and from MapValue, so a
 * change to the drawing that is not matched there makes the pixel checks miss. Text is sought with
 * metrics of the render's own fonts, so no text width is written down as a number.
 */
#include "skvChartRender.h"
#include "TestSupport.h"

#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace skv;

namespace {

// QImage::pixel returns the alpha byte too, so colours compared with it need the leading FF.
const QRgb White = 0xFFFFFFFF;
const QRgb Red = 0xFFFF0000;
const QRgb Blue = 0xFF0000FF;
const QRgb Black = 0xFF000000;

QFont BaseFont()
{
    return QFont(QStringLiteral("Liberation Sans"), 10);
}

QImage NewImage(int W = 640, int H = 420)
{
    // A QImage made this way starts with undefined pixels, so the checks for White also depend on
    // Render painting the whole background first.
    return QImage(W, H, QImage::Format_ARGB32);
}

QRgb At(const QImage& Image, double X, double Y)
{
    // Rounding down picks the pixel that contains the point: 10.9 lies in pixel 10. The point must
    // be inside the image.
    return Image.pixel(int(std::floor(X)), int(std::floor(Y)));
}

// Pixels clearly darker than the background inside the rectangle (text ink).
int InkIn(const QImage& Image, const QRectF& R)
{
    // Grey values weigh the channels as (11 r + 16 g + 5 b) / 32, so pure red (87) and pure blue
    // (39) count as ink as well as black text, while the frame grey A9 (169) does not. Rectangles
    // meant to be blank must therefore keep clear of lines and legend boxes.
    int n = 0;
    // The rectangle grows to whole pixels and is then clipped to the image. One that lies wholly
    // outside becomes empty and counts 0.
    const QRect r = R.toAlignedRect().intersected(Image.rect());
    // QRect's bottom and right are the last pixels inside the rectangle, hence the inclusive
    // bounds.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(Image.pixel(x, y)) < 128;
    return n;
}

// Compares channel by channel and ignores alpha. It is meant for thin lines that may blend with
// their surroundings: against A9 (169) the default tolerance accepts 129 to 209, so the box fill
// F0 (240) does not pass for the frame.
bool CloseTo(QRgb A, QRgb B, int Tolerance = 40)
{
    return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
           std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

// Returns a plain pointer so that callers can change the series further, for instance hide it.
// Data owns the series, and the pointer is good only as long as Data keeps it.
TLineChartSeries* AddLine(TChartData& Data, const QString& Title, QRgb Color,
                          const std::vector<float>& Values)
{
    auto s = std::make_unique<TLineChartSeries>();
    s->Title = Title;
    s->Color = Color;
    for (float v : Values)
        s->Add(v);
    // Taken before the move, which leaves s null; the series itself stays at the same address.
    TLineChartSeries* out = s.get();
    Data.Series.push_back(std::move(s));
    return out;
}

// Two series over six months; the first misses its fourth month.
std::unique_ptr<TChartData> TwoLines()
{
    auto data = std::make_unique<TChartData>();
    data->Title = QStringLiteral("Rainfall at the places");
    data->XAxis.NumBars = 6;
    data->XAxis.Title = QStringLiteral("Month");
    data->XAxis.SetLabels({"Jan", "Feb", "Mar", "Apr", "May", "Jun"});
    data->YAxis.NumBars = 4;
    // The axis limits equal the lowest and highest values of the two series. Four bars over -2 to
    // 6 make steps of 2, so the ticks read -2, 0, 2, 4 and 6.
    data->YAxis.MinValue = -2;
    data->YAxis.MaxValue = 6;
    data->YAxis.Title = QStringLiteral("mm");
    // Red stays at least one unit above blue in every month, also where it bridges the gap (4
    // against 3), so neither line hides the points of the other.
    AddLine(*data, QStringLiteral("Auckland"), Red, {1, 2, 3, -9999, 5, 6});
    AddLine(*data, QStringLiteral("Christchurch place"), Blue, {-2, 0, 2, 3, 4, 1});
    return data;
}

} // namespace

TEST(ChartData, DefaultsAndExtremes)
{
    TLineChartSeries line;
    EXPECT_EQ(line.Color, 0xFFFF0000u);
    EXPECT_EQ(line.Title, QStringLiteral("Line Series"));
    EXPECT_EQ(line.LineWidth, 4.0f);
    EXPECT_EQ(line.PointSize, 6.0f);
    EXPECT_TRUE(line.ShowPoints);
    EXPECT_TRUE(line.IsVisible);
    TMinMaxSeries minMax;
    EXPECT_EQ(minMax.Color, 0xFFF0F0F0u);
    EXPECT_EQ(minMax.StrokeColor, 0xFFA9A9A9u);
    EXPECT_EQ(minMax.Title, QStringLiteral("MinMax Series"));
    TChartData data;
    EXPECT_EQ(data.Title, QStringLiteral("New Chart"));
    EXPECT_EQ(data.XAxis.Title, QStringLiteral("X axis title"));
    EXPECT_EQ(data.YAxis.Title, QStringLiteral("Y axis title"));
    EXPECT_EQ(data.YAxis.SplitColor1, 0xFF7F7F7Fu);
    EXPECT_EQ(data.YAxis.SplitColor2, 0xFFC0C0C0u);

    // A series without values answers 0 whatever the count.
    EXPECT_EQ(line.GetMinValForCount(3), 0.0f); // empty
    for (float v : {4.0f, -1.0f, 7.0f, -9999.0f})
        line.Add(v);
    // Add numbers the values in the order they come, from 0.
    EXPECT_EQ(line.Data[2].Index, 2);
    struct Case
    {
        int32_t Count;
        float Min, Max;
    };
    // The count is held between 1 and the number of values: 0 gives the first value alone (4 and
    // 4), and 10 gives the same as 4. At this level -9999 is an ordinary value and becomes the
    // minimum; leaving it out is up to the render's range.
    for (const Case& c : {Case{0, 4, 4}, Case{1, 4, 4}, Case{2, -1, 4}, Case{3, -1, 7}, Case{4, -9999, 7},
                          Case{10, -9999, 7}}) {
        EXPECT_EQ(line.GetMinValForCount(c.Count), c.Min) << c.Count;
        EXPECT_EQ(line.GetMaxValForCount(c.Count), c.Max) << c.Count;
    }
    EXPECT_EQ(line.MinVal(), -9999.0f);
    // The minimum comes from the low ends and the maximum from the high ends, so the two extremes
    // may belong to different entries: here -2 from the second and 3 from the first.
    minMax.Add(1, 3);
    minMax.Add(-2, 2);
    EXPECT_EQ(minMax.GetMinValForCount(1), 1.0f);
    EXPECT_EQ(minMax.MinVal(), -2.0f);
    EXPECT_EQ(minMax.MaxVal(), 3.0f);
}

TEST(ChartRender, DataRangeOfTheVisibleSeries)
{
    struct Case
    {
        const char* What;
        std::vector<float> A, B;
        bool BVisible;
        int32_t NumBars;
        bool HasRange;
        float Min, Max;
    };
    // Zero always belongs to the range, so values from 1 to 5 give 0 to 5. In the third case one
    // bar leaves only the leading 1 of each series, and neither 100 nor -50 counts. In the last
    // case the series with -9999 does not lower the minimum, yet its 4 still sets the maximum.
    const std::vector<Case> cases{
        {"includes zero", {2, 3}, {1, 5}, true, 2, true, 0, 5},
        {"negative values", {-3, 3}, {1, 5}, true, 2, true, -3, 5},
        {"only the first NumBars values", {1, 2, 100}, {1, -50}, true, 1, true, 0, 1},
        {"hidden series add nothing", {1, 2}, {-7, 50}, false, 2, true, 0, 2},
        {"a no-data minimum adds nothing", {-9999, 4}, {1, 2}, true, 2, true, 0, 4},
    };
    for (const Case& c : cases) {
        TChartData data;
        data.XAxis.NumBars = c.NumBars;
        AddLine(data, QStringLiteral("a"), Red, c.A);
        AddLine(data, QStringLiteral("b"), Blue, c.B)->IsVisible = c.BVisible;
        TChartRender render(BaseFont());
        render.SetData(&data);
        const auto range = render.GetDataRange();
        // Has to stop the test on a mismatch, because the lines below read through the optional.
        ASSERT_EQ(range.has_value(), c.HasRange) << c.What;
        EXPECT_EQ(range->Min, c.Min) << c.What;
        EXPECT_EQ(range->Max, c.Max) << c.What;
    }
    // With its only series hidden the chart has no range at all, rather than one from 0 to 0.
    TChartData hidden;
    AddLine(hidden, QStringLiteral("a"), Red, {1})->IsVisible = false;
    TChartRender render(BaseFont());
    render.SetData(&hidden);
    EXPECT_FALSE(render.GetDataRange().has_value());
}

TEST(ChartRender, NothingButBackgroundWithoutSeries)
{
    TChartRender render(BaseFont());
    render.Options().BackgroundColor = 0xFF102030;
    TChartData empty;
    // No data and data without series must give the same picture, without titles or axes.
    for (const TChartData* data : std::vector<const TChartData*>{nullptr, &empty}) {
        render.SetData(data);
        QImage image = NewImage(200, 100);
        // Filled with another colour first, so that a pixel Render leaves alone shows up.
        image.fill(Qt::red);
        render.Render(image);
        // The assertion ends the test at the first wrong pixel instead of reporting up to 20000 of
        // them.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), 0xFF102030u) << x << "," << y;
    }
}

TEST(ChartRender, LayoutFollowsTheFonts)
{
    const auto data = TwoLines();
    TChartRender render(BaseFont());
    render.SetData(data.get());
    const TChartLayout l = render.GetLayout(QSize(640, 420));
    const TChartOptions& o = render.Options();
    const QFontMetrics legend(o.LegendFont);
    const QFontMetrics title(o.TitleFont);
    const int hL = legend.height();
    EXPECT_EQ(o.TitleFont.pointSize(), 16);
    EXPECT_EQ(l.Title, QRectF(20, 20, 600, title.height()));
    const double top = 20 + title.height() + 20;
    // The widest series title sets the width, with 22 pixels for the colour box and 4 between box
    // and title. Each of the two rows is 26 high.
    const double legendWidth = legend.horizontalAdvance(QStringLiteral("Christchurch place")) + 22 + 4;
    EXPECT_EQ(l.Legend, QRectF(620 - legendWidth, top, legendWidth, 2 * (22 + 4)));
    // The band must hold the widest tick label, and which one that is depends on the font, so all
    // five are measured.
    const double labelWidth = std::max(
        {legend.horizontalAdvance(QStringLiteral("-2.00")), legend.horizontalAdvance(QStringLiteral("0.00")),
         legend.horizontalAdvance(QStringLiteral("2.00")), legend.horizontalAdvance(QStringLiteral("4.00")),
         legend.horizontalAdvance(QStringLiteral("6.00"))});
    // The bottom margin puts the picture's end at 400. Above it the X axis band takes two text
    // lines, for labels and title, and 25 pixels of space.
    const double yb = 400 - (hL + 20 + hL + 5);
    // Beside the labels the band has one text height for the turned title and 4 pixels more. The
    // plot starts where this band ends, so wider labels make the plot narrower.
    EXPECT_EQ(l.YAxis, QRectF(QPointF(20, top), QPointF(20 + labelWidth + hL + 4, yb)));
    EXPECT_EQ(l.Plot, QRectF(QPointF(l.YAxis.right(), top), QPointF(l.Legend.left() - 20, yb)));
    EXPECT_EQ(l.XAxis, QRectF(QPointF(l.YAxis.right(), yb), QPointF(l.Legend.left() - 20, 400)));
}

TEST(ChartRender, LineChartPointsLinesLegendAndAxes)
{
    const auto data = TwoLines();
    TChartRender render(BaseFont());
    render.SetData(data.get());
    QImage image = NewImage();
    render.Render(image);
    const TChartLayout l = render.GetLayout(image.size());
    // Must equal the render's own range, since MapValue places values by the range it is given;
    // the two assertions below make sure of that before any pixel is read.
    const TChartRange range{-2, 6};
    ASSERT_EQ(render.GetDataRange()->Min, -2);
    ASSERT_EQ(render.GetDataRange()->Max, 6);
    // Each month has an equal slot and its point sits in the middle: month 0 is half a slot from
    // the plot's left edge, month 5 five and a half.
    const double slot = l.Plot.width() / 6;
    auto x = [&](int i) { return l.Plot.left() + slot * (i + 0.5); };
    auto y = [&](float v) { return double(TChartRender::MapValue(v, range, l.Plot)); };

    // Points, at slot centres; the red line joins over the missing month.
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_EQ(At(image, x(i), y(float(i + 1))), Red) << i;
    // Index 0 is left out, as its value -2 lies on the axis line and is looked at separately
    // below.
    for (auto [i, v] : {std::pair{1, 0.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}, {5, 1.0f}})
        EXPECT_EQ(At(image, x(i), y(v)), Blue) << i;
    // The lowest point sits on the X axis, which is drawn over it.
    EXPECT_EQ(At(image, x(0), y(-2)), Black);
    EXPECT_EQ(At(image, x(0), y(-2) - 3), Blue);
    // The straight line from 3 at index 2 to 5 at index 4 passes halfway between them at index 3.
    EXPECT_EQ(At(image, x(3), (y(3) + y(5)) / 2), Red);
    EXPECT_EQ(At(image, x(3), y(-1)), White); // nothing drawn for a no-data month

    // Legend rows: a box in the series colour, framed in grey; the title to
    // its right, vertically centred.
    const QFontMetrics fm(render.Options().LegendFont);
    for (int row = 0; row < 2; ++row) {
        const double top = l.Legend.top() + row * 26;
        EXPECT_EQ(At(image, l.Legend.left() + 11, top + 11), row == 0 ? Red : Blue) << row;
        EXPECT_EQ(At(image, l.Legend.left(), top), 0xFFA9A9A9u) << row;
        const QString title = row == 0 ? QStringLiteral("Auckland") : QStringLiteral("Christchurch place");
        const QRectF text(l.Legend.left() + 22 + 4, top + 11 - fm.height() / 2.0, fm.horizontalAdvance(title),
                          fm.height());
        EXPECT_GT(InkIn(image, text), 0) << row;
        // The widest title ends at the legend's right edge, 20 pixels from the picture's, so for
        // that row the 30 pixel strip is clipped by InkIn.
        EXPECT_EQ(InkIn(image, QRectF(text.right() + 2, text.top(), 30, text.height())), 0) << row;
    }

    // Axis lines and ticks.
    const double xTop = l.XAxis.top();
    // A quarter slot lies between two ticks, so this pixel can only come from the axis line
    // itself.
    EXPECT_EQ(At(image, l.Plot.left() + slot * 0.25, xTop), Black);
    // Six slots have seven ticks, one at each end and one at each border between slots.
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(At(image, l.XAxis.left() + slot * i, xTop + 4), Black) << i;
    EXPECT_EQ(At(image, l.XAxis.left() + slot * 2.5, xTop + 4), White);
    const double right = l.YAxis.right();
    EXPECT_EQ(At(image, right, l.Plot.top() + 3), Black);
    const double ySlot = l.YAxis.height() / 4;
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(At(image, right - 4, l.YAxis.bottom() - ySlot * i), Black) << i;
    EXPECT_EQ(At(image, right - 4, l.YAxis.bottom() - ySlot * 0.5), White);

    // Y labels right-aligned to the tick, centred on it; X labels centred in
    // their slots; the title centred on top.
    for (int i = 0; i <= 4; ++i) {
        // Ticks count up from the bottom, so i = 0 is -2 and i = 4 is 6.
        const QString text = render.FormatAxisValue(-2 + 2.0f * i);
        const double w = fm.horizontalAdvance(text);
        const double ty = l.YAxis.bottom() - ySlot * i;
        EXPECT_GT(InkIn(image, QRectF(right - 5 - w, ty - fm.height() / 2.0, w, fm.height())), 0) << i;
    }
    const QStringList labels{"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    for (int i = 0; i < 6; ++i) {
        const double w = fm.horizontalAdvance(labels[i]);
        const QRectF cell(x(i) - w / 2, xTop, w, fm.height());
        EXPECT_GT(InkIn(image, cell), 0) << i;
        // Blank between this label and the slot's edges (ticks aside).
        EXPECT_EQ(InkIn(image,
                        QRectF(l.XAxis.left() + slot * i + 2, xTop + 6, (slot - w) / 2 - 4, fm.height() - 6)),
                  0)
            << i;
    }
    const QFontMetrics tfm(render.Options().TitleFont);
    const double tw = tfm.horizontalAdvance(data->Title);
    EXPECT_GT(InkIn(image, QRectF(320 - tw / 2, 20, tw, tfm.height())), 0);
    // The strip starts at the left margin and ends 2 pixels before the title, so a title aligned
    // to the left would leave ink in it.
    EXPECT_EQ(InkIn(image, QRectF(20, 20, 320 - tw / 2 - 22, tfm.height())), 0);

    // The X title in bold under the labels; the Y title turned to read
    // upwards, at the band's left edge, centred on it.
    QFont bold = render.Options().LegendFont;
    // The axis titles are bold, and their widths must be measured in bold to find their centred
    // places.
    bold.setBold(true);
    const QFontMetrics bfm(bold);
    const double xw = bfm.horizontalAdvance(QStringLiteral("Month"));
    EXPECT_GT(InkIn(image, QRectF(l.XAxis.center().x() - xw / 2, xTop + fm.height() + 4, xw, bfm.height())),
              0);
    const double yw = bfm.horizontalAdvance(QStringLiteral("mm"));
    // Turned text swaps its sides: the text height becomes the width and the text width the
    // height.
    const QRectF yTitle(l.YAxis.left(), l.YAxis.center().y() - yw / 2, bfm.height(), yw);
    EXPECT_GT(InkIn(image, yTitle), 0);
    // Looks above the title only. It starts one line down, past the top tick's label, and is 3
    // pixels narrower than the title to stay off the labels to its right.
    EXPECT_EQ(InkIn(image, QRectF(l.YAxis.left(), l.YAxis.top() + fm.height(), bfm.height() - 3,
                                  yTitle.top() - 2 - l.YAxis.top() - fm.height())),
              0);
}

TEST(ChartRender, AHiddenSeriesLeavesNoLegendRowAndNoLine)
{
    const auto data = TwoLines();
    data->Series[0]->IsVisible = false;
    TChartRender render(BaseFont());
    render.SetData(data.get());
    QImage image = NewImage();
    render.Render(image);
    const TChartLayout l = render.GetLayout(image.size());
    // The visible series takes the first row; the second row stays empty.
    EXPECT_EQ(At(image, l.Legend.left() + 11, l.Legend.top() + 11), Blue);
    // One row is 26 pixels, so this is where the second box would have its centre.
    EXPECT_EQ(At(image, l.Legend.left() + 11, l.Legend.top() + 26 + 11), White);
    // Hiding the first series takes its 6 out of the range. Points are now placed between -2 and
    // 4, although the Y axis settings still end at 6.
    const TChartRange range{-2, 4};
    ASSERT_EQ(render.GetDataRange()->Max, 4);
    const double slot = l.Plot.width() / 6;
    EXPECT_EQ(At(image, l.Plot.left() + slot * 4.5, TChartRender::MapValue(4, range, l.Plot)), Blue);
    for (int i : {0, 1, 2})
        EXPECT_NE(
            At(image, l.Plot.left() + slot * (i + 0.5), TChartRender::MapValue(float(i + 1), range, l.Plot)),
            Red);
}

TEST(ChartRender, MinMaxBoxesAndSplitBackground)
{
    TChartData data;
    data.XAxis.NumBars = 2;
    data.YAxis.NumBars = 2;
    data.YAxis.UseSplitBgColor = true;
    auto boxes = std::make_unique<TMinMaxSeries>();
    boxes->Add(1, 3);
    boxes->Add(-2, 2);
    data.Series.push_back(std::move(boxes));
    TChartRender render(BaseFont());
    render.SetData(&data);
    QImage image = NewImage();
    render.Render(image);
    const TChartLayout l = render.GetLayout(image.size());
    // The lowest low end and the highest high end of the two boxes.
    const TChartRange range{-2, 3};
    auto y = [&](float v) { return double(TChartRender::MapValue(v, range, l.Plot)); };
    const double slot = l.Plot.width() / 2;

    // Box of the first slot, narrowed by the bar padding on both sides.
    const double cx = l.Plot.left() + slot / 2;
    EXPECT_EQ(At(image, cx, (y(1) + y(3)) / 2), 0xFFF0F0F0u);
    EXPECT_TRUE(CloseTo(At(image, cx, y(3)), 0xFFA9A9A9)) << std::hex << At(image, cx, y(3));
    EXPECT_TRUE(CloseTo(At(image, cx, y(1)), 0xFFA9A9A9)) << std::hex << At(image, cx, y(1));
    // Beside the box lies the split background: dark below zero, light above.
    const double edge = l.Plot.left() + 5;
    EXPECT_EQ(At(image, edge, y(0) + 4), 0xFF7F7F7Fu);
    EXPECT_EQ(At(image, edge, y(0) - 4), 0xFFC0C0C0u);
    EXPECT_EQ(At(image, edge, y(2)), 0xFFC0C0C0u);
    EXPECT_EQ(At(image, edge, y(-1.5f)), 0xFF7F7F7Fu);
    // The second box reaches below zero.
    const double cx2 = l.Plot.left() + slot * 1.5;
    // The second box runs from -2 to 2, and its fill covers both background colours.
    EXPECT_EQ(At(image, cx2, y(-1)), 0xFFF0F0F0u);
    EXPECT_EQ(At(image, cx2, y(1)), 0xFFF0F0F0u);
}

// Labels longer than their slot are cut with an ellipsis and stay inside it.
TEST(ChartRender, LongLabelsStayInTheirSlots)
{
    const auto data = TwoLines();
    data->XAxis.SetLabels(QStringList(6, QStringLiteral("September 2013 forecast")));
    TChartRender render(BaseFont());
    render.SetData(data.get());
    QImage image = NewImage(420, 300);
    render.Render(image);
    const TChartLayout l = render.GetLayout(image.size());
    const QFontMetrics fm(render.Options().LegendFont);
    const double slot = l.XAxis.width() / 6;
    // Without this the labels would fit and the checks below would prove nothing.
    ASSERT_LT(slot, fm.horizontalAdvance(QStringLiteral("September 2013 forecast")));
    const double top = l.XAxis.top() + 6; // below the ticks
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(InkIn(image, QRectF(l.XAxis.left() + slot * i, top, slot, fm.height() - 6)), 0) << i;
        // The first slot's left edge has no neighbouring label, so only the five borders between
        // slots are looked at.
        if (i > 0) {
            EXPECT_EQ(InkIn(image, QRectF(l.XAxis.left() + slot * i - 0.5, top, 1, fm.height() - 6)), 0) << i;
        }
    }
}
