/*
 * Checks the run-time helpers of trvSysUtils.h: exceptions and their nested causes, ASCII case
 * folding, trimming, and conversion between text and booleans, integers and floating point
 * numbers. Most conversions are driven by tables, where a row holds the input and the expected
 * outcome and a TEST_P body applies the functions to it. The Try functions report failure by their
 * result, while their counterparts throw EConvertError with the refused text in the message.
 * Number texts depend on the decimal separator in FormatSettings(), which is shared by the whole
 * process, so tests that change it take a TFormatSettingsGuard first.
 */
#include "trvSysUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace trv;

TEST(SysUtilsException, MessageAndWhatCarryTheText)
{
    const QString Text = QStringLiteral("Grenzwert überschritten");
    try {
        // Thrown as the derived type and caught as its base by reference, so the text has to
        // survive through the base class. The umlaut makes the test notice a what() that is not
        // UTF-8.
        throw EArgumentNilException(Text);
    } catch (const EArgumentException& E) {
        EXPECT_EQ(E.Message(), Text);
        EXPECT_STREQ(E.what(), Text.toUtf8().constData());
    }
}

// Builds a chain of three exceptions from the inside out. ExceptionCauses lists the causes from
// the nearest to the innermost and leaves out the exception itself; MessageWithCauses puts its
// message in front and joins the lines with line feeds.
TEST(SysUtilsException, NestedCausesAreReadBackInOrder)
{
    try {
        try {
            try {
                throw std::runtime_error("end of file at byte 12");
            } catch (...) {
                // std::throw_with_nested stores the exception being handled, so it has to be
                // called inside the catch block; elsewhere there would be no cause to attach.
                std::throw_with_nested(EReadError(QStringLiteral("Record 3: the point count")));
            }
        } catch (...) {
            std::throw_with_nested(EReadError(QStringLiteral("Stream read error")));
        }
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), "Stream read error");
        EXPECT_EQ(ExceptionCauses(E), QStringList({"Record 3: the point count", "end of file at byte 12"}));
        EXPECT_EQ(MessageWithCauses(E),
                  "Stream read error\nRecord 3: the point count\nend of file at byte 12");
    }
    // An exception thrown or built without nesting has no causes, and its text then stands alone
    // without a line feed.
    const EConvertError Plain(QStringLiteral("no cause"));
    EXPECT_TRUE(ExceptionCauses(Plain).isEmpty());
    EXPECT_EQ(MessageWithCauses(Plain), "no cause");
    EXPECT_EQ(ExceptionMessage(std::logic_error("plain what")), "plain what");
}

// EXPECT_THROW passes if the thrown object can be caught as the named type, so these lines pin the
// base classes. Changing a base would make handlers written for it miss the exception.
TEST(SysUtilsException, HierarchyFollowsThePlatform)
{
    EXPECT_THROW(throw EArgumentNilException("x"), EArgumentException);
    EXPECT_THROW(throw EArgumentOutOfRangeException("x"), EArgumentException);
    EXPECT_THROW(throw EFOpenError("x"), EStreamError);
    EXPECT_THROW(throw EConvertError("x"), Exception);
    EXPECT_THROW(throw EInOutError("x", 5), std::exception);
    EXPECT_EQ(EInOutError("x", 5).ErrorCode(), 5);
}

// Case folding touches only A to Z.
struct CaseRow
{
    // The pointers refer to string literals, which live as long as the program, so the rows may be
    // copied freely.
    const char16_t* In;
    const char16_t* Upper;
    const char16_t* Lower;
};

class SysUtilsCase : public testing::TestWithParam<CaseRow>
{
};

TEST_P(SysUtilsCase, FoldsOnlyAsciiLetters)
{
    const CaseRow& R = GetParam();
    EXPECT_EQ(UpperCase(QString::fromUtf16(R.In)), QString::fromUtf16(R.Upper));
    EXPECT_EQ(LowerCase(QString::fromUtf16(R.In)), QString::fromUtf16(R.Lower));
}

