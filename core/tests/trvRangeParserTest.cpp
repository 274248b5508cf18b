#include "trvRangeParser.h"
#include "trvBatchKernel.h"
#include "trvTrendline.h"

#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace trv;
using coretest::MessageOf;

namespace {

struct RangeParseCase
{
    const char* Text;
    TIntegerArray Values;
};

class RangeParserValues : public ::testing::TestWithParam<RangeParseCase>
{
};

TEST_P(RangeParserValues, ExpandsInTextOrder)
{
    EXPECT_EQ(TRangeParser::Parse(GetParam().Text), GetParam().Values);
    TIntegerArray Values{42};
    EXPECT_TRUE(TRangeParser::TryParse(GetParam().Text, Values));
    EXPECT_EQ(Values, GetParam().Values);
    EXPECT_TRUE(TRangeParser::TestRangeString(GetParam().Text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeParserValues,
    ::testing::Values(RangeParseCase{"1 - 5, 7", {1, 2, 3, 4, 5, 7}},
                      RangeParseCase{"5, 1 - 3", {5, 1, 2, 3}}, RangeParseCase{"-1, 2", {-1, 2}},
                      RangeParseCase{"3- 5", {3, 4, 5}}, RangeParseCase{"-5 - -3", {-5, -4, -3}},
                      RangeParseCase{" 8 ,10 -  11 ", {8, 10, 11}}, RangeParseCase{"+2, 007", {2, 7}}));

struct FailCase
{
    const char* Text;
    const char* Message;
};

class RangeParserFailures : public ::testing::TestWithParam<FailCase>
{
};

TEST_P(RangeParserFailures, RaiseTheirMessage)
{
    EXPECT_EQ(MessageOf([&] { TRangeParser Parser(GetParam().Text); }), GetParam().Message);
    TIntegerArray Values{42};
    EXPECT_FALSE(TRangeParser::TryParse(GetParam().Text, Values));
    EXPECT_TRUE(Values.empty());
    EXPECT_FALSE(TRangeParser::TestRangeString(GetParam().Text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeParserFailures,
    ::testing::Values(FailCase{"1 - 5, 5", "Syntax error"}, FailCase{"3, 3", "Syntax error"},
                      FailCase{"4 - 6, 1 - 4", "Syntax error"}, FailCase{"5 - 1", "Syntax Error"},
                      FailCase{"1-5", "'1-5' is not a valid integer value"},
                      FailCase{"x", "'x' is not a valid integer value"}, FailCase{"", "Syntax error"},
                      FailCase{"1, , 3", "Syntax error"}, FailCase{"1 - 2 - 3", "Syntax error"},
                      FailCase{"$10", "'$10' is not a valid integer value"},
                      FailCase{"0x10", "'0x10' is not a valid integer value"},
                      FailCase{"1 - 0X1F", "'0X1F' is not a valid integer value"},
                      FailCase{"-", "'-' is not a valid integer value"},
                      FailCase{"99999999999", "'99999999999' is not a valid integer value"}));

TEST(RangeParser, RangesAndTheirTexts)
{
    TRangeParser Parser("1 - 5, 7");
    EXPECT_EQ(Parser.Count(), 2);
    ASSERT_EQ(Parser.ToArray(), (TRangeArray{{1, 5}, {7, 7}}));
    EXPECT_EQ(Parser.ToArray()[0].ToString(), "1 - 5");
    EXPECT_EQ(Parser.ToArray()[1].ToString(), "7");
    TIntegerArray Values;
    EXPECT_TRUE(Parser.TryToValuesArray(Values));
    EXPECT_EQ(Values, (TIntegerArray{1, 2, 3, 4, 5, 7}));
}

TEST(RangeParser, NamesFromAList)
{
    const QStringList Months{"Jan", "Feb", "Mar", "Apr"};
    EXPECT_EQ(TRangeParser("Feb - Apr", Months).ToArray(), (TRangeArray{{1, 3}}));
    EXPECT_EQ(TRangeParser("jan, MAR", Months).ToValuesArray(), (TIntegerArray{0, 2}));
    EXPECT_EQ(MessageOf([&] { TRangeParser Parser("May", Months); }), "Syntax error");
    EXPECT_EQ(MessageOf([&] { TRangeParser Parser("Apr - Jan", Months); }), "Syntax Error");
}

TEST(BatchKernel, ConsecutiveRunsAndStops)
{
    std::vector<int32_t> Calls;
    TBatchOptions Options;
    Options.LastValue = 10;
    Options.Increments = 3;
    Options.BatchFunc = [&](int32_t Index) {
        Calls.push_back(Index);
        return true;
    };
    TBatchKernel Kernel(&Options);
    EXPECT_TRUE(Kernel.Execute());
    EXPECT_EQ(Calls, (std::vector<int32_t>{0, 3, 6, 9}));
    EXPECT_EQ(Kernel.Error(), nullptr);

    Calls.clear();
    Options.BatchFunc = [&](int32_t Index) {
        Calls.push_back(Index);
        return Index != 3;
    };
    EXPECT_FALSE(Kernel.Execute());
    EXPECT_EQ(Calls, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(Kernel.Error(), nullptr);

    // Steps that would pass the largest integer stop there.
    Calls.clear();
    Options.FirstValue = INT32_MAX - 3;
    Options.LastValue = INT32_MAX;
    Options.Increments = 2;
    Options.BatchFunc = [&](int32_t Index) {
        Calls.push_back(Index);
        return true;
    };
    EXPECT_TRUE(Kernel.Execute());
    EXPECT_EQ(Calls, (std::vector<int32_t>{INT32_MAX - 3, INT32_MAX - 1}));
}

TEST(BatchKernel, SpecifiedRangesInTheirOrder)
{
    std::vector<int32_t> Calls;
    TBatchOptions Options;
    Options.Mode = bmSpecifiedRange;
    Options.SpecifiedRange = {{5, 6}, {1, 2}, {5, 5}};
    Options.BatchFunc = [&](int32_t Index) {
        Calls.push_back(Index);
        return true;
    };
    TBatchKernel Kernel(&Options);
    EXPECT_TRUE(Kernel.Execute());
    EXPECT_EQ(Calls, (std::vector<int32_t>{5, 6, 1, 2, 5}));
    EXPECT_EQ(Kernel.GetIndexesArray(), (TIntegerArray{5, 6, 1, 2, 5}));
}

TEST(BatchKernel, FailuresAreKeptNotThrown)
{
    TBatchOptions Options;
    Options.BatchFunc = [](int32_t Index) -> bool {
        if (Index == 2)
            throw EInvalidOperation("stop at two");
        return true;
    };
    TBatchKernel Kernel(&Options);
    EXPECT_FALSE(Kernel.Execute());
    EXPECT_EQ(Kernel.ErrorMessage(), "stop at two");
    EXPECT_THROW(std::rethrow_exception(Kernel.Error()), EInvalidOperation);

    Options.BatchFunc = [](int32_t) { return true; };
    EXPECT_TRUE(Kernel.Execute());
    EXPECT_EQ(Kernel.Error(), nullptr);

    TBatchKernel NoOptions;
    EXPECT_FALSE(NoOptions.Execute());
    EXPECT_EQ(NoOptions.ErrorMessage(), "Options object not specified");
}

struct VerifyCase
{
    std::function<void(TBatchOptions&)> Change;
    const char* Message;
};

class BatchOptionsVerify : public ::testing::TestWithParam<VerifyCase>
{
};

TEST_P(BatchOptionsVerify, NamesWhatIsWrong)
{
    TBatchOptions Options;
    Options.BatchFunc = [](int32_t) { return true; };
    GetParam().Change(Options);
    EXPECT_EQ(MessageOf([&] { Options.Verify(); }), GetParam().Message);
    TBatchKernel Kernel(&Options);
    EXPECT_FALSE(Kernel.Execute());
    EXPECT_EQ(Kernel.ErrorMessage(), GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchOptionsVerify,
    ::testing::Values(
        VerifyCase{[](TBatchOptions& O) { O.BatchFunc = nullptr; }, "Batch function not specified."},
        VerifyCase{[](TBatchOptions& O) { O.LastValue = -1; },
                   "Upper range value is less than lower range value."},
        VerifyCase{[](TBatchOptions& O) { O.Increments = 0; }, "Increments must be set to positive value"},
        VerifyCase{[](TBatchOptions& O) {
                       O.Mode = bmSpecifiedRange;
                       O.BatchFunc = nullptr;
                   },
                   "Batch function not specified."},
        VerifyCase{[](TBatchOptions& O) { O.Mode = bmSpecifiedRange; }, "No ranges were specified"},
        VerifyCase{[](TBatchOptions& O) {
                       O.Mode = bmSpecifiedRange;
                       O.SpecifiedRange = {{1, 2}, {9, 4}};
                   },
                   "9 cannot be specified before 4 in consecutive range"},
        VerifyCase{[](TBatchOptions& O) { O.Mode = static_cast<TBatchMode>(7); }, "Unsupported mode"}));

TEST(BatchKernel, IndexesOfAnUnknownMode)
{
    TBatchOptions Options;
    Options.Mode = static_cast<TBatchMode>(7);
    TBatchKernel Kernel(&Options);
    EXPECT_EQ(MessageOf([&] { Kernel.GetIndexesArray(); }), "Unsupported Mode");
}

struct TrendCase
{
    TSingleArray Numbers;
    float M, B;
    int32_t X;
    float Y;
};

class TrendlineFit : public ::testing::TestWithParam<TrendCase>
{
};

TEST_P(TrendlineFit, InSingles)
{
    const TrendCase& c = GetParam();
    TTrendline Line(c.Numbers);
    EXPECT_EQ(Line.M(), c.M);
    EXPECT_EQ(Line.B(), c.B);
    EXPECT_EQ(TTrendlineFactory::GetObject(c.Numbers)->GetY(c.X), c.Y);
}

INSTANTIATE_TEST_SUITE_P(Table, TrendlineFit,
                         ::testing::Values(TrendCase{{2, 4, 6}, 2, 0, 4, 8},
                                           TrendCase{{5, 5, 5, 5}, 0, 5, 10, 5},
                                           TrendCase{{1, 2}, 1, 0, -3, -3},
                                           TrendCase{{3, 1, 2}, -0.5f, 3, 2, 2}));

TEST(Trendline, NeedsTwoValues)
{
    for (const TSingleArray& Numbers : {TSingleArray{}, TSingleArray{4}})
        EXPECT_EQ(MessageOf<EArgumentException>([&] { TTrendline Line(Numbers); }),
                  "A trendline needs at least two values");
}

} // namespace
