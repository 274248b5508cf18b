#include "trvGraphicPrims.h"

#include "RecordingPaintDevice.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <limits>

using namespace trv;

namespace {

const TRect Square100{0, 0, 100, 100};

TEST(OutCode, SetsOneBitPerSideAndIncludesTheEdges)
{
    struct Case
    {
        int32_t X, Y, Code;
    };
    const Case cases[] = {
        {50, 50, 0},
        {0, 0, 0},
        {100, 100, 0},
        {100, 50, 0},
        {101, 50, ocRight},
        {-1, 50, ocLeft},
        {50, 101, ocBottom},
        {50, -1, ocTop},
        {-5, -5, ocLeft | ocTop},
        {105, 105, ocRight | ocBottom},
        {-5, 105, ocLeft | ocBottom},
        {105, -5, ocRight | ocTop},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutCode(c.X, c.Y, Square100), c.Code) << c.X << "," << c.Y;
        EXPECT_EQ(OutCode(float(c.X), float(c.Y), Square100), c.Code) << c.X << "," << c.Y;
    }
    EXPECT_EQ(OutCode(100.0001f, 50.0f, Square100), ocRight);
    EXPECT_EQ(OutCode(-0.0001f, 50.0f, Square100), ocLeft);
}

TEST(OutCode, ComparesFloatsWithoutRoundingTheEdge)
{
    // 16777217 has no float of its own; the comparison must not round the edge down to 16777216.
    const TRect rect{0, 0, 16777217, 10};
    EXPECT_EQ(OutCode(16777216.0f, 5.0f, rect), 0);
    const TRect beyond{16777217, 0, 16777300, 10};
    EXPECT_EQ(OutCode(16777216.0f, 5.0f, beyond), ocLeft);
}

// A segment before and after clipping against Square100; Drawn false means
// nothing is drawn (the clipped ends are then not checked).
struct ClipCase
{
    int32_t X1, Y1, X2, Y2;
    bool Drawn;
    int32_t CX1 = 0, CY1 = 0, CX2 = 0, CY2 = 0;
};

const ClipCase IntegerClipCases[] = {
    {10, 50, 90, 50, true, 10, 50, 90, 50}, // inside, width share 0.8
    {-10, 50, 110, 50, false},              // clipped to the full width: share 1.0
    {1, 50, 99, 50, true, 1, 50, 99, 50},   // share exactly 0.98
    {1, 50, 100, 50, false},                // share 0.99
    {50, 1, 50, 99, true, 50, 1, 50, 99},   // the same rule for the height
    {50, 0, 50, 100, false},
    {-10, -10, 50, 50, true, 0, 0, 50, 50},    // first end moved onto the corner
    {50, 50, 150, 100, true, 50, 50, 100, 75}, // second end moved onto the right edge
    {20, 150, 40, 50, true, 30, 100, 40, 50},  // onto the bottom edge
    {-20, -10, -5, 90, false},                 // both ends left of the rectangle
    {10, -10, 90, -1, false},                  // both ends above it
    {-10, 120, 30, 150, false},                // left and below, sharing the bottom bit
    {-30, 80, 20, 150, false},                 // misses the bottom-left corner
    {-2, 49, 3, 51, true, 0, 50, 3, 51},       // y = 49.8 rounds to 50
    {-4, 10, 1, 11, true, 0, 11, 1, 11},       // y = 10.8 rounds to 11
    {-3, 10, 1, 12, true, 0, 12, 1, 12},       // y = 11.5 goes to the even 12
    {-3, 11, 1, 12, true, 0, 12, 1, 12},       // y = 11.75
    {-1, 21, 1, 22, true, 0, 22, 1, 22},       // y = 21.5 goes to the even 22
    {-1, 20, 1, 21, true, 0, 20, 1, 21},       // y = 20.5 goes to the even 20
};

