/*
 * Checks a Levenberg-Marquardt least-squares fit and the matrix routines it rests on, using small
 * problems whose answers can be worked out by hand. Test data goes from plain vectors into
 * one-based arrays and grids, through the solver, and out again in comparisons cell by cell. A fit
 * is a sequence of mrqmin calls steered by Lambda: a negative value starts it, the value left by
 * the previous call continues it, and zero closes it and delivers the covariance. mrqmin remembers
 * the running fit between calls, so the order of calls within a test matters.
 */
#include "trvRegression.h"

#include "trvMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace trv;

namespace {

// Vector index i lands at array position i + 1, because the arrays count from one.
TFloatArray RegressionArray(const std::vector<float>& Values)
{
    TFloatArray Result(static_cast<int32_t>(Values.size()));
    for (size_t i = 0; i < Values.size(); ++i)
        Result.WriteFloat(static_cast<int32_t>(i) + 1, Values[i]);
    return Result;
}

TIntArray FlagsOf(const std::vector<int32_t>& Values)
{
    TIntArray Result(static_cast<int32_t>(Values.size()));
    for (size_t i = 0; i < Values.size(); ++i)
        Result.WriteInt(static_cast<int32_t>(i) + 1, Values[i]);
    return Result;
}

// The grid's own size decides how many values are read, so RowMajor must hold at least rows times
// columns of them. In a grid of 3 rows and 2 columns, cell (2, 1) takes element (2 - 1) * 2 + 0 =
// 2.
void Fill(TFloatGrid& G, const std::vector<float>& RowMajor)
{
    const int32_t Rows = G.CountX();
    const int32_t Cols = G.CountY();
    for (int32_t r = 1; r <= Rows; ++r)
        for (int32_t c = 1; c <= Cols; ++c)
            G.Put(r, c, RowMajor[static_cast<size_t>((r - 1) * Cols + (c - 1))]);
}

// Records the boxes shown instead of opening them.
struct RegressionBoxRecorder
{
    std::vector<TMsgBoxRequest> Boxes;
    // Declared after Boxes so that it is destroyed first and the callback cannot outlive the
    // vector it fills. The callback holds this, so a recorder has to stay where it was built.
    // Returning IDOK answers the box as a user pressing OK would.
    TMsgBoxPresenterScope Scope{[this](const TMsgBoxRequest& R) {
        Boxes.push_back(R);
        return static_cast<uint32_t>(IDOK);
    }};
};

// y = a1 + a2 * x.
void Line(float x, const TFloatArray& a, float& y, std::unique_ptr<TFloatArray>& Dyda, int32_t)
{
    // The derivatives by a1 and a2 are 1 and x. They are written into the array the caller already
    // holds in Dyda, which needs room for two values.
    y = a.GetFloat(1) + a.GetFloat(2) * x;
    Dyda->WriteFloat(1, 1);
    Dyda->WriteFloat(2, x);
}

// Starting state for one line fit. The data lie exactly on the line, so chi-square can fall to
// nearly zero, and the negative Lambda makes the first mrqmin call a start.
struct LineFit
{
    TFloatArray x = RegressionArray({1, 2, 3, 4, 5});
    TFloatArray y = RegressionArray({3, 5, 7, 9, 11}); // 1 + 2x
    TFloatGrid C{2, 2};
    TFloatGrid A{2, 2};
    float ChiSq = 0;
    float Lambda = -1;
};

TEST(GaussJordan, InvertsAndSolves)
{
    TFloatGrid M(2, 2);
    Fill(M, {2, 0, 0, 4});
    TFloatGrid R(2, 1);
    Fill(R, {2, 8});
    // gaussj works in place: M becomes its inverse and R the solution. For the diagonal 2 and 4
    // that gives 0.5 and 0.25, and the right side (2, 8) becomes (1, 2).
    gaussj(M, 2, R, 1);
    EXPECT_FLOAT_EQ(M.Get(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(M.Get(1, 2), 0);
    EXPECT_FLOAT_EQ(M.Get(2, 1), 0);
    EXPECT_FLOAT_EQ(M.Get(2, 2), 0.25f);
    EXPECT_FLOAT_EQ(R.Get(1, 1), 1);
    EXPECT_FLOAT_EQ(R.Get(2, 1), 2);

    // A full matrix that needs row exchanges: the product with the original is I.
    const std::vector<float> Original = {0, 2, 1, 1, 1, 0, 3, 0, 1};
    // The zero in the top left corner cannot serve as a pivot. Inv is overwritten by its inverse,
    // so the product below has to use the separate Original.
    TFloatGrid Inv(3, 3);
    Fill(Inv, Original);
    TFloatGrid Rhs(3, 2);
    Fill(Rhs, {3, 1, 2, 0, 4, 1});
    gaussj(Inv, 3, Rhs, 2);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double Sum = 0;
            for (int32_t l = 1; l <= 3; ++l)
                Sum += Original[static_cast<size_t>((i - 1) * 3 + l - 1)] * Inv.Get(l, j);
            EXPECT_NEAR(Sum, i == j ? 1 : 0, 1e-5) << i << "," << j;
        }
    // Solutions of M X = (3, 2, 4) and (1, 0, 1): (1, 1, 1) and (0, 0, 1).
    EXPECT_NEAR(Rhs.Get(1, 1), 1, 1e-5);
    EXPECT_NEAR(Rhs.Get(2, 1), 1, 1e-5);
    EXPECT_NEAR(Rhs.Get(3, 1), 1, 1e-5);
    EXPECT_NEAR(Rhs.Get(1, 2), 0, 1e-5);
    EXPECT_NEAR(Rhs.Get(2, 2), 0, 1e-5);
    EXPECT_NEAR(Rhs.Get(3, 2), 1, 1e-5);
}

TEST(GaussJordan, SingularMatricesAreReportedInABox)
{
    // gaussj reports a singular matrix through a message box and then returns, so one recorder
    // collects the boxes of three calls and the expected count grows from 1 to 3.
    RegressionBoxRecorder Rec;
    TFloatGrid Zero(2, 2);
    Fill(Zero, {0, 0, 0, 0});
    TFloatGrid R(2, 1);
    Fill(R, {1, 1});
    gaussj(Zero, 2, R, 1);
    ASSERT_EQ(Rec.Boxes.size(), 1u);
    EXPECT_EQ(Rec.Boxes[0].Text, QStringLiteral("Problem in gaussj - Singular Matrix-2."));
    EXPECT_EQ(Rec.Boxes[0].Flags, MB_ICONINFORMATION | MB_OK);

    // Two equal rows: after the first pivot a column is chosen twice.
    TFloatGrid Twice(3, 3);
    Fill(Twice, {1, 2, 3, 1, 2, 3, 0, 0, 1});
    TFloatGrid R3(3, 1);
    Fill(R3, {1, 1, 1});
    gaussj(Twice, 3, R3, 1);
    ASSERT_EQ(Rec.Boxes.size(), 2u);
    EXPECT_TRUE(Rec.Boxes[1].Text.startsWith(QStringLiteral("Problem in gaussj - Singular Matrix-")));

    // NaN compares unequal to everything, zero included, so it needs a case of its own. It ends in
    // the same message as the all-zero matrix.
    TFloatGrid Nan(1, 1);
    Fill(Nan, {std::nanf("")});
    TFloatGrid R1(1, 1);
    Fill(R1, {1});
    gaussj(Nan, 1, R1, 1);
    ASSERT_EQ(Rec.Boxes.size(), 3u);
    EXPECT_EQ(Rec.Boxes[2].Text, QStringLiteral("Problem in gaussj - Singular Matrix-2."));
}

TEST(Covsrt, SpreadsOverTheFittedPositions)
{
    // Two fitted parameters of three (1 and 3): the 2 x 2 block moves out.
    TFloatGrid C(3, 3);
    // The fitted block is 1, 2, 3, 4 in the top left corner and the nines are leftovers to be
    // cleared. Cell (2, 2) moves to (3, 3), (1, 2) to (1, 3) and (2, 1) to (3, 1). The unequal
    // off-diagonal values would expose a transposed move.
    Fill(C, {1, 2, 9, 3, 4, 9, 9, 9, 9});
    covsrt(C, 3, FlagsOf({1, 0, 1}), 2);
    const float Expected[3][3] = {{1, 0, 2}, {0, 0, 0}, {3, 0, 4}};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            EXPECT_EQ(C.Get(i, j), Expected[i - 1][j - 1]) << i << "," << j;
}

TEST(Marquardt, FitsALineAndFinishes)
{
    LineFit F;
    TFloatArray a = RegressionArray({0, 0});
    const TIntArray Flags = FlagsOf({1, 1});
    mrqmin(F.x, F.y, 5, a, Flags, 2, F.C, F.A, F.ChiSq, Line, F.Lambda);
    EXPECT_FLOAT_EQ(F.Lambda, 0.0001f); // the first step was taken
    float Previous = F.ChiSq;
    for (int Step = 0; Step < 4; ++Step) {
        const float LambdaBefore = F.Lambda;
        mrqmin(F.x, F.y, 5, a, Flags, 2, F.C, F.A, F.ChiSq, Line, F.Lambda);
        EXPECT_LE(F.ChiSq, Previous);
        // Close to the optimum rounding can leave chi-square unchanged, so the tenfold drop of
        // Lambda is checked just for steps that lowered it.
        if (F.ChiSq < Previous) {
            EXPECT_FLOAT_EQ(F.Lambda, LambdaBefore * 0.1f);
        }
        Previous = F.ChiSq;
    }
    EXPECT_NEAR(a.GetFloat(1), 1, 1e-3);
    EXPECT_NEAR(a.GetFloat(2), 2, 1e-3);
    EXPECT_LT(F.ChiSq, 1e-6);

    // Zero asks for the closing call. The curvature matrix (5, 15; 15, 55) has determinant 5 * 55
    // - 15 * 15 = 50, which is the divisor in the expected covariance.
    F.Lambda = 0;
    mrqmin(F.x, F.y, 5, a, Flags, 2, F.C, F.A, F.ChiSq, Line, F.Lambda);
    // Curvature: sums of 1, x and x^2; covariance: its inverse.
    EXPECT_FLOAT_EQ(F.A.Get(1, 1), 5);
    EXPECT_FLOAT_EQ(F.A.Get(1, 2), 15);
    EXPECT_FLOAT_EQ(F.A.Get(2, 1), 15);
    EXPECT_FLOAT_EQ(F.A.Get(2, 2), 55);
    EXPECT_NEAR(F.C.Get(1, 1), 55.0 / 50, 1e-4);
    EXPECT_NEAR(F.C.Get(1, 2), -15.0 / 50, 1e-4);
    EXPECT_NEAR(F.C.Get(2, 2), 5.0 / 50, 1e-4);

    // The fit is over: another step has nothing to work on.
    F.Lambda = 0.1f;
    EXPECT_THROW(mrqmin(F.x, F.y, 5, a, Flags, 2, F.C, F.A, F.ChiSq, Line, F.Lambda), EInvalidOperation);
}

TEST(Marquardt, RejectedStepKeepsTheParameters)
{
    // Derivatives of the wrong sign send every step uphill.
    auto Liar = [](float x, const TFloatArray& a, float& y, std::unique_ptr<TFloatArray>& Dyda, int32_t) {
        y = a.GetFloat(1) * x;
        Dyda->WriteFloat(1, -x);
    };
    const TFloatArray x = RegressionArray({1, 2, 3});
    const TFloatArray y = RegressionArray({2, 4, 6});
    TFloatArray a = RegressionArray({1});
    const TIntArray Flags = FlagsOf({1});
    TFloatGrid C(1, 1), A(1, 1);
    float ChiSq = 0, Lambda = -1;
    // At a = 1 the false derivative gives a step of about -1, so the trial value is near 0 and
    // chi-square would be about 4 + 16 + 36 = 56 instead of 14. The step is undone and Lambda
    // grows tenfold.
    mrqmin(x, y, 3, a, Flags, 1, C, A, ChiSq, Liar, Lambda);
    EXPECT_FLOAT_EQ(Lambda, 0.01f);
    EXPECT_FLOAT_EQ(ChiSq, 14); // (2-1)^2 + (4-2)^2 + (6-3)^2, put back
    EXPECT_EQ(a.GetFloat(1), 1);
    EXPECT_FLOAT_EQ(A.Get(1, 1), 14);

    mrqmin(x, y, 3, a, Flags, 1, C, A, ChiSq, Liar, Lambda);
    EXPECT_FLOAT_EQ(Lambda, 0.1f);
    EXPECT_FLOAT_EQ(ChiSq, 14);
    EXPECT_EQ(a.GetFloat(1), 1);
    EXPECT_FLOAT_EQ(A.Get(1, 1), 14);

    // Closes the fit so that it does not stay open after this test.
    Lambda = 0;
    mrqmin(x, y, 3, a, Flags, 1, C, A, ChiSq, Liar, Lambda);
}

TEST(Marquardt, HeldParametersStayAndHaveNoCovariance)
{
    LineFit F;
    TFloatArray a = RegressionArray({0, 2});
    // Only a1 is free. With a2 held at its true value 2, the residuals at the start are all 1 and
    // the fit has to move a1 from 0 to 1. The curvature is then the point count 5 and the variance
    // 1 / 5 = 0.2.
    const TIntArray Flags = FlagsOf({1, 0});
    mrqmin(F.x, F.y, 5, a, Flags, 2, F.C, F.A, F.ChiSq, Line, F.Lambda);
    for (int Step = 0; Step < 3; ++Step)
        mrqmin(F.x, F.y, 5, a, Flags, 2, F.C, F.A, F.ChiSq, Line, F.Lambda);
    EXPECT_NEAR(a.GetFloat(1), 1, 1e-3);
    EXPECT_EQ(a.GetFloat(2), 2);

    F.Lambda = 0;
    mrqmin(F.x, F.y, 5, a, Flags, 2, F.C, F.A, F.ChiSq, Line, F.Lambda);
    EXPECT_FLOAT_EQ(F.A.Get(1, 1), 5);
    EXPECT_NEAR(F.C.Get(1, 1), 0.2, 1e-5);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(F.C.Get(i, 2), 0);
        EXPECT_EQ(F.C.Get(2, i), 0);
        EXPECT_EQ(F.A.Get(i, 2), 0);
        EXPECT_EQ(F.A.Get(2, i), 0);
    }
}

TEST(Marquardt, NothingToFitFailsAtTheStart)
{
    LineFit F;
    TFloatArray a = RegressionArray({0, 0});
    // With no free parameter the starting call itself throws, and with a different exception type
    // than a step after the fit has ended.
    EXPECT_THROW(mrqmin(F.x, F.y, 5, a, FlagsOf({0, 0}), 2, F.C, F.A, F.ChiSq, Line, F.Lambda),
                 EGridException);
}

TEST(Marquardt, CurvatureAndGradient)
{
    LineFit F;
    const TFloatArray a = RegressionArray({1, 1}); // residuals 1, 2, 3, 4, 5 (= x)
    TFloatArray Beta(2);
    float ChiSq = 0;
    // mrqcof is called directly, without a running fit. The model gives 2, 3, 4, 5, 6 against data
    // 3, 5, 7, 9, 11, and chi-square is 1 + 4 + 9 + 16 + 25 = 55.
    mrqcof(F.x, F.y, 5, a, FlagsOf({1, 1}), 2, F.A, Beta, ChiSq, Line);
    EXPECT_FLOAT_EQ(ChiSq, 55);
    EXPECT_FLOAT_EQ(Beta.GetFloat(1), 15); // sum of residual x 1
    EXPECT_FLOAT_EQ(Beta.GetFloat(2), 55); // sum of residual x x
    EXPECT_FLOAT_EQ(F.A.Get(1, 1), 5);
    EXPECT_FLOAT_EQ(F.A.Get(2, 2), 55);
    EXPECT_FLOAT_EQ(F.A.Get(1, 2), 15);
    EXPECT_FLOAT_EQ(F.A.Get(2, 1), 15);
}

} // namespace
