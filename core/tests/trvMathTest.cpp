/*
 * Checks the expression calculator TCalc and the routines around it that read angles, round,
 * scale, check indexes and read binary text. An expression is parsed when it is set, by the
 * constructor or SetExp, and worked out later by Calculate, so the tests keep parse errors apart
 * from calculation errors. Function names must be known at the parse, while keywords are looked up
 * only at the calculation. The tables pair each text with its value or exact message, and random
 * texts check that nothing but the system's own exceptions comes out.
 */
#include "trvMath.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

struct TValueCase
{
    const char* Exp;
    long double Expected;
};

class CalcValue : public ::testing::TestWithParam<TValueCase>
{
};

TEST_P(CalcValue, Calculates)
{
    TCalc Calc(QString::fromUtf8(GetParam().Exp));
    // EXPECT_NEAR compares doubles, so both long double values are narrowed first. The tolerance
    // is for results such as the standard deviation, which have no exact value.
    EXPECT_NEAR(static_cast<double>(Calc.Calculate()), static_cast<double>(GetParam().Expected), 1e-9);
}

// The sign belongs to the number, so -2 ^ 2 is (-2) squared, 4, and n5 is another way to write -5.
// Powers group from the left: 2 ^ 3 ^ 2 is 8 ^ 2 = 64, not 2 ^ 9. An even count has the mean of
// its middle two as median, here (2 + 3) / 2 = 2.5. StDev divides by one less than the count: the
// squares around the mean 5 add up to 32, and the root of 32 / 7 is 2.138.
INSTANTIATE_TEST_SUITE_P(
    Expressions, CalcValue,
    ::testing::Values(TValueCase{"1 + 2 * 3", 7}, TValueCase{"(1 + 2) * 3", 9}, TValueCase{"2*3", 6},
                      TValueCase{"-2 ^ 2", 4}, TValueCase{"n5 + 1", -4}, TValueCase{"2 ^ 3 ^ 2", 64},
                      TValueCase{"8 - 3 - 2", 3}, TValueCase{"2 + 3 * 4", 14}, TValueCase{"3 * - 2", -6},
                      TValueCase{"12 / 4 / 3", 1}, TValueCase{"(1 + (2))", 3}, TValueCase{"  7   -  2 ", 5},
                      TValueCase{"@sum(1 2 3)", 6}, TValueCase{"@sum(1,2,3)", 6},
                      TValueCase{"@sum((1 + 2) 3)", 6}, TValueCase{"@min(4 n1 3)", -1},
                      TValueCase{"@max(4 n1 3)", 4}, TValueCase{"@avg(1 2 6)", 3},
                      TValueCase{"@median(3 1 2)", 2}, TValueCase{"@median(4 1 3 2)", 2.5},
                      TValueCase{"@sqrt(16) + 1", 5}, TValueCase{"2 * @max(1 @sum(2 3) 4)", 10},
                      TValueCase{"@StDev(2 4 4 4 5 5 7 9)", 2.1380899352993950L}));

// After a closing bracket a minus is joined to the number behind it, while after a keyword it
// stands apart as an operator. An exponent's minus is split off as well. CalcParseError shows what
// follows for the parse: "-3" is then refused as an operator and "1E" as a number.
TEST(CalcClean, SpacesOperatorsAndJoinsSigns)
{
    EXPECT_EQ(TCalc::CleanUp(QStringLiteral("  2*( 3+4 )  ")), QStringLiteral("2 * (3 + 4)"));
    EXPECT_EQ(TCalc::CleanUp(QStringLiteral("(1 + 2) - 3")), QStringLiteral("(1 + 2) -3"));
    EXPECT_EQ(TCalc::CleanUp(QStringLiteral("$a-1")), QStringLiteral("$a - 1"));
    EXPECT_EQ(TCalc::CleanUp(QStringLiteral("1E-5")), QStringLiteral("1E - 5"));
    EXPECT_EQ(TCalc::CleanUp(QStringLiteral("1++2")), QStringLiteral("1 + + 2"));
}

struct TErrorCase
{
    const char* Exp;
    const char* Message;
};

