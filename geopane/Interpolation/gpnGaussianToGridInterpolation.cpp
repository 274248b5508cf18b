#include "gpnGaussianToGridInterpolation.h"

#include "trmSpatialConst.h"
#include "trvFormat.h"
#include "trvSysUtils.h"

#include <algorithm>
#include <cmath>

namespace gpn {

using trv::EArgumentException;
using trv::EInvalidOperation;
using trv::Format;

namespace {

// TSpatialConst::IsFlag in the inner loops: NaN and values <= -9990.
inline bool IsFlagValue(float V)
{
    return !(V > trm::TSpatialConst::FlagLimit);
}

constexpr float NoDataFlag = -9990.0f;

// Blend of two whole rows, the same as Blend per cell, with one weight for
// the row (P[0]) or one per cell (P[c]). Without branches, so that the
// compiler vectorises it (the file is built without trapping maths).
template <bool WeightPerCell>
void BlendRows(const float* __restrict A, const float* __restrict B, float* __restrict Dest, size_t N,
               const double* __restrict P, bool BestGuessEdges)
{
    constexpr float limit = trm::TSpatialConst::FlagLimit;
    const double rowWeight = P[0];
    if (BestGuessEdges) {
        for (size_t c = 0; c < N; ++c) {
            const float a = A[c], b = B[c];
            const double p = WeightPerCell ? P[c] : rowWeight;
            const float blended = float(double(a) + (double(b) - double(a)) * p);
            const float edge = a > limit ? a : (b > limit ? b : NoDataFlag);
            Dest[c] = (a > limit) & (b > limit) ? blended : edge;
        }
    } else {
        for (size_t c = 0; c < N; ++c) {
            const float a = A[c], b = B[c];
            const double p = WeightPerCell ? P[c] : rowWeight;
            const float blended = float(double(a) + (double(b) - double(a)) * p);
            Dest[c] = (a > limit) & (b > limit) ? blended : NoDataFlag;
        }
    }
}

// Where the cell of the sample at X (Half either side of it) is read on
// Values: at X, or, when X lies beyond an end of an axis that does not wrap
// but its cell reaches that end's node, at the node, so that the map is
// coloured up to the grid's edges (the map clips the rest of the cell).
TIntpOffset LocateCell(const TSingleArray& Values, long double X, long double Half, bool WrapsAround,
                       double WrapPeriod = 0)
{
    const TIntpOffset o = LocateOnAxis(Values, X, WrapsAround, WrapPeriod);
    if (o.IsValid || Values.empty())
        return o;
    if (X < Values.front() && X + Half >= Values.front())
        return LocateOnAxis(Values, Values.front(), WrapsAround, WrapPeriod);
    if (X > Values.back() && X - Half <= Values.back())
        return LocateOnAxis(Values, Values.back(), WrapsAround, WrapPeriod);
    return o;
}

} // namespace

void CheckAscendingAxis(const TSingleArray& Values, const char* What)
{
    for (size_t i = 0; i < Values.size(); ++i) {
        if (!std::isfinite(Values[i]))
            throw EInvalidOperation(Format("%s value %d is not a finite number", What, int(i)));
        if (i > 0 && !(Values[i] > Values[i - 1]))
            throw EInvalidOperation(Format("%s must be strictly ascending: value %d (%g) follows %g", What,
                                           int(i), double(Values[i]), double(Values[i - 1])));
    }
    if (Values.size() < 2)
        throw EInvalidOperation(Format("%s need at least two values", What));
}

TIntpOffset LocateOnAxis(const TSingleArray& Values, long double X, bool WrapsAround, double WrapPeriod)
{
    TIntpOffset offset;
    const size_t n = Values.size();
    // A coordinate of an axis that repeats is read on the period from the
    // first value: a turn east or west of it, or the seam of an axis that
    // gives it twice (its last value a period after its first), is read
    // between the values on either side.
    if (WrapsAround && WrapPeriod > 0 && n > 0)
        X = OnPeriodFrom(X, Values[0], WrapPeriod);
    if (n >= 2 && Values[0] <= X && X <= Values[n - 1]) {
        // The first segment [v[i-1], v[i]] holding X is the one ending at the
        // first v[i] >= X: a coordinate on an inner node belongs below it.
        const auto it = std::lower_bound(Values.begin() + 1, Values.end(), X,
                                         [](float v, long double x) { return v < x; });
        const size_t i = size_t(it - Values.begin());
        offset.Index0 = int32_t(i - 1);
        offset.Index1 = int32_t(i);
        offset.P = (double(X) - double(Values[i - 1])) / (double(Values[i]) - double(Values[i - 1]));
        offset.IsValid = true;
    } else if (WrapsAround && n > 0) {
        offset.Index0 = int32_t(n - 1);
        offset.Index1 = 0;
        offset.P = 0.5;
        // Across the gap from the last value to the first one a period on.
        const double gap = double(Values[0]) + WrapPeriod - double(Values[n - 1]);
        if (WrapPeriod > 0 && gap > 0) {
            const double fromLast = X > Values[n - 1] ? double(X) - double(Values[n - 1])
                                                      : double(X) + WrapPeriod - double(Values[n - 1]);
            offset.P = std::clamp(fromLast / gap, 0.0, 1.0);
        }
        offset.IsValid = true;
    }
    return offset;
}

float BlendValues(float A, float B, double P, bool BestGuessEdges)
{
    const bool flagA = IsFlagValue(A);
    const bool flagB = IsFlagValue(B);
    if (!flagA && !flagB)
        return float(double(A) + (double(B) - double(A)) * P);
    if (!BestGuessEdges)
        return NoDataFlag;
    if (!flagA)
        return A;
    if (!flagB)
        return B;
    return NoDataFlag;
}

long double OnPeriodFrom(long double X, long double West, long double Period)
{
    if (X >= West && X < West + Period)
        return X;
    return West + std::fmod(std::fmod(X - West, Period) + Period, Period);
}

void CheckInterpolatedCells(double Cols, double Rows, double Res, size_t SourceRows, int64_t MaxCells)
{
    // Checked in double before the counts become integers or anything is
    // allocated: coordinates come from downloaded files.
    if (!(Res > 0) || !std::isfinite(Res))
        throw EInvalidOperation(Format("The grid resolution %g is not a positive number", Res));
    const double cap = double(std::clamp<int64_t>(MaxCells, 0, INT32_MAX));
    if (!(Cols >= 0) || !(Rows >= 0) || !(Cols <= cap) || !(Rows <= cap) || Cols * Rows > cap ||
        Cols * double(SourceRows) > cap)
        throw EGridTooLarge(
            Format("An interpolated grid of %.0f columns by %.0f rows at a resolution of %g is "
                   "larger than the limit of %.0f cells",
                   Cols, Rows, Res, cap),
            Cols, Rows, Res, int64_t(cap));
}

void TGaussianToGridInterpolation::InterpolateInto(const TSampleLayout& Layout,
                                                   const TSingleArrayArray& Source,
                                                   const std::function<float*(int32_t Row)>& OutputRow) const
{
    TInterpolationBuffers buffers;
    InterpolateInto(Layout, Source, OutputRow, buffers);
}

void TGaussianToGridInterpolation::InterpolateInto(const TSampleLayout& Layout,
                                                   const TSingleArrayArray& Source,
                                                   const std::function<float*(int32_t Row)>& OutputRow,
                                                   TInterpolationBuffers& Buffers) const
{
    InterpolateInto(Layout, RowPointers(Source), OutputRow, Buffers);
}

std::vector<const float*> TGaussianToGridInterpolation::RowPointers(const TSingleArrayArray& Source) const
{
    std::vector<const float*> rows(Source.size());
    for (size_t s = 0; s < Source.size(); ++s) {
        if (Source[s].size() != FXVals.size())
            throw EArgumentException(Format("Row %d of the grid has %d values for %d X values", int(s),
                                            int(Source[s].size()), int(FXVals.size())));
        rows[s] = Source[s].data();
    }
    return rows;
}

void TGaussianToGridInterpolation::InterpolateInto(const TSampleLayout& Layout,
                                                   std::span<const float* const> Source,
                                                   const std::function<float*(int32_t Row)>& OutputRow,
                                                   TInterpolationBuffers& Buffers) const
{
    CheckAscendingAxis(FXVals, "X values");
    CheckAscendingAxis(FYVals, "Y values");
    if (Source.size() != FYVals.size())
        throw EArgumentException(
            Format("The grid has %d rows for %d Y values", int(Source.size()), int(FYVals.size())));
    // The finer spacing names the layout; one that is not a positive number
    // is refused whichever it is.
    const double res = Layout.ResY > 0 ? std::min(Layout.ResX, Layout.ResY) : Layout.ResY;
    CheckInterpolatedCells(Layout.NumCols, Layout.NumRows, res, Source.size(), FMaxCells);
    const size_t numCols = size_t(Layout.NumCols);

    // Every element of the buffers below is written before it is read:
    // resizing to the size they already have costs nothing.
    std::vector<int32_t>& index0 = Buffers.Index0;
    std::vector<int32_t>& index1 = Buffers.Index1;
    std::vector<double>& weights = Buffers.Weights;
    std::vector<size_t>& invalidCols = Buffers.InvalidCols;
    index0.resize(numCols);
    index1.resize(numCols);
    weights.resize(numCols);
    invalidCols.clear();

    // The column offsets as arrays; invalid columns read the first source
    // value and get the missing value afterwards.
    const long double halfX = (long double)Layout.ResX / 2, halfY = (long double)Layout.ResY / 2;
    for (size_t c = 0; c < numCols; ++c) {
        const TIntpOffset o =
            LocateCell(FXVals, Layout.ColumnX(int32_t(c)), halfX, FXWrapsAround, FXWrapPeriod);
        if (!o.IsValid)
            invalidCols.push_back(c);
        index0[c] = o.IsValid ? o.Index0 : 0;
        index1[c] = o.IsValid ? o.Index1 : 0;
        weights[c] = o.IsValid ? o.P : 0;
    }

    // Pass 1, along X, makes a source row's values at the output columns;
    // pass 2, along Y, blends two such rows into each output row. Output rows
    // go south to north over ascending source rows, so only the two rows the
    // last output row blended are kept: each source row is resampled once,
    // and while it is still in the cache, instead of all of them into a grid
    // of source rows by output columns first (52 MB for a global 0.1-degree
    // map, in fresh memory at every step).
    std::vector<float>& across = Buffers.Across;
    std::vector<float>& left = Buffers.Left;
    std::vector<float>& right = Buffers.Right;
    across.resize(2 * numCols);
    left.resize(numCols);
    right.resize(numCols);
    int32_t acrossOf[2] = {-1, -1};
    // Source row S resampled along X, in the slot that does not hold Keep.
    const auto acrossRow = [&](int32_t S, int32_t Keep) -> const float* {
        for (size_t slot = 0; slot < 2; ++slot)
            if (acrossOf[slot] == S)
                return across.data() + slot * numCols;
        const size_t slot = acrossOf[0] == Keep ? 1 : 0;
        const float* src = Source[size_t(S)];
        for (size_t c = 0; c < numCols; ++c) {
            left[c] = src[index0[c]];
            right[c] = src[index1[c]];
        }
        float* dst = across.data() + slot * numCols;
        BlendRows<true>(left.data(), right.data(), dst, numCols, weights.data(), FBestGuessEdges);
        for (size_t c : invalidCols)
            dst[c] = FMissingValue;
        acrossOf[slot] = S;
        return dst;
    };

    for (int32_t r = 0; r < Layout.NumRows; ++r) {
        const TIntpOffset o = LocateCell(FYVals, Layout.RowY(r), halfY, FYWrapsAround);
        float* dst = OutputRow(r);
        if (!o.IsValid) {
            std::fill(dst, dst + numCols, FMissingValue);
            continue;
        }
        const float* a = acrossRow(o.Index0, o.Index1);
        const float* b = acrossRow(o.Index1, o.Index0);
        BlendRows<false>(a, b, dst, numCols, &o.P, FBestGuessEdges);
    }
}

long double OnAxisEnd(const TSingleArray& Values, long double X, bool WrapsAround)
{
    if (WrapsAround || Values.empty())
        return X;
    const float single = float(X);
    if (single == Values.front())
        return Values.front();
    if (single == Values.back())
        return Values.back();
    return X;
}

float TGaussianToGridInterpolation::ValueAt(long double X, long double Y,
                                            std::span<const float* const> SourceRows) const
{
    const TIntpOffset y = LocateOnAxis(FYVals, OnAxisEnd(FYVals, Y, FYWrapsAround), FYWrapsAround);
    if (!y.IsValid)
        return FMissingValue;
    const TIntpOffset x =
        LocateOnAxis(FXVals, OnAxisEnd(FXVals, X, FXWrapsAround), FXWrapsAround, FXWrapPeriod);
    // Pass 1 for the two source rows, then pass 2, as Interpolate does.
    const auto across = [&](int32_t Row) {
        const float* src = SourceRows[size_t(Row)];
        return x.IsValid ? BlendValues(src[x.Index0], src[x.Index1], x.P, FBestGuessEdges) : FMissingValue;
    };
    return BlendValues(across(y.Index0), across(y.Index1), y.P, FBestGuessEdges);
}

TSingleArrayArray TGaussianToGridInterpolation::Interpolate(const TSampleLayout& Layout,
                                                            const TSingleArrayArray& Source) const
{
    return Interpolate(Layout, RowPointers(Source));
}

TSingleArrayArray TGaussianToGridInterpolation::Interpolate(const TSampleLayout& Layout,
                                                            std::span<const float* const> Source) const
{
    TSingleArrayArray result;
    TInterpolationBuffers buffers;
    InterpolateInto(
        Layout, Source,
        [&](int32_t Row) {
            if (result.empty())
                result.assign(size_t(Layout.NumRows), TSingleArray(size_t(Layout.NumCols)));
            return result[size_t(Row)].data();
        },
        buffers);
    return result;
}

} // namespace gpn
