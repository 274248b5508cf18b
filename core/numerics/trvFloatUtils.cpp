/*
 * Compares floats within a tolerance that grows with their size but never drops below a fixed
 * floor, and rounds to 32-bit integers with saturation.
 */
#include "trvFloatUtils.h"

#include <limits>

#include <algorithm>
#include <cmath>

namespace trv {

namespace {

template <typename T> bool SameWithin(T a, T b, T resolution)
{
    // The floor keeps values near zero comparable: for 32-bit 1000 and 1000.05 the tolerance is
    // 0.1, for 0 and 0.00005 it is 0.0001.
    const T epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * resolution, resolution);
    // NaN fails both comparisons, so it is never the same value.
    return a > b ? (a - b) <= epsilon : (b - a) <= epsilon;
}

} // namespace

bool SameValue(float a, float b)
{
    return SameWithin<float>(a, b, 1e-4f);
}

bool SameValue(double a, double b)
{
    return SameWithin<double>(a, b, 1e-12);
}

bool SameValue(long double a, long double b)
{
    return SameWithin<long double>(a, b, 1e-16L);
}

int32_t RoundToInt(long double Value)
{
    if (std::isnan(Value))
        return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const long double R = std::nearbyintl(Value);
    if (R <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (R >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(R);
}

} // namespace trv
