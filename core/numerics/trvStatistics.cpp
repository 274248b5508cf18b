/*
 * Computes descriptive statistics, normal, gamma and beta distribution functions, significance
 * tests, gamma quantiles and bootstrap samples for float data. Routines on spans use the values as
 * given, while those on arrays such as Mean2 and StDev2 first drop missing values through
 * Remaining. The chi-square, F and t probabilities are built on the incomplete gamma and beta
 * functions, which in turn need gammln. Intermediate work is mostly done in long double and
 * narrowed to float at the end. The random generator, one per thread, is the only changing state
 * kept between calls.
 */
#include "trvStatistics.h"

#include "trvSysUtils.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>

namespace trv {

namespace {

constexpr float MissingMin = -1000;
constexpr float MissingMax = -999;
constexpr float NoValue = -999;
constexpr int32_t ITMAX = 100;
// Relative tolerance that ends the gamma and beta iterations, close to the precision of the float
// results; ITMAX caps the passes for arguments that converge slowly.
constexpr long double EPS = 3e-7L;

const char* const GammaXBelowZero = "Problem in gamma function calculation: coefficient x less than 0.";
const char* const GammaATooLarge = "Problem in gamma function calculation: coefficient a too large.";
const char* const NoConvergence = "Problem in gamma quantile search: no convergence.";

// Must run before Values[0] is read or a sum is divided by the count, since neither is defined for
// an empty span.
void RequireValues(std::span<const float> Values)
{
    if (Values.empty())
        throw EArgumentException(QStringLiteral("The array holds no values"));
}

// The values that are not missing, or nullptr when none is left.
std::unique_ptr<TFloatArray> Remaining(const TFloatArray& Data)
{
    return Data.Clean(MissingMin, MissingMax);
}

// Returns a view, not a copy, so the array has to outlive the span.
std::span<const float> ValuesOf(const TFloatArray& Data)
{
    return std::span<const float>(Data.Buffer.data(), Data.Buffer.size());
}

// The process's generator for RandN and bsample (one per thread).
std::mt19937& Generator()
{
    // Seeded on the thread's first use. bsample reseeds this same engine, which also changes the
    // sequence that RandN continues with.
    thread_local std::mt19937 Engine(std::random_device{}());
    return Engine;
}

long double Uniform01()
{
    return std::uniform_real_distribution<long double>(0.0L, 1.0L)(Generator());
}

} // namespace

// ---------------------------------------------------------------------------

float Max(std::span<const float> Values)
{
    RequireValues(Values);
    float Result = Values[0];
    for (float V : Values.subspan(1))
        if (V > Result)
            Result = V;
    return Result;
}

float Min(std::span<const float> Values)
{
    RequireValues(Values);
    float Result = Values[0];
    for (float V : Values.subspan(1))
        if (V < Result)
            Result = V;
    return Result;
}

// The running total is rounded to float after each addition, so the order of the values can affect
// the last digits. An empty span gives 0 instead of an exception.
float Sum(std::span<const float> Values)
{
    float Result = 0;
    for (float V : Values)
        Result = static_cast<float>(static_cast<long double>(Result) + V);
    return Result;
}

float Mean(std::span<const float> Values)
{
    RequireValues(Values);
    return static_cast<float>(static_cast<long double>(Sum(Values)) /
                              static_cast<long double>(Values.size()));
}

float Mode(std::span<const float>)
{
    return 0;
}

float RMSE(std::span<const float> A, std::span<const float> B)
{
    RequireValues(A);
    if (B.size() < A.size())
        throw EArgumentException(QStringLiteral("RMSE needs as many values in B as in A"));
    long double SumSq = 0;
    for (size_t i = 0; i < A.size(); ++i) {
        const long double D = static_cast<long double>(B[i]) - A[i];
        SumSq += D * D;
    }
    return static_cast<float>(std::sqrt(SumSq / static_cast<long double>(A.size() - 1)));
}

// Compares two sets of binned counts. Bins run from 1 to NBins and element 0 is ignored, which is
// why the spans need one element more than there are bins.
void ChiTest(std::span<const float> R, std::span<const float> S, int32_t NBins, float& DF, float& ChSq,
             float& Prob)
{
    if (NBins < 0 || R.size() <= static_cast<size_t>(NBins) || S.size() <= static_cast<size_t>(NBins))
        throw EArgumentException(QStringLiteral("ChiTest needs one value more than there are bins"));
    // One degree of freedom is lost at the start, and one more for each bin empty in both sets. If
    // none remains, gammq raises its invalid argument exception after DF and ChSq have been set.
    long double Degrees = NBins - 1;
    long double Chi = 0;
    for (int32_t j = 1; j <= NBins; ++j) {
        // A bin empty on both sides would divide 0 by 0 below. Otherwise counts of 10 and 20 add
        // 100 / 30, about 3.33.
        if (R[j] == 0 && S[j] == 0)
            Degrees -= 1;
        else {
            const long double D = static_cast<long double>(R[j]) - S[j];
            Chi += D * D / (static_cast<long double>(R[j]) + S[j]);
        }
    }
    DF = static_cast<float>(Degrees);
    ChSq = static_cast<float>(Chi);
    // The upper incomplete gamma function at half the degrees and half the statistic is the chance
    // of a chi-square at least this large, so a small Prob means the sets differ.
    Prob = gammq(static_cast<float>(Degrees / 2), static_cast<float>(Chi / 2));
}

// ---------------------------------------------------------------------------

namespace {

// Routine over the values that are not missing, or -999 when none is left.
float OverRemaining(const TFloatArray& Data, float (*Routine)(std::span<const float>))
{
    const auto Values = Remaining(Data);
    // Values owns the cleaned copy and stays alive until Routine has finished with the view of it.
    return Values ? Routine(ValuesOf(*Values)) : NoValue;
}

} // namespace

float Sum2(const TFloatArray& Data)
{
    return OverRemaining(Data, Sum);
}

float Mean2(const TFloatArray& Data)
{
    return OverRemaining(Data, Mean);
}

float Min2(const TFloatArray& Data)
{
    return OverRemaining(Data, Min);
}

float Max2(const TFloatArray& Data)
{
    return OverRemaining(Data, Max);
}

// Sample standard deviation from one pass over the values, dividing by N - 1, so it needs at least
// two remaining values. For 1, 2, 3 the sums are 6 and 14, and (3 * 14 - 36) / (3 * 2) gives 1.
float StDev2(const TFloatArray& Data)
{
    const auto Values = Remaining(Data);
    if (!Values)
        return NoValue;
    double SumX = 0;
    double SumSq = 0;
    for (float V : Values->Buffer) {
        SumX += V;
        SumSq += static_cast<double>(V) * V;
    }
    const double N = Values->Count();
    return static_cast<float>(std::sqrt((N * SumSq - SumX * SumX) / (N * (N - 1))));
}

// Correlates the sorted values with the normal scores expected at their ranks; the closer the data
// are to a normal distribution, the closer the result is to 1.
float PPCC2(const TFloatArray& Data)
{
    const auto Values = Remaining(Data);
    if (!Values)
        return NoValue;
    Values->Sort();
    const int32_t N = Values->Count();

    std::vector<long double> Scores(static_cast<size_t>(N) + 1);
    std::vector<long double> Positions(static_cast<size_t>(N) + 1);
    // The two extreme ranks have their own formula and the lowest mirrors the highest, so N has to
    // be set first. For N = 3 the positions are about 0.206, 0.5 and 0.794.
    Positions[N] = std::pow(0.5L, 1.0L / N);
    Positions[1] = 1 - Positions[N];
    for (int32_t i = 2; i <= N - 1; ++i)
        Positions[i] = (i - 0.3175L) / (N + 0.365L);
    long double ScoreSum = 0;
    for (int32_t i = 1; i <= N; ++i) {
        Scores[i] = Zp(static_cast<float>(Positions[i]));
        ScoreSum += Scores[i];
    }

    const long double MeanX = Mean2(Data);
    const long double MeanZ = ScoreSum / N;
    long double Sxz = 0, Sxx = 0, Szz = 0;
    for (int32_t i = 1; i <= N; ++i) {
        const long double Dx = Values->Buffer[i - 1] - MeanX;
        const long double Dz = Scores[i] - MeanZ;
        Sxz += Dx * Dz;
        Sxx += Dx * Dx;
        Szz += Dz * Dz;
    }
    const long double Denominator = std::sqrt(Sxx * Szz);
    // Without spread there is no correlation to report; a single value always ends here.
    if (Denominator == 0)
        return NoValue;
    return static_cast<float>(Sxz / Denominator);
}

float KS2(const TFloatArray& Data)
{
    int32_t n = 0;
    for (float V : Data.Buffer)
        if (V > NoValue)
            ++n;
    const long double NAll = Data.Count();

    long double D = 0;
    if (const auto Copy = Remaining(Data)) {
        const double MeanV = Mean2(*Copy);
        const double SD = StDev2(*Copy);
        Copy->Sort();
        long double DPlus = 0, DMinus = 0;
        for (int32_t k = Copy->Base() + 1; k <= Copy->Last(); ++k) {
            const double z = ZScore(Copy->GetFloat(k), MeanV, SD);
            Copy->WriteFloat(k, static_cast<float>(z));
            long double c = (1 - Probability(z / std::numbers::sqrt2)) / 2 + 0.5L;
            c = std::clamp(c, 0.00001L, 0.99999L);
            DPlus = std::max(DPlus, k / NAll - c);
            DMinus = std::max(DMinus, c - (k - 1) / NAll);
        }
        D = std::max(DPlus, DMinus);
    }

    const long double RootN = std::sqrt(static_cast<long double>(n));
    // Scales the largest gap D by the sample size, with a correction for small samples, before the
    // Kolmogorov-Smirnov series is summed.
    const long double Lambda = (RootN + 0.12L + 0.11L / RootN) * D;
    const long double A2 = -2 * Lambda * Lambda;
    long double Factor = 2, Sum = 0, PreviousTerm = 0;
    // Sums an alternating series whose terms shrink with the square of j. For Lambda = 1 the first
    // two terms are 0.2707 and -0.0007, and the third is small enough to stop at about 0.27.
    for (int32_t j = 1; j <= 99; ++j) {
        const long double Term = Factor * std::exp(A2 * j * j);
        Sum += Term;
        if (std::fabs(Term) <= 0.001L * PreviousTerm || std::fabs(Term) <= 1e-8L * Sum)
            return static_cast<float>(Sum);
        Factor = -Factor;
        PreviousTerm = std::fabs(Term);
    }
    // With Lambda at or near 0 the terms hardly shrink and the loop runs out; the probability is
    // then 1.
    return 1;
}

// Correlation coefficient in one pass with running means. Only A's count is read, so B must hold
// at least as many values. Fewer than three pairs, or a series without spread, gives 0.
float Corr(const TFloatArray& A, const TFloatArray& B)
{
    const int32_t N = A.Count();
    if (N < 3)
        return 0;
    long double MeanA = 0, MeanB = 0, Saa = 0, Sbb = 0, Sab = 0;
    for (int32_t i = 1; i <= N; ++i) {
        const long double X = A.GetFloat(i);
        const long double Y = B.GetFloat(i);
        const long double Dx = X - MeanA;
        const long double Dy = Y - MeanB;
        // The means must move between taking Dx and Dy and adding the products: one factor uses
        // the old mean, the other the new. For 1 then 3, Dx is 2 and the new mean 2, so Saa grows
        // by 2 * 1, the exact sum of squares.
        MeanA += Dx / i;
        MeanB += Dy / i;
        Saa += Dx * (X - MeanA);
        Sbb += Dy * (Y - MeanB);
        Sab += Dx * (Y - MeanB);
    }
    if (Saa == 0 || Sbb == 0)
        return 0;
    return static_cast<float>(Sab / std::sqrt(Saa * Sbb));
}

// ---------------------------------------------------------------------------

double normp(double z)
{
    // So far out the tail is too small to change a double near 1, and the lower side is taken as
    // 0.
    if (std::fabs(z) > 37)
        return z > 0 ? 1 : 0;
    constexpr double P[] = {220.2068679123761, 221.2135961699311,  112.0792914978709,  33.912866078383,
                            6.37396220353165,  0.7003830644436881, 0.03526249659989109};
    constexpr double Q[] = {440.4137358247522, 793.8265125199484, 637.3336333788311, 296.5642487796737,
                            86.78073220294608, 16.06417757920695, 1.755667163182642, 0.08838834764831844};
    const double e = std::exp(-z * z / 2);
    const double x = std::fabs(z);
    double p;
    // Nearer the centre a ratio of two polynomials, evaluated from the highest power down, gives
    // the tail; further out a continued fraction takes over.
    if (x < 7.071) {
        double Num = P[6];
        for (int i = 5; i >= 0; --i)
            Num = Num * x + P[i];
        double Den = Q[7];
        for (int i = 6; i >= 0; --i)
            Den = Den * x + Q[i];
        p = e * Num / Den;
    } else
        p = (e / std::sqrt(2 * std::numbers::pi)) / (x + 1 / (x + 2 / (x + 3 / (x + 4 / (x + 0.65)))));
    // p is the tail beyond |z|, so symmetry supplies the other side: for 1.96 it is about 0.025,
    // giving 0.975 for z = 1.96 and 0.025 for z = -1.96.
    return z >= 0 ? 1 - p : p;
}

// Approximates the upper tail of the normal distribution, the opposite side from normp: 1.96 gives
// about 0.025. Zero is answered first because the formula divides by a.
double Probability(double x)
{
    if (x == 0)
        return 0.5;
    const double a = std::fabs(x);
    const double Tail = 0.5 * std::exp(-((83 * a + 351) * a + 562) / (703 / a + 165));
    return x > 0 ? Tail : 1 - Tail;
}

float Zp(float p)
{
    if (p == 0 || p == 1)
        return 100;
    // Approximate inverse of the normal distribution function: 0.5 gives 0 and 0.975 gives about
    // 1.97, against an exact 1.96.
    return static_cast<float>((std::pow(static_cast<long double>(p), 0.135L) - std::pow(1.0L - p, 0.135L)) /
                              0.1975L);
}

double ZScore(double Value, double Mean, double StDev)
{
    if (StDev == 0)
        return Mean;
    return (Value - Mean) / StDev;
}

// Twelve uniform numbers have a sum with mean 6 and variance 12 / 12 = 1, so Sum - 6 is nearly
// standard normal. A result therefore lies within six standard deviations of Mean.
float RandN(float Mean, float StDev)
{
    long double Sum = 0;
    for (int i = 0; i < 12; ++i)
        Sum += Uniform01();
    return static_cast<float>(Mean + StDev * (Sum - 6));
}

// Natural logarithm of the gamma function for positive x, by a Lanczos series. Working with
// logarithms lets callers combine large gamma values without overflow.
float gammln(float x)
{
    static const float Cof[6] = {76.18009173f,  -86.50532033f,   24.01409822f,
                                 -1.231739516f, 0.120858003e-2f, -0.536382e-5f};
    constexpr long double Stp = 2.50662827465L;
    float y = static_cast<float>(static_cast<long double>(x) - 1);
    const float t = static_cast<float>(static_cast<long double>(y) + 5.5L);
    // Has to be computed before the loop, which advances y so that the six divisors run from x to
    // x + 5.
    const float First =
        static_cast<float>((static_cast<long double>(y) + 0.5L) * std::log(static_cast<long double>(t)) - t);
    float s = 1;
    for (float c : Cof) {
        y = static_cast<float>(static_cast<long double>(y) + 1);
        s = static_cast<float>(s + static_cast<long double>(c) / y);
    }
    return static_cast<float>(First + std::log(Stp * s));
}

// Lower incomplete gamma function P(a, x) by its power series; Gln also hands back gammln(a). Each
// term is the previous one times x / (a + n), so the terms fall off quickly while x is below about
// a + 1.
void gser(float a, float x, float& GamSer, float& Gln)
{
    Gln = gammln(a);
    // The logarithm further down needs a positive x; at 0 the function is simply 0.
    if (x <= 0) {
        if (x < 0)
            throw Exception(QString::fromLatin1(GammaXBelowZero));
        GamSer = 0;
        return;
    }
    long double ap = a;
    long double Sum = 1.0L / a;
    long double Del = Sum;
    for (int32_t n = 1; n <= ITMAX; ++n) {
        ap += 1;
        Del *= x / ap;
        Sum += Del;
        if (std::fabs(Del) < std::fabs(Sum) * EPS) {
            GamSer = static_cast<float>(Sum * std::exp(-x + a * std::log(static_cast<long double>(x)) - Gln));
            return;
        }
    }
    throw Exception(QString::fromLatin1(GammaATooLarge));
}

// Upper incomplete gamma function Q(a, x) by a continued fraction, suited to x from about a + 1
// upwards. For a = 1 the fraction G is 1 / x and the result reduces to exp(-x).
void gcf(float a, float x, float& GammCF, float& Gln)
{
    Gln = gammln(a);
    if (x < 0)
        throw Exception(QString::fromLatin1(GammaXBelowZero));
    long double GOld = 0, A0 = 1, A1 = x, B0 = 0, B1 = 1, Fac = 1;
    for (int32_t n = 1; n <= ITMAX; ++n) {
        const long double An = n;
        const long double Ana = An - a;
        // Each pass advances the recurrence by two steps, first into A0 and B0, then into A1 and
        // B1. Multiplying by Fac, the reciprocal of the last A1, keeps these growing numbers from
        // overflowing.
        A0 = (A1 + A0 * Ana) * Fac;
        B0 = (B1 + B0 * Ana) * Fac;
        const long double Anf = An * Fac;
        A1 = x * A0 + Anf * A1;
        B1 = x * B0 + Anf * B1;
        // A zero A1 cannot be inverted, so that pass skips the convergence test and keeps the
        // earlier Fac.
        if (A1 != 0) {
            Fac = 1 / A1;
            const long double G = B1 * Fac;
            if (std::fabs((G - GOld) / G) < EPS) {
                GammCF =
                    static_cast<float>(std::exp(-x + a * std::log(static_cast<long double>(x)) - Gln) * G);
                return;
            }
            GOld = G;
        }
    }
    throw Exception(QString::fromLatin1(GammaATooLarge));
}

namespace {

// P(a, x) by the series below a + 1 (Lower true), Q(a, x) by the continued
// fraction from there on.
float IncompleteGamma(float a, float x, bool& Lower)
{
    float Value = 0, Gln = 0;
    // Each expansion converges quickly only on its own side of a + 1. Lower tells the caller which
    // of the two complementary values came back.
    Lower = x < a + 1;
    if (Lower)
        gser(a, x, Value, Gln);
    else
        gcf(a, x, Value, Gln);
    return Value;
}

} // namespace

float gammp(float a, float x)
{
    if (x < 0 || a <= 0)
        throw Exception(QStringLiteral("Problem in GAMMP - Invalide arguments."));
    bool Lower = true;
    const float Value = IncompleteGamma(a, x, Lower);
    // P and Q add up to 1: for a = 1 and x = 1 the series is used and gives 0.632, which gammp
    // returns as it is while gammq returns 0.368.
    return Lower ? Value : static_cast<float>(1.0L - Value);
}

float gammq(float a, float x)
{
    if (x < 0 || a <= 0)
        throw Exception(QStringLiteral("Problem in gamma function calculation: invalid argument."));
    bool Lower = true;
    const float Value = IncompleteGamma(a, x, Lower);
    return Lower ? static_cast<float>(1.0L - Value) : Value;
}

namespace {

// Continued fraction for the incomplete beta function, without the leading factor that betai
// supplies. Each pass takes an even and an odd step and compares the new estimate az with the
// previous one.
long double betacf(long double a, long double b, long double x)
{
    long double am = 1, bm = 1, az = 1;
    const long double qab = a + b, qap = a + 1, qam = a - 1;
    long double bz = 1 - qab * x / qap;
    for (int32_t m = 1; m <= ITMAX; ++m) {
        const long double em = m;
        const long double tem = em + em;
        long double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const long double ap = az + d * am;
        const long double bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
        const long double app = ap + d * az;
        const long double bpp = bp + d * bz;
        const long double aold = az;
        // Dividing by bpp brings the denominator bz back to 1, so the terms stay in range and az
        // is itself the current estimate.
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1;
        if (std::fabs(az - aold) < EPS * std::fabs(az))
            return az;
    }
    throw Exception(QStringLiteral(
        "Problem in beta function calculation: coefficient a or b too big, or itmex too small."));
}

} // namespace

float betai(float a, float b, float x)
{
    if (x < 0 || x > 1)
        throw Exception(QStringLiteral("Problem in beta function calculation."));
    long double bt = 0;
    // At 0 and 1 the leading factor stays 0, which avoids the logarithm of 0 and yields exactly 0
    // and 1 below.
    if (x != 0 && x != 1)
        bt = std::exp(static_cast<long double>(gammln(a + b)) - gammln(a) - gammln(b) +
                      a * std::log(static_cast<long double>(x)) + b * std::log(1.0L - x));
    // The fraction converges quickly only below this point; above it the mirrored function is
    // used. For a = b = 2 the limit is 0.5, so x = 0.8 is worked out at 0.2 as 1 - 0.104 = 0.896.
    if (x < (a + 1.0L) / (a + b + 2.0L))
        return static_cast<float>(bt * betacf(a, b, x) / a);
    return static_cast<float>(1 - bt * betacf(b, a, 1.0L - x) / b);
}

// Gamma density with shape alpha and scale beta; alpha = 1 reduces it to exp(-x / beta) / beta.
float gammf(float x, float alpha, float beta)
{
    const long double r = static_cast<long double>(x) / beta;
    return static_cast<float>(std::pow(r, static_cast<long double>(alpha) - 1) * std::exp(-r) /
                              (beta * std::exp(static_cast<long double>(gammln(alpha)))));
}

// ---------------------------------------------------------------------------

void FT_test(float MeanX, float StDevX, float MeanY, float StDevY, int32_t SizeX, int32_t SizeY, float& t,
             float& ProbT, float& F, float& ProbF)
{
    const long double vx = static_cast<long double>(StDevX) * StDevX;
    const long double vy = static_cast<long double>(StDevY) * StDevY;
    const long double nx = SizeX, ny = SizeY;
    long double Ratio, df1, df2;
    // The larger variance goes on top, so the ratio is at least 1, and the degrees of freedom have
    // to be swapped along with it.
    if (vx > vy) {
        Ratio = vx / vy;
        df1 = nx - 1;
        df2 = ny - 1;
    } else {
        Ratio = vy / vx;
        df1 = ny - 1;
        df2 = nx - 1;
    }
    F = static_cast<float>(Ratio);
    // Adds the upper tail of F computed in two equivalent ways, which makes the test two-sided.
    // Equal variances from samples of equal size give 0.5 + 0.5 = 1.
    const long double Prob = 1 -
                             betai(static_cast<float>(df1 / 2), static_cast<float>(df2 / 2),
                                   static_cast<float>(df1 / (df1 + df2 / Ratio))) +
                             betai(static_cast<float>(df2 / 2), static_cast<float>(df1 / 2),
                                   static_cast<float>(df2 / (df2 + df1 * Ratio)));
    ProbF = static_cast<float>(Prob);

    long double T, df;
    // The F test decides which t test follows: above 0.05 the variances count as equal and are
    // pooled, otherwise each sample keeps its own.
    if (ProbF > 0.05f) {
        df = nx + ny - 2;
        const long double Pooled = ((nx - 1) * vx + (ny - 1) * vy) / df;
        T = (static_cast<long double>(MeanX) - MeanY) / std::sqrt(Pooled * (1 / nx + 1 / ny));
    } else {
        const long double sx = vx / nx, sy = vy / ny;
        T = (static_cast<long double>(MeanX) - MeanY) / std::sqrt(sx + sy);
        // Approximate degrees of freedom for unequal variances, usually not a whole number. With
        // sx = 4, sy = 1 and 11 values each this is 25 / 1.7, about 14.7, where pooling would give
        // 20.
        df = (sx + sy) * (sx + sy) / (sx * sx / (nx - 1) + sy * sy / (ny - 1));
    }
    t = static_cast<float>(T);
    // Two-sided probability of t: 1 when the means are equal, falling towards 0 as T grows in
    // either direction.
    ProbT = betai(static_cast<float>(df / 2), 0.5f, static_cast<float>(df / (df + T * T)));
}

void Gamma(int32_t Column, const TFloatGrid& Grid, float& alpha, float& beta)
{
    long double S = 0, L = 0;
    for (int32_t Row = Grid.BaseY(); Row <= Grid.LastY(); ++Row) {
        const float V = Grid.Get(Column, Row);
        S += V;
        if (V > 0)
            L += std::log(static_cast<long double>(V));
    }
    const long double N = Grid.CountY();
    const long double A = std::log(S / N) - L / N;
    // A is the logarithm of the mean less the average logarithm, and a rational approximation
    // turns it into the shape: A = 1 gives about 0.615. The scale follows because alpha times beta
    // must equal the mean, so a mean of 5 gives about 8.1.
    const long double Alpha =
        (0.9775373L * A * A + 9.05995L * A + 8.898919L) / (A * (A * A + 11.968477L * A + 17.79728L));
    alpha = static_cast<float>(Alpha);
    beta = static_cast<float>((S / N) / Alpha);
}

namespace {

// The gamma distribution function: the density integrated from 0.0001 by the
// trapezoidal rule, halving the step until the estimate settles.
long double GammaIntegral(float alpha, float beta, long double x)
{
    // Starts just above 0 because the density is unbounded there when alpha is below 1.
    const long double a = 0.0001L;
    const long double b = x;
    long double s = 0;
    long double Previous = -999;
    for (int32_t Pass = 1; Pass <= 19; ++Pass) {
        if (Pass == 1)
            s = 0.5L * (b - a) *
                (gammf(static_cast<float>(a), alpha, beta) + gammf(static_cast<float>(b), alpha, beta));
        else {
            // Only the midpoints of the previous intervals are new: 1 in pass 2, 2 in pass 3, 4 in
            // pass 4. Averaging their sum with the old s gives the trapezoidal estimate at half
            // the step.
            const int64_t Points = int64_t(1) << (Pass - 2);
            const long double Step = (b - a) / Points;
            long double Sum = 0;
            long double At = a + 0.5L * Step;
            for (int64_t j = 0; j < Points; ++j, At += Step)
                Sum += gammf(static_cast<float>(At), alpha, beta);
            s = 0.5L * (s + (b - a) * Sum / Points);
        }
        if (std::fabs(s - Previous) < 0.0001L * std::fabs(Previous))
            break;
        Previous = s;
    }
    // If the estimate has not settled after 19 passes, the last one is returned without an
    // exception.
    return s;
}

// A probability further than the tolerance from 0..1 can never be met.
void RequireReachable(float p)
{
    if (!(p > -0.001f && p < 1.001f))
        throw Exception(QString::fromLatin1(NoConvergence));
}

} // namespace

float gam_ptil(float alpha, float beta, float X0, float p)
{
    RequireReachable(p);
    // Sets h so that p - h is exactly 1 or -1, which makes the first move 10 units from X0 towards
    // the target. Later moves are ten times the remaining error, so an error of 0.05 moves x by
    // 0.5.
    long double h = (p - GammaIntegral(alpha, beta, X0) > 0) ? p - 1.0L : p + 1.0L;
    long double Offset = 0;
    long double x = X0;
    for (int32_t Step = 0; Step < 200; ++Step) {
        Offset += 10 * (p - h);
        x = X0 + Offset;
        if (x < 0)
            x = 0.05L;
        h = GammaIntegral(alpha, beta, x);
        // The tolerance applies to the probability, not to x.
        if (std::fabs(h - p) < 0.001L)
            return static_cast<float>(x);
    }
    throw Exception(QString::fromLatin1(NoConvergence));
}

float gam_ptil1(float alpha, float beta, float X0, float p)
{
    // Looks for the same quantile as gam_ptil, but takes the probability from gammp and walks in
    // fixed steps of 0.01. X0 comes back unchanged if it already meets p within 0.001.
    RequireReachable(p);
    float F = gammp(alpha, X0 / beta);
    const long double Direction = (p - F > 0) ? 1 : -1;
    long double Offset = 0;
    long double x = X0;
    for (int32_t Step = 0; std::fabs(p - F) >= 0.001f; ++Step) {
        // Once the walk has passed the probability it can only move away.
        if (Step >= 1000000 || (p - F) * Direction < 0)
            throw Exception(QString::fromLatin1(NoConvergence));
        Offset += 0.01L * Direction;
        x = X0 + Offset;
        F = gammp(alpha, static_cast<float>(x / beta));
    }
    return static_cast<float>(x);
}

float centil(int32_t Column, float Percentage, const TFloatGrid& Grid)
{
    const int32_t CountY = Grid.CountY();
    TFloatArray Values(CountY - 2);
    for (int32_t i = 0; i < CountY - 2; ++i)
        Values.WriteFloat(Values.Base() + i, Grid.Get(Column, Grid.BaseY() + i));
    Values.Sort();

    // Rank of the percentile, counted from 1, among the n = CountY - 2 values read: Percentage *
    // (n + 1) / 100. The checks on both ends keep the positions read below inside the array.
    const long double c = static_cast<long double>(Percentage) * (CountY - 1) / 100;
    const auto b = static_cast<int32_t>(std::nearbyint(c));
    if (c > CountY - 2)
        return Values.GetFloat(Values.Last());
    if (c < 1)
        return Values.GetFloat(Values.Base());
    const float AtB = Values.GetFloat(Values.Base() + b - 1);
    // With 9 values, 26 percent gives c = 2.6, rounded to 3, and the third value is returned; 24
    // percent gives c = 2.4, rounded to 2, and the second and third are averaged.
    if (c <= b)
        return AtB;
    return static_cast<float>((static_cast<long double>(AtB) + Values.GetFloat(Values.Base() + b)) / 2);
}

// Fills one column per sample with as many draws as Data has values. Drawing is with replacement,
// so values can repeat or be left out. Data must not be empty, and a grid already held by Grid is
// replaced.
void bsample(const TFloatArray& Data, int32_t Count, std::unique_ptr<TFloatGrid>& Grid)
{
    Generator().seed(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    const int32_t N = Data.Count();
    Grid = std::make_unique<TFloatGrid>(Count, N);
    std::uniform_int_distribution<int32_t> Pick(0, N - 1);
    for (int32_t a = 1; a <= Count; ++a)
        for (int32_t b = 1; b <= N; ++b)
            Grid->Put(a, b, Data.GetFloat(Data.Base() + Pick(Generator())));
}

} // namespace trv