class CalcParseError : public ::testing::TestWithParam<TErrorCase>
{
};

TEST_P(CalcParseError, RaisesAtParse)
{
    // Only the constructor runs here, so the message must come from the parse and not from
    // Calculate.
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { TCalc Calc(QString::fromUtf8(GetParam().Exp)); },
                                             QString::fromUtf8(GetParam().Message)));
}

// After a value the parser expects an operator, which is why the 2 in "1 2" is reported as one.
// Too few and too many parameters share a message, and function names are matched by case, so @SUM
// is unknown. An open bracket set has its own message, but an open parameter list is a plain
// syntax error.
INSTANTIATE_TEST_SUITE_P(
    Expressions, CalcParseError,
    ::testing::Values(TErrorCase{"", "Syntax error"}, TErrorCase{"   ", "Syntax error"},
                      TErrorCase{"(1 + 2) - 3", "Operator \"-3\" not supported"},
                      TErrorCase{"4 % 2", "Operator \"%\" not supported"},
                      TErrorCase{"1 2", "Operator \"2\" not supported"},
                      TErrorCase{"(1 + 2", "A bracket set has not been closed"},
                      TErrorCase{"(1 + (2)", "A bracket set has not been closed"},
                      TErrorCase{"(", "A bracket set has not been closed"}, TErrorCase{"()", "Syntax error"},
                      TErrorCase{"@sum(1)", "There is a problem with one (or more) function parameters"},
                      TErrorCase{"@sqrt(1 2)", "There is a problem with one (or more) function parameters"},
                      TErrorCase{"@foo(1 2)", "A specified function is not supported or registered"},
                      TErrorCase{"@SUM(1 2)", "A specified function is not supported or registered"},
                      TErrorCase{"@", "Syntax error"}, TErrorCase{"@sum", "Syntax error"},
                      TErrorCase{"@sum(", "Syntax error"}, TErrorCase{"@sum)(1 2)", "Syntax error"},
                      TErrorCase{"@sum(1 2", "Syntax error"}, TErrorCase{"@sum(1,,2)", "Syntax error"},
                      TErrorCase{"1E-5", "'1E' is not a valid floating point value"},
                      TErrorCase{"abc", "'abc' is not a valid floating point value"}));

TEST(Calc, CalculationErrors)
{
    TCalc DivByZero(QStringLiteral("4 / 0"));
    EXPECT_TRUE(
        ThrowsWithMessage<ECalcException>([&] { DivByZero.Calculate(); }, "Attempt to divide by zero"));

    // An expression that ends with an operator parses but cannot be calculated.
    TCalc Trailing(QStringLiteral("1 +"));
    EXPECT_TRUE(ThrowsWithMessage<ECalcException>([&] { Trailing.Calculate(); }, "Syntax error"));

    // A calculator that was never given an expression raises, rather than giving zero.
    TCalc Empty;
    EXPECT_TRUE(ThrowsWithMessage<ECalcException>([&] { Empty.Calculate(); }, "Syntax error"));

    // A failed parse leaves a calculator that refuses to calculate.
    TCalc Failed(QStringLiteral("1"));
    // The failed SetExp also discards the earlier "1": the next Calculate must not give the old
    // result. A later good expression makes the same object usable again.
    EXPECT_THROW(Failed.SetExp(QStringLiteral("1 + 2 %")), ECalcException);
    EXPECT_TRUE(ThrowsWithMessage<ECalcException>([&] { Failed.Calculate(); }, "Syntax error"));
    Failed.SetExp(QStringLiteral("5 - 1"));
    EXPECT_EQ(Failed.Calculate(), 4);
}

