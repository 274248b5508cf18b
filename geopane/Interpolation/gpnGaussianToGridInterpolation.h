#pragma once

// Separable linear resampling of a grid given on ascending (possibly
// irregular) axes onto a regular grid: first along the columns, then along
// the rows. Flag values (<= -9990) take no part in a blend.

#include "nrkMeridian.h"
#include "trvSysUtils.h"
#include "trvType.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace gpn {

using trv::TSingleArray;
using trv::TSingleArrayArray;

// The most cells an interpolated grid (and the intermediate grid of its first
// pass) may have unless the caller allows more: 128 MiB of floats, which is
// what one month of one panel may take. A global grid at 0.1 degree, regridded
// at half its step, is 7200 x 3600 = 25.9 M cells and fits; a global one at
// 0.05 degree (103.7 M) does not. Finer than that is more than a map on a
// screen can show.
inline constexpr int64_t DefaultMaxInterpolatedCells = int64_t(32) * 1024 * 1024;

// An interpolated grid above the cell limit: its size travels with the
// message, so that a caller can say it in its own words.
class EGridTooLarge : public trv::EInvalidOperation
{
public:
    EGridTooLarge(const QString& Message, double NumCols, double NumRows, double Res, int64_t MaxCells)
        : trv::EInvalidOperation(Message), FNumCols(NumCols), FNumRows(NumRows), FRes(Res),
          FMaxCells(MaxCells)
    {}
    double NumCols() const { return FNumCols; }
    double NumRows() const { return FNumRows; }
    double Res() const { return FRes; }
    int64_t MaxCells() const { return FMaxCells; }

private:
    double FNumCols;
    double FNumRows;
    double FRes;
    int64_t FMaxCells;
};

// X a whole number of Period on, on the period from West (West to West +
// Period); X itself when it lies there already.
long double OnPeriodFrom(long double X, long double West, long double Period);

// Where a resampling samples: NumCols columns from Left, ResX apart, and
// NumRows rows from Top, ResY apart (Left and Top are the first samples).
// Decided once by the caller and taken as it is: the resampling, the
// image's cells and the value at a point all follow it.
struct TSampleLayout
{
    double Left = 0;
    double Top = 0;
    double ResX = 0;
    double ResY = 0;
    int32_t NumCols = 0;
    int32_t NumRows = 0;

    // Sample C's longitude and sample R's latitude, in extended precision.
    long double ColumnX(int32_t C) const { return (long double)Left + (long double)C * ResX; }
    long double RowY(int32_t R) const { return (long double)Top + (long double)R * ResY; }
};

// Refuses a layout of Cols by Rows at Res (given before they are whole
// counts, so that a huge one is refused before it overflows), or Cols by
// SourceRows, above MaxCells with EGridTooLarge; and a resolution that is
// not a positive number with EInvalidOperation.
void CheckInterpolatedCells(double Cols, double Rows, double Res, size_t SourceRows, int64_t MaxCells);

// Where an output column or row falls on a source axis: the two source
// indices to blend and the weight of the second.
struct TIntpOffset
{
    int32_t Index0 = -1;
    int32_t Index1 = -1;
    double P = -1.0;
    bool IsValid = false;
};

// Refuses an axis that is not at least two finite, strictly ascending values
// (What names it in the message).
void CheckAscendingAxis(const TSingleArray& Values, const char* What);

// Locates X on the ascending axis Values. Beyond either end of a wrapping
// axis the last and the first value blend: linearly across the gap between
// them when the axis repeats every WrapPeriod (360 for longitudes; X is
// then read on the period from the first value), half and half when no
// period is given (0).
TIntpOffset LocateOnAxis(const TSingleArray& Values, long double X, bool WrapsAround, double WrapPeriod = 0);

// X, or the end of the axis when X rounds to it in single precision, as the
// axis is given (a place typed as 175.1 lies a little west of the float
// 175.1): a point on an edge node is on the grid and reads the node. An axis
// that wraps has no ends.
long double OnAxisEnd(const TSingleArray& Values, long double X, bool WrapsAround);

// Blends A (weight 1 - P) and B (weight P). A flag on either side gives the
// other value with best-guess edges when it is a value, else -9990.
float BlendValues(float A, float B, double P, bool BestGuessEdges);