// The last row holds the neighbours of the letter ranges: @ (64) and [ (91) around A to Z, ` (96)
// and { (123) around a to z. A range test that is off by one would change them. The sharp s stays
// a single character and is not widened to SS.
INSTANTIATE_TEST_SUITE_P(Table, SysUtilsCase,
                         testing::Values(CaseRow{u"", u"", u""}, CaseRow{u"aZ09", u"AZ09", u"az09"},
                                         CaseRow{u"äÖé", u"äÖé", u"äÖé"},
                                         CaseRow{u"ß straße", u"ß STRAßE", u"ß straße"},
                                         CaseRow{u"@[`{", u"@[`{", u"@[`{"}));

// A plain test beside the parameterised ones: googletest lists the rows under Table/SysUtilsCase,
// so a filter on SysUtilsCase.* selects this test but not the rows.
TEST(SysUtilsCase, SameTextAndCompareText)
{
    EXPECT_TRUE(SameText("LatLon", "latlon"));
    EXPECT_FALSE(SameText(QStringLiteral("Ä"), QStringLiteral("ä")));
    EXPECT_FALSE(SameText("abc", "abcd"));
    // Just the sign of the result is promised, so callers should not rely on its size. A text that
    // continues a shorter equal one sorts after it.
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    // '_' (95) sorts after the upper-cased letters.
    EXPECT_GT(CompareText("_", "a"), 0);
    // The prefix or suffix comes first and the searched text second. A prefix longer than the text
    // is simply no match.
    EXPECT_TRUE(StartsText("HTTP", "http://x"));
    EXPECT_FALSE(StartsText("https", "http"));
    EXPECT_TRUE(EndsText(".SHP", "a.shp"));
}

struct TrimRow
{
    QString In, Both, Left, Right;
};

class SysUtilsTrim : public testing::TestWithParam<TrimRow>
{
};

TEST_P(SysUtilsTrim, RemovesCodesUpToBlank)
{
    const TrimRow& R = GetParam();
    EXPECT_EQ(Trim(R.In), R.Both);
    EXPECT_EQ(TrimLeft(R.In), R.Left);
    EXPECT_EQ(TrimRight(R.In), R.Right);
}

// The limit is code 32: \x1f (31) is removed at the ends, while \x21 (33), the exclamation mark,
// stays. Blanks between other characters are kept, and a text of blanks becomes empty.
INSTANTIATE_TEST_SUITE_P(Table, SysUtilsTrim,
                         testing::Values(TrimRow{"", "", "", ""}, TrimRow{"   ", "", "", ""},
                                         TrimRow{QString("\t\r\n\x01 a b \x1f"), "a b", QString("a b \x1f"),
                                                 QString("\t\r\n\x01 a b")},
                                         // A no-break space (160) is no control character: it stays.
                                         TrimRow{QString(QChar(160)) + "a", QString(QChar(160)) + "a",
                                                 QString(QChar(160)) + "a", QString(QChar(160)) + "a"},
                                         TrimRow{QString("\x21x\x21"), QString("\x21x\x21"),
                                                 QString("\x21x\x21"), QString("\x21x\x21")}));

struct BoolRow
{
    QString In;
    bool Ok;
    bool Value;
};

class SysUtilsBool : public testing::TestWithParam<BoolRow>
{
};

TEST_P(SysUtilsBool, ReadsWordsAndIntegers)
{
    const BoolRow& R = GetParam();
    // Starts as the opposite of the expected value, so a function that reports success without
    // writing V fails the comparison below.
    bool V = !R.Value;
    EXPECT_EQ(TryStrToBool(R.In, V), R.Ok);
    if (R.Ok) {
        EXPECT_EQ(V, R.Value);
        EXPECT_EQ(StrToBool(R.In), R.Value);
    }
}

// Words are read in any of the cases shown, and an integer other than 0 means true. A leading
// blank is refused before a word, and so are fractions.
INSTANTIATE_TEST_SUITE_P(Table, SysUtilsBool,
                         testing::Values(BoolRow{"true", true, true}, BoolRow{"TRUE", true, true},
                                         BoolRow{"False", true, false}, BoolRow{"0", true, false},
                                         BoolRow{"1", true, true}, BoolRow{"-1", true, true},
                                         BoolRow{"42", true, true}, BoolRow{"", false, false},
                                         BoolRow{"yes", false, false}, BoolRow{" true", false, false},
                                         BoolRow{"1.5", false, false}));