TEST(Calc, KeywordsAreLookedUpAtCalculation)
{
    // The unknown keyword passes the parse and raises only in Calculate, so a host may register
    // its keywords after setting the expression.
    TCalc Calc(QStringLiteral("$x * 2"));
    EXPECT_TRUE(
        ThrowsWithMessage<ECalcException>([&] { Calc.Calculate(); }, "Keyword \"x\" is not recognised"));

    int Calls = 0;
    // The event gets the name without its $ sign, and a null Param because this overload is given
    // none.
    Calc.RegisterKeyword(QStringLiteral("x"),
                         [&](TCalc* Owner, const QString& Name, void* Param) -> long double {
                             ++Calls;
                             EXPECT_EQ(Owner, &Calc);
                             EXPECT_EQ(Name, QStringLiteral("x"));
                             EXPECT_EQ(Param, nullptr);
                             return 21;
                         });
    EXPECT_EQ(Calc.Calculate(), 42);
    EXPECT_EQ(Calc.Calculate(), 42); // items stay for the next calculation
    // The event ran once for each Calculate, so no value is kept from one calculation to the next.
    EXPECT_EQ(Calls, 2);

    // Keywords of the top calculator reach into brackets and parameters.
    Calc.SetExp(QStringLiteral("$a-1 + (@sum($x $x))"));
    // Only the address of A matters, as the Param handed over with the keyword; its value is not
    // read.
    int A = 0;
    Calc.RegisterKeyword(QStringLiteral("a"), &A,
                         [](TCalc*, const QString&, void*) -> long double { return 10; });
    // 10 - 1 is 9, and the sum in the brackets adds 21 + 21. The keyword x is still registered
    // after the new SetExp.
    EXPECT_EQ(Calc.Calculate(), 51);
}

TEST(Calc, CallbackErrorsPassThrough)
{
    TCalc Calc(QStringLiteral("1 + $bad"));
    Calc.RegisterKeyword(QStringLiteral("bad"), [](TCalc*, const QString&, void*) -> long double {
        throw EInvalidOperation(QStringLiteral("no data"));
    });
    // The event's own exception type must arrive, not an ECalcException wrapped around it.
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([&] { Calc.Calculate(); }, "no data"));
}

TEST(Calc, HostFunctionsAndParameterRecalculation)
{
    TCalc Calc;
    int Counter = 0;
    Calc.RegisterKeyword(QStringLiteral("n"),
                         [&](TCalc*, const QString&, void*) -> long double { return ++Counter; });
    // This has to come before SetExp, since an unknown function name is already an error at the
    // parse.
    Calc.RegisterFunction(QStringLiteral("twice"), 1, 1,
                          [](TFunction* Func, TFunctionParams& P) -> long double {
                              EXPECT_EQ(Func->Name(), QStringLiteral("twice"));
                              // A parameter is a calculation, not a finished value: each call runs
                              // $n again, giving 1 and then 2. A host function that needs one
                              // steady value must calculate once and keep the result.
                              return P[0].Calculate() + P[0].Calculate();
                          });
    Calc.SetExp(QStringLiteral("@twice($n)"));
    EXPECT_EQ(Calc.Calculate(), 3); // 1 + 2: the parameter is calculated each time
    // Seven functions are built in and "twice" makes the eighth. Adding it leaves sum at index 0
    // and sqrt at index 6.
    EXPECT_EQ(Calc.FunctionCount(), 8);
    EXPECT_EQ(Calc.Function(0)->Name(), QStringLiteral("sum"));
    EXPECT_EQ(Calc.Function(6)->Name(), QStringLiteral("sqrt"));
}

TEST(Calc, NestingDepthIsBounded)
{
    const int Deep = TCalc::MaxNesting + 10;
    const QString Brackets =
        QString(Deep, QLatin1Char('(')) + QLatin1Char('1') + QString(Deep, QLatin1Char(')'));
    EXPECT_TRUE(ThrowsWithMessage<ECalcException>([&] { TCalc Calc(Brackets); }, "Syntax error"));

    // Each pass wraps the text once more, as in @sum(@sum(1 1) 1), so that function parameters
    // count towards the nesting limit just as brackets do.
    QString Calls = QStringLiteral("1");
    for (int i = 0; i < Deep; ++i)
        Calls = QStringLiteral("@sum(%1 1)").arg(Calls);
    EXPECT_TRUE(ThrowsWithMessage<ECalcException>([&] { TCalc Calc(Calls); }, "Syntax error"));

    // The limit itself is still allowed: exactly MaxNesting brackets parse and calculate.
    const int Allowed = TCalc::MaxNesting;
    TCalc Ok(QString(Allowed, QLatin1Char('(')) + QLatin1Char('1') + QString(Allowed, QLatin1Char(')')));
    EXPECT_EQ(Ok.Calculate(), 1);
}

