/*
 * Implements complex arithmetic as functions that return a new value and leave their operands
 * unchanged. PowComplex builds on MulComplex.
 */
#include "trvComplex.h"

#include <cmath>

namespace trv {

TComplex MakeComplex(long double Re, long double Im)
{
    return TComplex{Re, Im};
}

TComplex AddComplex(const TComplex& A, const TComplex& B)
{
    return TComplex{A.RealP + B.RealP, A.ImageP + B.ImageP};
}

TComplex SubtractComplex(const TComplex& A, const TComplex& B)
{
    return TComplex{A.RealP - B.RealP, A.ImageP - B.ImageP};
}

TComplex MulComplex(const TComplex& A, const TComplex& B)
{
    return TComplex{A.RealP * B.RealP - A.ImageP * B.ImageP, A.RealP * B.ImageP + A.ImageP * B.RealP};
}

TComplex DivComplex(const TComplex& A, const TComplex& B)
{
    // The scale cancels out of the quotient. For B = 3 + 4i, S is 7 and Denominator 25/49; it
    // stays between 0.5 and 1 for ordinary nonzero B.
    const long double S = std::fabs(B.RealP) + std::fabs(B.ImageP);
    const long double a = A.RealP / S;
    const long double b = A.ImageP / S;
    const long double c = B.RealP / S;
    const long double d = B.ImageP / S;
    const long double Denominator = c * c + d * d;
    return TComplex{(a * c + b * d) / Denominator, (b * c - a * d) / Denominator};
}

TComplex PowComplex(const TComplex& Z, uint8_t N)
{
    if (N == 0)
        return TComplex{1, 0};
    TComplex Result = Z;
    // Result already holds the first power, so N - 1 multiplications follow.
    for (uint8_t i = 1; i < N; ++i)
        Result = MulComplex(Result, Z);
    return Result;
}

} // namespace trv
