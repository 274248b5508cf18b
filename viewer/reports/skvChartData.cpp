/*
 * Finds the least and greatest values of a chart's series, from which the drawing scale is taken.
 * Line series compare their single values; min-max series compare lower values for the least and
 * upper values for the greatest. Both use one shared search over a leading count of items, while
 * the base class versions answer 0.
 */
#include "skvChartData.h"

#include <algorithm>

namespace skv {

namespace {

// The extreme of Get(item) over the first Count items, the first always
// included; 0 without items.
template <typename Item, typename Get, typename Better>
float Extreme(const std::vector<Item>& Data, int32_t Count, Get GetValue, Better IsBetter)
{
    if (Data.empty())
        return 0;
    float result = GetValue(Data.front());
    // A Count below 1 still reads one item and a large one stops at the end of the data: with 3
    // items, Count 0 gives 1 and Count 12 gives 3.
    const size_t n = std::min(Data.size(), size_t(std::max(Count, 1)));
    for (size_t i = 1; i < n; ++i)
        if (IsBetter(GetValue(Data[i]), result))
            result = GetValue(Data[i]);
    return result;
}

bool Less(float A, float B)
{
    return A < B;
}

bool Greater(float A, float B)
{
    return A > B;
}

} // namespace

float TBaseChartSeries::GetMinValForCount(int32_t) const
{
    return 0;
}

float TBaseChartSeries::GetMaxValForCount(int32_t) const
{
    return 0;
}

TLineChartSeries::TLineChartSeries()
{
    Color = 0xFFFF0000;
    Title = QStringLiteral("Line Series");
}

float TLineChartSeries::GetMinValForCount(int32_t Count) const
{
    return Extreme(
        Data, Count, [](const TLineChartSeriesItem& I) { return I.Value; }, Less);
}

float TLineChartSeries::GetMaxValForCount(int32_t Count) const
{
    return Extreme(
        Data, Count, [](const TLineChartSeriesItem& I) { return I.Value; }, Greater);
}

TMinMaxSeries::TMinMaxSeries()
{
    Color = 0xFFF0F0F0;
    Title = QStringLiteral("MinMax Series");
}

float TMinMaxSeries::GetMinValForCount(int32_t Count) const
{
    return Extreme(
        Data, Count, [](const TMinMaxSeriesItem& I) { return I.MinValue; }, Less);
}

float TMinMaxSeries::GetMaxValForCount(int32_t Count) const
{
    return Extreme(
        Data, Count, [](const TMinMaxSeriesItem& I) { return I.MaxValue; }, Greater);
}

} // namespace skv
