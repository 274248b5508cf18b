/*
 * Computes the sum, average, minimum and maximum of twelve monthly floats, over the whole year or
 * over selected months. The selected forms first copy the chosen values into an array through
 * Extract and work on that copy, while the whole-year forms read the fixed twelve directly. Both
 * kinds of sum go through one helper, so they round alike.
 */
#include "trvMonthlyData.h"

#include "trvArrayHelpers.h"

#include <algorithm>

namespace trv {

namespace {

float SumOf(const float* First, const float* Last)
{
    float sum = 0;
    for (const float* v = First; v != Last; ++v)
        sum = sum + *v;
    return sum;
}

} // namespace

float TMonthlyDataHelper::Sum(const TMonthlyData& Data)
{
    return SumOf(Data.Values.data(), Data.Values.data() + Data.Values.size());
}

float TMonthlyDataHelper::Average(const TMonthlyData& Data)
{
    // Only the division is done in long double; the sum has already been rounded to float.
    return static_cast<float>(static_cast<long double>(Sum(Data)) / 12.0L);
}

float TMonthlyDataHelper::Min(const TMonthlyData& Data)
{
    return *std::min_element(Data.Values.begin(), Data.Values.end());
}

float TMonthlyDataHelper::Max(const TMonthlyData& Data)
{
    return *std::max_element(Data.Values.begin(), Data.Values.end());
}

TSingleArray TMonthlyDataHelper::Extract(const TMonthlyData& Data, const TMonthsSpec& Months)
{
    TSingleArray values;
    for (TMonth month = 1; month <= 12; ++month)
        if (Months[month])
            values.push_back(Data[month]);
    return values;
}

float TMonthlyDataHelper::Sum(const TMonthlyData& Data, const TMonthsSpec& Months)
{
    const TSingleArray values = Extract(Data, Months);
    return SumOf(values.data(), values.data() + values.size());
}

float TMonthlyDataHelper::Average(const TMonthlyData& Data, const TMonthsSpec& Months)
{
    const TSingleArray values = Extract(Data, Months);
    const float sum = SumOf(values.data(), values.data() + values.size());
    // With no month selected this divides 0 by 0 and gives NaN, without an exception.
    return static_cast<float>(static_cast<long double>(sum) / static_cast<long double>(values.size()));
}

float TMonthlyDataHelper::Min(const TMonthlyData& Data, const TMonthsSpec& Months)
{
    return MinOf(Extract(Data, Months));
}

float TMonthlyDataHelper::Max(const TMonthlyData& Data, const TMonthsSpec& Months)
{
    return MaxOf(Extract(Data, Months));
}

} // namespace trv
