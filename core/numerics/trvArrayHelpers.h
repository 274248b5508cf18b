#pragma once

#include "trvType.h"

#include <cstdint>

namespace trv {

// Holds the one generic routine of the array helpers.
class TArrayUtils
{
public:
    TArrayUtils() = delete;

    template <typename T> static std::vector<T> Reverse(const std::vector<T>& Values)
    {
        return std::vector<T>(Values.rbegin(), Values.rend());
    }
};

TSingleArray Reverse(const TSingleArray& Values);
TDoubleArray Reverse(const TDoubleArray& Values);
TExtendedArray Reverse(const TExtendedArray& Values);

TSingleArray Clone(const TSingleArray& Values);
TDoubleArray Clone(const TDoubleArray& Values);
TExtendedArray Clone(const TExtendedArray& Values);

// A sorted (ascending) copy; the argument stays as it is.
TSingleArray Sort(const TSingleArray& Values);
TDoubleArray Sort(const TDoubleArray& Values);
TExtendedArray Sort(const TExtendedArray& Values);

// The smallest and largest element; an empty array raises EArgumentException.
float MinOf(const TSingleArray& Values);
double MinOf(const TDoubleArray& Values);
long double MinOf(const TExtendedArray& Values);
float MaxOf(const TSingleArray& Values);
double MaxOf(const TDoubleArray& Values);
long double MaxOf(const TExtendedArray& Values);
void MinMaxOf(const TSingleArray& Values, float& Min, float& Max);
void MinMaxOf(const TDoubleArray& Values, double& Min, double& Max);
void MinMaxOf(const TExtendedArray& Values, long double& Min, long double& Max);

// The P-quantile (P from 0 to 1) by linear interpolation between the
// neighbouring order statistics. Sorted says the values are already sorted.
float Percentile(const TSingleArray& Values, float P, bool Sorted);
double Percentile(const TDoubleArray& Values, double P, bool Sorted);
long double Percentile(const TExtendedArray& Values, long double P, bool Sorted);

float Median(const TSingleArray& Values, bool Sorted);
double Median(const TDoubleArray& Values, bool Sorted);
long double Median(const TExtendedArray& Values, bool Sorted);

// True when the values are evenly spaced; fewer than three raise EArgumentException.
bool IsLinearSet(const TSingleArray& Values);
bool IsLinearSet(const TDoubleArray& Values);
bool IsLinearSet(const TExtendedArray& Values);

// The number a variant holds (a number, or a text that reads as one with
// "."); anything else raises EConvertError.
double VariantToDouble(const QVariant& Value);

// Each element converted to a number; one that holds no number raises EConvertError.
TSingleArray ToSingleArray(const TVariantArray& Values);
TDoubleArray ToDoubleArray(const TVariantArray& Values);
TExtendedArray ToExtendedArray(const TVariantArray& Values);

// Index of the first element equal to Value, -1 when there is none.
int32_t ArrayIndexOf(const TIntegerArray& Values, int32_t Value);

} // namespace trv
