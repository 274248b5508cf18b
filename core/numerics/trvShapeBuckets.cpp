/*
 * Builds a fixed grid of cells over a rectangle and files shape indexes into it by bounding box.
 * The constructor checks its arguments, then CreateBuckets sets the boundaries and the empty cells
 * once; after that only the cell lists change. Lookups and inserts both go through GetBucketIndex,
 * so they round coordinates and settle boundary cases alike.
 */
#include "trvShapeBuckets.h"

#include "trvSysUtils.h"

#include <cmath>

namespace trv {

namespace {

// Kept as a double: a point's coordinate may be NaN or far outside 64 bits,
// and then lies in no cell.
double ScaledFloorOfPoint(double Value)
{
    return std::floor(Value * 1000);
}

int64_t ScaledFloor(double Value)
{
    return static_cast<int64_t>(std::floor(Value * 1000));
}

int64_t ScaledCeil(double Value)
{
    return static_cast<int64_t>(std::ceil(Value * 1000));
}

// Boundaries First, First + Step, ... (Count values), then Last.
std::vector<int64_t> Boundaries(int64_t First, int64_t Step, int32_t Count, int64_t Last)
{
    std::vector<int64_t> Result;
    Result.reserve(static_cast<size_t>(Count) + 1);
    for (int32_t i = 0; i < Count; ++i)
        Result.push_back(First + i * Step);
    Result.push_back(Last);
    return Result;
}

// The first cell i with Bounds[i] <= Value <= Bounds[i + 1], or -1.
int32_t CellOf(const std::vector<int64_t>& Bounds, double Value)
{
    // Scanning upwards gives a value on a shared boundary to the lower cell; NaN fails the
    // comparisons and ends at -1.
    for (size_t i = 0; i + 1 < Bounds.size(); ++i)
        if (double(Bounds[i]) <= Value && Value <= double(Bounds[i + 1]))
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

TShapeBuckets::TShapeBuckets(double Minx, double Miny, double Maxx, double Maxy, int32_t NumCols,
                             int32_t NumRows)
{
    if (NumCols < 1 || NumRows < 1)
        throw EArgumentOutOfRangeException(
            QStringLiteral("Shape buckets need at least one column and one row"));
    // Thousandths of the bounds must fit 64-bit integers.
    constexpr double Limit = 9.0e15;
    // The negated test also rejects NaN, for which the comparison is false.
    for (const double Bound : {Minx, Miny, Maxx, Maxy})
        if (!(std::fabs(Bound) < Limit))
            throw EArgumentOutOfRangeException(QStringLiteral("Shape bucket bounds must be finite numbers"));
    CreateBuckets(Minx, Miny, Maxx, Maxy, NumCols, NumRows);
}

void TShapeBuckets::CreateBuckets(double Minx, double Miny, double Maxx, double Maxy, int32_t NumCols,
                                  int32_t NumRows)
{
    const int64_t dx = ScaledFloor((Maxx - Minx) / NumCols);
    const int64_t dy = ScaledFloor((Maxy - Miny) / NumRows);
    // The step is rounded down and the last boundary comes from the maximum itself, so the last
    // cell takes up the remainder: 0 to 1 in 3 columns gives 0, 333, 666, 1000.
    FBucketCols = Boundaries(ScaledFloor(Minx), dx, NumCols, ScaledCeil(Maxx));
    FBucketRows = Boundaries(ScaledFloor(Miny), dy, NumRows, ScaledCeil(Maxy));
    FBuckets.assign(NumRows, TShapeBucketArray(NumCols));
}

bool TShapeBuckets::GetBucketIndex(double X, double Y, int32_t& XIdx, int32_t& YIdx) const
{
    XIdx = CellOf(FBucketCols, ScaledFloorOfPoint(X));
    YIdx = CellOf(FBucketRows, ScaledFloorOfPoint(Y));
    return XIdx >= 0 && YIdx >= 0;
}

TShapeBucket* TShapeBuckets::GetBucket(double X, double Y)
{
    int32_t XIdx = -1, YIdx = -1;
    if (!GetBucketIndex(X, Y, XIdx, YIdx))
        return nullptr;
    // Cells are not moved by later adds, so the pointer stays usable while shapes are added.
    return &FBuckets[YIdx][XIdx];
}

bool TShapeBuckets::AddToBuckets(double Minx, double Miny, double Maxx, double Maxy, int32_t ShapeIndex)
{
    int32_t X1 = -1, Y1 = -1, X2 = -1, Y2 = -1;
    // Both corners are checked before a cell is touched, so a rejected box leaves no partial
    // entries.
    if (!GetBucketIndex(Minx, Miny, X1, Y1) || !GetBucketIndex(Maxx, Maxy, X2, Y2))
        return false;
    for (int32_t Row = Y1; Row <= Y2; ++Row)
        for (int32_t Col = X1; Col <= X2; ++Col)
            FBuckets[Row][Col].push_back(ShapeIndex);
    return true;
}

} // namespace trv
