/*
 * Paints scatter, line, bar and function charts into images and probes single pixels, and also
 * checks ranges, zooming, warnings and mouse handling. Painting settles the axis increments, the
 * plot rectangle and the scales, so tests render first and only then turn data values into pixel
 * positions. Expected positions are built from the chart's own font metrics and display options
 * instead of fixed coordinates. The fixture takes over the message box presenter, so warnings end
 * up in a list that tests can compare.
 */
#include "trvGraph.h"

#include "TestSupport.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwFixedText.h"
#include "trwPaintHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <array>
#include <cmath>

using namespace trw;
using trv::TColor;

namespace {

// Calls the paint routine directly, so the chart needs no visible window. The graph is not const
// because painting also updates its layout and display options.
QImage Render(TAbstractGraph& Graph)
{
    QImage Image(Graph.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined data. Filling with 0 makes untouched pixels fully transparent,
    // so they cannot match an opaque colour.
    Image.fill(0);
    QPainter Canvas(&Image);
    Graph.PaintGraph(Canvas);
    return Image;
}

// QColor::rgb gives an opaque value, which can be compared directly with QImage::pixel.
QRgb Rgb(TColor Color)
{
    return VclToQColor(Color).rgb();
}

QRgb Face()
{
    return Rgb(trv::clBtnFace);
}

bool AnyPixelIn(const QImage& Image, const QRect& Box, QRgb Colour)
{
    // QRect's right and bottom are inclusive, hence <=. Parts of the box outside the image are
    // skipped, so a box near the edge is allowed.
    for (int y = Box.top(); y <= Box.bottom(); ++y)
        for (int x = Box.left(); x <= Box.right(); ++x)
            if (Image.rect().contains(x, y) && Image.pixel(x, y) == Colour)
                return true;
    return false;
}

// Pixel column of a data value. It truncates towards zero, as other rounding could land one pixel
// off, and it needs a rendered graph because the plot rectangle and scale come from painting.
int NodeX(const TAbstractGraph& Graph, double X)
{
    const auto& O = *Graph.DisplayOptions();
    return Graph.PlotRect().left() + static_cast<int>(std::trunc((X - O.MinX) * Graph.XScale()));
}

// Same mapping for rows, but counted upwards from the plot's bottom because image rows grow
// downwards.
int NodeY(const TAbstractGraph& Graph, double Y)
{
    const auto& O = *Graph.DisplayOptions();
    return Graph.PlotRect().bottom() - static_cast<int>(std::trunc((Y - O.MinY) * Graph.YScale()));
}

// Which of a few probe points around a node carry the node colour: enough to
// tell the node shapes apart.
std::array<bool, 6> ShapeSignature(const QImage& Image, int X, int Y, QRgb Colour)
{
    // Offsets from the node's centre, with negative y above it; the result keeps this order.
    // Bounds are not checked, so a node must lie at least 3 pixels inside the image.
    const QPoint Probes[] = {{0, 0}, {-3, -3}, {-3, 3}, {-3, 0}, {-2, -3}, {0, -3}};
    std::array<bool, 6> Result{};
    for (size_t i = 0; i < Result.size(); ++i)
        Result[i] = Image.pixel(X + Probes[i].x(), Y + Probes[i].y()) == Colour;
    return Result;
}

class GraphTest : public ::testing::Test
{
protected:
    // No warning box may block a test; the texts shown are kept.
    QStringList Shown;
    // Must be declared after Shown: members are destroyed in reverse order, so the list the
    // handler appends to outlives the handler. IDOK answers as if the user had confirmed the box.
    trv::TMsgBoxPresenterScope Boxes{[this](const trv::TMsgBoxRequest& R) {
        Shown << R.Text;
        return trv::IDOK;
    }};
};

} // namespace

TEST_F(GraphTest, ChartWithoutPointsShowsOnlyTheFilledOutlinedArea)
{
    TScatterGraph Graph;
    Graph.resize(200, 150);
    // A series without points must not bring up axes, labels or a key.
    Graph.DefineSerrie("empty", trv::clRed);
    const QImage Image = Render(Graph);
    EXPECT_EQ(Image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Image.pixel(199, 149), qRgb(0, 0, 0));
    // Scans the whole interior, so any stray text or line fails. ASSERT stops at the first wrong
    // pixel instead of reporting up to 29304 of them.
    for (int y = 1; y < 149; ++y)
        for (int x = 1; x < 199; ++x)
            ASSERT_EQ(Image.pixel(x, y), Face()) << x << "," << y;
}

TEST_F(GraphTest, ScatterPlotRectangleFollowsTheTextMetrics)
{
    TScatterGraph Graph;
    Graph.resize(420, 320);
    // A reference to the live options object, so the increments worked out during painting can be
    // read through it afterwards.
    auto& O = *Graph.DisplayOptions();
    O.XAxisLabelOrientation = Horizontal;
    // Without a key the plot's right edge depends only on the fixed margin of 20.
    O.DrawKey = false;
    Graph.DefineSerrie("a", trv::clRed);
    Graph.AddPoint(0, 0);
    Graph.AddPoint(10, 100);
    Render(Graph);

    const QFontMetrics M(Graph.font());
    const int Th = M.height();
    // Labels: x and y with two decimals; ten of each.
    EXPECT_FLOAT_EQ(O.XAxisInc, 1.0f);
    EXPECT_FLOAT_EQ(O.YAxisInc, 10.0f);
    // Room is reserved for the wider of the labels at the two ends of the range.
    const int YLabel = std::max(M.horizontalAdvance(FixedText(100, 2)), M.horizontalAdvance(FixedText(0, 2)));
    const int XLabel = std::max(M.horizontalAdvance(FixedText(0, 2)), M.horizontalAdvance(FixedText(10, 2)));
    const QRect Plot = Graph.PlotRect();
    EXPECT_EQ(Plot.left(), Th + 40 + YLabel);
    EXPECT_EQ(Plot.top(), Th + 40);
    EXPECT_EQ(Plot.right(), 420 - 20);
    // With this orientation value the x labels take their text width, not their height, from the
    // space below the plot. One more text line and 5 pixels are taken off as well.
    EXPECT_EQ(Plot.bottom(), 320 - (Th + 40) - XLabel - Th - 5);
}

TEST_F(GraphTest, ScatterDrawsNodesAxesAndKey)
{
    TScatterGraph Graph;
    Graph.resize(500, 360);
    auto& O = *Graph.DisplayOptions();
    O.NodeShape = nsSquare;
    Graph.DefineSerrie("north", trv::clRed);
    Graph.AddPoint(1, 2);
    Graph.AddPoint(4, 8);
    Graph.DefineSerrie("south", trv::clBlue);
    Graph.AddPoint(2, 5);
    const QImage Image = Render(Graph);

    // The middle of each node must carry its own series' colour, which also shows that points went
    // to the series defined last before them.
    for (const auto& [X, Y, Colour] : {std::tuple{1.0, 2.0, trv::clRed}, std::tuple{4.0, 8.0, trv::clRed},
                                       std::tuple{2.0, 5.0, trv::clBlue}})
        EXPECT_EQ(Image.pixel(NodeX(Graph, X), NodeY(Graph, Y)), Rgb(Colour)) << X << "," << Y;

    // Plot outline and the y ticks at every label.
    const QRect Plot = Graph.PlotRect();
    EXPECT_EQ(Image.pixel(Plot.left(), Plot.top() + 1), qRgb(0, 0, 0));
    const auto& O2 = *Graph.DisplayOptions();
    // Checks the first, a middle and the last tick, 3 pixels left of the outline. Label i lies i
    // increments above the bottom, cut to whole pixels like the node rows.
    for (const int i : {1, 5, static_cast<int>(O2.YAxisNumLabels)})
        EXPECT_EQ(
            Image.pixel(Plot.left() - 3, Plot.bottom() - static_cast<int>(i * O2.YAxisInc * Graph.YScale())),
            qRgb(0, 0, 0))
            << i;

    // Key: one row per series with a line in the series colour.
    const QFontMetrics M(Graph.font());
    const int KeyWidth = std::max(M.horizontalAdvance("north"), M.horizontalAdvance("south"));
    // The key box starts 35 pixels plus the widest series name from the right edge. The plot ends
    // 40 pixels plus that name from it, so a gap of 5 stays between them.
    const int BoxLeft = 500 - KeyWidth - 35;
    const int Row = M.height();
    // Half a row plus 3 is the height of the line sample in the first row; the second series'
    // sample is exactly one text line lower.
    EXPECT_EQ(Image.pixel(BoxLeft + 8, Plot.top() + Row / 2 + 3), Rgb(trv::clRed));
    EXPECT_EQ(Image.pixel(BoxLeft + 8, Plot.top() + Row + Row / 2 + 3), Rgb(trv::clBlue));
    EXPECT_EQ(Image.pixel(BoxLeft, Plot.top() + 2), qRgb(0, 0, 0));
    EXPECT_EQ(Plot.right(), 500 - 20 - KeyWidth - 20);
}

TEST_F(GraphTest, OnePointOrEqualValuesWidenBeforeTheLabelSteps)
{
    TScatterGraph Graph;
    Graph.resize(400, 300);
    Graph.DefineSerrie("one", trv::clGreen);
    // A single point gives ranges of zero width. Each side moves out by 1, so x becomes 4 to 6 and
    // y 6 to 8, and the step is 2 / 10 = 0.2.
    Graph.AddPoint(5, 7);
    const QImage Image = Render(Graph);
    const auto& O = *Graph.DisplayOptions();
    EXPECT_FLOAT_EQ(O.MinX, 4);
    EXPECT_FLOAT_EQ(O.MaxX, 6);
    EXPECT_FLOAT_EQ(O.MinY, 6);
    EXPECT_FLOAT_EQ(O.MaxY, 8);
    EXPECT_FLOAT_EQ(O.XAxisInc, 0.2f);
    EXPECT_FLOAT_EQ(O.YAxisInc, 0.2f);
    EXPECT_EQ(O.XAxisNumLabels, 10);
    // With an unwidened range the scale would divide by zero, which is why finiteness is checked
    // before pixels are computed from it.
    ASSERT_TRUE(std::isfinite(Graph.XScale()) && Graph.XScale() > 0);
    // The point sits in the middle of the plot.
    const QRect Plot = Graph.PlotRect();
    const int X = NodeX(Graph, 5);
    const int Y = NodeY(Graph, 7);
    // One pixel of slack covers the truncation in the node position and in the halved sum.
    EXPECT_NEAR(X, (Plot.left() + Plot.right()) / 2, 1);
    EXPECT_NEAR(Y, (Plot.top() + Plot.bottom()) / 2, 1);
    EXPECT_EQ(Image.pixel(X, Y), Rgb(trv::clGreen));
}

TEST_F(GraphTest, LineChartOfThreeHundredPointsDrawsEveryPoint)
{
    TLineGraph Graph;
    Graph.resize(900, 400);
    auto& O = *Graph.DisplayOptions();
    // With nodes and grid off, the red inside the plot comes from the line itself.
    O.DrawNodes = false;
    O.DrawGrid = false;
    Graph.DefineSerrie("long", trv::clRed);
    // Points 0 to 254 lie at 0 and points 255 to 299 at 100. A count kept in 8 bits would turn 300
    // into 44 and lose the raised part.
    for (int i = 0; i < 300; ++i)
        Graph.AddPoint(static_cast<float>(i), i < 255 ? 0.0f : 100.0f);
    ASSERT_EQ(Graph.Serries()[0]->Count(), 300);
    const QImage Image = Render(Graph);
    EXPECT_FLOAT_EQ(O.MaxX, 299);
    // The line rises at point 255 and stays up to point 299: a wrapped count
    // would have drawn it back at the first points.
    const int HighY = NodeY(Graph, 100);
    const int LowY = NodeY(Graph, 0);
    EXPECT_EQ(Image.pixel(NodeX(Graph, 280), HighY), Rgb(trv::clRed));
    EXPECT_EQ(Image.pixel(NodeX(Graph, 299), HighY), Rgb(trv::clRed));
    EXPECT_EQ(Image.pixel(NodeX(Graph, 100), LowY), Rgb(trv::clRed));
    // Nothing red may appear at the upper level near the start, where the data is still at 0.
    EXPECT_FALSE(AnyPixelIn(Image, QRect(NodeX(Graph, 1), HighY - 1, 20, 3), Rgb(trv::clRed)));
}

TEST_F(GraphTest, VaryingNodeShapesCycleOverTheShownSeries)
{
    const TColor Colours[] = {trv::clRed,     trv::clBlue, trv::clGreen,
                              trv::clFuchsia, trv::clTeal, trv::clNavy};
    // Places six one-point series on the diagonal from (0, 0) to (10, 10). All graphs share this
    // layout, so a position computed from one is valid in the others, and the nodes are far enough
    // apart not to overlap.
    auto Make = [&](TScatterGraph& Graph, TNodeShape Shape) {
        Graph.resize(500, 400);
        Graph.DisplayOptions()->NodeShape = Shape;
        Graph.DisplayOptions()->DrawGrid = false;
        for (int s = 0; s < 6; ++s) {
            Graph.DefineSerrie(QString::number(s), Colours[s]);
            Graph.AddPoint(static_cast<float>(s * 2), static_cast<float>(s * 2));
        }
    };
    TScatterGraph Varying;
    Make(Varying, nsVary);
    const QImage Image = Render(Varying);
    // Painting picks a shape for each series but must leave the option itself at nsVary, or the
    // next paint would use one shape for all.
    EXPECT_EQ(Varying.DisplayOptions()->NodeShape, nsVary);
    for (int s = 0; s < 5; ++s) {
        TScatterGraph Reference;
        // Relies on the first five enum values being the shapes in the order in which nsVary hands
        // them out: series s is compared with a chart drawn wholly in shape s.
        Make(Reference, static_cast<TNodeShape>(s));
        const QImage RefImage = Render(Reference);
        const int X = NodeX(Varying, s * 2);
        const int Y = NodeY(Varying, s * 2);
        EXPECT_EQ(ShapeSignature(Image, X, Y, Rgb(Colours[s])),
                  ShapeSignature(RefImage, X, Y, Rgb(Colours[s])))
            << "series " << s;
        // Two signatures without any coloured probe would also be equal, so the centre is checked
        // to prove that a node was drawn.
        EXPECT_TRUE(Image.pixel(X, Y) == Rgb(Colours[s])) << "series " << s;
    }
    // The sixth series gets no node at all.
    EXPECT_FALSE(
        AnyPixelIn(Image, QRect(NodeX(Varying, 10) - 5, NodeY(Varying, 10) - 5, 11, 11), Rgb(Colours[5])));
    // The shapes differ from each other where the probes look.
    TScatterGraph Square, Circle;
    // Guards the comparison above: if a square and a circle gave the same signature, equal
    // signatures would prove little.
    Make(Square, nsSquare);
    Make(Circle, nsCircle);
    const QImage SquareImage = Render(Square);
    const QImage CircleImage = Render(Circle);
    EXPECT_NE(ShapeSignature(SquareImage, NodeX(Square, 2), NodeY(Square, 2), Rgb(Colours[1])),
              ShapeSignature(CircleImage, NodeX(Circle, 2), NodeY(Circle, 2), Rgb(Colours[1])));
}

TEST_F(GraphTest, BarsOfTwoSeriesStandSideBySide)
{
    TBarGraph Graph;
    Graph.resize(480, 360);
    Graph.DefineSerrie("a", trv::clRed);
    Graph.DefineSerrie("b", trv::clBlue);
    Graph.AddPoint("a", 10, "Jan");
    Graph.AddPoint("b", 20, "Jan");
    Graph.AddPoint("a", 30, "Feb");
    Graph.AddPoint("b", 40, "Feb");
    // The upper bound follows the points as they are added, before any painting.
    EXPECT_FLOAT_EQ(Graph.DisplayOptions()->MaxY, 40);
    const QImage Image = Render(Graph);
    const QRect Plot = Graph.PlotRect();
    // The plot width is shared by two categories and then by the two bars in each.
    const int W = (Plot.right() - Plot.left()) / 2 / 2;
    // Both series are expected in this one fill, whatever colour they were defined with.
    const QRgb Fill = qRgb(123, 123, 255);
    const float Values[2][2] = {{10, 30}, {20, 40}};
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 2; ++p) {
            // Centre of a bar: s bar widths for the series, two bar widths for each earlier
            // category, and half a bar. Series b in Feb starts after 1 + 2 = 3 widths.
            const int X = Plot.left() + s * W + p * 2 * W + W / 2;
            const int Top = NodeY(Graph, Values[s][p]);
            EXPECT_EQ(Image.pixel(X, (Top + Plot.bottom()) / 2), Fill) << s << "," << p;
            // Just above the top the background must show, which pins the bar's height from above
            // as the previous check does from within.
            EXPECT_EQ(Image.pixel(X, Top - 2), Face()) << s << "," << p;
        }
    // The y labels are whole numbers.
    EXPECT_EQ(Graph.DisplayOptions()->YAxisNumLabels, 10);
}