class IntegerClipLine : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(IntegerClipLine, DrawsTheClippedSegmentAsATwoPointPolylineWithThePainterPen)
{
    const ClipCase& c = GetParam();
    RecordingPaintDevice device;
    QPainter painter(&device);
    painter.setPen(QPen(Qt::red, 3));
    EXPECT_EQ(ClipLine(painter, c.X1, c.Y1, c.X2, c.Y2, Square100), c.Drawn);
    painter.end();

    const auto& engine = device.Engine();
    EXPECT_TRUE(engine.Lines.empty());
    if (!c.Drawn) {
        EXPECT_TRUE(engine.Polylines.empty());
        return;
    }
    ASSERT_EQ(engine.Polylines.size(), 1u);
    const RecordedPolyline& drawn = engine.Polylines[0];
    ASSERT_EQ(drawn.Points.size(), 2);
    EXPECT_EQ(drawn.Points[0], QPointF(c.CX1, c.CY1));
    EXPECT_EQ(drawn.Points[1], QPointF(c.CX2, c.CY2));
    EXPECT_EQ(drawn.Pen.color(), QColor(Qt::red));
    EXPECT_EQ(drawn.Pen.width(), 3);
}

TEST_P(IntegerClipLine, DrawsTheSameSegmentAsALineWithTheGivenPen)
{
    const ClipCase& c = GetParam();
    RecordingPaintDevice device;
    QPainter painter(&device);
    painter.setPen(QPen(Qt::blue, 1));
    EXPECT_EQ(ClipLine(painter, QPen(Qt::green, 2), c.X1, c.Y1, c.X2, c.Y2, Square100), c.Drawn);
    // The painter's own pen is back after drawing.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
    painter.end();

    const auto& engine = device.Engine();
    EXPECT_TRUE(engine.Polylines.empty());
    if (!c.Drawn) {
        EXPECT_TRUE(engine.Lines.empty());
        return;
    }
    ASSERT_EQ(engine.Lines.size(), 1u);
    EXPECT_EQ(engine.Lines[0].Line, QLineF(c.CX1, c.CY1, c.CX2, c.CY2));
    EXPECT_EQ(engine.Lines[0].Pen.color(), QColor(Qt::green));
    EXPECT_EQ(engine.Lines[0].Pen.width(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerClipLine, ::testing::ValuesIn(IntegerClipCases));

TEST(IntegerClipLine, TakesTheSlopeFromTheEndsPassedIn)
{
    // (-3, -8)-(21, 21): the first end moves to the left edge at y -8 + 29 *
    // 3/24 = -4.375 -> -4, then to the top edge at x -3 + 24 * 8/29 = 3.62 ->
    // 4. The slope of the moved end (0, -4) would give 21 * 4/25 = 3.36 -> 3.
    RecordingPaintDevice device;
    QPainter painter(&device);
    ASSERT_TRUE(ClipLine(painter, -3, -8, 21, 21, Square100));
    painter.end();
    ASSERT_EQ(device.Engine().Polylines.size(), 1u);
    const QPolygonF& drawn = device.Engine().Polylines[0].Points;
    EXPECT_EQ(drawn[0], QPointF(4, 0));
    EXPECT_EQ(drawn[1], QPointF(21, 21));
}

TEST(IntegerClipLine, DrawsNothingOnARectangleWithoutWidthOrHeight)
{
    RecordingPaintDevice device;
    QPainter painter(&device);
    EXPECT_FALSE(ClipLine(painter, 5, 5, 5, 5, TRect{5, 0, 5, 10}));
    EXPECT_FALSE(ClipLine(painter, 5, 5, 6, 5, TRect{0, 5, 10, 5}));
    EXPECT_FALSE(ClipLine(painter, QPen(), 5, 5, 5, 5, TRect{5, 0, 5, 10}));
    painter.end();
    EXPECT_TRUE(device.Engine().Polylines.empty());
    EXPECT_TRUE(device.Engine().Lines.empty());
}

TEST(IntegerClipLine, HandlesEndsFarOutsideWithoutOverflow)
{
    const int32_t big = std::numeric_limits<int32_t>::max();
    RecordingPaintDevice device;
    QPainter painter(&device);
    // Through (50, 50) at 45 degrees: the clipped segment runs corner to corner, which is too long.
    EXPECT_FALSE(ClipLine(painter, -big + 100, -big + 100, big, big, Square100));
    // A shallow line from far left to the middle: y stays near 50.
    EXPECT_TRUE(ClipLine(painter, -big, 40, 50, 50, Square100));
    painter.end();
    ASSERT_EQ(device.Engine().Polylines.size(), 1u);
    EXPECT_EQ(device.Engine().Polylines[0].Points[0], QPointF(0, 50));
}

struct FloatClipCase
{
    float X1, Y1, X2, Y2;
    bool Drawn;
    float CX1 = 0, CY1 = 0, CX2 = 0, CY2 = 0;
};

const FloatClipCase FloatClipCases[] = {
    {10, 50, 90, 50, true, 10, 50, 90, 50},
    {-10, 50, 110, 50, false},
    {-10, -10, 50, 50, true, 0, 0, 50, 50},
    {-2, 49, 3, 51, true, 0, 49.8f, 3, 51},                // y on a vertical edge stays exact
    {10.25f, -5, 30.25f, 35, true, 12.25f, 0, 30.25f, 35}, // x = 10.25 + round(2.5) = 10.25 + 2
    {10.25f, -5, 40.25f, 35, true, 14.25f, 0, 40.25f, 35}, // x = 10.25 + round(3.75) = 10.25 + 4
    {-20, -10, -5, 90, false},
};

class FloatClipLine : public ::testing::TestWithParam<FloatClipCase>
{
};

TEST_P(FloatClipLine, AddsTheClippedSegmentAsAClosedFigure)
{
    const FloatClipCase& c = GetParam();
    QPainterPath path;
    EXPECT_EQ(ClipLine(path, c.X1, c.Y1, c.X2, c.Y2, Square100), c.Drawn);
    if (!c.Drawn) {
        EXPECT_EQ(path.elementCount(), 0);
        return;
    }
    ASSERT_EQ(path.elementCount(), 3); // move, line, and the line closing the figure
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    EXPECT_FLOAT_EQ(path.elementAt(0).x, c.CX1);
    EXPECT_FLOAT_EQ(path.elementAt(0).y, c.CY1);
    EXPECT_FLOAT_EQ(path.elementAt(1).x, c.CX2);
    EXPECT_FLOAT_EQ(path.elementAt(1).y, c.CY2);
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(path.elementAt(0)));
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatClipLine, ::testing::ValuesIn(FloatClipCases));

TEST(FloatClipLine, EachSegmentStartsAFigureOfItsOwn)
{
    QPainterPath path;
    ASSERT_TRUE(ClipLine(path, 10, 10, 20, 20, Square100));
    ASSERT_TRUE(ClipLine(path, 30, 10, 40, 20, Square100));
    ASSERT_EQ(path.elementCount(), 6);
    EXPECT_TRUE(path.elementAt(3).isMoveTo());
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(30, 10));
}

