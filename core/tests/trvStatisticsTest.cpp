/*
 * Checks statistics on plain vectors, on TFloatArray data with missing values and on one-column
 * grids, then distribution functions, significance tests, gamma fitting, resampling and complex
 * arithmetic. Two helpers build the array and grid inputs. Expected values are mostly closed forms
 * or hand-computable numbers, with tolerances wide enough for single-precision results. Some
 * functions build on others, so a fault in the incomplete gamma or beta function can also show up
 * in the quantile or t-test cases.
 */
#include "trvStatistics.h"

#include "trvComplex.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

// Writing starts at the array's own Base, so the helper does not assume a first index of 0 or 1.
TFloatArray StatisticsArray(std::initializer_list<float> Values)
{
    TFloatArray Result(static_cast<int32_t>(Values.size()));
    int32_t i = Result.Base();
    for (float V : Values)
        Result.WriteFloat(i++, V);
    return Result;
}

std::unique_ptr<TFloatGrid> ColumnGrid(std::initializer_list<float> Values)
{
    auto Grid = std::make_unique<TFloatGrid>(1, static_cast<int32_t>(Values.size()));
    int32_t Row = 1;
    for (float V : Values)
        Grid->Put(1, Row++, V);
    return Grid;
}

TEST(StatisticsArrays, OpenArrayRoutines)
{
    const std::vector<float> V = {3, -1, 7, 2};
    EXPECT_EQ(Max(V), 7);
    EXPECT_EQ(Min(V), -1);
    EXPECT_EQ(Sum(V), 11);
    EXPECT_EQ(Mean(V), 2.75f);
    // No value repeats here, and the result is then 0, although 0 is not in the data.
    EXPECT_EQ(Mode(V), 0);

    // The running sum is a 32-bit float: 1 is lost against 1e8.
    const std::vector<float> Big = {1e8f, 1, 1, 1, 1};
    EXPECT_EQ(Sum(Big), 1e8f);

    const std::vector<float> A = {1, 2, 3};
    const std::vector<float> B = {2, 2, 5};
    // The differences are -1, 0 and -2; their squares sum to 5, which is divided by n - 1 = 2, not
    // by 3.
    EXPECT_NEAR(RMSE(A, B), std::sqrt(5.0 / 2), 1e-6);

    const std::vector<float> Empty;
    EXPECT_THROW(Max(Empty), EArgumentException);
    EXPECT_THROW(Min(Empty), EArgumentException);
    EXPECT_THROW(RMSE(A, std::vector<float>{1, 2}), EArgumentException);
}

TEST(StatisticsArrays, ChiTest)
{
    const std::vector<float> R = {99, 10, 0, 5};
    const std::vector<float> S = {-7, 10, 0, 15};
    float DF = 0, ChSq = 0, Prob = 0;
    // Element 0 is ignored and bins 1 to 3 are used. The bin that is 0 in both inputs lowers the
    // degrees of freedom, giving 3 - 1 - 1 = 1, and the last bin adds (5 - 15)^2 / (5 + 15) = 5.
    ChiTest(R, S, 3, DF, ChSq, Prob);
    EXPECT_EQ(DF, 1);
    EXPECT_FLOAT_EQ(ChSq, 5);
    EXPECT_NEAR(Prob, 0.0253473, 1e-5); // upper tail of chi-square 5 with 1 degree of freedom
    EXPECT_THROW(ChiTest(R, S, 4, DF, ChSq, Prob), EArgumentException);
}

TEST(StatisticsMissing, LeaveOutMissingValues)
{
    // Missing means at or below -999, not just equal to it: -1000 and -999.5 drop out too, leaving
    // 2 and 4.
    const TFloatArray Data = StatisticsArray({2, -999, 4, -1000, -999.5f});
    EXPECT_EQ(Mean2(Data), 3);
    EXPECT_EQ(Sum2(Data), 6);
    EXPECT_EQ(Min2(Data), 2);
    EXPECT_EQ(Max2(Data), 4);

    const TFloatArray AllMissing = StatisticsArray({-999, -999});
    EXPECT_EQ(Sum2(AllMissing), -999);
    EXPECT_EQ(Mean2(AllMissing), -999);
    EXPECT_EQ(Min2(AllMissing), -999);
    EXPECT_EQ(Max2(AllMissing), -999);
    EXPECT_EQ(StDev2(AllMissing), -999);
    EXPECT_EQ(PPCC2(AllMissing), -999);

    // This is the sample deviation: the squares about the mean 5 sum to 32, and sqrt(32 / 7) =
    // 2.138.
    EXPECT_NEAR(StDev2(StatisticsArray({2, 4, 4, 4, 5, 5, 7, 9})), 2.1380899, 1e-6);
    EXPECT_NEAR(StDev2(StatisticsArray({2, -999, 4, 4, 4, 5, 5, 7, 9})), 2.1380899, 1e-6);
}