TEST_F(GraphTest, BarRangeBelowZeroEndsOnWholeIncrements)
{
    TBarGraph Graph;
    Graph.resize(300, 300);
    auto& O = *Graph.DisplayOptions();
    // With a step of 2 the bounds move outwards to whole steps: -3 becomes -4 and the largest
    // value 5 becomes 6. That leaves (6 + 4) / 2 = 5 labels.
    O.MinY = -3;
    O.YAxisInc = 2;
    O.YAxisNumLabels = 0;
    O.StartZero = true;
    Graph.DefineSerrie("a", trv::clRed);
    Graph.AddPoint("a", 5, "");
    const QImage Image = Render(Graph);
    EXPECT_FLOAT_EQ(O.MinY, -4);
    EXPECT_FLOAT_EQ(O.MaxY, 6);
    EXPECT_EQ(O.YAxisNumLabels, 5);
    // With StartZero the bar rises from the zero line.
    const int Zero = NodeY(Graph, 0);
    // A single bar fills the plot's width, so the middle column runs through it.
    const int X = Graph.PlotRect().left() + (Graph.PlotRect().right() - Graph.PlotRect().left()) / 2;
    EXPECT_EQ(Image.pixel(X, Zero - 3), qRgb(123, 123, 255));
    EXPECT_NE(Image.pixel(X, Zero + 3), qRgb(123, 123, 255));
}