TEST(SysUtilsBool, FailureNamesTheText)
{
    try {
        StrToBool("maybe");
        // Without this line the test would pass silently if the call stopped throwing.
        FAIL() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), "'maybe' is not a valid boolean value");
    }
    // Without the second argument the number form is written. "-1" is read back as true, as the
    // table above shows.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

struct IntRow
{
    QString In;
    bool Ok;
    int32_t Value;
};

class SysUtilsInt : public testing::TestWithParam<IntRow>
{
};

TEST_P(SysUtilsInt, ParsesDecimalAndHex)
{
    const IntRow& R = GetParam();
    // No row expects 12345, so a result that was never written cannot pass for a correct one.
    int32_t V = 12345;
    EXPECT_EQ(TryStrToInt(R.In, V), R.Ok) << R.In.toStdString();
    if (R.Ok) {
        EXPECT_EQ(V, R.Value);
    }
}

// Hex input is taken as a 32-bit pattern: $FFFFFFFF gives -1, though decimal input must stay
// within the signed range and 2147483648 is refused. Nine hex digits are too many in $100000000.
// Leading blanks are accepted, trailing ones are not, and a sign or prefix without digits is no
// number.
INSTANTIATE_TEST_SUITE_P(
    Table, SysUtilsInt,
    testing::Values(IntRow{"0", true, 0}, IntRow{"-17", true, -17}, IntRow{"+17", true, 17},
                    IntRow{"  8", true, 8}, IntRow{"2147483647", true, 2147483647},
                    IntRow{"-2147483648", true, std::numeric_limits<int32_t>::min()},
                    IntRow{"2147483648", false, 0}, IntRow{"$ff", true, 255}, IntRow{"0x1A", true, 26},
                    IntRow{"$FFFFFFFF", true, -1}, IntRow{"$100000000", false, 0}, IntRow{"", false, 0},
                    IntRow{"-", false, 0}, IntRow{"8 ", false, 0}, IntRow{"1.0", false, 0},
                    IntRow{"abc", false, 0}, IntRow{"$", false, 0}));

TEST(SysUtilsInt, FailureNamesTheText)
{
    try {
        StrToInt("abc");
        FAIL() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), "'abc' is not a valid integer value");
    }
    // The default replaces the exception on unreadable text.
    EXPECT_EQ(StrToIntDef("x", -3), -3);
    // The value lies beyond the 32-bit range, so a detour through int32_t would show.
    EXPECT_EQ(StrToInt64("9000000000"), 9000000000LL);
    // The second argument is the smallest number of digits, reached with leading zeros.
    EXPECT_EQ(IntToHex(0xAB, 4), "00AB");
}

struct FloatRow
{
    QString In;
    QChar Sep;
    bool Ok;
    double Value;
};

class SysUtilsFloat : public testing::TestWithParam<FloatRow>
{
};

// TryStrToFloat gets no format argument and takes the separator from the shared settings, so the
// row's separator is set before the call and after the guard is taken.
TEST_P(SysUtilsFloat, ParsesInTheProcessFormat)
{
    const FloatRow& R = GetParam();
    TFormatSettingsGuard Guard;
    FormatSettings().DecimalSeparator = R.Sep;
    double V = -999;
    EXPECT_EQ(TryStrToFloat(R.In, V), R.Ok) << R.In.toStdString();
    if (R.Ok) {
        EXPECT_EQ(V, R.Value);
    }
}

// The separator must be the one in force: "1.5" fails under a comma, and digit grouping as in
// "1,000.5" is refused. Digits may be missing on one side of the separator but not on both. Unlike
// integers, blanks are allowed at both ends and the 0x prefix is not. 1e999 exceeds the range of
// double and is a failure, not infinity.
INSTANTIATE_TEST_SUITE_P(Table, SysUtilsFloat,
                         testing::Values(FloatRow{"1.5", '.', true, 1.5},
                                         FloatRow{" -0.25 ", '.', true, -0.25}, FloatRow{"+3", '.', true, 3},
                                         FloatRow{".5", '.', true, 0.5}, FloatRow{"5.", '.', true, 5},
                                         FloatRow{"1e3", '.', true, 1000},
                                         FloatRow{"2.5E-2", '.', true, 0.025},
                                         FloatRow{"1,5", ',', true, 1.5}, FloatRow{"1.5", ',', false, 0},
                                         FloatRow{"1,5", '.', false, 0}, FloatRow{"1,000.5", '.', false, 0},
                                         FloatRow{"", '.', false, 0}, FloatRow{".", '.', false, 0},
                                         FloatRow{"1e", '.', false, 0}, FloatRow{"inf", '.', false, 0},
                                         FloatRow{"nan", '.', false, 0}, FloatRow{"1.2.3", '.', false, 0},
                                         FloatRow{"1e999", '.', false, 0}, FloatRow{"0x10", '.', false, 0}));

