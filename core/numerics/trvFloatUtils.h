#pragma once

#include <cstdint>

namespace trv {

// Tolerant equality of floating-point values: two values are the same when
// their difference is at most max(min(|a|, |b|) * r, r), r being 1e-4 for
// 32-bit, 1e-12 for 64-bit and 1e-16 for 80-bit floats. A NaN is never the
// same value as anything, itself included.
bool SameValue(float a, float b);
bool SameValue(double a, double b);
bool SameValue(long double a, long double b);

// To the nearest integer, halves to even; NaN gives 0 and values beyond the
// 32-bit range saturate, instead of an undefined conversion.
int32_t RoundToInt(long double Value);

} // namespace trv
