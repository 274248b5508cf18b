/*
 * Checks how forecast identifiers are read from text, written as text and stepped forwards and
 * backwards, and the month arithmetic beside them. Most checks are tables of cases fed to one
 * parameterised test, so a new case is usually one more row. Texts that must parse and texts that
 * must fail have separate tables, as the failures also check the exception and that the output is
 * untouched.
 */
#include "skForecastID.h"

#include "trvSysUtils.h"

#include <gtest/gtest.h>

using namespace sk;

namespace {

struct ParseCase
{
    const char* text;
    int e, y, m;
    bool clm;
};

class ForecastIDParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ForecastIDParse, ReadsTheNumbers)
{
    const ParseCase& c = GetParam();
    const TForecastID id = StrToForecastID(QString::fromLatin1(c.text));
    EXPECT_EQ(id.E, c.e);
    EXPECT_EQ(id.Y, c.y);
    EXPECT_EQ(id.M, c.m);
    EXPECT_EQ(id.IsCLM, c.clm);
}

// The dot is optional, and the month is not checked against the calendar: "E9201399" gives month
// 99. The climatology text is taken in any mix of cases shown here and leaves the three numbers at
// 0.
INSTANTIATE_TEST_SUITE_P(Texts, ForecastIDParse,
                         testing::Values(ParseCase{"E1.201305", 1, 2013, 5, false},
                                         ParseCase{"E1201305", 1, 2013, 5, false},
                                         ParseCase{"E3.201312", 3, 2013, 12, false},
                                         ParseCase{"E9201399", 9, 2013, 99, false},
                                         ParseCase{"clm", 0, 0, 0, true}, ParseCase{"CLM", 0, 0, 0, true},
                                         ParseCase{"Clm", 0, 0, 0, true}));

struct BadCase
{
    const char* text;
    const char* message; // nullptr: the integer conversion's own message
    bool argumentError;
};

class ForecastIDBad : public testing::TestWithParam<BadCase>
{
};

TEST_P(ForecastIDBad, FailsWithItsMessage)
{
    const BadCase& c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    try {
        StrToForecastID(text);
        // FAIL returns from the test and throws nothing, so neither handler below takes it. An
        // exception of another type passes both and fails the test too.
        FAIL() << "no exception for " << c.text;
    } catch (const trv::EArgumentException& e) {
        // Stops a conversion case here, since its message is null and there is no text to compare
        // with.
        ASSERT_TRUE(c.argumentError) << c.text;
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    } catch (const trv::EConvertError&) {
        EXPECT_FALSE(c.argumentError) << c.text;
    }
    // Filled with a valid identifier first, so that a parse that writes some fields before failing
    // would show.
    TForecastID id = TForecastID::Create(2, 2020, 4);
    EXPECT_FALSE(TryStrToForecastID(text, id));
    EXPECT_EQ(id, TForecastID::Create(2, 2020, 4)) << "a failed parse must leave the id alone";
}

// "E12013050" is as long as the valid "E1.201305", nine characters, yet has the wrong length as it
// holds no dot. The "E" must be a capital, unlike the climatology text.
INSTANTIATE_TEST_SUITE_P(Texts, ForecastIDBad,
                         testing::Values(BadCase{"clm1", "Str is invalid length", true},
                                         BadCase{"E12013050", "Str is invalid length", true},
                                         BadCase{"", "Str is invalid length", true},
                                         BadCase{"X1201305", "Invalid forecast string", true},
                                         BadCase{"e1201305", "Invalid forecast string", true},
                                         BadCase{"E1201X05", nullptr, false},
                                         BadCase{"E1.2013X5", nullptr, false}));

TEST(ForecastID, TryParseFillsOnSuccess)
{
    TForecastID id;
    ASSERT_TRUE(TryStrToForecastID(QStringLiteral("E2.201311"), id));
    EXPECT_EQ(id, TForecastID::Create(2, 2013, 11));
}

