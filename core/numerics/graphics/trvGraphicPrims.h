#pragma once

// Plain geometry for drawing: Cohen-Sutherland line clipping onto three
// drawing surfaces, rectangle and point tests, the point-in-polygon test, and
// B-spline and Bezier curves.
//
// Rectangles are in screen orientation (Y grows downwards) and every edge test
// includes the edges.

#include "trvType.h"

#include <cstddef>
#include <cstdint>

class QPainter;
class QPainterPath;
class QPen;

namespace trv {

// Outcode bits of a point against a rectangle.
enum : int32_t
{
    ocLeft = 1,   // X < Left
    ocRight = 2,  // X > Right
    ocBottom = 4, // Y > Bottom
    ocTop = 8     // Y < Top
};

// The outcode of (X, Y): 0 inside or on the rectangle.
int32_t OutCode(float X, float Y, const TRect& Rect);
int32_t OutCode(int32_t X, int32_t Y, const TRect& Rect);

// Each ClipLine clips the segment (X1, Y1)-(X2, Y2) to Rect and returns
// whether it drew it. A segment that misses the rectangle is not drawn, nor is
// one whose clipped ends span more than 0.98 of the rectangle's width or
// height; a rectangle without width or height draws nothing.

// Adds the clipped segment to Path as a figure of its own and closes it. The
// Y of a point moved onto a vertical edge is exact; the X of a point moved
// onto a horizontal edge is X1 plus the offset brought to a whole number.
bool ClipLine(QPainterPath& Path, float X1, float Y1, float X2, float Y2, const TRect& Rect);
// Draws the clipped segment with Pen (the painter's own pen is kept).
bool ClipLine(QPainter& Graphics, const QPen& Pen, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
              const TRect& Rect);
// Draws the clipped segment as a two-point polyline with the painter's pen.
bool ClipLine(QPainter& Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TRect& Rect);

bool InWindow(int32_t X, int32_t Y, const TRect& Rect);
// Inner lies within Outer, edges included.
bool RectInRect(const TRect& Inner, const TRect& Outer);
// The rectangle with Left <= Right and Top <= Bottom.
TRect OrderRect(const TRect& Rect);

// 1 when Point lies inside the ring Points, -1 outside, 0 on its boundary.
// The ring closes by itself; repeating the first point at the end changes
// nothing.
int8_t PointInPoly(const TFloatPoint& Point, const TFloatPointArray& Points);

// The same test over a ring of Count points given by their offsets from the
// tested point: OffsetOfPoint(i) is point i minus the tested point, as floats.
// Rings held in other point types share the test through this.
template <typename OffsetOf> int8_t PointInRing(size_t Count, OffsetOf OffsetOfPoint)
{
    // Counts the edges crossing the ray from the point towards growing Y.
    int8_t result = -1;
    for (size_t i = 0; i < Count; ++i) {
        const TFloatPoint a = OffsetOfPoint(i);
        const TFloatPoint b = OffsetOfPoint((i + 1) % Count);
        if (a.X == 0 && a.Y == 0)
            return 0; // a vertex
        if (a.X == b.X && a.Y == b.Y)
            continue;
        if (a.X == 0 && b.X == 0 && (a.Y >= 0) != (b.Y >= 0))
            return 0; // on a vertical edge
        if (a.Y == 0 && b.Y == 0 && (a.X >= 0) != (b.X >= 0))
            return 0; // on a horizontal edge
        if (a.Y < 0 && b.Y < 0)
            continue;
        if ((a.X >= 0 && b.X >= 0) || (a.X < 0 && b.X < 0))
            continue;
        if (a.Y >= 0 && b.Y >= 0) {
            result = int8_t(-result);
            continue;
        }
        // The Y offset at which the edge passes the point's X; the products of
        // two floats are exact in double, so a point on the edge gives 0.
        const float t = float((double(a.Y) * b.X - double(a.X) * b.Y) / (double(b.X) - a.X));
        if (t == 0)
            return 0;
        if (t > 0)
            result = int8_t(-result);
    }
    return result;
}

// A uniform cubic B-spline over the control points: every run of four points
// is one span, drawn as Steps straight pieces. Fewer than four points, or
// Steps below 1, draw nothing.
void BSpline(QPainter& Canvas, const TPointArray& Points, int32_t Steps);
// One Bezier curve of degree n - 1 over all n points, drawn as Steps straight
// pieces. Steps below 1 draws nothing.
void Bezier(QPainter& Canvas, const TPointArray& Points, int32_t Steps);

TFloatPoint FloatPoint(float X, float Y);

} // namespace trv