// The working memory of a resampling. A caller that resamples grids of one
// size again and again keeps it between calls, so that the memory is reused
// instead of being allocated and faulted in afresh each time.
struct TInterpolationBuffers
{
    std::vector<int32_t> Index0, Index1;
    std::vector<double> Weights;
    std::vector<size_t> InvalidCols;
    std::vector<float> Left, Right;
    // Two source rows resampled to the output columns.
    std::vector<float> Across;
};

class TGaussianToGridInterpolation
{
public:
    TGaussianToGridInterpolation() = default;

    const TSingleArray& XVals() const { return FXVals; }
    void SetXVals(const TSingleArray& Value) { FXVals = Value; }
    const TSingleArray& YVals() const { return FYVals; }
    void SetYVals(const TSingleArray& Value) { FYVals = Value; }
    bool XWrapsAround() const { return FXWrapsAround; }
    void SetXWrapsAround(bool Value) { FXWrapsAround = Value; }
    bool YWrapsAround() const { return FYWrapsAround; }
    void SetYWrapsAround(bool Value) { FYWrapsAround = Value; }
    float MissingValue() const { return FMissingValue; }
    void SetMissingValue(float Value) { FMissingValue = Value; }
    bool BestGuessEdges() const { return FBestGuessEdges; }
    void SetBestGuessEdges(bool Value) { FBestGuessEdges = Value; }
    // What a wrapping X axis repeats every (see LocateOnAxis); 0: none.
    double XWrapPeriod() const { return FXWrapPeriod; }
    void SetXWrapPeriod(double Value) { FXWrapPeriod = Value; }
    // The most cells the output, or the source rows by output columns, may
    // have; a larger grid is refused before anything is allocated. The first
    // pass now keeps only two source rows, but the second bound stays: the
    // package check sizes grids with it, and what opened before still opens.
    int64_t MaxCells() const { return FMaxCells; }
    void SetMaxCells(int64_t Value) { FMaxCells = Value; }

    // Resamples Source (rows along YVals, columns along XVals) onto the
    // samples of Layout. A sample beyond an end of an axis that does not
    // wrap, whose cell (centred on it, a step wide) still reaches that
    // end's node, takes the value at the node: the cells cover the grid up
    // to its edges. Samples farther out are missing; those on the grid are
    // the blend there. Refuses a layout above MaxCells
    // (CheckInterpolatedCells) before anything is allocated.
    TSingleArrayArray Interpolate(const TSampleLayout& Layout, const TSingleArrayArray& Source) const;
    // The same over source rows given as pointers (see InterpolateInto).
    TSingleArrayArray Interpolate(const TSampleLayout& Layout, std::span<const float* const> Source) const;

    // The same, writing output row r (0 at Top) to OutputRow(r), which
    // must hold Layout.NumCols values. Lets a caller fill its own buffer
    // without a copy.
    void InterpolateInto(const TSampleLayout& Layout, const TSingleArrayArray& Source,
                         const std::function<float*(int32_t Row)>& OutputRow) const;
    // The same, working in Buffers.
    void InterpolateInto(const TSampleLayout& Layout, const TSingleArrayArray& Source,
                         const std::function<float*(int32_t Row)>& OutputRow,
                         TInterpolationBuffers& Buffers) const;
    // The same over source rows given as pointers, each to XVals().size()
    // values (rows of a caller's flat grid, read where they are).
    void InterpolateInto(const TSampleLayout& Layout, std::span<const float* const> SourceRows,
                         const std::function<float*(int32_t Row)>& OutputRow,
                         TInterpolationBuffers& Buffers) const;

    // What Interpolate gives at the one point (X, Y) on the grid, over the
    // same source rows: the two rows around Y blended along X, then along Y.
    // A point that rounds to an end of an axis (OnAxisEnd) is on it; off the
    // grid, the missing value.
    float ValueAt(long double X, long double Y, std::span<const float* const> SourceRows) const;

private:
    // The rows' data, each checked to hold XVals().size() values.
    std::vector<const float*> RowPointers(const TSingleArrayArray& Source) const;

    TSingleArray FXVals;
    TSingleArray FYVals;
    bool FXWrapsAround = false;
    bool FYWrapsAround = false;
    float FMissingValue = -9999.0f;
    bool FBestGuessEdges = false;
    double FXWrapPeriod = 0;
    int64_t FMaxCells = DefaultMaxInterpolatedCells;
};

} // namespace gpn
