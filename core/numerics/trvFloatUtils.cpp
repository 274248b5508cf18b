#include "trvFloatUtils.h"

#include <algorithm>
#include <cmath>

namespace trv {

namespace {

template <typename T> bool SameWithin(T a, T b, T resolution)
{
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

} // namespace trv