TEST(StatisticsMissing, PPCCAndKS)
{
    EXPECT_NEAR(PPCC2(StatisticsArray({3, 1, 2})), 1, 1e-6); // evenly spread, symmetric scores
    // The scores for three values are -s, 0 and s, so the sorted 1, 2, 10 give 9 / sqrt(2 *
    // 48.667) = 0.912.
    EXPECT_NEAR(PPCC2(StatisticsArray({10, -999, 1, 2})), 0.9122455, 1e-5);
    EXPECT_EQ(PPCC2(StatisticsArray({5, 5, 5})), -999);

    EXPECT_NEAR(KS2(StatisticsArray({3, 1, 2})), 0.5471558, 1e-5);
    EXPECT_NEAR(KS2(StatisticsArray({3, 1, 4, 1, 5, 9, 2, 6})), 0.0275824, 1e-5);
}

TEST(StatisticsMissing, Corr)
{
    EXPECT_NEAR(Corr(StatisticsArray({1, 2, 3}), StatisticsArray({2, 4, 6})), 1, 1e-6);
    EXPECT_NEAR(Corr(StatisticsArray({1, 2, 3, 4}), StatisticsArray({8, 6, 4, 2})), -1, 1e-6);
    EXPECT_NEAR(Corr(StatisticsArray({1, 2, 3, 4}), StatisticsArray({1, 3, 2, 4})), 0.8, 1e-6);
    // Two pairs with different values always fit a line, so they yield 0 rather than a meaningless
    // 1. Constant data also yields 0, since its zero spread leaves the correlation undefined.
    EXPECT_EQ(Corr(StatisticsArray({1, 2}), StatisticsArray({2, 4})), 0);
    EXPECT_EQ(Corr(StatisticsArray({1, 2, 3}), StatisticsArray({5, 5, 5})), 0);
    EXPECT_THROW(Corr(StatisticsArray({1, 2, 3}), StatisticsArray({1, 2})), EGridException);
}

TEST(Distributions, Normal)
{
    struct
    {
        double z, Phi;
    } const Cases[] = {{0, 0.5},
                       {1.96, 0.9750021048517795},
                       {-1, 0.15865525393145707},
                       {3, 0.9986501019683699},
                       {-8, 6.22096057427178e-16},
                       {-40, 0},
                       {40, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.z);
        EXPECT_NEAR(normp(C.z), C.Phi, 1e-14 + std::fabs(C.Phi) * 1e-12);
    }

    EXPECT_EQ(Probability(0), 0.5);
    // Probability is the upper tail, the mirror of normp: 1.96 gives 0.025, not 0.975.
    EXPECT_NEAR(Probability(1.96), 0.025, 1e-4);
    EXPECT_NEAR(Probability(-1.96), 0.975, 1e-4);
    EXPECT_EQ(Zp(0.5f), 0);
    EXPECT_EQ(Zp(0), 100);
    EXPECT_EQ(Zp(1), 100);
    // Holds the approximation to its own result; the exact quantile is about 1.95996, so a more
    // precise formula would fail here.
    EXPECT_NEAR(Zp(0.975f), 1.9688214, 1e-5);
    EXPECT_EQ(ZScore(7, 5, 2), 1);
    EXPECT_EQ(ZScore(7, 5, 0), 5);
}

TEST(Distributions, RandNStaysWithinTheSumOfTwelve)
{
    double Total = 0;
    for (int i = 0; i < 2000; ++i) {
        const float V = RandN(10, 2);
        // A sum of twelve uniform numbers less 6 stays within 6 either way; times the deviation 2
        // that is 12.
        ASSERT_GE(V, 10 - 12.0f);
        ASSERT_LE(V, 10 + 12.0f);
        Total += V;
    }
    // The mean of 2000 draws has a standard error of 2 / sqrt(2000) = 0.045, so 0.3 leaves ample
    // room for chance.
    EXPECT_NEAR(Total / 2000, 10, 0.3);
}