TEST(SysUtilsFloat, FailureNamesTheText)
{
    try {
        StrToFloat("1.2x");
        FAIL() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), "'1.2x' is not a valid floating point value");
    }
}

// The type of F picks the float overload. The exact comparison holds because the literal 0.1f is
// also the float nearest to 0.1.
TEST(SysUtilsFloat, SingleParsesToTheNearestFloat)
{
    float F = 0;
    ASSERT_TRUE(TryStrToFloat("0.1", F));
    EXPECT_EQ(F, 0.1f);
}

struct FloatToStrRow
{
    double Value;
    QChar Sep;
    QString Text;
};

class SysUtilsFloatToStr : public testing::TestWithParam<FloatToStrRow>
{
};

TEST_P(SysUtilsFloatToStr, WritesTheShortestGeneralForm)
{
    const FloatToStrRow& R = GetParam();
    TFormatSettingsGuard Guard;
    FormatSettings().DecimalSeparator = R.Sep;
    EXPECT_EQ(FloatToStr(R.Value), R.Text);
}

// A double is written with at most 15 significant digits, so 0.1 + 0.2, which is slightly above
// 0.3, reads "0.3". 123456789012345 just fits, while 1e15 would need 16 digits and switches to the
// exponent form. Small values switch between 0.00001 and 0.000001. The exponent has neither a plus
// sign nor leading zeros, and the mantissa follows the separator.
INSTANTIATE_TEST_SUITE_P(
    Table, SysUtilsFloatToStr,
    testing::Values(FloatToStrRow{0, '.', "0"}, FloatToStrRow{1.5, '.', "1.5"}, FloatToStrRow{-2, '.', "-2"},
                    FloatToStrRow{0.1 + 0.2, '.', "0.3"}, FloatToStrRow{1.5, ',', "1,5"},
                    FloatToStrRow{100, '.', "100"}, FloatToStrRow{123456789012345.0, '.', "123456789012345"},
                    FloatToStrRow{1e15, '.', "1E15"}, FloatToStrRow{1.5e-7, '.', "1.5E-7"},
                    FloatToStrRow{0.00001, '.', "0.00001"}, FloatToStrRow{0.000001, '.', "1E-6"},
                    FloatToStrRow{-0.0125, '.', "-0.0125"}, FloatToStrRow{2.5e20, ',', "2,5E20"},
                    FloatToStrRow{std::numeric_limits<double>::quiet_NaN(), '.', "NAN"},
                    FloatToStrRow{-std::numeric_limits<double>::infinity(), '.', "-INF"}));

// The argument type sets the precision: 7 digits for float, 15 for double and 18 for long double.
// Widening 0.1f to double before the call would bring out its rounding error, as
// 0.100000001490116.
TEST(SysUtilsFloatToStr, WidthDecidesTheDigits)
{
    EXPECT_EQ(FloatToStr(0.1f), "0.1");
    EXPECT_EQ(FloatToStr(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FloatToStr(1.0f / 3.0f), "0.3333333");
    // Needs a long double wider than double; a third held as double would end in 315 at 18 digits.
    EXPECT_EQ(FloatToStr(1.0L / 3.0L), "0.333333333333333333");
    EXPECT_EQ(FloatToStr(0.1L), "0.1");
}

TEST(SysUtilsFloatToStr, RoundTripsThroughTheParser)
{
    TFormatSettingsGuard Guard;
    FormatSettings().DecimalSeparator = ',';
    for (double V : {3.25, -1e-9, 6.02214076e23, 42.0}) {
        EXPECT_EQ(StrToFloat(FloatToStr(V)), V);
    }
}
