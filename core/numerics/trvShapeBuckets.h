#pragma once

// A grid index over a rectangular area: the area is cut into columns and rows
// of cells ("buckets"), and each shape added by its bounding box is listed in
// every cell the box covers, so the shapes near a point are found by looking
// at one cell. Coordinates are compared in thousandths of their unit.

#include "trvType.h"

#include <cstdint>
#include <vector>

namespace trv {

// Shape indexes in the order they were added; duplicates allowed.
using TShapeBucket = TIntegerArray;
using TShapeBucketArray = std::vector<TShapeBucket>;

class TShapeBuckets
{
public:
    // NumCols or NumRows below 1, or a bound that is not a finite number
    // (of at most about 9e15), raises EArgumentOutOfRangeException.
    TShapeBuckets(double Minx, double Miny, double Maxx, double Maxy, int32_t NumCols, int32_t NumRows);

    // The column and row of the cell holding (X, Y); -1 for one not found.
    // A point on a boundary between two cells belongs to the lower one.
    bool GetBucketIndex(double X, double Y, int32_t& XIdx, int32_t& YIdx) const;
    // The cell holding (X, Y), or nullptr when it lies in none.
    TShapeBucket* GetBucket(double X, double Y);
    // Lists ShapeIndex in every cell the box covers; nothing when a corner
    // lies outside the grid. True when both corners lie in the grid.
    bool AddToBuckets(double Minx, double Miny, double Maxx, double Maxy, int32_t ShapeIndex);

    // Scaled boundaries: NumCols + 1 and NumRows + 1 values.
    const std::vector<int64_t>& BucketCols() const { return FBucketCols; }
    const std::vector<int64_t>& BucketRows() const { return FBucketRows; }
    // Cells indexed [row][column].
    const std::vector<TShapeBucketArray>& Buckets() const { return FBuckets; }

private:
    void CreateBuckets(double Minx, double Miny, double Maxx, double Maxy, int32_t NumCols, int32_t NumRows);

    // 64-bit, so coordinates in metres (millions) scale without overflow.
    std::vector<int64_t> FBucketCols;
    std::vector<int64_t> FBucketRows;
    std::vector<TShapeBucketArray> FBuckets;
};

} // namespace trv
