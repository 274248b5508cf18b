#pragma once

// Non-linear least-squares fitting by the Levenberg-Marquardt method. Every
// point has weight 1, so chi-square is the plain sum of squared residuals.
// Vectors are TFloatArrays read from position 1; matrices are TFloatGrids
// addressed (row, column) as (X, Y) from 1.

#include "trvGrid.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace trv {

// The model: writes y at x for the parameters a and the derivatives dy/da_l
// at positions 1..p of Dyda (it may replace the array object).
using TFuncs = std::function<void(float x, const TFloatArray& a, float& y, std::unique_ptr<TFloatArray>& Dyda,
                                  int32_t p)>;

// One iteration, chosen by Lambda: below 0 starts a fit (and takes a first
// step), above 0 takes a step, 0 finishes the fit and leaves the covariance
// matrix in C and the curvature matrix in A. One fit at a time per thread; a
// step or finish without a fit under way raises EInvalidOperation.
void mrqmin(const TFloatArray& x, const TFloatArray& y, int32_t n, TFloatArray& a, const TIntArray& FitFlags,
            int32_t p, TFloatGrid& C, TFloatGrid& A, float& ChiSq, const TFuncs& Funcs, float& Lambda);
// The curvature matrix A (f x f), the vector Beta and chi-square at a.
void mrqcof(const TFloatArray& x, const TFloatArray& y, int32_t n, const TFloatArray& a,
            const TIntArray& FitFlags, int32_t p, TFloatGrid& A, TFloatArray& Beta, float& ChiSq,
            const TFuncs& Funcs);
// Spreads an f x f matrix over the p x p layout of all parameters.
void covsrt(TFloatGrid& C, int32_t p, const TIntArray& FitFlags, int32_t f);
// Replaces M (k x k) by its inverse and R (k x r) by the solutions of M X = R.
// A singular matrix shows "Problem in gaussj - Singular Matrix-1." or "-2."
// in an information box and returns with M and R partly reduced.
void gaussj(TFloatGrid& M, int32_t k, TFloatGrid& R, int32_t r);

} // namespace trv