TEST_F(GraphTest, BarChartBelowZeroPaintsTheSameEveryTimeAndHoldsItsBars)
{
    // The host lowers MinY below zero and leaves the increment to the chart;
    // the tallest bar is 10.
    TBarGraph Graph;
    Graph.resize(320, 300);
    auto& O = *Graph.DisplayOptions();
    Graph.DefineSerrie("a", trv::clRed);
    for (const float Y : {4.0f, 10.0f, 2.5f})
        Graph.AddPoint("a", Y, "");
    // Set after the points are added, so it is this value that the first paint starts from.
    O.MinY = -3.3f;
    const QImage First = Render(Graph);
    // The first paint writes rounded bounds back into the options. If a later paint rounded or
    // widened them again, the axis would creep, so these values must hold through the two further
    // paints.
    const float FirstMin = O.MinY, FirstMax = O.MaxY;
    const QImage Second = Render(Graph);
    EXPECT_EQ(First, Second);
    EXPECT_EQ(Render(Graph), Second);
    EXPECT_FLOAT_EQ(O.MinY, FirstMin);
    EXPECT_FLOAT_EQ(O.MaxY, FirstMax);

    // The axis holds every bar and has zero on a whole label.
    EXPECT_LE(O.MinY, -3.3f);
    EXPECT_GE(O.MaxY, 10.0f);
    EXPECT_EQ(O.YAxisInc, std::trunc(O.YAxisInc));
    // A remainder of 0 means the lower bound is a whole number of steps below zero, so counting up
    // from it hits zero exactly.
    EXPECT_EQ(std::fmod(O.MinY, O.YAxisInc), 0.0f);
    const QRect Plot = Graph.PlotRect();
    const int W = Plot.right() - Plot.left();
    // Three bars take a third of the plot each. The value 10 is the second one, so its middle is
    // one third plus one sixth along.
    const int Tallest = Plot.left() + W / 3 + W / 6;
    const QRgb Fill = qRgb(123, 123, 255);
    // Rows grow downwards, so a smaller row than the plot's top would mean that the bar sticks out
    // of the plot.
    EXPECT_GE(NodeY(Graph, 10), Plot.top());
    EXPECT_EQ(Second.pixel(Tallest, NodeY(Graph, 10) + 2), Fill);
    for (int Y = 0; Y < Plot.top(); ++Y)
        ASSERT_NE(Second.pixel(Tallest, Y), Fill) << "bar above the plot at y " << Y;
}

