#pragma once

// A complex number with extended-precision parts and its arithmetic.

#include <cstdint>

namespace trv {

struct TComplex
{
    long double RealP = 0;
    long double ImageP = 0;
};

TComplex MakeComplex(long double Re, long double Im);
TComplex AddComplex(const TComplex& A, const TComplex& B);
TComplex SubtractComplex(const TComplex& A, const TComplex& B);
TComplex MulComplex(const TComplex& A, const TComplex& B);
// Both numbers are first scaled by |B.re| + |B.im| to keep the squares in range.
TComplex DivComplex(const TComplex& A, const TComplex& B);
// (1, 0) for N = 0.
TComplex PowComplex(const TComplex& Z, uint8_t N);

} // namespace trv