TEST(Calc, GarbageNeverCrashes)
{
    const char* Inputs[] = {"((((",
                            "))))",
                            "@@@",
                            "@(",
                            "@()",
                            "$",
                            "()()",
                            "(1)(2)",
                            "@sum(1 2)3",
                            "-",
                            "^^",
                            "1 ^",
                            "@sum((1) (2) ((3)))",
                            "(@sum(1 2)",
                            ",,,"};
    std::vector<QString> Texts;
    for (const char* Input : Inputs)
        Texts.push_back(QString::fromUtf8(Input));
    // And random texts over the characters the parser gives meaning to.
    const QString Alphabet = QStringLiteral("()@$n12.+-*/^ ,sumax");
    // The fixed seed gives the same texts on each run with the same standard library, so a failing
    // text, named by the trace below, can be had again.
    std::mt19937 Random(12345);
    std::uniform_int_distribution<int> Pick(0, static_cast<int>(Alphabet.size()) - 1);
    std::uniform_int_distribution<int> Length(1, 24);
    for (int i = 0; i < 20000; ++i) {
        QString Text;
        for (int n = Length(Random); n > 0; --n)
            Text += Alphabet[Pick(Random)];
        Texts.push_back(Text);
    }
    int Calculated = 0;
    for (const QString& Text : Texts) {
        SCOPED_TRACE(Text.toStdString());
        // Only the system's own exceptions may come out.
        try {
            // Parse and calculation share the try block, as either may refuse the text. An
            // exception of another type is not caught here and fails the test.
            TCalc Calc(Text);
            Calc.Calculate();
            ++Calculated;
        } catch (const Exception&) {
        }
    }
    // At least one text must get through to a result; otherwise the loop would prove only that
    // everything is refused.
    EXPECT_GT(Calculated, 0);
}

TEST(Calc, LongExpressionsTakeLinearTime)
{
    const int Terms = 100000;
    QString Text;
    Text.reserve(Terms * 4);
    Text += QLatin1Char('1');
    // Odd steps add 1 and even steps multiply by 1. Of the steps 1 to 99999, 50000 are odd, so the
    // result is 1 + 50000 = 50001, which is Terms / 2 + 1.
    for (int i = 1; i < Terms; ++i)
        Text += (i % 2) ? QStringLiteral(" + 1") : QStringLiteral(" * 1");
    TCalc Calc(Text);
    EXPECT_EQ(Calc.Calculate(), Terms / 2 + 1);

    QString Call = QStringLiteral("@sum(");
    for (int i = 0; i < Terms; ++i)
        Call += QStringLiteral("1 ");
    Call += QLatin1Char(')');
    TCalc Sum(Call);
    EXPECT_EQ(Sum.Calculate(), Terms);
}

TEST(Calc, NumbersAreReadInTheProcessFormat)
{
    TFormatSettingsGuard Guard;
    // With the comma as decimal separator "1,5" is one number, 1.5, and doubles to 3.
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    TCalc Calc(QStringLiteral("1,5 * 2"));
    EXPECT_EQ(Calc.Calculate(), 3);
    // The angle reader drops commas whatever the separator is, so 45,5N turns into 455, and no
    // limit of 90 degrees is applied.
    EXPECT_NEAR(GetLatitudeValue(QStringLiteral("45,5N")), 455, 1e-3); // commas are removed first
}