TEST_F(GraphTest, AddingToAMissingSeriesWarnsOnceAndAddsNothing)
{
    TBarGraph Bars;
    Bars.AddPoint("none", 1, "x"); // no series at all: silently nothing
    EXPECT_TRUE(Shown.isEmpty());
    Bars.DefineSerrie("a", trv::clRed);
    // Labels are matched with regard to case: "A" does not find "a", and the point is dropped
    // after the warning.
    Bars.AddPoint("A", 1, "x");
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown[0], "Serries A was not found. Data point add failed!");
    EXPECT_EQ(Bars.Serries()[0]->Count(), 0);
    Bars.AddPoint("a", 1, "x");
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_EQ(Bars.Serries()[0]->Count(), 1);

    TScatterGraph Scatter;
    Scatter.DefineSerrie("s", trv::clRed);
    Scatter.AddPointToSerrie("t", 1, 1);
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_EQ(Shown[1], "Serries t was not found. Data point add failed!");
    // A scatter chart without any series throws here, unlike the bar chart above, which ignores
    // the point. The overload takes no label, so it has no series to add to.
    EXPECT_THROW(TScatterGraph().AddPoint(1, 1), trv::EInvalidOperation);
}

TEST_F(GraphTest, ScatterRangesGrowWithThePoints)
{
    TScatterGraph Graph;
    Graph.DefineSerrie("s", trv::clRed);
    // The ranges come from the points alone: x values 3, 1, 5 give 1 to 5, and y values 4, 9, -2
    // give -2 to 9. The first point must replace the initial range rather than extend it.
    Graph.AddPointToSerrie("s", 3, 4);
    Graph.AddPointToSerrie("s", 1, 9);
    Graph.AddPointToSerrie("s", 5, -2);
    const auto& O = *Graph.DisplayOptions();
    EXPECT_FLOAT_EQ(O.MinX, 1);
    EXPECT_FLOAT_EQ(O.MaxX, 5);
    EXPECT_FLOAT_EQ(O.MinY, -2);
    EXPECT_FLOAT_EQ(O.MaxY, 9);
}

