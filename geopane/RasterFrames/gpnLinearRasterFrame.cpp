/*
 * Converts between map coordinates and fractional rows and columns in straight proportion to the
 * bounds, and reads cells by nearest neighbour or bilinear blend. Init has to run first, since the
 * conversions use the bounds, counts and directions it sets. A read turns its point into a
 * fractional position, CellOf makes that a cell index, and the -1 for a place outside goes on to
 * ReadCell, which raises.
 */
#include "gpnLinearRasterFrame.h"

#include "trvSysUtils.h"

#include <cmath>
#include <limits>

using namespace trv;

namespace gpn {

TLinearRasterFrame::TLinearRasterFrame(const TMapArea& Bounds, int32_t Width, int32_t Height, TDataKind Kind)
{
    Init(Bounds, Width, Height, Kind);
}

TLinearRasterFrame::TLinearRasterFrame(const IRasterFrame& Source)
{
    const auto* linear = dynamic_cast<const TLinearRasterFrame*>(&Source);
    if (!linear)
        throw EInvalidOperation(QStringLiteral("Source not supported"));
    CopyFrom(*linear);
    // FResolution is a member of this class and not of the base, so it is copied separately.
    FResolution = linear->FResolution;
}

void TLinearRasterFrame::Init(const TMapArea& Bounds, int32_t Width, int32_t Height, TDataKind Kind)
{
    // Cell indexes are 32-bit.
    if (Width < 0 || Height < 0 || int64_t(Width) * Height > std::numeric_limits<int32_t>::max())
        throw EArgumentException(
            QStringLiteral("A raster frame cannot have %1 columns and %2 rows").arg(Width).arg(Height));
    FBounds = Bounds;
    FWidth = Width;
    FHeight = Height;
    FResolution = double(Bounds.GetWidth() / Width);
    FKind = Kind;
    FBufferKind = Kind == dkIndexed || Kind == dkRanged || Kind == dkColor32 ? dkInt : Kind;
    // The directions decide which way the conversions subtract. Bounds with the larger Y at the
    // top get doDesc for rows, so row 0 lies at the top.
    FXOrder = Bounds.Left < Bounds.Right ? doAsc : doDesc;
    FYOrder = Bounds.Top < Bounds.Bottom ? doAsc : doDesc;
    // CreateBuffer takes no arguments, so size and buffer kind must be set before it.
    CreateBuffer();
}

double TLinearRasterFrame::XToCol(double X)
{
    // The result is not clamped: with bounds from 100 to 200 and 10 columns, X 125 gives 2.5 and X
    // 90 gives -1, which CellOf later rejects.
    const long double w = FBounds.GetWidth();
    return FXOrder == doAsc ? double((X - FBounds.Left) / w * FWidth)
                            : double((FBounds.Left - X) / w * FWidth);
}

double TLinearRasterFrame::YToRow(double Y)
{
    const long double h = FBounds.GetHeight();
    return FYOrder == doAsc ? double((Y - FBounds.Top) / h * FHeight)
                            : double((FBounds.Top - Y) / h * FHeight);
}

double TLinearRasterFrame::ColToX(double Col)
{
    // The inverse of XToCol. A whole number gives the cell's first edge, not its centre: with
    // bounds from 100 to 200 and 10 columns, 2 gives 120 and 2.5 gives 125.
    const long double w = FBounds.GetWidth();
    return FXOrder == doAsc ? double(FBounds.Left + w * Col / FWidth)
                            : double(FBounds.Left - w * Col / FWidth);
}

double TLinearRasterFrame::RowToY(double Row)
{
    const long double h = FBounds.GetHeight();
    return FYOrder == doAsc ? double(FBounds.Top + h * Row / FHeight)
                            : double(FBounds.Top - h * Row / FHeight);
}

bool TLinearRasterFrame::RowColToXY(double Row, double Col, double& X, double& Y)
{
    X = ColToX(Col);
    Y = RowToY(Row);
    return true;
}

bool TLinearRasterFrame::XYToRowCol(double X, double Y, double& Row, double& Col)
{
    Row = YToRow(Y);
    Col = XToCol(X);
    return true;
}

int32_t TLinearRasterFrame::CellOf(double Position, int32_t Count)
{
    // Cell C spans C to C + 1; the far edge itself belongs to the last cell.
    // NaN fails the test too.
    if (!(Position >= 0 && Position <= Count) || Count == 0)
        return -1;
    // With Count 10, position 9.99 gives cell 9 and exactly 10 also gives 9; 10.01 was turned away
    // above.
    const auto cell = int32_t(std::floor(Position));
    return cell == Count ? Count - 1 : cell;
}

double TLinearRasterFrame::Read(double X, double Y)
{
    return Read(X, Y, ioNearestNeighbor);
}

double TLinearRasterFrame::Read(double X, double Y, TInterpolationOption IntpOpt)
{
    double row = YToRow(Y);
    double col = XToCol(X);
    switch (IntpOpt) {
    case ioDefault:
    case ioNearestNeighbor:
        return ReadCell(CellOf(row, FHeight), CellOf(col, FWidth));
    case ioBilinear: {
        const int32_t c = CellOf(col, FWidth);
        const int32_t r = CellOf(row, FHeight);
        // Outside the grid, and anywhere on an empty one, ReadCell raises.
        if (c < 0 || r < 0)
            return ReadCell(r, c);
        int32_t c1 = c + 1;
        int32_t r1 = r + 1;
        // In the last column the cell is its own neighbour and the weight becomes 0. Without the
        // reset, the far edge, where col equals FWidth, would give a weight of 1.
        if (c == FWidth - 1) {
            c1 = c;
            col = c;
        }
        if (r == FHeight - 1) {
            r1 = r;
            row = r;
        }
        // The weights run from the cell's first edge, not its centre: col 2.25 takes a quarter of
        // column 3 and three quarters of column 2.
        return Blerp(ReadCell(r, c), ReadCell(r, c1), ReadCell(r1, c), ReadCell(r1, c1), col - c, row - r);
    }
    default:
        throw EInvalidOperation(QStringLiteral("InptOpt not supported"));
    }
}

IRasterFramePtr TLinearRasterFrame::Clone() const
{
    // The cast selects the constructor that takes an IRasterFrame. A descendant that does not
    // override Clone gets a plain linear frame, without its own header.
    return std::make_shared<TLinearRasterFrame>(static_cast<const IRasterFrame&>(*this));
}

} // namespace gpn