TEST(Calc, KeywordsUsed)
{
    // The addresses of P1 and P2 serve as two distinct Params; z has none, which matters for the
    // second list below.
    int P1 = 0, P2 = 0;
    auto Event = [](TCalc*, const QString&, void*) -> long double { return 1; };
    TCalc Calc;
    Calc.RegisterKeyword(QStringLiteral("a"), &P1, Event);
    Calc.RegisterKeyword(QStringLiteral("b"), &P2, Event);
    Calc.RegisterKeyword(QStringLiteral("z"), Event); // no Param
    Calc.SetExp(QStringLiteral("$a + ($b * @sum($a $b)) + $z"));

    std::vector<TKeyword*> All;
    // With both flags set, the list follows the order of the text, goes down into brackets and
    // function parameters, and keeps repeats as well as z, which has no Param.
    Calc.GetKeywordsUsed(All, true, true);
    QStringList Names;
    for (TKeyword* K : All)
        Names << K->Keyword();
    EXPECT_EQ(Names, QStringList({"a", "b", "a", "b", "z"}));

    std::vector<TKeyword*> Unique;
    // With both flags clear, each keyword comes once and z is left out.
    Calc.GetKeywordsUsed(Unique, false, false);
    ASSERT_EQ(Unique.size(), 2u);
    EXPECT_EQ(Unique[0]->Keyword(), QStringLiteral("a"));
    EXPECT_EQ(Unique[1]->Keyword(), QStringLiteral("b"));

    // From a sub-calculator the walk goes on up to its owner, and ends.
    auto* Bracket = dynamic_cast<TBrackets*>(Calc.Item(2));
    ASSERT_NE(Bracket, nullptr);
    std::vector<TKeyword*> FromInner;
    Bracket->NewCalc()->GetKeywordsUsed(FromInner, true, true);
    // All five uses are found, the same number as from the top, although the walk starts inside
    // the bracket.
    EXPECT_EQ(FromInner.size(), 5u);

    // Listing the keywords looks them up too, so an unregistered one raises here. The message
    // lacks the name that Calculate gives.
    TCalc Missing(QStringLiteral("$q"));
    std::vector<TKeyword*> None;
    EXPECT_TRUE(ThrowsWithMessage<ECalcException>([&] { Missing.GetKeywordsUsed(None, true, true); },
                                                  "Keyword is not recognised"));
}

TEST(CalcException, Messages)
{
    EXPECT_STREQ(ECalcException(ceOperator).what(), "Operator not supported");
    EXPECT_STREQ(ECalcException(ceKeyword).what(), "Keyword is not recognised");
    // The extra text is not used for a bracket error, whereas the messages for operators and
    // keywords in the tests above quote theirs.
    EXPECT_STREQ(ECalcException(ceBracket, QStringLiteral("x")).what(), "A bracket set has not been closed");
    // A code outside the known ones still gets a text.
    EXPECT_STREQ(ECalcException(static_cast<TCalcError>(42)).what(), "Unknown error");
}

// Latitude chooses which of the two readers gets the text.
struct TAngleCase
{
    const char* Text;
    bool Latitude;
    float Expected;
};

class AngleText : public ::testing::TestWithParam<TAngleCase>
{
};

TEST_P(AngleText, Reads)
{
    const QString Text = QString::fromUtf8(GetParam().Text);
    const float Value = GetParam().Latitude ? GetLatitudeValue(Text) : GetLongitudeValue(Text);
    EXPECT_NEAR(Value, GetParam().Expected, 1e-4);
}

// Minutes and seconds are parts of a degree: 41 + 30 / 60 + 36 / 3600 = 41.51. S and W make the
// value negative, and letters count in either case. As commas are dropped, "12,5;" reads as 125.
INSTANTIATE_TEST_SUITE_P(
    Texts, AngleText,
    ::testing::Values(TAngleCase{"41DEG 30MIN 36SEC S", true, -41.51f}, TAngleCase{"45.5N", true, 45.5f},
                      TAngleCase{"12,5;", true, 125.0f}, TAngleCase{"-12.5", true, -12.5f},
                      TAngleCase{"41deg 30min n", true, 41.5f}, TAngleCase{"170.25W", false, -170.25f},
                      TAngleCase{"170.25e", false, 170.25f}, TAngleCase{" 3DEG 0MIN 36SEC E", false, 3.01f}));