TEST_F(GraphTest, AddSerrieWidensEqualRangesOverItsPoints)
{
    TScatterGraph Graph;
    auto Serrie = std::make_unique<TSerrie>("s", trv::clRed);
    Serrie->AddPoint(2, 10);
    Serrie->AddPoint(-1, 30);
    // Ownership moves to the graph, so the local pointer is empty afterwards. The points were
    // added before the graph knew the series, so its ranges must be worked out from them now.
    Graph.AddSerrie(std::move(Serrie));
    const auto& O = *Graph.DisplayOptions();
    EXPECT_FLOAT_EQ(O.MinX, -1);
    EXPECT_FLOAT_EQ(O.MaxX, 2);
    EXPECT_FLOAT_EQ(O.MinY, 10);
    EXPECT_FLOAT_EQ(O.MaxY, 30);
}

TEST_F(GraphTest, ZoomInKeepsSeriesWithTwoPointsInTheXRange)
{
    TScatterGraph Source;
    Source.DisplayOptions()->XAxisDPS = 4;
    Source.DisplayOptions()->DrawGrid = false;
    Source.DefineSerrie("many", trv::clRed);
    for (int i = 0; i < 10; ++i)
        Source.AddPoint(static_cast<float>(i), static_cast<float>(i * i));
    Source.DefineSerrie("few", trv::clBlue);
    // Only x 5 of this series lies between 3 and 6, and a single point is not enough for the
    // series to be taken over.
    Source.AddPoint(0, 1);
    Source.AddPoint(5, 1);

    TScatterGraph Target;
    // Left and Right select points with both ends included, so "many" keeps 3, 4, 5 and 6. The
    // other two bounds are too wide to shut out any of these points.
    EXPECT_TRUE(Source.ZoomIn(trv::TRect{3, 1000, 6, -1000}, Target));
    ASSERT_EQ(Target.Serries().size(), 1u);
    EXPECT_EQ(Target.Serries()[0]->SerrieLabel, "many");
    EXPECT_EQ(Target.Serries()[0]->Count(), 4);
    // The source's display settings go along with the points.
    EXPECT_EQ(Target.DisplayOptions()->XAxisDPS, 4);
    EXPECT_FALSE(Target.DisplayOptions()->DrawGrid);

    TScatterGraph Empty;
    // No point has an x from 20 to 30, so no series qualifies and the result is false.
    EXPECT_FALSE(Source.ZoomIn(trv::TRect{20, 0, 30, 0}, Empty));
}

