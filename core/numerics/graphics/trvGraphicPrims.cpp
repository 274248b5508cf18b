#include "trvGraphicPrims.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace trv {

namespace {

// A clip settles after at most two moves per end. Rounding a moved end can
// push it back across the corner it was moved from; such a segment only
// grazes the corner and is given up instead of bouncing for ever.
constexpr int MaxClipMoves = 16;

// The longest segment drawn, as a share of the rectangle's width and height.
constexpr double MaxSpan = 0.98;

int32_t ToInt32(long double Value)
{
    const long double v = std::nearbyint(Value);
    return int32_t(
        std::clamp<long double>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Where the line through the two ends passed in meets an edge, for integer
// coordinates: each coordinate to the nearest whole number.
struct IntegerEdgePoints
{
    using Coord = int32_t;

    static Coord YOnVertical(Coord X1, Coord Y1, Coord X2, Coord Y2, Coord X)
    {
        return ToInt32(Y1 + (static_cast<long double>(Y2) - Y1) * (static_cast<long double>(X) - X1) /
                                (static_cast<long double>(X2) - X1));
    }
    static Coord XOnHorizontal(Coord X1, Coord Y1, Coord X2, Coord Y2, Coord Y)
    {
        return ToInt32(X1 + (static_cast<long double>(X2) - X1) * (static_cast<long double>(Y) - Y1) /
                                (static_cast<long double>(Y2) - Y1));
    }
};

// The same for a path: Y on a vertical edge stays exact, X on a horizontal
// edge is X1 plus the offset brought to a whole number.
struct FloatEdgePoints
{
    using Coord = float;

    static Coord YOnVertical(Coord X1, Coord Y1, Coord X2, Coord Y2, Coord X)
    {
        return float(Y1 + (double(Y2) - Y1) * (double(X) - X1) / (double(X2) - X1));
    }
    static Coord XOnHorizontal(Coord X1, Coord Y1, Coord X2, Coord Y2, Coord Y)
    {
        return float(X1 + std::nearbyint((double(X2) - X1) * (double(Y) - Y1) / (double(Y2) - Y1)));
    }
};

// Cohen-Sutherland: moves the ends onto the rectangle's edges and tells
// whether the clipped segment is to be drawn.
template <typename EdgePoints, typename Coord = typename EdgePoints::Coord>
bool ClipSegment(Coord& X1, Coord& Y1, Coord& X2, Coord& Y2, const TRect& Rect)
{
    if (Rect.Left == Rect.Right || Rect.Top == Rect.Bottom)
        return false;
    // The slope always comes from the ends passed in, never from moved ones.
    const Coord x1 = X1, y1 = Y1, x2 = X2, y2 = Y2;
    int32_t code1 = OutCode(X1, Y1, Rect);
    int32_t code2 = OutCode(X2, Y2, Rect);
    for (int moves = 0; code1 != 0 || code2 != 0; ++moves) {
        if ((code1 & code2) != 0 || moves == MaxClipMoves)
            return false;
        const bool moveFirst = code1 != 0;
        const int32_t code = moveFirst ? code1 : code2;
        Coord x, y;
        if (code & (ocLeft | ocRight)) {
            x = Coord(code & ocLeft ? Rect.Left : Rect.Right);
            y = EdgePoints::YOnVertical(x1, y1, x2, y2, x);
        } else {
            y = Coord(code & ocBottom ? Rect.Bottom : Rect.Top);
            x = EdgePoints::XOnHorizontal(x1, y1, x2, y2, y);
        }
        if (moveFirst) {
            X1 = x;
            Y1 = y;
            code1 = OutCode(X1, Y1, Rect);
        } else {
            X2 = x;
            Y2 = y;
            code2 = OutCode(X2, Y2, Rect);
        }
    }
    const double widthShare = std::fabs((double(X1) - X2) / (double(Rect.Left) - Rect.Right));
    const double heightShare = std::fabs((double(Y1) - Y2) / (double(Rect.Top) - Rect.Bottom));
    return widthShare <= MaxSpan && heightShare <= MaxSpan;
}

template <typename Coord> int32_t OutCodeOf(Coord X, Coord Y, const TRect& Rect)
{
    int32_t code = 0;
    if (double(X) < Rect.Left)
        code = ocLeft;
    else if (double(X) > Rect.Right)
        code = ocRight;
    if (double(Y) > Rect.Bottom)
        code |= ocBottom;
    else if (double(Y) < Rect.Top)
        code |= ocTop;
    return code;
}

} // namespace

int32_t OutCode(float X, float Y, const TRect& Rect)
{
    return OutCodeOf(X, Y, Rect);
}

int32_t OutCode(int32_t X, int32_t Y, const TRect& Rect)
{
    return OutCodeOf(X, Y, Rect);
}

bool ClipLine(QPainterPath& Path, float X1, float Y1, float X2, float Y2, const TRect& Rect)
{
    if (!ClipSegment<FloatEdgePoints>(X1, Y1, X2, Y2, Rect))
        return false;
    Path.moveTo(X1, Y1);
    Path.lineTo(X2, Y2);
    Path.closeSubpath();
    return true;
}

bool ClipLine(QPainter& Graphics, const QPen& Pen, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
              const TRect& Rect)
{
    if (!ClipSegment<IntegerEdgePoints>(X1, Y1, X2, Y2, Rect))
        return false;
    Graphics.save();
    Graphics.setPen(Pen);
    Graphics.drawLine(QPoint(X1, Y1), QPoint(X2, Y2));
    Graphics.restore();
    return true;
}

bool ClipLine(QPainter& Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TRect& Rect)
{
    if (!ClipSegment<IntegerEdgePoints>(X1, Y1, X2, Y2, Rect))
        return false;
    const QPoint points[2] = {QPoint(X1, Y1), QPoint(X2, Y2)};
    Canvas.drawPolyline(points, 2);
    return true;
}

bool InWindow(int32_t X, int32_t Y, const TRect& Rect)
{
    return X >= Rect.Left && X <= Rect.Right && Y >= Rect.Top && Y <= Rect.Bottom;
}

bool RectInRect(const TRect& Inner, const TRect& Outer)
{
    return Inner.Left >= Outer.Left && Inner.Right <= Outer.Right && Inner.Top >= Outer.Top &&
           Inner.Bottom <= Outer.Bottom;
}

TRect OrderRect(const TRect& Rect)
{
    return TRect{std::min(Rect.Left, Rect.Right), std::min(Rect.Top, Rect.Bottom),
                 std::max(Rect.Left, Rect.Right), std::max(Rect.Top, Rect.Bottom)};
}

int8_t PointInPoly(const TFloatPoint& Point, const TFloatPointArray& Points)
{
    return PointInRing(Points.size(), [&](size_t i) {
        return TFloatPoint{Points[i].X - Point.X, Points[i].Y - Point.Y};
    });
}

void BSpline(QPainter& Canvas, const TPointArray& Points, int32_t Steps)
{
    if (Steps < 1)
        return;
    for (size_t i = 0; i + 3 < Points.size(); ++i) {
        const QPoint& p0 = Points[i];
        const QPoint& p1 = Points[i + 1];
        const QPoint& p2 = Points[i + 2];
        const QPoint& p3 = Points[i + 3];
        // Coefficients of the span's cubic, times 6.
        const auto coefficients = [](double c0, double c1, double c2, double c3) {
            return std::array<double, 4>{-c0 + 3 * c1 - 3 * c2 + c3, 3 * c0 - 6 * c1 + 3 * c2,
                                         -3 * c0 + 3 * c2, c0 + 4 * c1 + c2};
        };
        const auto cx = coefficients(p0.x(), p1.x(), p2.x(), p3.x());
        const auto cy = coefficients(p0.y(), p1.y(), p2.y(), p3.y());
        const auto at = [&](double t) {
            const auto value = [t](const std::array<double, 4>& c) {
                return int32_t(std::trunc((c[0] * t * t * t + c[1] * t * t + c[2] * t + c[3]) / 6));
            };
            return QPoint(value(cx), value(cy));
        };
        for (int32_t step = 0; step < Steps; ++step)
            Canvas.drawLine(at(double(step) / Steps), at(double(step + 1) / Steps));
    }
}

namespace {

// n! / (k! (n - k)!) as the product (k + 1) ... n over (n - k)!.
double Binomial(size_t N, size_t K)
{
    double product = 1;
    for (size_t j = K + 1; j <= N; ++j)
        product *= double(j);
    double factorial = 1;
    for (size_t j = 2; j <= N - K; ++j)
        factorial *= double(j);
    return product / factorial;
}

} // namespace

void Bezier(QPainter& Canvas, const TPointArray& Points, int32_t Steps)
{
    if (Steps < 1 || Points.empty())
        return;
    const size_t degree = Points.size() - 1;
    std::vector<double> binomials(degree + 1);
    for (size_t k = 0; k <= degree; ++k)
        binomials[k] = Binomial(degree, k);
    // The running sums are whole numbers: each term is added and the sum
    // truncated again.
    const auto at = [&](double t) {
        int32_t x = 0, y = 0;
        for (size_t k = 0; k <= degree; ++k) {
            const double weight = binomials[k] * std::pow(t, double(k)) * std::pow(1 - t, double(degree - k));
            x = int32_t(std::trunc(x + weight * Points[k].x()));
            y = int32_t(std::trunc(y + weight * Points[k].y()));
        }
        return QPoint(x, y);
    };
    QPoint from = at(0);
    for (int32_t step = 1; step <= Steps; ++step) {
        const QPoint to = at(double(step) / Steps);
        Canvas.drawLine(from, to);
        from = to;
    }
}

TFloatPoint FloatPoint(float X, float Y)
{
    return TFloatPoint{X, Y};
}

} // namespace trv
