#pragma once

// Map points, areas and sizes in map units (80-bit floats). The same records
// carry fractional pixel positions; ToPoint and ToRect round those.

#include "trvFloatUtils.h"
#include "trvType.h"

#include <QPoint>
#include <QString>

namespace idl {
class TGeoPoint;
}

namespace gpn {

enum TOrder
{
    doAsc,
    doDesc
};

// doAsc when A < B, doDesc when A > B; equal values raise EInvalidOperation.
TOrder GetOrder(double A, double B);

// The core's rounding (halves to even, saturating, NaN gives 0), so a far-off
// map point never makes an undefined conversion.
using trv::RoundToInt;

struct TMapPoint
{
    long double X = 0;
    long double Y = 0;

    TMapPoint() = default;
    TMapPoint(long double AX, long double AY) : X(AX), Y(AY) {}
    explicit TMapPoint(const QPoint& Pt);
    explicit TMapPoint(const idl::TGeoPoint& Pt);
    // "x, y"; raises EArgumentException "Invalid MapPoint string".
    explicit TMapPoint(const QString& Text);

    bool Equals(const TMapPoint& Other) const;
    void Offset(long double DX, long double DY);
    QPoint ToPoint() const;
    // "%.3f, %.3f", or "%.3f,%.3f" when WithBlank is false; always with "."
    // as the decimal separator so the text reads back on any machine.
    QString ToString(bool WithBlank = true) const;
};

struct TMapSize
{
    long double Width = 0;
    long double Height = 0;

    TMapSize() = default;
    TMapSize(long double AWidth, long double AHeight) : Width(AWidth), Height(AHeight) {}
};

// An axis-aligned area; the edge order is not forced. The translation pair is
// added to the edges before drawing when a world system moved the area across
// its wrap line.
struct TMapArea
{
    long double Left = 0;
    long double Top = 0;
    long double Right = 0;
    long double Bottom = 0;
    long double XTranslate = 0;
    long double YTranslate = 0;

    TMapArea() = default;
    TMapArea(long double ALeft, long double ATop, long double ARight, long double ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom)
    {}
    TMapArea(const TMapPoint& TopLeft, const TMapPoint& BottomRight);
    // "left,top,right,bottom"; raises EArgumentException "Invalid MapArea string".
    explicit TMapArea(const QString& Text);

    long double GetWidth() const;
    long double GetHeight() const;
    void SetWidth(long double W) { Right = Left + W; }
    void SetHeight(long double H) { Bottom = Top + H; }
    TMapPoint GetCenter() const;

    TMapPoint GetTopLeft() const { return {Left, Top}; }
    TMapPoint GetBottomRight() const { return {Right, Bottom}; }
    void SetTopLeft(const TMapPoint& Pt);
    void SetBottomRight(const TMapPoint& Pt);

    long double GetWest() const { return Left; }
    void SetWest(long double V) { Left = V; }
    long double GetEast() const { return Right; }
    void SetEast(long double V) { Right = V; }
    long double GetNorth() const { return Top; }
    void SetNorth(long double V) { Top = V; }
    long double GetSouth() const { return Bottom; }
    void SetSouth(long double V) { Bottom = V; }

    long double GetTranslatedLeft() const { return Left + XTranslate; }
    long double GetTranslatedRight() const { return Right + XTranslate; }
    long double GetTranslatedTop() const { return Top + YTranslate; }
    long double GetTranslatedBottom() const { return Bottom + YTranslate; }
    TMapPoint GetTranslatedTopLeft() const { return {GetTranslatedLeft(), GetTranslatedTop()}; }
    TMapPoint GetTranslatedBottomRight() const { return {GetTranslatedRight(), GetTranslatedBottom()}; }

    // Raise EInvalidOperation when the two edges are equal.
    TOrder GetXOrder() const;
    TOrder GetYOrder() const;
    void ChangeXOrder(TOrder Order);
    void ChangeYOrder(TOrder Order);

    // Edges inclusive, whatever their order.
    bool Contains(const TMapPoint& Pt) const;
    // All six fields, the translation pair included.
    bool Equals(const TMapArea& Other) const;
    // Widened outward to whole numbers; zero translation.
    TMapArea FloorAndCeil() const;
    void Offset(const TMapPoint& Pt);
    void Offset(const QPoint& Pt);
    // Each edge rounded, halves to even; no reordering, translation ignored.
    trv::TRect ToRect() const;
    // "%.6f,%.6f,%.6f,%.6f" with "." as the decimal separator; the translation
    // pair is not written.
    QString ToString() const;
    // Whether all six fields are zero (a layer without extent).
    bool IsZero() const;
};

} // namespace gpn
