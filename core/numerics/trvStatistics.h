#pragma once

// Descriptive statistics, tests and distribution functions for climate
// series. The routines over a TFloatArray leave out missing values (-1000 to
// -999) and give -999 when nothing is left.

#include "trvGrid.h"

#include <cstdint>
#include <memory>
#include <span>

namespace trv {

// ---- Over every element (an empty array raises EArgumentException) ----
float Max(std::span<const float> Values);
float Min(std::span<const float> Values);
// The running sum is held as a 32-bit float.
float Sum(std::span<const float> Values);
float Mean(std::span<const float> Values);
float Mode(std::span<const float> Values); // always 0
// Root of the summed squared differences over (count of A - 1); B must hold
// at least as many elements as A (EArgumentException otherwise).
float RMSE(std::span<const float> A, std::span<const float> B);
// Chi-square test of two binned data sets; bins at positions 1..NBins, so
// each array holds at least NBins + 1 elements (EArgumentException otherwise).
void ChiTest(std::span<const float> R, std::span<const float> S, int32_t NBins, float& DF, float& ChSq,
             float& Prob);

// ---- Over the values that are not missing ----
float Sum2(const TFloatArray& Data);
float Mean2(const TFloatArray& Data);
float Min2(const TFloatArray& Data);
float Max2(const TFloatArray& Data);
// Sample standard deviation, sums in 64-bit floats.
float StDev2(const TFloatArray& Data);
// Normal probability-plot correlation coefficient.
float PPCC2(const TFloatArray& Data);
// Probability of the Kolmogorov-Smirnov statistic against a normal
// distribution with the values' own mean and standard deviation.
float KS2(const TFloatArray& Data);
// Pearson correlation over indexes 1..A.Count(); 0 with fewer than 3 pairs.
float Corr(const TFloatArray& A, const TFloatArray& B);

// ---- Distribution functions ----
double normp(double z);
double Probability(double x);
float Zp(float p);
double ZScore(double Value, double Mean, double StDev);
float RandN(float Mean, float StDev);
float gammln(float x);
float gammp(float a, float x);
float gammq(float a, float x);
void gser(float a, float x, float& GamSer, float& Gln);
void gcf(float a, float x, float& GammCF, float& Gln);
float betai(float a, float b, float x);
float gammf(float x, float alpha, float beta);

// ---- Tests and fitting ----
// F test of the variances, then the pooled t test (F probability above 0.05)
// or Welch's form.
void FT_test(float MeanX, float StDevX, float MeanY, float StDevY, int32_t SizeX, int32_t SizeY, float& t,
             float& ProbT, float& F, float& ProbF);
// Gamma shape and scale of a grid column (Greenwood-Durand approximation).
void Gamma(int32_t Column, const TFloatGrid& Grid, float& alpha, float& beta);
// Gamma quantiles searched from X0. A search that cannot reach the
// probability raises Exception "Problem in gamma quantile search: no convergence."
float gam_ptil(float alpha, float beta, float X0, float p);
float gam_ptil1(float alpha, float beta, float X0, float p);
// A percentile of the column without its last two rows.
float centil(int32_t Column, float Percentage, const TFloatGrid& Grid);
// Count columns of Data.Count() values drawn from Data at random.
void bsample(const TFloatArray& Data, int32_t Count, std::unique_ptr<TFloatGrid>& Grid);

} // namespace trv