TEST_F(GraphTest, MinMaxScaleCalRoundsAndWidensByAQuarter)
{
    struct Case
    {
        float Min, Max, NewMin, NewMax;
    } Cases[] = {
        {0, 100, -31, 125},     // max += 25, min -= Int(125 / 4)
        {-2.5f, 2.5f, -4, 4},   // half away from zero: -3, 3; max 4, min -3 - Int(7 / 4)
        {10.4f, 10.4f, 10, 10}, // nothing to widen
    };
    for (const Case& C : Cases) {
        TFuncGraph Graph;
        auto& O = *Graph.DisplayOptions();
        O.MinX = O.MinY = C.Min;
        O.MaxX = O.MaxY = C.Max;
        // The upper bound moves first, and the lower one then uses the range already widened, so
        // the two sides can move by different amounts: by 25 and 31 for 0 to 100. Both axes get
        // the same input and must agree.
        Graph.MinMaxScaleCal();
        EXPECT_FLOAT_EQ(O.MinY, C.NewMin) << C.Min;
        EXPECT_FLOAT_EQ(O.MaxY, C.NewMax) << C.Max;
        EXPECT_FLOAT_EQ(O.MinX, C.NewMin) << C.Min;
        EXPECT_FLOAT_EQ(O.MaxX, C.NewMax) << C.Max;
    }
}