TEST(Distributions, GammaFunctions)
{
    EXPECT_NEAR(gammln(1), 0, 1e-5);
    EXPECT_NEAR(gammln(5), std::log(24.0), 1e-5);
    EXPECT_NEAR(gammln(0.5f), 0.5723649, 1e-5);
    EXPECT_NEAR(gammln(10.5f), std::lgamma(10.5), 1e-4);

    EXPECT_NEAR(gammp(1, 1), 0.6321206, 1e-6);
    EXPECT_NEAR(gammq(1, 1), 0.3678794, 1e-6);
    EXPECT_NEAR(gammp(2, 5), 1 - 6 * std::exp(-5.0), 1e-6);       // continued fraction
    EXPECT_NEAR(gammq(0.5f, 2), std::erfc(std::sqrt(2.0)), 1e-6); // continued fraction
    EXPECT_EQ(gammp(3, 0), 0);
    EXPECT_NEAR(gammf(2, 1, 1), std::exp(-2.0), 1e-6);
    // The argument order is x, shape, scale: x / scale = 2, and the density is 2 * e^-2 / 1.5.
    EXPECT_NEAR(gammf(3, 2, 1.5f), (2.0 * std::exp(-2.0)) / 1.5, 1e-6);

    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { gammp(1, -1); }, "Problem in GAMMP - Invalide arguments."));
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { gammp(0, 1); }, "Problem in GAMMP - Invalide arguments."));
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { gammq(1, -1); },
                                             "Problem in gamma function calculation: invalid argument."));
    float Value = 0, Gln = 0;
    EXPECT_TRUE(
        ThrowsWithMessage<Exception>([&] { gser(1, -1, Value, Gln); },
                                     "Problem in gamma function calculation: coefficient x less than 0."));
    EXPECT_TRUE(ThrowsWithMessage<Exception>(
        [] { gammp(10000, 9999); }, "Problem in gamma function calculation: coefficient a too large."));
}

TEST(Distributions, Beta)
{
    EXPECT_NEAR(betai(1, 1, 0.3f), 0.3, 1e-6);
    // For whole parameters this is a binomial tail: at least 2 hits in 4 tries at 0.4 is 1 -
    // 0.1296 - 0.3456 = 0.5248.
    EXPECT_NEAR(betai(2, 3, 0.4f), 0.5248, 1e-5);
    EXPECT_NEAR(betai(2, 3, 0.9f), 0.9963, 1e-5); // the symmetric branch
    EXPECT_EQ(betai(2, 3, 0), 0);
    EXPECT_NEAR(betai(2, 3, 1), 1, 1e-6);
    EXPECT_TRUE(
        ThrowsWithMessage<Exception>([] { betai(1, 1, 1.5f); }, "Problem in beta function calculation."));
    EXPECT_TRUE(
        ThrowsWithMessage<Exception>([] { betai(1, 1, -0.1f); }, "Problem in beta function calculation."));
    EXPECT_TRUE(ThrowsWithMessage<Exception>(
        [] { betai(1e6f, 1e6f, 0.5f); },
        "Problem in beta function calculation: coefficient a or b too big, or itmex too small."));
}

TEST(StatisticsTests, FAndTPooled)
{
    float t = 0, ProbT = 0, F = 0, ProbF = 0;
    // Each group passes its mean and deviation, and the two counts follow: t = -2 / sqrt(4 / 10 +
    // 4 / 10) = -2.236.
    FT_test(10, 2, 12, 2, 10, 10, t, ProbT, F, ProbF);
    EXPECT_EQ(F, 1);
    EXPECT_NEAR(ProbF, 1, 1e-5);
    EXPECT_NEAR(t, -2.2360680, 1e-5);
    EXPECT_NEAR(ProbT, 0.03823, 2e-4); // two-sided, 18 degrees of freedom
}

TEST(StatisticsTests, FAndTWelch)
{
    float t = 0, ProbT = 0, F = 0, ProbF = 0;
    FT_test(10, 1, 12, 5, 10, 10, t, ProbT, F, ProbF);
    EXPECT_FLOAT_EQ(F, 25);
    EXPECT_LT(ProbF, 0.05f);
    EXPECT_NEAR(t, -2 / std::sqrt(2.6), 1e-5);
    // Welch's degrees of freedom, from the squared standard errors 1 / 10 and 25 / 10: 6.76 * 9 /
    // 6.26 = 9.72.
    const double df = 2.6 * 2.6 / (0.01 / 9 + 6.25 / 9);
    EXPECT_NEAR(ProbT, betai(static_cast<float>(df / 2), 0.5f, static_cast<float>(df / (df + t * t))), 1e-6);
    EXPECT_NEAR(ProbT, 0.2443, 1e-3);
}

