/*
 * Gives the numeric arrays in three floating-point widths the same set of operations: ordering,
 * extremes, quantiles, a spacing test and conversion from variants. Each algorithm is written once
 * as a private template, and the public overloads merely choose the element type. Inputs are taken
 * by const reference and left unchanged, so routines that need order work on a sorted copy unless
 * the caller says the values are sorted already. Arrays too short for an operation raise an
 * exception instead of giving a made-up number.
 */
#include "trvArrayHelpers.h"

#include "trvFloatUtils.h"
#include "trvSysUtils.h"

#include <algorithm>
#include <cmath>

namespace trv {

namespace {

// Guards the routines that read a first element or an order statistic, which an empty array does
// not have.
template <typename T> void RequireElements(const std::vector<T>& Values)
{
    if (Values.empty())
        throw EArgumentException(QStringLiteral("Array is empty"));
}

template <typename T> std::vector<T> SortedCopy(const std::vector<T>& Values)
{
    std::vector<T> result(Values);
    std::sort(result.begin(), result.end());
    return result;
}

template <typename T> void MinMax(const std::vector<T>& Values, T& Min, T& Max)
{
    RequireElements(Values);
    Min = Values[0];
    Max = Values[0];
    // Starting from the first element rather than from 0 keeps the result right when all values
    // are negative or all positive.
    for (T v : Values) {
        if (v < Min)
            Min = v;
        if (v > Max)
            Max = v;
    }
}

template <typename T> T MinElement(const std::vector<T>& Values)
{
    T min, max;
    MinMax(Values, min, max);
    return min;
}

template <typename T> T MaxElement(const std::vector<T>& Values)
{
    T min, max;
    MinMax(Values, min, max);
    return max;
}

// Intermediate results are carried in 80-bit precision and stored in the
// element type, as the values the system was tuned on were computed.
template <typename T> T PercentileOf(const std::vector<T>& Values, T P, bool Sorted)
{
    RequireElements(Values);
    // When the caller vouches for the order, no copy or sort is made and the reference below binds
    // to the argument itself. An unsorted array passed with Sorted set is not noticed and gives a
    // meaningless quantile.
    const std::vector<T> sortedCopy = Sorted ? std::vector<T>() : SortedCopy(Values);
    const std::vector<T>& a = Sorted ? Values : sortedCopy;
    const auto n = static_cast<int64_t>(a.size());
    // r is a rank counted from 1: P = 0 gives 1 and P = 1 gives n. For 10, 20, 30, 40 and P = 0.5
    // it is 3 * 0.5 + 1 = 2.5.
    const double r =
        static_cast<double>(static_cast<long double>(n - 1) * static_cast<long double>(P) + 1.0L);
    if (SameValue(r, 1.0))
        return a.front();
    if (SameValue(r, static_cast<double>(n)))
        return a.back();
    const auto k = static_cast<int64_t>(std::trunc(r));
    // A P below 0 ends up at the first element and one above 1 at the last: with four values, P =
    // 1.2 gives r = 4.6 and k = 4. Past these two checks k lies in 1..n-1, so both reads below
    // stay inside the array.
    if (k < 1)
        return a.front();
    if (k >= n)
        return a.back();
    // The rank counts from 1 and the array from 0, hence k - 1 and k. In the example k = 2, so the
    // neighbours are 20 and 30, and the fraction 0.5 gives 25.
    const long double lower = a[k - 1];
    const long double upper = a[k];
    return static_cast<T>(lower +
                          (upper - lower) * (static_cast<long double>(r) - static_cast<long double>(k)));
}

template <typename T> T MedianOf(const std::vector<T>& Values, bool Sorted)
{
    RequireElements(Values);
    const std::vector<T> sortedCopy = Sorted ? std::vector<T>() : SortedCopy(Values);
    const std::vector<T>& a = Sorted ? Values : sortedCopy;
    const size_t n = a.size();
    // An odd count has one middle element, returned without arithmetic: n = 5 takes index 2.
    if (n % 2 == 1)
        return a[(n - 1) / 2];
    // An even count averages the two middle elements: 1, 2, 3, 4 reads indices 1 and 2 and gives
    // 2.5. Widening before the addition keeps the sum of two large values from overflowing the
    // element type.
    return static_cast<T>((static_cast<long double>(a[n / 2 - 1]) + static_cast<long double>(a[n / 2])) /
                          2.0L);
}

template <typename T> bool IsLinear(const std::vector<T>& Values)
{
    // Two points always lie evenly, so at least three are needed for the question to mean
    // anything.
    if (Values.size() < 3)
        throw EArgumentException(QStringLiteral("Array must have more than two elements"));
    const T step = Values[1] - Values[0];
    for (size_t i = 2; i < Values.size(); ++i) {
        const long double difference =
            static_cast<long double>(Values[i]) - static_cast<long double>(Values[i - 1]);
        // Each gap is compared with the first one. 1, 3, 5 passes with a step of 2, while 1, 3, 6
        // fails at the gap of 3. The step may be negative or zero, so falling and constant arrays
        // can pass too.
        if (!SameValue(difference, static_cast<long double>(step)))
            return false;
    }
    return true;
}

template <typename T> std::vector<T> FromVariants(const TVariantArray& Values)
{
    std::vector<T> result;
    result.reserve(Values.size());
    // Every value passes through double first, so a long double result carries no more than double
    // precision and a float result is rounded once more. The first element that cannot be
    // converted ends the whole call with an exception.
    for (const QVariant& v : Values)
        result.push_back(static_cast<T>(VariantToDouble(v)));
    return result;
}

} // namespace

double VariantToDouble(const QVariant& Value)
{
    bool ok = false;
    const double d = Value.toDouble(&ok);
    // The flag is what tells a real 0 from a failed conversion, which also returns 0. An invalid
    // variant has no useful type name, so the message calls it Empty.
    if (!ok)
        throw EConvertError(
            QStringLiteral("Could not convert variant of type (%1) into type (Double)")
                .arg(Value.isValid() ? QString::fromLatin1(Value.typeName()) : QStringLiteral("Empty")));
    return d;
}

TSingleArray Reverse(const TSingleArray& Values)
{
    return TArrayUtils::Reverse(Values);
}
TDoubleArray Reverse(const TDoubleArray& Values)
{
    return TArrayUtils::Reverse(Values);
}
TExtendedArray Reverse(const TExtendedArray& Values)
{
    return TArrayUtils::Reverse(Values);
}

TSingleArray Clone(const TSingleArray& Values)
{
    // Returning by value makes the copy, so changes to the result do not reach the argument.
    return Values;
}
TDoubleArray Clone(const TDoubleArray& Values)
{
    return Values;
}
TExtendedArray Clone(const TExtendedArray& Values)
{
    return Values;
}

TSingleArray Sort(const TSingleArray& Values)
{
    return SortedCopy(Values);
}
TDoubleArray Sort(const TDoubleArray& Values)
{
    return SortedCopy(Values);
}
TExtendedArray Sort(const TExtendedArray& Values)
{
    return SortedCopy(Values);
}

float MinOf(const TSingleArray& Values)
{
    return MinElement(Values);
}
double MinOf(const TDoubleArray& Values)
{
    return MinElement(Values);
}
long double MinOf(const TExtendedArray& Values)
{
    return MinElement(Values);
}
float MaxOf(const TSingleArray& Values)
{
    return MaxElement(Values);
}
double MaxOf(const TDoubleArray& Values)
{
    return MaxElement(Values);
}
long double MaxOf(const TExtendedArray& Values)
{
    return MaxElement(Values);
}

void MinMaxOf(const TSingleArray& Values, float& Min, float& Max)
{
    MinMax(Values, Min, Max);
}
void MinMaxOf(const TDoubleArray& Values, double& Min, double& Max)
{
    MinMax(Values, Min, Max);
}
void MinMaxOf(const TExtendedArray& Values, long double& Min, long double& Max)
{
    MinMax(Values, Min, Max);
}

float Percentile(const TSingleArray& Values, float P, bool Sorted)
{
    // P has the element type as well, so a float quantile starts from P rounded to float before
    // the wider arithmetic begins.
    return PercentileOf(Values, P, Sorted);
}
double Percentile(const TDoubleArray& Values, double P, bool Sorted)
{
    return PercentileOf(Values, P, Sorted);
}
long double Percentile(const TExtendedArray& Values, long double P, bool Sorted)
{
    return PercentileOf(Values, P, Sorted);
}

float Median(const TSingleArray& Values, bool Sorted)
{
    return MedianOf(Values, Sorted);
}
double Median(const TDoubleArray& Values, bool Sorted)
{
    return MedianOf(Values, Sorted);
}
long double Median(const TExtendedArray& Values, bool Sorted)
{
    return MedianOf(Values, Sorted);
}

bool IsLinearSet(const TSingleArray& Values)
{
    return IsLinear(Values);
}
bool IsLinearSet(const TDoubleArray& Values)
{
    return IsLinear(Values);
}
bool IsLinearSet(const TExtendedArray& Values)
{
    return IsLinear(Values);
}

TSingleArray ToSingleArray(const TVariantArray& Values)
{
    return FromVariants<float>(Values);
}
TDoubleArray ToDoubleArray(const TVariantArray& Values)
{
    return FromVariants<double>(Values);
}
TExtendedArray ToExtendedArray(const TVariantArray& Values)
{
    return FromVariants<long double>(Values);
}

int32_t ArrayIndexOf(const TIntegerArray& Values, int32_t Value)
{
    // A linear search from the front, so it needs no sorted input and finds the first of several
    // duplicates: 3 in 5, 3, 3 gives 1.
    const auto it = std::find(Values.begin(), Values.end(), Value);
    return it == Values.end() ? -1 : static_cast<int32_t>(it - Values.begin());
}

} // namespace trv