TEST_F(GraphTest, FunctionChartDrawsBothCurvesTheirKeyAndTheRightAxis)
{
    TFuncGraph Graph;
    Graph.resize(600, 400);
    auto& O = *Graph.DisplayOptions();
    O.DrawGrid = false;
    // Without nodes and grid, the coloured pixels probed inside the plot can only come from the
    // curves.
    O.DrawNodes = false;
    O.YAxisTitleRight = "Return period";
    Graph.Title_UserFunc = "fit";
    Graph.Title_UserFunc2 = "other";
    Graph.DefineSerrie("data", trv::clBlue);
    // The two points fix both axes at 0 to 10, the span over which the two functions cross.
    Graph.AddPoint(0, 0);
    Graph.AddPoint(10, 10);
    Graph.OnUserFunc = [](float x) { return x; };
    Graph.OnUserFunc_2 = [](float x) { return 10 - x; };
    std::vector<float> Asked;
    // Receives the reciprocal of a return period and answers with the y value at which its tick
    // belongs. The calls are recorded so they can be counted after one paint.
    Graph.OnYAxisFunc = [&](float r) {
        Asked.push_back(r);
        return 10 * (1 - r); // 1/2 -> 5, 1/5 -> 8, 1/10 -> 9, ...
    };
    const QImage Image = Render(Graph);
    // The curves are functions, not stored points, so painting adds a series for each to give it a
    // row in the key.
    ASSERT_EQ(Graph.Serries().size(), 3u);
    EXPECT_EQ(Graph.Serries()[1]->SerrieLabel, "fit");
    EXPECT_EQ(Graph.Serries()[2]->SerrieLabel, "other");
    EXPECT_EQ(Asked.size(), 9u);

    const QRect Plot = Graph.PlotRect();
    // y = x in black, y = 10 - x in red, at a column a quarter in.
    const int I = (Plot.right() - Plot.left()) / 4;
    // Turns the column back into a data value, the reverse of NodeX, so the expected curve heights
    // can be worked out for it.
    const float X = I / Graph.XScale() + O.MinX;
    // The box is one column wide and three rows high, which allows the curve to be one row off
    // through rounding.
    EXPECT_TRUE(AnyPixelIn(Image, QRect(Plot.left() + I, NodeY(Graph, X) - 1, 1, 3), qRgb(0, 0, 0)));
    EXPECT_TRUE(AnyPixelIn(Image, QRect(Plot.left() + I, NodeY(Graph, 10 - X) - 1, 1, 3), qRgb(255, 0, 0)));
    // Return-period ticks on the right edge at y 5 (p = 2) and 9 (p = 10).
    for (const float Y : {5.0f, 9.0f})
        EXPECT_EQ(Image.pixel(Plot.right() + 3, NodeY(Graph, Y)), qRgb(0, 0, 0)) << Y;
    // Key rows: the curves' titles take the second and third rows.
    const QFontMetrics M(Graph.font());
    const int KeyWidth =
        std::max({M.horizontalAdvance("data"), M.horizontalAdvance("fit"), M.horizontalAdvance("other")});
    const int BoxLeft = 600 - KeyWidth - 35;
    // The first row belongs to the data series, so the curves' samples sit one and two text lines
    // further down.
    EXPECT_EQ(Image.pixel(BoxLeft + 8, Plot.top() + M.height() + M.height() / 2 + 3), qRgb(0, 0, 0));
    EXPECT_EQ(Image.pixel(BoxLeft + 8, Plot.top() + 2 * M.height() + M.height() / 2 + 3), qRgb(255, 0, 0));
    // Painting again adds no further key series.
    Render(Graph);
    EXPECT_EQ(Graph.Serries().size(), 3u);
}