TEST(StatisticsFitting, GammaShapeAndScale)
{
    const auto Grid = ColumnGrid({1, 2, 3, 4});
    float alpha = 0, beta = 0;
    Gamma(1, *Grid, alpha, beta);
    EXPECT_NEAR(alpha, 4.2685, 1e-3);
    // Shape times scale equals the sample mean, 2.5.
    EXPECT_NEAR(beta, 2.5 / alpha, 1e-5);
}

TEST(StatisticsFitting, GammaQuantiles)
{
    // With alpha 1 and beta 1 the distribution is the exponential one.
    const float p = gammp(1, 2);
    // A start at the answer returns it unchanged; from below or above, the walk ends within 0.01
    // of it.
    EXPECT_EQ(gam_ptil1(1, 1, 2, p), 2);
    EXPECT_NEAR(gam_ptil1(1, 1, 1, p), 2, 0.01);
    EXPECT_NEAR(gam_ptil1(1, 1, 3, p), 2, 0.01);
    EXPECT_NEAR(gam_ptil(1, 10, 5, 0.5f), 10 * std::log(2.0), 0.03);
    EXPECT_NEAR(gam_ptil(2, 3, 1, 0.9f), 3 * 3.88972, 0.05);

    // 2 and -0.5 are not probabilities, so the walk can never reach them and has to end by
    // throwing.
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { gam_ptil1(1, 1, 1, 2); },
                                             "Problem in gamma quantile search: no convergence."));
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { gam_ptil(1, 1, 1, -0.5f); },
                                             "Problem in gamma quantile search: no convergence."));
    // A step of 0.01 jumps over the whole distribution: the walk cannot meet 0.5.
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { gam_ptil1(1, 0.0001f, 0, 0.5f); },
                                             "Problem in gamma quantile search: no convergence."));
}

TEST(StatisticsFitting, Centil)
{
    // Nine values, then two rows that are left out.
    const auto Grid = ColumnGrid({5, 9, 1, 7, 3, 2, 8, 4, 6, 100, 200});
    struct
    {
        float Percentage, Expected;
    } const Cases[] = {{25, 2.5f}, {35, 4}, {32, 3.5f}, {5, 1}, {95, 9}, {50, 5}, {0, 1}, {100, 9}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Percentage);
        // The nine values sort to 1 to 9, so each equals its rank. The results for 25 and 32 lie
        // halfway between two ranks, while 0 and 100 stay on the first and last value.
        EXPECT_EQ(centil(1, C.Percentage, *Grid), C.Expected);
    }
    EXPECT_THROW(centil(1, 50, *ColumnGrid({1, 2})), EGridException);
}

TEST(StatisticsFitting, Bootstrap)
{
    const TFloatArray Data = StatisticsArray({7, 8, 9});
    std::unique_ptr<TFloatGrid> Grid;
    bsample(Data, 200, Grid);
    ASSERT_TRUE(Grid);
    EXPECT_EQ(Grid->CountX(), 200);
    EXPECT_EQ(Grid->CountY(), 3);
    std::set<float> Seen;
    for (int32_t a = 1; a <= 200; ++a)
        for (int32_t b = 1; b <= 3; ++b)
            Seen.insert(Grid->Get(a, b));
    // A value from outside the data fails here. With 600 random draws from three values, missing
    // one of them by chance is practically impossible.
    EXPECT_EQ(Seen, (std::set<float>{7, 8, 9}));
}

TEST(Complex, Arithmetic)
{
    const TComplex A = MakeComplex(1, 2);
    const TComplex B = MakeComplex(3, -1);
    auto Expect = [](const TComplex& Z, long double Re, long double Im) {
        EXPECT_NEAR(static_cast<double>(Z.RealP), static_cast<double>(Re), 1e-15);
        EXPECT_NEAR(static_cast<double>(Z.ImageP), static_cast<double>(Im), 1e-15);
    };
    Expect(AddComplex(A, B), 4, 1);
    Expect(SubtractComplex(A, B), -2, 3);
    Expect(MulComplex(A, B), 5, 5);
    Expect(DivComplex(MakeComplex(1, 0), MakeComplex(0, 2)), 0, -0.5);
    Expect(DivComplex(MulComplex(A, B), B), 1, 2);
    Expect(PowComplex(MakeComplex(0, 1), 2), -1, 0);
    Expect(PowComplex(A, 0), 1, 0);
    Expect(PowComplex(A, 1), 1, 2);
    // (1 + 2i)^2 = -3 + 4i, and multiplying by 1 + 2i again gives -11 - 2i.
    Expect(PowComplex(A, 3), -11, -2);
}

} // namespace
