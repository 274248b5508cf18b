/*
 * Reads a raster whose columns and rows lie at listed, possibly uneven coordinates. The
 * constructor takes size, bounds and directions from the lists but makes no cells, so SetData has
 * to supply the values before Read can use them. Read finds the interval around a point on both
 * axes and blends the four corner values, passing over no-data ones. The coordinates mark the
 * values themselves, so n of them make n - 1 intervals.
 */
#include "gpnNonLinearRasterFrame.h"

#include "trvSysUtils.h"

using namespace trv;

namespace gpn {

namespace {

constexpr double kNoData = -9999;

} // namespace

TNonLinearRasterFrame::TNonLinearRasterFrame(const TDoubleDynArray& XCoords, const TDoubleDynArray& YCoords)
    : FXCoords(XCoords), FYCoords(YCoords)
{
    if (FXCoords.size() < 2 || FYCoords.size() < 2)
        throw EInvalidOperation(
            QStringLiteral("A non-linear raster frame needs at least two X and two Y values "
                           "(%1 and %2 given)")
                .arg(FXCoords.size())
                .arg(FYCoords.size()));
    FWidth = int32_t(FXCoords.size());
    FHeight = int32_t(FYCoords.size());
    FBounds = TMapArea(FXCoords.front(), FYCoords.front(), FXCoords.back(), FYCoords.back());
    // The direction is judged from the two ends only, so the coordinates between them must run
    // steadily the same way for IntervalOf to find the right interval.
    FXOrder = GetOrder(FXCoords.front(), FXCoords.back());
    FYOrder = GetOrder(FYCoords.front(), FYCoords.back());
    FKind = dkByte;
    FBufferKind = dkByte;
}

void TNonLinearRasterFrame::SetData(const TDoubleDynArray& Arr)
{
    // One value per pair of coordinates: 4 X and 3 Y values need 12.
    if (Arr.size() != size_t(FWidth) * size_t(FHeight))
        throw EInvalidOperation(QStringLiteral("Specified data array is not an expected size"));
    FIntBuff.clear();
    FFloatBuff.clear();
    FByteBuff.clear();
    FKind = dkDouble;
    FBufferKind = dkDouble;
    FDoubleBuff = Arr;
}

int32_t TNonLinearRasterFrame::IntervalOf(const TDoubleDynArray& Coords, TOrder Order, double Value)
{
    // The first match wins, so a shared coordinate belongs to the earlier interval: in 0, 10, 30
    // the value 10 gives 0 and 30 gives 1. A value outside, or NaN, gives -1.
    for (size_t i = 0; i + 1 < Coords.size(); ++i) {
        const bool inside = Order == doAsc ? Coords[i] <= Value && Value <= Coords[i + 1]
                                           : Coords[i + 1] <= Value && Value <= Coords[i];
        if (inside)
            return int32_t(i);
    }
    return -1;
}

double TNonLinearRasterFrame::XToCol(double X)
{
    // Gives the whole interval index with no fraction, or -1 outside the coordinates.
    return IntervalOf(FXCoords, FXOrder, X);
}

double TNonLinearRasterFrame::YToRow(double Y)
{
    return IntervalOf(FYCoords, FYOrder, Y);
}

double TNonLinearRasterFrame::BlendValues(double P, double Q, double T)
{
    // When one side has no data the other is taken whole, whatever T is. Read blends the results
    // again, so kNoData must itself fail IsFrameDataValue for an empty pair to be passed over.
    const bool p = IsFrameDataValue(P);
    const bool q = IsFrameDataValue(Q);
    if (p && q)
        return Lerp(P, Q, T);
    if (p)
        return P;
    if (q)
        return Q;
    return kNoData;
}

double TNonLinearRasterFrame::Read(double X, double Y)
{
    const int32_t a = IntervalOf(FXCoords, FXOrder, X);
    const int32_t b = IntervalOf(FYCoords, FYOrder, Y);
    // A point outside gives the no-data value here, where a linear frame raises.
    if (a < 0 || a + 1 >= FWidth || b < 0 || b + 1 >= FHeight)
        return kNoData;
    const double x0 = FXCoords[size_t(a)];
    const double x1 = FXCoords[size_t(a) + 1];
    const double y0 = FYCoords[size_t(b)];
    const double y1 = FYCoords[size_t(b) + 1];
    // Both forms measure from x0. For a falling axis with x0 30 and x1 10, X 25 gives 1 - 15 / 20
    // = 0.25.
    const double tx = x0 < x1 ? (X - x0) / (x1 - x0) : 1 - (X - x1) / (x0 - x1);
    const double ty = y0 < y1 ? (Y - y0) / (y1 - y0) : 1 - (Y - y1) / (y0 - y1);
    // Blends along X first, then along Y. Upper values 10 and 20 at tx 0.25 give 12.5; lower
    // values 30 and no-data give 30; ty 0.5 then gives 21.25.
    const double top = BlendValues(ReadCell(b, a), ReadCell(b, a + 1), tx);
    const double bottom = BlendValues(ReadCell(b + 1, a), ReadCell(b + 1, a + 1), tx);
    return BlendValues(top, bottom, ty);
}

double TNonLinearRasterFrame::Read(double X, double Y, TInterpolationOption /*IntpOpt*/)
{
    // The interpolation option has no effect: the blend above is used for all of them.
    return Read(X, Y);
}

double TNonLinearRasterFrame::ColToX(double /*Col*/)
{
    throw ENotImplemented(QStringLiteral("Not implemented"));
}

double TNonLinearRasterFrame::RowToY(double /*Row*/)
{
    throw ENotImplemented(QStringLiteral("Not implemented"));
}

bool TNonLinearRasterFrame::RowColToXY(double /*Row*/, double /*Col*/, double& /*X*/, double& /*Y*/)
{
    throw ENotImplemented(QStringLiteral("Not implemented"));
}

bool TNonLinearRasterFrame::XYToRowCol(double X, double Y, double& Row, double& Col)
{
    // Row and Col receive interval indexes, and the result is true even when one of them is -1, so
    // callers have to test the values.
    Row = YToRow(Y);
    Col = XToCol(X);
    return true;
}

IRasterFramePtr TNonLinearRasterFrame::Clone() const
{
    // The copy constructor takes the coordinate lists along with the cells.
    return std::make_shared<TNonLinearRasterFrame>(*this);
}

} // namespace gpn
