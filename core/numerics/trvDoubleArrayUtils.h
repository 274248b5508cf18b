#pragma once

#include "trvType.h"

#include <cstdint>
#include <span>

namespace trv {

// A rectangle of cells of an array of rows, by inclusive indexes.
struct TDataRect
{
    int32_t Left = -1;
    int32_t Top = -1;
    int32_t Right = -1;
    int32_t Bottom = -1;

    static TDataRect Create(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
    {
        return TDataRect{Left, Top, Right, Bottom};
    }
    bool operator==(const TDataRect&) const = default;
};

// The integer that marks a cell without data in a scaled-integer grid,
// whatever no-data value the floating-point side uses.
inline constexpr int32_t ScaledIntNoData = -9999;

// The instruction paths of the conversion from scaled integers to floats.
// sipBest, the default, takes the widest this processor has (AVX2, then
// SSE2); tests and benchmarks choose each path in turn, so that every one of
// them runs the same grids. All give the same floats: the 80-bit quotient
// rounded to float. The vector paths apply to integer scales below 2^20 (the
// packages' 100); other scales divide cell by cell on every path.
enum TScaledIntPath
{
    sipBest,
    sipScalar,
    sipSse2,
    sipAvx2
};

// Whether this build and processor have Path. A conversion asked for a path
// that is not available throws EExArgumentException naming it.
bool ScaledIntPathAvailable(TScaledIntPath Path);
// "best", "scalar", "SSE2", "AVX2".
QString ScaledIntPathName(TScaledIntPath Path);

// Scaled-integer grids: each value times the scale, rounded to the nearest
// integer (an exact half to the even neighbour), -9999 for no data.
TIntegerArray DoubleArrayToScaledIntArray(const TDoubleArray& Values, double Scale, double NoDataValue);
TSingleArray SingleArrayFromScaledIntArray(const TIntegerArray& Values, double Scale, double NoDataValue,
                                           TScaledIntPath Path = sipBest);
TDoubleArray DoubleArrayFromScaledIntArray(const TIntegerArray& Values, double Scale, double NoDataValue);
// SingleArrayFromScaledIntArray in place: Cells holds the grid's 32-bit
// integers bit for bit (as read from a little-endian file straight into the
// final block) and leaves with their floats. A reader thus needs no second
// buffer for the integers.
void ScaledIntBitsToSingles(std::span<float> Cells, double Scale, double NoDataValue,
                            TScaledIntPath Path = sipBest);

// A flat grid (rows one after the other) split into Count rows of Size values.
TSingleArrayArray SingleArray1DTo2D(const TSingleArray& Source, int32_t Size, int32_t Count);
TDoubleArrayArray DoubleArray1DTo2D(const TDoubleArray& Source, int32_t Size, int32_t Count);

// Minimum and maximum of the elements strictly above Threshold (all elements
// when Threshold is NaN). False, with NaN in both outputs, when none counts.
bool DoubleArrayGetMinMax(const TDoubleArray& Values, double Threshold, double& Min, double& Max);
bool SingleArrayArrayGetMinMax(const TSingleArrayArray& Rows, float Threshold, float& Min, float& Max);
bool DoubleArrayArrayGetMinMax(const TDoubleArrayArray& Rows, double Threshold, double& Min, double& Max);

TSingleArray SingleArrayReverse(const TSingleArray& Values);
TDoubleArray DoubleArrayReverse(const TDoubleArray& Values);
// The rows in reverse order (each row itself unchanged).
TSingleArrayArray SingleArrayArrayReverse(const TSingleArrayArray& Rows);
TDoubleArrayArray DoubleArrayArrayReverse(const TDoubleArrayArray& Rows);

// The smallest rectangle holding every cell with data; false (and
// (-1, -1, -1, -1)) when no cell holds data.
bool DoubleArrayGetDataRect(const TDoubleArrayArray& Source, double NoDataValue, TDataRect& DataRect);

TDoubleArrayArray DoubleArrayCreateJagged(int32_t Width, int32_t Height);
TDoubleArrayArray DoubleArrayCreateJagged(int32_t Width, int32_t Height, double FillValue);

TDoubleArrayArray DoubleArrayExtractRect(const TDoubleArrayArray& Source, const TDataRect& DataRect);

// Element-wise tolerant equality (see SameValue).
bool DoubleArraysEqual(const TDoubleArray& A, const TDoubleArray& B);
bool DoubleArraysEqual(const TDoubleArrayArray& A, const TDoubleArrayArray& B);

} // namespace trv
