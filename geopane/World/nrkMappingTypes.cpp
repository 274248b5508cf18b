/*
 * Parses, measures, rounds and writes map points and areas. An area keeps its edges as given, so
 * Left may exceed Right: sizes, centre and containment sort the edges as they go, while the order
 * methods read the direction from them and the change methods swap a pair to turn it. The
 * translation pair plays no part in measuring or rounding, but the equality and zero tests count
 * it.
 */
#include "nrkMappingTypes.h"

#include "idVectorFile.h"
#include "trvFloatUtils.h"
#include "trvSysUtils.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gpn {

using namespace trv;

namespace {

// Splits at every "," (empty parts kept) and reads each part with "." first,
// then with the user's decimal separator.
bool ParseValues(const QString& Text, int Count, long double* Out)
{
    // A comma always separates values, so "1,5" is two parts, never one and a half. Keeping empty
    // parts makes "1,,2" count as three.
    const QStringList Parts = Text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (Parts.size() != Count)
        return false;
    for (int I = 0; I < Count; ++I) {
        const QString Part = Trim(Parts[I]);
        long double V = 0;
        if (!TryStrToFloat(Part, V, QLatin1Char('.')) && !TryStrToFloat(Part, V))
            return false;
        // When a later part fails, Out already holds the earlier values; the callers pass a local
        // array and raise before copying from it.
        Out[I] = V;
    }
    return true;
}

} // namespace

TOrder GetOrder(double A, double B)
{
    if (A < B)
        return doAsc;
    if (A > B)
        return doDesc;
    // NaN on either side also ends here, since both comparisons are false for it.
    throw EInvalidOperation(QStringLiteral("Unable to get order, two location values canot be equal"));
}

// ---------------------------------------------------------------------------
// TMapPoint

TMapPoint::TMapPoint(const QPoint& Pt) : X(Pt.x()), Y(Pt.y()) {}

TMapPoint::TMapPoint(const idl::TGeoPoint& Pt) : X(Pt.X()), Y(Pt.Y()) {}

TMapPoint::TMapPoint(const QString& Text)
{
    long double V[2];
    if (!ParseValues(Text, 2, V))
        throw EArgumentException(QStringLiteral("Invalid MapPoint string"));
    X = V[0];
    Y = V[1];
}

bool TMapPoint::Equals(const TMapPoint& Other) const
{
    return SameValue(X, Other.X) && SameValue(Y, Other.Y);
}

void TMapPoint::Offset(long double DX, long double DY)
{
    X += DX;
    Y += DY;
}

QPoint TMapPoint::ToPoint() const
{
    return QPoint(RoundToInt(X), RoundToInt(Y));
}

QString TMapPoint::ToString(bool WithBlank) const
{
    // Either form can be read back by the QString constructor, to three decimals.
    return QString::asprintf(WithBlank ? "%.3Lf, %.3Lf" : "%.3Lf,%.3Lf", X, Y);
}

// ---------------------------------------------------------------------------
// TMapArea

TMapArea::TMapArea(const TMapPoint& TopLeft, const TMapPoint& BottomRight)
    : Left(TopLeft.X), Top(TopLeft.Y), Right(BottomRight.X), Bottom(BottomRight.Y)
{}

TMapArea::TMapArea(const QString& Text)
{
    long double V[4];
    if (!ParseValues(Text, 4, V))
        throw EArgumentException(QStringLiteral("Invalid MapArea string"));
    Left = V[0];
    Top = V[1];
    Right = V[2];
    Bottom = V[3];
}

long double TMapArea::GetWidth() const
{
    // Never negative for ordinary edges: Left 10 and Right -10 give 20.
    return std::max(Left, Right) - std::min(Left, Right);
}

long double TMapArea::GetHeight() const
{
    return std::max(Top, Bottom) - std::min(Top, Bottom);
}

TMapPoint TMapArea::GetCenter() const
{
    // Starts from the lower edge, so the order doesn't matter: 10 and -10 give -10 + 20 / 2 = 0.
    return {std::min(Left, Right) + GetWidth() / 2, std::min(Top, Bottom) + GetHeight() / 2};
}

void TMapArea::SetTopLeft(const TMapPoint& Pt)
{
    Left = Pt.X;
    Top = Pt.Y;
}

void TMapArea::SetBottomRight(const TMapPoint& Pt)
{
    Right = Pt.X;
    Bottom = Pt.Y;
}

TOrder TMapArea::GetXOrder() const
{
    // The edges are narrowed to double first, so two that differ only beyond double precision
    // count as equal and raise.
    return GetOrder(double(Left), double(Right));
}

TOrder TMapArea::GetYOrder() const
{
    return GetOrder(double(Top), double(Bottom));
}

void TMapArea::ChangeXOrder(TOrder Order)
{
    // An area with equal edges raises here as well, whichever order is asked for.
    if (GetXOrder() != Order)
        std::swap(Left, Right);
}

void TMapArea::ChangeYOrder(TOrder Order)
{
    if (GetYOrder() != Order)
        std::swap(Top, Bottom);
}

bool TMapArea::Contains(const TMapPoint& Pt) const
{
    return std::min(Left, Right) <= Pt.X && Pt.X <= std::max(Left, Right) && std::min(Top, Bottom) <= Pt.Y &&
           Pt.Y <= std::max(Top, Bottom);
}

bool TMapArea::Equals(const TMapArea& Other) const
{
    return SameValue(Left, Other.Left) && SameValue(Top, Other.Top) && SameValue(Right, Other.Right) &&
           SameValue(Bottom, Other.Bottom) && SameValue(XTranslate, Other.XTranslate) &&
           SameValue(YTranslate, Other.YTranslate);
}

TMapArea TMapArea::FloorAndCeil() const
{
    TMapArea R;
    // The lower edge goes down and the higher one up, keeping the direction: 1.2 and 3.7 become 1
    // and 4, while 3.7 and 1.2 become 4 and 1. Equal edges take the other branch, so 2.5 twice
    // becomes 3 and 2.
    if (Left < Right) {
        R.Left = std::floor(Left);
        R.Right = std::ceil(Right);
    } else {
        R.Left = std::ceil(Left);
        R.Right = std::floor(Right);
    }
    // Equal edges take the first branch here, unlike above: 2.5 twice becomes 2 and 3.
    if (Top <= Bottom) {
        R.Top = std::floor(Top);
        R.Bottom = std::ceil(Bottom);
    } else {
        R.Top = std::ceil(Top);
        R.Bottom = std::floor(Bottom);
    }
    return R;
}

void TMapArea::Offset(const TMapPoint& Pt)
{
    // The translation pair stays as it was, so the translated edges move by the same amount.
    Left += Pt.X;
    Right += Pt.X;
    Top += Pt.Y;
    Bottom += Pt.Y;
}

void TMapArea::Offset(const QPoint& Pt)
{
    Offset(TMapPoint(Pt));
}

trv::TRect TMapArea::ToRect() const
{
    return trv::TRect{RoundToInt(Left), RoundToInt(Top), RoundToInt(Right), RoundToInt(Bottom)};
}

QString TMapArea::ToString() const
{
    // The QString constructor reads this back with edges rounded to six decimals and a zero
    // translation.
    return QString::asprintf("%.6Lf,%.6Lf,%.6Lf,%.6Lf", Left, Top, Right, Bottom);
}

bool TMapArea::IsZero() const
{
    // The comparison is exact, so an area with even a tiny nonzero edge does not count as zero.
    return Left == 0 && Top == 0 && Right == 0 && Bottom == 0 && XTranslate == 0 && YTranslate == 0;
}

} // namespace gpn
