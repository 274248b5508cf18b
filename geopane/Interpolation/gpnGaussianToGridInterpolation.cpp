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

TIntpOffset LocateOnAxis(const TSingleArray& Values, long double X, bool WrapsAround)
{
    TIntpOffset offset;
    const size_t n = Values.size();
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
        offset.IsValid = true;
    }
    return offset;
}

float BlendValues(float A, float B, double P, bool BestGuessEdges)
{
    const bool flagA = IsFlagValue(A);
    const bool flagB = IsFlagValue(B);
    if (flagA || flagB) {
        if (!BestGuessEdges)
            return NoDataFlag;
        if (!flagA)
            return A;
        if (!flagB)
            return B;
        return NoDataFlag;
    }
    return float(double(A) + (double(B) - double(A)) * P);
}

TSingleArrayArray TGaussianToGridInterpolation::Interpolate(float Width, float Height, float Left, float Top,
                                                            float Res, const TSingleArrayArray& Source,
                                                            int32_t& NumRows, int32_t& NumCols) const
{
    CheckAscendingAxis(FXVals, "X values");
    CheckAscendingAxis(FYVals, "Y values");
    if (Source.size() != FYVals.size())
        throw EArgumentException(
            Format("The grid has %d rows for %d Y values", int(Source.size()), int(FYVals.size())));
    for (size_t s = 0; s < Source.size(); ++s)
        if (Source[s].size() != FXVals.size())
            throw EArgumentException(Format("Row %d of the grid has %d values for %d X values", int(s),
                                            int(Source[s].size()), int(FXVals.size())));

    // The size is decided in double and checked before it becomes an integer
    // or anything is allocated: coordinates come from downloaded files.
    if (!(Res > 0) || !std::isfinite(Res))
        throw EInvalidOperation(Format("The grid resolution %g is not a positive number", double(Res)));
    const double cols = std::nearbyint(double(Width) / double(Res));
    const double rows = std::nearbyint(double(Height) / double(Res));
    const double cap = double(std::clamp<int64_t>(FMaxCells, 0, INT32_MAX));
    if (!(cols >= 0) || !(rows >= 0) || !(cols <= cap) || !(rows <= cap) || cols * rows > cap ||
        cols * double(Source.size()) > cap)
        throw EInvalidOperation(
            Format("An interpolated grid of %.0f columns by %.0f rows at a resolution of %g is "
                   "larger than the limit of %.0f cells",
                   cols, rows, double(Res), cap));
    NumCols = int32_t(cols);
    NumRows = int32_t(rows);

    std::vector<TIntpOffset> colOffsets(static_cast<size_t>(NumCols));
    for (int32_t c = 0; c < NumCols; ++c)
        colOffsets[size_t(c)] = LocateOnAxis(FXVals, (long double)Left + (long double)c * Res, FXWrapsAround);
    std::vector<TIntpOffset> rowOffsets(static_cast<size_t>(NumRows));
    for (int32_t r = 0; r < NumRows; ++r)
        rowOffsets[size_t(r)] = LocateOnAxis(FYVals, (long double)Top + (long double)r * Res, FYWrapsAround);

    // Pass 1: along X, every source row by the output columns.
    TSingleArrayArray across(Source.size(), TSingleArray(size_t(NumCols)));
    for (size_t s = 0; s < Source.size(); ++s) {
        const float* src = Source[s].data();
        float* dst = across[s].data();
        for (size_t c = 0; c < colOffsets.size(); ++c) {
            const TIntpOffset& o = colOffsets[c];
            dst[c] =
                o.IsValid ? BlendValues(src[o.Index0], src[o.Index1], o.P, FBestGuessEdges) : FMissingValue;
        }
    }

    // Pass 2: along Y, every output row.
    TSingleArrayArray result(static_cast<size_t>(NumRows));
    for (size_t r = 0; r < rowOffsets.size(); ++r) {
        const TIntpOffset& o = rowOffsets[r];
        if (!o.IsValid) {
            result[r].assign(size_t(NumCols), FMissingValue);
            continue;
        }
        result[r].resize(size_t(NumCols));
        const float* a = across[size_t(o.Index0)].data();
        const float* b = across[size_t(o.Index1)].data();
        float* dst = result[r].data();
        for (size_t c = 0; c < size_t(NumCols); ++c)
            dst[c] = BlendValues(a[c], b[c], o.P, FBestGuessEdges);
    }
    return result;
}

} // namespace gpn