TEST_F(GraphTest, ClickingANodeReportsItAndShowsItsValue)
{
    QWidget Host;
    Host.resize(400, 300);
    // The parent owns the graph and deletes it, so there is no delete here.
    auto* Graph = new TScatterGraph(&Host);
    Host.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&Host));
    // The graph fills its parent without being given a size.
    EXPECT_EQ(Graph->geometry(), Host.rect());
    Graph->DefineSerrie("s", trv::clRed);
    Graph->AddPoint(1, 1);
    Graph->AddPoint(3, 5);
    Graph->AddPoint(5, 2);
    // Gives the new points their plot rectangle and scales, which NodeX and NodeY need below.
    Render(*Graph);

    std::vector<std::array<int, 4>> Clicks;
    Graph->OnNodeClick = [&](int x, int y, int s, int i) { Clicks.push_back({x, y, s, i}); };
    std::vector<trv::TRect> Regions;
    Graph->OnRegionSelect = [&](const trv::TRect& R) { Regions.push_back(R); };

    const QPoint Node(NodeX(*Graph, 3), NodeY(*Graph, 5));
    // The click lands 2 pixels right of and 1 below the node's centre and must still count as a
    // hit.
    QTest::mouseClick(Graph, Qt::LeftButton, Qt::NoModifier, Node + QPoint(2, 1));
    ASSERT_EQ(Clicks.size(), 1u);
    // The last two values are the series index and the point index; (3, 5) is the second point,
    // hence 1.
    EXPECT_EQ(Clicks[0][2], 0);
    EXPECT_EQ(Clicks[0][3], 1);
    EXPECT_TRUE(Graph->ValuePopup()->isVisible());
    EXPECT_EQ(Graph->ValuePopup()->text(), "3.00,5.00");
    EXPECT_TRUE(Regions.empty());

    // A drag selects a region in data units.
    const QPoint From(NodeX(*Graph, 1.5), NodeY(*Graph, 4.5));
    const QPoint To(NodeX(*Graph, 3.5), NodeY(*Graph, 1.5));
    QTest::mousePress(Graph, Qt::LeftButton, Qt::NoModifier, From);
    QTest::mouseMove(Graph, To);
    // This move states explicitly that the left button is held, so the graph can recognise it as
    // part of a drag.
    QMouseEvent Move(QEvent::MouseMove, QPointF(To), Graph->mapToGlobal(QPointF(To)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Graph, &Move);
    QTest::mouseRelease(Graph, Qt::LeftButton, Qt::NoModifier, To);
    ASSERT_EQ(Regions.size(), 1u);
    // The x bounds are rounded outwards to whole units: 1.5 goes down to 1 and 3.5 up to 4, so the
    // selection covers what was dragged over.
    EXPECT_EQ(Regions[0].Left, 1);
    EXPECT_EQ(Regions[0].Right, 4);
    EXPECT_LE(Regions[0].Top, Regions[0].Bottom);
    // Top from the start (Ceil of 4.5), bottom from the end (Trunc of 1.5),
    // then put in order.
    EXPECT_EQ(Regions[0].Top, 1);
    EXPECT_EQ(Regions[0].Bottom, 5);
}

TEST_F(GraphTest, HostOptionsAreUsedUntilTheyGo)
{
    TScatterGraph Graph;
    EXPECT_EQ(Graph.DisplayOptions()->objectName(), "DefaultDisplayOptions");
    auto Host = std::make_unique<TScatterGraphDisplayOptions>();
    // The graph only refers to the options; the host keeps ownership.
    Graph.SetDisplayOptions(Host.get());
    EXPECT_EQ(Graph.DisplayOptions(), Host.get());
    // The host's options are destroyed while in use. The graph must fall back to its own defaults
    // instead of keeping a dangling pointer.
    Host.reset();
    EXPECT_EQ(Graph.DisplayOptions(), Graph.DefaultDisplayOptions());
    // Null is a valid argument and selects the defaults.
    Graph.SetDisplayOptions(nullptr);
    EXPECT_EQ(Graph.DisplayOptions(), Graph.DefaultDisplayOptions());
}