TEST(FloatClipLine, GivesUpOnASegmentThatRoundsBackAndForthAcrossACorner)
{
    // Moved onto the left edge the end lies at y 100.25, below the rectangle;
    // moved onto the bottom edge its x offset 10.5 rounds to the even 10 and
    // puts it at x -0.25, left of the rectangle again. The segment only grazes
    // the corner: nothing is drawn, and the call returns.
    QPainterPath path;
    EXPECT_FALSE(ClipLine(path, -10.25f, 110.5f, 50, 50.25f, Square100));
    EXPECT_EQ(path.elementCount(), 0);
}

TEST(FloatClipLine, TreatsNotANumberAsNotDrawable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QPainterPath path;
    EXPECT_FALSE(ClipLine(path, nan, 10, 20, 20, Square100));
    EXPECT_FALSE(ClipLine(path, -inf, 10, 20, 20, Square100));
    EXPECT_EQ(path.elementCount(), 0);
}

TEST(RectangleTests, InWindowIncludesTheEdges)
{
    EXPECT_TRUE(InWindow(0, 0, Square100));
    EXPECT_TRUE(InWindow(100, 100, Square100));
    EXPECT_TRUE(InWindow(100, 0, Square100));
    EXPECT_FALSE(InWindow(101, 50, Square100));
    EXPECT_FALSE(InWindow(50, -1, Square100));
}

