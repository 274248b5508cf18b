/*
 * Checks colour classes in two roles: as text, with the exact form written, what reading accepts
 * and where it stops or raises, and as ranges that a value is looked up in. Texts go in through
 * TColorClassesFactory::GetObject or DeSerialize, and the classes that come out are compared field
 * by field or written again and compared with the source text. Two tests set a decimal comma in
 * the shared trv::FormatSettings() before any text is made or read.
 */
#include "gpnColorClassList.h"

#include "TestSupport.h"
#include "TestValues.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <limits>

using namespace gpn;
using trv::Color32;

namespace {

using trvtest::kGreen;
using trvtest::kRed;
// Bounds are compared without a tolerance, so the callers use values a float holds exactly, such
// as 10.5 and -2.25, or the float range's own ends.
void ExpectClass(const TColorClass& c, const QString& name, float mn, float mx, TColor32 color)
{
    EXPECT_EQ(c.Name(), name);
    EXPECT_EQ(c.MinValue(), mn);
    EXPECT_EQ(c.MaxValue(), mx);
    EXPECT_EQ(c.Color(), color);
}

TEST(ColorClassTest, ClassesWriteWithFourDecimalsAndAPointWhateverTheUserFormat)
{
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
    const TColorClassArray classes{{"Low", 0, 10.5f, kRed}, {"say \"hi\"", -2.25f, 20, kGreen}};
    const QString text = SerializeColorClasses(classes);
    EXPECT_EQ(text, QStringLiteral("(\"Low\":0.0000:10.5000:#FF0000FF),"
                                   "(\"say \\\"hi\\\"\":-2.2500:20.0000:#00FF00FF)"));
    // Read while the comma is still the user's separator: 10.5000 must come back as 10.5 all the
    // same.
    const IColorClassesPtr back = TColorClassesFactory::GetObject(text);
    ASSERT_EQ(back->GetClasses().size(), 2u);
    ExpectClass(*back->GetClasses()[0], "Low", 0, 10.5f, kRed);
    ExpectClass(*back->GetClasses()[1], "say \"hi\"", -2.25f, 20, kGreen);
    EXPECT_EQ(back->Serialize(), text);

    // The float range's own ends write and read back alike.
    const float top = std::numeric_limits<float>::max();
    // The largest finite float is about 3.4e38, so both bounds must pass the range check that
    // refuses 1e39 in the error cases below.
    const QString edge = SerializeColorClasses({{"Edge", -top, top, kRed}});
    const IColorClassesPtr edgeBack = TColorClassesFactory::GetObject(edge);
    ASSERT_EQ(edgeBack->GetClasses().size(), 1u);
    ExpectClass(*edgeBack->GetClasses()[0], "Edge", -top, top, kRed);
    EXPECT_EQ(edgeBack->Serialize(), edge);
}

TEST(ColorClassTest, NumbersWrittenWithTheUserSeparatorStillRead)
{
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
    TColorClass c;
    c.DeSerialize(QStringLiteral("(\"a\":0,5:1,25:#FF0000FF)"));
    ExpectClass(c, "a", 0.5f, 1.25f, kRed);
}

TEST(ColorClassTest, BlankNameLabelsWithTheRange)
{
    TColorClass c;
    c.DeSerialize(QStringLiteral("(\"\":0.0000:10.0000:#FF0000FF)"));
    EXPECT_EQ(c.GetLabel(), QStringLiteral("0.000 - 10.000"));
    // Blanks alone count as no name, so the label is still the range, with three decimals where
    // the serialized text has four.
    c.SetName(QStringLiteral("  "));
    EXPECT_EQ(c.GetLabel(), QStringLiteral("0.000 - 10.000"));
    c.SetName(QStringLiteral(" Wet "));
    EXPECT_EQ(c.GetLabel(), QStringLiteral(" Wet "));
}

struct ClassListErrorCase
{
    const char* text;
    const char* message;
};

TEST(ColorClassTest, ShortOrDamagedClassesRaiseWhatWasExpected)
{
    // The colour takes nine characters, # and eight digits, before the closing bracket is looked
    // for. FF0000FFF is nine long but lacks the #, so the colour itself is refused; #FF0000FF0 is
    // ten long, so its last 0 stands where ) is expected; #FF00 ends too early and is reported as
    // a missing ) as well.
    const ClassListErrorCase cases[] = {
        {"x", "Expected: ("},
        {"(x", "Expected: \""},
        {"(\"a\"0:1:#FF0000FF)", "Expected: :"},
        {"(\"a\":0", "Expected: :"},
        {"(\"a\":0:1", "Expected: :"},
        {"(\"a\":0:1#FF0000FF)", "Expected: :"},
        {"(\"a\":0:1:#FF0000FF", "Expected: )"},
        {"(\"a\":0:1:#FF00", "Expected: )"},
        {"(\"a\":0:1:#FF0000FF0)", "Expected: )"},
        {"(\"a\":zero:1:#FF0000FF)", "'zero' is not a valid floating point value"},
        // A bound beyond the float range, once read as inf and written as "inf".
        {"(\"a\":0.0000:1e39:#FF0000FF)",
         "Class bound '1e39' is outside the range of a single-precision number"},
        {"(\"a\":-1e39:0:#FF0000FF)",
         "Class bound '-1e39' is outside the range of a single-precision number"},
        {"(\"a\":0:inf:#FF0000FF)", "'inf' is not a valid floating point value"},
        {"(\"a\":0:1:FF0000FFF)", "Invalid ColorString"},
        {"(\"a", "End of string reached without finding closing quote"},
    };
    for (const ClassListErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        TColorClass colorClass;
        try {
            colorClass.DeSerialize(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
    TColorClass colorClass;
    EXPECT_THROW(colorClass.DeSerialize(QString()), trv::EArgumentException);
}

TEST(ColorClassTest, ListReadingStopsQuietlyOrFailsWhole)
{
    // A first character that opens no class ends the list without an error, whereas
    // TColorClass::DeSerialize raises an exception for the same text.
    EXPECT_TRUE(DeSerializeColorClasses(QStringLiteral("x")).empty());
    EXPECT_EQ(DeSerializeColorClasses(QStringLiteral("(\"a\":0:1:#FF0000FF);(\"b\":1:2:#FF0000FF)")).size(),
              1u);
    // A damaged second class: the error passes on and the list is left empty.
    const IColorClassesPtr list = TColorClassesFactory::GetObject(QStringLiteral("(\"a\":0:1:#FF0000FF)"));
    // The first class of this text is whole, yet it must not remain, and neither must the one the
    // list held before.
    EXPECT_THROW(list->DeSerialize(QStringLiteral("(\"a\":0:1:#FF0000FF),(\"b\":1:2:#FF00")), trv::Exception);
    EXPECT_TRUE(list->GetClasses().empty());
    EXPECT_THROW(DeSerializeColorClasses(QStringLiteral("(\"a\":0:1:#FF0000FF),(\"b\":1:2:#FF0000FF")),
                 trv::Exception);
}

struct GetClassCase
{
    float value;
    TOutOfRangePolicy policy;
    int expected; // index in the list, -1 for none
};

TEST(ColorClassTest, GetClassTakesTheFirstHoldingClassThenThePolicy)
{
    // Class c touches a at 10 and leaves a gap from 15 to 20 before b. So 10 lies in both a and c
    // and goes to a, the earlier one, while 17 gets nothing even under orpClosestMatch, which
    // helps only beyond the outer ends: -5 gives a and 35 gives b. Both bounds belong to a class,
    // as 0 and 30 show.
    const IColorClassesPtr list = TColorClassesFactory::GetObject(
        TColorClassArray{{"a", 0, 10, kRed}, {"b", 20, 30, kGreen}, {"c", 10, 15, kGreen}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GetClassCase cases[] = {
        {-5, orpClosestMatch, 0},   {35, orpClosestMatch, 1}, {17, orpClosestMatch, -1},
        {10, orpClosestMatch, 0},   {12, orpReturnNil, 2},    {0, orpReturnNil, 0},
        {30, orpReturnNil, 1},      {-5, orpReturnNil, -1},   {35, orpReturnNil, -1},
        {nan, orpClosestMatch, -1}, {nan, orpReturnNil, -1},
    };
    for (const GetClassCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " policy " << c.policy);
        const TColorClass* found = list->GetClass(c.value, c.policy);
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, list->GetClasses()[size_t(c.expected)].get());
    }
    EXPECT_EQ(TColorClassesFactory::GetObject()->GetClass(1, orpClosestMatch), nullptr);
}

TEST(ColorClassTest, ClosestMatchTakesTheFirstOfEqualEnds)
{
    const IColorClassesPtr list = TColorClassesFactory::GetObject(
        TColorClassArray{{"a", 5, 10, kRed}, {"b", 0, 10, kGreen}, {"c", 0, 10, kRed}});
    // The lowest bound is 0, shared by b and c, and b comes first; a starts at 5 and is further
    // off.
    EXPECT_EQ(list->GetClass(-1, orpClosestMatch)->Name(), QStringLiteral("b"));
    EXPECT_EQ(list->GetClass(11, orpClosestMatch)->Name(), QStringLiteral("a"));
}

TEST(ColorClassTest, FactoryCopiesEveryClass)
{
    const IColorClassesPtr list = TColorClassesFactory::GetObject(TColorClassArray{{"a", 0, 10, kRed}});
    const IColorClassesPtr copy = TColorClassesFactory::GetObject(list);
    // The new name would show in the source list if the two lists shared their class objects.
    copy->GetClasses()[0]->SetName(QStringLiteral("changed"));
    EXPECT_EQ(list->GetClasses()[0]->Name(), QStringLiteral("a"));
}

} // namespace