TEST(AngleText, Errors)
{
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { GetLatitudeValue(QString()); },
                                             "Problem parsing the string: String is empty"));
    // The message shows the text as it stood when the number was read: in capitals and without its
    // W.
    EXPECT_TRUE(ThrowsWithMessage<Exception>(
        [] { GetLongitudeValue(QStringLiteral("abcW")); },
        "Problem parsing the string: 'ABC' is not a valid floating point value"));
    // A negative longitude is moved up by a whole turn, -170.25 + 360 = 189.75; others stay. These
    // values are exact in a float, so they can be compared for equality.
    EXPECT_EQ(LongitudeVal(-170.25f), 189.75f);
    EXPECT_EQ(LongitudeVal(10.0f), 10.0f);
}

// Ties go to the even neighbour: 0.125 gives 0.12 and 0.375 gives 0.38, both being exact in
// binary. 2.675 is no tie, as the nearest double lies just below it. With -1 digits, 3.5 gives 4,
// as it would with 0 digits, and is not rounded to tens.
TEST(MathRoutines, RoundTo)
{
    EXPECT_DOUBLE_EQ(RoundTo(2.675, 2), 2.67);
    EXPECT_DOUBLE_EQ(RoundTo(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(RoundTo(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(RoundTo(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(RoundTo(3.5, -1), 4.0);
    EXPECT_DOUBLE_EQ(RoundTo(-1.23456, 3), -1.235);
}

TEST(MathRoutines, RatioScaleAndSwaps)
{
    int32_t H = 0;
    RatioScaleByWidth(200, 100, 50, H);
    EXPECT_EQ(H, 25);
    RatioScaleByWidth(4, 5, 2, H); // 2.5 goes to the even neighbour
    EXPECT_EQ(H, 2);
    // A source width of zero gives a height of 0 instead of a division by zero.
    RatioScaleByWidth(0, 5, 2, H);
    EXPECT_EQ(H, 0);
    int32_t W = 0;
    // The result goes into the third argument here, not the last: 300 * 30 / 100 = 90.
    RatioScaleByHeight(300, 100, W, 30);
    EXPECT_EQ(W, 90);

    float A = 1, B = 2;
    RealSwap(A, B);
    EXPECT_EQ(A, 2);
    EXPECT_EQ(B, 1);
    int32_t I = 3, J = 4;
    IntSwap(I, J);
    EXPECT_EQ(I, 4);
    EXPECT_EQ(J, 3);
}

// Both bounds lie outside the allowed range: with 0 and 5, index 3 passes while 0 and 5 raise. The
// last argument decides whether the exception carries the index and its bounds or only the plain
// text.
TEST(MathRoutines, CheckIndex)
{
    EXPECT_NO_THROW(CheckIndex(3, 0, 5, true));
    EXPECT_TRUE(
        ThrowsWithMessage<EIndexOutOfRange>([] { CheckIndex(0, 0, 5, false); }, "Index out of range"));
    // Caught by hand, since the values inside the exception are checked as well as its text.
    try {
        CheckIndex(5, 0, 5, true);
        ADD_FAILURE() << "nothing thrown";
    } catch (const EIndexOutOfRange& E) {
        EXPECT_STREQ(E.what(), "Index (5) out of range");
        EXPECT_TRUE(E.HasDetails());
        EXPECT_EQ(E.IndexValue(), 5);
        EXPECT_EQ(E.LowValue(), 0);
        EXPECT_EQ(E.HighValue(), 5);
    }
    const EIndexOutOfRange Plain;
    EXPECT_FALSE(Plain.HasDetails());
    EXPECT_EQ(Plain.IndexValue(), 0);
    // Given an index alone, the message names it and the upper bound reads as 0.
    const EIndexOutOfRange Single(-3);
    EXPECT_STREQ(Single.what(), "Index (-3) out of range");
    EXPECT_EQ(Single.HighValue(), 0);
}

TEST(MathRoutines, BinToInt)
{
    EXPECT_EQ(BinToInt(QStringLiteral("101")), 5);
    // A character other than 1 counts as a zero but keeps its place: 4 + 0 + 1 = 5.
    EXPECT_EQ(BinToInt(QStringLiteral("1x1")), 5);
    EXPECT_EQ(BinToInt(QStringLiteral("")), 0);
    EXPECT_EQ(BinToInt(QStringLiteral("11111111")), 255);
}

} // namespace
