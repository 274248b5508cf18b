/*
 * Pins down the numeric helpers on single, double and extended precision arrays, along with the
 * variant conversions and the index search. The tests share no state and can run in any order. The
 * rows of the percentile table each run as their own test, checked in double and again in single
 * precision. Rejected input is recognised by its exception type, and for empty or too short arrays
 * by the message as well.
 */
#include "trvArrayHelpers.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

using namespace trv;

namespace {

TEST(ArrayHelpers, CopiesLeaveTheArgumentAlone)
{
    const TDoubleArray values{3, 1, 2};
    EXPECT_EQ(Sort(values), (TDoubleArray{1, 2, 3}));
    EXPECT_EQ(Reverse(values), (TDoubleArray{2, 1, 3}));
    EXPECT_EQ(Clone(values), values);
    EXPECT_EQ(values, (TDoubleArray{3, 1, 2}));
    EXPECT_EQ(Sort(TSingleArray{2, -1}), (TSingleArray{-1, 2}));
    EXPECT_EQ(Reverse(TExtendedArray{1, 2}), (TExtendedArray{2, 1}));
}

TEST(ArrayHelpers, MinAndMax)
{
    EXPECT_EQ(MinOf(TSingleArray{4, -2, 9}), -2.0f);
    EXPECT_EQ(MaxOf(TDoubleArray{4, -2, 9}), 9.0);
    long double lo = 0, hi = 0;
    MinMaxOf(TExtendedArray{5, 7, -1, 3}, lo, hi);
    EXPECT_EQ(lo, -1.0L);
    EXPECT_EQ(hi, 7.0L);
    try {
        double a, b;
        MinMaxOf(TDoubleArray{}, a, b);
        // FAIL records the failure and returns from the test without throwing an
        // EArgumentException, so the handler below cannot mistake it for the expected error.
        FAIL() << "no exception";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Array is empty");
    }
}

struct PercentileCase
{
    TDoubleArray values;
    double p;
    double expected;
};

class PercentileTest : public ::testing::TestWithParam<PercentileCase>
{
};

TEST_P(PercentileTest, InterpolatesBetweenOrderStatistics)
{
    const PercentileCase& c = GetParam();
    // The rank is p * (n - 1), counted from 0 in sorted order. For 10, 20, 30 and p = 0.9 it is
    // 1.8, so the result is 20 + 0.8 * 10 = 28. Passing false says the values may be unsorted,
    // which is why 30, 10, 20 gives 28 too.
    EXPECT_DOUBLE_EQ(Percentile(c.values, c.p, false), c.expected);
    TSingleArray singles(c.values.begin(), c.values.end());
    EXPECT_FLOAT_EQ(Percentile(singles, static_cast<float>(c.p), false), static_cast<float>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, PercentileTest,
                         ::testing::Values(PercentileCase{{1, 2, 3, 4}, 0.5, 2.5},
                                           PercentileCase{{10, 20, 30}, 0.9, 28},
                                           PercentileCase{{30, 10, 20}, 0.9, 28},
                                           PercentileCase{{5, 1, 9}, 0, 1}, PercentileCase{{5, 1, 9}, 1, 9},
                                           PercentileCase{{7}, 0.3, 7}));

TEST(ArrayHelpers, PercentileTrustsTheSortedFlag)
{
    // Declared sorted: the array is used as it stands.
    EXPECT_EQ(Percentile(TDoubleArray{30, 10, 20}, 0.0, true), 30);
}

TEST(ArrayHelpers, Median)
{
    const TDoubleArray odd{3, 1, 2};
    EXPECT_EQ(Median(odd, false), 2);
    EXPECT_EQ(odd, (TDoubleArray{3, 1, 2}));
    // With an even count the two middle values are averaged: sorted 1, 2, 3, 4 gives (2 + 3) / 2.
    EXPECT_EQ(Median(TSingleArray{4, 1, 3, 2}, false), 2.5f);
    EXPECT_EQ(Median(TExtendedArray{1, 2, 3, 10}, true), 2.5L);
}

TEST(ArrayHelpers, IsLinearSet)
{
    EXPECT_TRUE(IsLinearSet(TDoubleArray{1, 3, 5, 7}));
    // The steps are 2 and then 3, so the spacing is uneven. Negative values and a falling step, as
    // below, still count as linear.
    EXPECT_FALSE(IsLinearSet(TDoubleArray{1, 3, 6}));
    EXPECT_TRUE(IsLinearSet(TSingleArray{-170, -165, -160}));
    EXPECT_TRUE(IsLinearSet(TExtendedArray{0.5L, 0.25L, 0.0L}));
    try {
        IsLinearSet(TDoubleArray{1, 2});
        FAIL() << "no exception";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Array must have more than two elements");
    }
}

TEST(ArrayHelpers, VariantConversion)
{
    const TVariantArray values{QVariant(1), QVariant(2.5), QVariant(QStringLiteral("-3.25"))};
    EXPECT_EQ(ToDoubleArray(values), (TDoubleArray{1, 2.5, -3.25}));
    EXPECT_EQ(ToSingleArray(values), (TSingleArray{1, 2.5f, -3.25f}));
    EXPECT_EQ(ToExtendedArray(values), (TExtendedArray{1, 2.5L, -3.25L}));
    EXPECT_THROW(ToDoubleArray({QVariant(QStringLiteral("abc"))}), EConvertError);
    // An empty variant is an error and does not turn into 0.
    EXPECT_THROW(ToSingleArray({QVariant()}), EConvertError);
}

TEST(ArrayHelpers, ArrayIndexOf)
{
    EXPECT_EQ(ArrayIndexOf({5, 7, 5}, 5), 0);
    EXPECT_EQ(ArrayIndexOf({5, 7, 5}, 7), 1);
    EXPECT_EQ(ArrayIndexOf({5, 7, 5}, 6), -1);
    EXPECT_EQ(ArrayIndexOf({}, 6), -1);
}

} // namespace