TEST(RectangleTests, RectInRectIncludesTheEdges)
{
    EXPECT_TRUE(RectInRect(Square100, Square100));
    EXPECT_TRUE(RectInRect(TRect{10, 10, 20, 20}, Square100));
    EXPECT_FALSE(RectInRect(TRect{-1, 10, 20, 20}, Square100));
    EXPECT_FALSE(RectInRect(TRect{10, 10, 101, 20}, Square100));
    EXPECT_FALSE(RectInRect(TRect{10, -1, 20, 20}, Square100));
    EXPECT_FALSE(RectInRect(TRect{10, 10, 20, 101}, Square100));
    EXPECT_FALSE(RectInRect(Square100, TRect{10, 10, 20, 20}));
}

TEST(RectangleTests, OrderRectSwapsReversedEdges)
{
    EXPECT_EQ(OrderRect(TRect{30, 40, 10, 20}), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(OrderRect(TRect{10, 40, 30, 20}), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(OrderRect(TRect{10, 20, 30, 40}), (TRect{10, 20, 30, 40}));
}

struct PolyCase
{
    float X, Y;
    int8_t Expected;
};

TEST(PointInPoly, SquareInsideOutsideAndBoundary)
{
    const TFloatPointArray square{FloatPoint(0, 0), FloatPoint(10, 0), FloatPoint(10, 10), FloatPoint(0, 10)};
    const PolyCase cases[] = {
        {5, 5, 1},    {5, 0, 0},           {0, 5, 0},           {15, 5, -1},      {10, 5, 0},
        {5, 10, 0},   {0, 0, 0},           {10, 10, 0},         {-5, 5, -1},      {5, -5, -1},
        {5, 15, -1},  {0.001f, 0.001f, 1}, {9.999f, 9.999f, 1}, {10.001f, 5, -1}, {-1, 0, -1},
        {11, 10, -1}, {5, 10.001f, -1},
    };
    for (const PolyCase& c : cases)
        EXPECT_EQ(PointInPoly(FloatPoint(c.X, c.Y), square), c.Expected) << c.X << "," << c.Y;
}

TEST(PointInPoly, ClosingPointRepeatedOrNotGivesTheSameAnswers)
{
    const TFloatPointArray open{FloatPoint(0, 0), FloatPoint(10, 0), FloatPoint(5, 10)};
    TFloatPointArray closed = open;
    closed.push_back(open.front());
    const PolyCase cases[] = {
        {2, 3, 1}, {5, 5, 1},  {5, 9.9f, 1}, {5, 10, 0},  {7.5f, 5, 0}, {2.5f, 5, 0},
        {5, 0, 0}, {8, 8, -1}, {5, 11, -1},  {5, -1, -1}, {-1, 0, -1},  {12, 0, -1},
    };
    for (const PolyCase& c : cases) {
        EXPECT_EQ(PointInPoly(FloatPoint(c.X, c.Y), open), c.Expected) << c.X << "," << c.Y;
        EXPECT_EQ(PointInPoly(FloatPoint(c.X, c.Y), closed), c.Expected) << c.X << "," << c.Y;
    }
}

TEST(PointInPoly, ConcaveRingWithTheRayThroughVertices)
{
    // A "U": the notch from x 4 to 6 opens downwards... in screen terms the
    // ring runs (0,0) (10,0) (10,10) (6,10) (6,4) (4,4) (4,10) (0,10).
    const TFloatPointArray u{FloatPoint(0, 0), FloatPoint(10, 0), FloatPoint(10, 10), FloatPoint(6, 10),
                             FloatPoint(6, 4), FloatPoint(4, 4),  FloatPoint(4, 10),  FloatPoint(0, 10)};
    const PolyCase cases[] = {
        {5, 2, 1},  // the ray passes the notch's floor and both arms
        {5, 6, -1}, // inside the notch
        {2, 8, 1},  {8, 8, 1}, {6, 2, 1}, {4, 2, 1}, {5, 4, 0}, {6, 7, 0}, {5, 10, -1},
    };
    for (const PolyCase& c : cases)
        EXPECT_EQ(PointInPoly(FloatPoint(c.X, c.Y), u), c.Expected) << c.X << "," << c.Y;
}

TEST(PointInPoly, FewerThanTwoPoints)
{
    EXPECT_EQ(PointInPoly(FloatPoint(0, 0), {}), -1);
    EXPECT_EQ(PointInPoly(FloatPoint(1, 2), {FloatPoint(1, 2)}), 0);
    EXPECT_EQ(PointInPoly(FloatPoint(1, 3), {FloatPoint(1, 2)}), -1);
}

TEST(FloatPoint, KeepsBothCoordinates)
{
    const TFloatPoint p = FloatPoint(1.5f, -2.25f);
    EXPECT_EQ(p.X, 1.5f);
    EXPECT_EQ(p.Y, -2.25f);
}

std::vector<QLineF> DrawnLines(const std::function<void(QPainter&)>& Draw)
{
    RecordingPaintDevice device;
    QPainter painter(&device);
    Draw(painter);
    painter.end();
    std::vector<QLineF> lines;
    for (const RecordedLine& line : device.Engine().Lines)
        lines.push_back(line.Line);
    EXPECT_TRUE(device.Engine().Polylines.empty());
    return lines;
}

TEST(BSpline, DrawsStepsPiecesPerSpanOfFourPoints)
{
    // x: P0..P3 = 0, 6, 12, 18 is a straight line: x(t) = 6 + 6t; y: 0, 6, 0, 6
    // gives a = 24, b = -36, c = 0, d = 24: y(t) = 4t^3 - 6t^2 + 4.
    const TPointArray points{QPoint(0, 0), QPoint(6, 6), QPoint(12, 0), QPoint(18, 6)};
    const std::vector<QLineF> lines = DrawnLines([&](QPainter& p) { BSpline(p, points, 2); });
    // t = 0: (6, 4); t = 0.5: (9, 0.5 - 1.5 + 4 = 3); t = 1: (12, 2).
    const std::vector<QLineF> expected{QLineF(6, 4, 9, 3), QLineF(9, 3, 12, 2)};
    EXPECT_EQ(lines, expected);
}

TEST(BSpline, TruncatesTowardsZeroAndJoinsSpans)
{
    // Five points give two spans; the values below zero truncate upwards.
    const TPointArray points{QPoint(-7, 0), QPoint(-1, 0), QPoint(0, 0), QPoint(5, 0), QPoint(11, 0)};
    const std::vector<QLineF> lines = DrawnLines([&](QPainter& p) { BSpline(p, points, 1); });
    // Span 1 at t = 0: (-7 - 4 + 0) / 6 = -1.83 -> -1; at t = 1: (-1 + 0 + 5) / 6 = 0.67 -> 0.
    // Span 2 at t = 0: (-1 + 0 + 5) / 6 -> 0; at t = 1: (0 + 20 + 11) / 6 = 5.17 -> 5.
    const std::vector<QLineF> expected{QLineF(-1, 0, 0, 0), QLineF(0, 0, 5, 0)};
    EXPECT_EQ(lines, expected);
}

TEST(BSpline, DrawsNothingWithFewerThanFourPointsOrNoSteps)
{
    const TPointArray three{QPoint(0, 0), QPoint(5, 5), QPoint(10, 0)};
    const TPointArray four{QPoint(0, 0), QPoint(5, 5), QPoint(10, 0), QPoint(15, 5)};
    EXPECT_TRUE(DrawnLines([&](QPainter& p) { BSpline(p, three, 10); }).empty());
    EXPECT_TRUE(DrawnLines([&](QPainter& p) { BSpline(p, {}, 10); }).empty());
    EXPECT_TRUE(DrawnLines([&](QPainter& p) { BSpline(p, four, 0); }).empty());
    EXPECT_TRUE(DrawnLines([&](QPainter& p) { BSpline(p, four, -1); }).empty());
    EXPECT_EQ(DrawnLines([&](QPainter& p) { BSpline(p, four, 7); }).size(), 7u);
}

TEST(Bezier, TwoPointsDrawTheStraightSegmentInStepsPieces)
{
    const TPointArray points{QPoint(0, 0), QPoint(8, 4)};
    const std::vector<QLineF> lines = DrawnLines([&](QPainter& p) { Bezier(p, points, 4); });
    const std::vector<QLineF> expected{QLineF(0, 0, 2, 1), QLineF(2, 1, 4, 2), QLineF(4, 2, 6, 3),
                                       QLineF(6, 3, 8, 4)};
    EXPECT_EQ(lines, expected);
}

TEST(Bezier, OneCurveOfDegreeNMinusOneOverAllPoints)
{
    // Quadratic through (0, 0), (10, 20), (20, 0): at t = 0.5 the weights are
    // 1/4, 1/2, 1/4 -> (0 + 5 + 5, 0 + 10 + 0); at t = 0.25: 9/16, 6/16, 1/16
    // -> x 0, 3.75 -> 3, 3 + 1.25 -> 4; y 0, 7.5 -> 7, 7 + 0 = 7.
    const TPointArray points{QPoint(0, 0), QPoint(10, 20), QPoint(20, 0)};
    const std::vector<QLineF> lines = DrawnLines([&](QPainter& p) { Bezier(p, points, 4); });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], QLineF(0, 0, 4, 7));
    EXPECT_EQ(lines[1], QLineF(4, 7, 10, 10));
    EXPECT_EQ(lines[3].p2(), QPointF(20, 0));
    // A cubic over four points ends on its last point and starts on its first.
    const TPointArray cubic{QPoint(3, 7), QPoint(40, -30), QPoint(-10, 50), QPoint(90, 11)};
    const std::vector<QLineF> cubicLines = DrawnLines([&](QPainter& p) { Bezier(p, cubic, 5); });
    ASSERT_EQ(cubicLines.size(), 5u);
    EXPECT_EQ(cubicLines.front().p1(), QPointF(3, 7));
    EXPECT_EQ(cubicLines.back().p2(), QPointF(90, 11));
}

TEST(Bezier, TruncatesTheRunningSumAfterEveryTerm)
{
    // Both points at x 1: at t = 0.5 each term adds 0.5, and the sum is cut
    // back to 0 after each, so the middle of the curve lies at x 0.
    const TPointArray points{QPoint(1, 0), QPoint(1, 0)};
    const std::vector<QLineF> lines = DrawnLines([&](QPainter& p) { Bezier(p, points, 2); });
    const std::vector<QLineF> expected{QLineF(1, 0, 0, 0), QLineF(0, 0, 1, 0)};
    EXPECT_EQ(lines, expected);
}

TEST(Bezier, NoStepsOrNoPointsDrawNothing)
{
    const TPointArray points{QPoint(0, 0), QPoint(8, 4)};
    EXPECT_TRUE(DrawnLines([&](QPainter& p) { Bezier(p, points, 0); }).empty());
    EXPECT_TRUE(DrawnLines([&](QPainter& p) { Bezier(p, points, -3); }).empty());
    EXPECT_TRUE(DrawnLines([&](QPainter& p) { Bezier(p, {}, 3); }).empty());
}

} // namespace