TEST(ForecastID, TextForms)
{
    EXPECT_EQ(TForecastID::Create(1, 2013, 5).ToString(fsID), QStringLiteral("E1.201305"));
    // The year is padded to four digits: 987 and month 12 give "098712".
    EXPECT_EQ(TForecastID::Create(3, 987, 12).ToString(fsID), QStringLiteral("E3.098712"));
    // The climatology flag is not in this form: it prints its zeros, not "clm".
    EXPECT_EQ(StrToForecastID(QStringLiteral("clm")).ToString(fsID), QStringLiteral("E0.000000"));
    EXPECT_EQ(TForecastID::Create(1, 2013, 5).ToString(fsTitle), QStringLiteral("E1 May 2013"));
    EXPECT_EQ(TForecastID::Create(2, 2014, 1).ToString(fsTitle), QStringLiteral("E2 Jan 2014"));
    EXPECT_THROW(TForecastID::Create(1, 2013, 5).ToString(TForecastIDToStringType(7)),
                 trv::EInvalidOperation);
}

struct StepCase
{
    TForecastID from, next;
};

class ForecastIDStep : public testing::TestWithParam<StepCase>
{
};

// One row checks both directions: E3 of December 2013 steps on to E1 of January 2014, and that
// steps back to E3 of December.
TEST_P(ForecastIDStep, NextAndPrevAreInverse)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(c.from.Next(), c.next);
    EXPECT_EQ(c.next.Prev(), c.from);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ForecastIDStep,
    testing::Values(StepCase{TForecastID::Create(1, 2013, 5), TForecastID::Create(2, 2013, 5)},
                    StepCase{TForecastID::Create(2, 2013, 5), TForecastID::Create(3, 2013, 5)},
                    StepCase{TForecastID::Create(3, 2013, 5), TForecastID::Create(1, 2013, 6)},
                    StepCase{TForecastID::Create(3, 2013, 12), TForecastID::Create(1, 2014, 1)}));

TEST(ForecastID, StepsKeepTheClimatologyFlag)
{
    // From here Next crosses into a new year while Prev stays in the month, so the flag is checked
    // on both kinds of step.
    TForecastID id = TForecastID::Create(3, 2013, 12);
    id.IsCLM = true;
    EXPECT_TRUE(id.Next().IsCLM);
    EXPECT_TRUE(id.Prev().IsCLM);
}

TEST(ForecastID, FirstDataMonthIsTheMonthAfter)
{
    EXPECT_EQ(TForecastID::Create(2, 2013, 12).FirstDataMonth(), (TMonthIndex{2014, 1}));
    EXPECT_EQ(TForecastID::Create(1, 2013, 5).FirstDataMonth(), (TMonthIndex{2013, 6}));
    // The climatology identifier (month 0) starts at January.
    EXPECT_EQ(StrToForecastID(QStringLiteral("clm")).FirstDataMonth(), (TMonthIndex{0, 1}));
}

struct MonthsCase
{
    TMonthIndex from;
    int n;
    TMonthIndex to;
};

class MonthIndexAdd : public testing::TestWithParam<MonthsCase>
{
};

TEST_P(MonthIndexAdd, Moves)
{
    const MonthsCase& c = GetParam();
    EXPECT_EQ(c.from.AddMonths(c.n), c.to);
}

// Negative moves must round the year down. January 2014 less 13 months is January 2013 less one
// more, so December 2012; a division that rounds towards zero would get the year wrong for January
// less 1.
INSTANTIATE_TEST_SUITE_P(Months, MonthIndexAdd,
                         testing::Values(MonthsCase{{2014, 1}, -13, {2012, 12}},
                                         MonthsCase{{2014, 1}, 0, {2014, 1}},
                                         MonthsCase{{2013, 12}, 1, {2014, 1}},
                                         MonthsCase{{2013, 5}, 24, {2015, 5}},
                                         MonthsCase{{2013, 1}, -1, {2012, 12}}));

TEST(MonthIndex, AddMonthIsOneStep)
{
    EXPECT_EQ((TMonthIndex{2013, 12}).AddMonth(), (TMonthIndex{2014, 1}));
}

} // namespace
