/*
 * Checks the colours that the gradient, multipart, palette and class calculators give for values
 * inside, at the ends of and outside their ranges. Most cases go through ExpectColors, which holds
 * GetColor and the lookup object to the same answer. Further tests change stops, parts and ranges
 * and ask for the lookup again, to show that it follows the current state. The clone tests record
 * which objects a copy shares with its source and which settings it drops.
 */
#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnGradientColorCalculator.h"
#include "gpnMultipartGradientColorCalculator.h"

#include "TestSupport.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace gpn;
using trv::Color32;
using trv::IGradientPtr;
using trv::TGradientFactory;

namespace {

// Every ordered comparison with NaN is false, so a range test can let it through or reject it
// depending on how it is phrased. That is why it appears beside the ordinary out-of-range values.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kGrey;
using trvtest::kRed;
using trvtest::kWhite;
struct ValueCase
{
    float value;
    TColor32 expected;
};

// The lookup is requested again for every value, so it reflects the calculator's state at that
// moment. The trace names the value, since the failing line is the same for every case.
void ExpectColors(IBaseColorCalculator& calc, std::initializer_list<ValueCase> cases)
{
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(calc.GetColor(c.value), c.expected);
        // The image path must agree with GetColor.
        EXPECT_EQ(calc.GetColorLookup()->ColorOf(c.value), c.expected);
    }
}

// Both ends belong to the range and there is no tolerance beyond them: 10 gives the last colour,
// but 10.0001 already gives the default colour, which starts as 0.
TEST(GradientColorCalculatorTest, ValuesAlongTheRangeAndBeyondIt)
{
    const auto calc =
        TGradientColorCalculatorFactory::GetObject(0, 10, TGradientFactory::GetObject({kRed, kBlue}));
    // Halfway: 255 - 127.5 and 0 + 127.5 take the even neighbours.
    ExpectColors(*calc, {{0, kRed},
                         {10, kBlue},
                         {5, Color32(127, 0, 128)},
                         {10.0001f, 0},
                         {-0.0001f, 0},
                         {kNaN, 0},
                         {-9999, 0},
                         {std::numeric_limits<float>::infinity(), 0}});
    // A new default colour replaces the result for outside values and NaN, while 10 keeps the
    // colour of its stop.
    calc->SetDefaultColor(kGrey);
    ExpectColors(*calc, {{10.0001f, kGrey}, {kNaN, kGrey}, {-9999, kGrey}, {10, kBlue}});
}

// With no width there is no position to compute, so the range test is skipped and even NaN gets
// the last colour, not the default. Ends 0.0004 apart still count as equal, so 0 turns blue
// although it lies below both.
TEST(GradientColorCalculatorTest, EqualEndsGiveTheLastColourForEveryValue)
{
    const auto calc =
        TGradientColorCalculatorFactory::GetObject(5, 5, TGradientFactory::GetObject({kRed, kBlue}));
    ExpectColors(*calc, {{5, kBlue}, {-9999, kBlue}, {kNaN, kBlue}, {1e30f, kBlue}});
    // Within the same-value tolerance too.
    calc->SetMaxVal(5.0004f);
    ExpectColors(*calc, {{0, kBlue}});
}

// Without a gradient even creating the lookup raises. With a single stop the lookup can be
// created, and the error comes when a value inside the range is asked for.
TEST(GradientColorCalculatorTest, MissingGradientOrTooFewStopsRaise)
{
    const auto none = TGradientColorCalculatorFactory::GetObject();
    EXPECT_THROW(none->GetColor(1), trv::EInvalidOperation);
    EXPECT_THROW(none->GetColorLookup(), trv::EInvalidOperation);
    const auto oneStop = TGradientColorCalculatorFactory::GetObject(0, 10, TGradientFactory::GetObject());
    // GetStops gives access to the gradient's own list, so this leaves the calculator with one
    // stop, fewer than it needs.
    oneStop->GetGradient()->GetStops().emplace_back(kRed, 0.0f);
    EXPECT_THROW(oneStop->GetColor(1), trv::EInvalidOperation);
    EXPECT_THROW(oneStop->GetColorLookup()->ColorOf(1), trv::EInvalidOperation);
    // Out of range the gradient is not asked.
    EXPECT_EQ(oneStop->GetColorLookup()->ColorOf(11), 0u);
}

// The stop is edited in place, without any setter of the calculator being called, so the
// calculator cannot rely on its setters alone to know that a lookup is out of date. After the
// minimum moves to -10, that value maps to the first stop, which is green by then.
TEST(GradientColorCalculatorTest, LookupFollowsChangesOfStopsAndRange)
{
    const auto calc =
        TGradientColorCalculatorFactory::GetObject(0, 10, TGradientFactory::GetObject({kRed, kBlue}));
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(0), kRed);
    calc->GetGradient()->GetStops()[0].Color = kGreen;
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(0), kGreen);
    calc->SetMinVal(-10);
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(-10), kGreen);
    calc->SetGradient(TGradientFactory::GetObject({kWhite, kBlue}));
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(-10), kWhite);
}

// Builds a part with two stops and no default colour given, so its default is 0.
IGradientColorCalculatorPtr Part(float mn, float mx, TColor32 from, TColor32 to)
{
    return TGradientColorCalculatorFactory::GetObject(mn, mx, TGradientFactory::GetObject({from, to}));
}

// The value 10 lies in both touching parts, and the order of the list decides: it gets blue from
// the first, not green from the second. Values in the gap between parts get 0.
TEST(MultipartGradientColorCalculatorTest, FirstPartHoldingTheValueColoursIt)
{
    const auto touching = TMultipartGradientColorCalculatorFactory::GetObject(
        0, 20, {Part(0, 10, kRed, kBlue), Part(10, 20, kGreen, kWhite)});
    ExpectColors(*touching, {{0, kRed},
                             {10, kBlue},
                             {10.5f, touching->GetGradients()[1]->GetColor(10.5f)},
                             {20, kWhite},
                             {-1, 0},
                             {21, 0},
                             {kNaN, 0}});
    const auto gap = TMultipartGradientColorCalculatorFactory::GetObject(
        0, 20, {Part(0, 5, kRed, kBlue), Part(10, 30, kGreen, kWhite)});
    // The second part reaches to 30 but the whole range stops at 20, so 25 has no colour.
    // GetGradient looks at the parts alone and still returns that part for 25, so finding a part
    // does not mean that the value is coloured.
    ExpectColors(*gap,
                 {{7, 0}, {5, kBlue}, {10, kGreen}, {25, 0}, {20, gap->GetGradients()[1]->GetColor(20)}});
    EXPECT_EQ(gap->GetGradient(7), nullptr);
    EXPECT_EQ(gap->GetGradient(25), gap->GetGradients()[1]);
}

// The calculator holds the same part object as the test, so changes made through low must show in
// the next lookup.
TEST(MultipartGradientColorCalculatorTest, LookupFollowsChangesOfTheParts)
{
    auto low = Part(0, 10, kRed, kBlue);
    const auto calc = TMultipartGradientColorCalculatorFactory::GetObject(0, 20, {low});
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(0), kRed);
    low->GetGradient()->GetStops()[0].Color = kGreen;
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(0), kGreen);
    low->SetMaxVal(20);
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(20), kBlue);
    // Both steps are needed: the new part covers -5, but the whole range would still exclude it
    // until its minimum is lowered to -10.
    calc->GetGradients().push_back(Part(-10, 0, kWhite, kWhite));
    calc->SetMinVal(-10);
    EXPECT_EQ(calc->GetColorLookup()->ColorOf(-5), kWhite);
}

// A part's default colour does not fill the space around it: 15 gives 0, not grey.
TEST(MultipartGradientColorCalculatorTest, PartsKeepTheirOwnDefaultColour)
{
    auto low = Part(0, 10, kRed, kBlue);
    low->SetDefaultColor(kGrey);
    const auto calc = TMultipartGradientColorCalculatorFactory::GetObject(0, 20, {low});
    // 15 lies in the whole range but in no part.
    ExpectColors(*calc, {{15, 0}, {5, low->GetColor(5)}});
}

// The red component is the entry's position plus one, so a wrong colour in a failure shows
// directly which entry was chosen.
IColorKeyPtr FiveItems()
{
    return TColorKeyFactory::GetObject(TColorKeyItems{{"a", Color32(1, 0, 0)},
                                                      {"b", Color32(2, 0, 0)},
                                                      {"c", Color32(3, 0, 0)},
                                                      {"d", Color32(4, 0, 0)},
                                                      {"e", Color32(5, 0, 0)}});
}

// Gives the colour of the entry at a zero-based index and must keep to the numbering in FiveItems.
TColor32 Item(int i)
{
    return Color32(uint8_t(i + 1), 0, 0);
}

// Five entries over 0 to 10 make classes 2 wide. A boundary belongs to the upper class, so 2 gives
// entry 1 and 6 gives entry 3. The maximum is the exception: 10 / 2 would be index 5, past the
// end, so it stays in entry 4.
TEST(BasicPaletteColorCalculatorTest, EqualClassesOverTheRange)
{
    const auto calc = TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(0, 10),
                                                                     FiveItems()->GetColors(), false);
    ExpectColors(*calc, {{0, Item(0)},
                         {1.999f, Item(0)},
                         {2, Item(1)},
                         {5.9999f, Item(2)},
                         {6, Item(3)},
                         {10, Item(4)},
                         {10.5f, 0},
                         {-1, 0},
                         {kNaN, 0},
                         {-9999, 0}});
}

// Reserving the first entry shifts the others by one: 7.5 / 2.5 is class 3, which is entry 4.
// Outside values and NaN take entry 0 in place of 0.
TEST(BasicPaletteColorCalculatorTest, ReservedFirstColourForNoData)
{
    const auto calc = TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(0, 10),
                                                                     FiveItems()->GetColors(), true);
    // Four classes of 2.5.
    ExpectColors(*calc, {{-1, Item(0)},
                         {11, Item(0)},
                         {-9999, Item(0)},
                         {kNaN, Item(0)},
                         {0, Item(1)},
                         {2.4999f, Item(1)},
                         {2.5f, Item(2)},
                         {7.5f, Item(4)},
                         {10, Item(4)}});
}

// With the only entry reserved there are no classes left to divide the range by, and values inside
// it must take the reserved colour too.
TEST(BasicPaletteColorCalculatorTest, DegenerateRangesAndKeys)
{
    // Only the reserved item: every value takes it.
    const auto single = TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(0, 10),
                                                                       {{"nodata", kGrey}}, true);
    ExpectColors(*single, {{5, kGrey}, {-5, kGrey}});
    // An empty range holds one value, in the first class.
    const auto empty = TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(3, 3),
                                                                      FiveItems()->GetColors(), false);
    // The equal ends are compared exactly here, unlike in the gradient calculator, where they make
    // every value match.
    ExpectColors(*empty, {{3, Item(0)}, {3.0001f, 0}, {2.9999f, 0}});
    // A reversed range holds nothing.
    const auto reversed = TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(10, 0),
                                                                         FiveItems()->GetColors(), true);
    // No value is both at least 10 and at most 0, so 5 counts as outside and takes the reserved
    // entry.
    ExpectColors(*reversed, {{5, Item(0)}});
}

// The first pass runs without a key. The end of the loop body then sets an empty one for the
// second pass, which must raise with a different message. The lookup already raises on creation in
// both states.
TEST(BasicPaletteColorCalculatorTest, MissingOrEmptyKeyRaises)
{
    const auto calc = TBasicPaletteColorCalculatorFactory::GetObject();
    for (int i = 0; i < 2; ++i) {
        const char* expected = i == 0 ? "ColorKey not specified" : "ColorKey contains no entries";
        try {
            calc->GetColor(1);
            ADD_FAILURE() << "no exception";
        } catch (const trv::EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(expected));
        }
        EXPECT_THROW(calc->GetColorLookup(), trv::EInvalidOperation);
        calc->SetColorKey(TColorKeyFactory::GetObject());
    }
}

// Classes include both ends and the first match wins, so 5 is red although the second class starts
// there. Closest match applies below the first class and above the last: -1 becomes red and 31
// green, but 15, in the gap between 10 and 20, still gives 0, and so does NaN.
TEST(ColorClassCalculatorTest, ClassesAndPolicies)
{
    const auto calc = TColorClassCalculatorFactory::GetObject(
        TColorClassArray{{"", 0, 5, kRed}, {"", 5, 10, kBlue}, {"", 20, 30, kGreen}});
    ExpectColors(*calc, {{5, kRed}, {5.0001f, kBlue}, {10, kBlue}, {15, 0}, {-1, 0}, {31, 0}, {kNaN, 0}});
    calc->SetOutOfRangePolicy(orpClosestMatch);
    ExpectColors(*calc, {{5, kRed}, {15, 0}, {-1, kRed}, {-9999, kRed}, {31, kGreen}, {kNaN, 0}});
    EXPECT_THROW(TColorClassCalculatorFactory::GetObject()->GetColor(1), trv::EInvalidOperation);
}

// Passing a list shares it, while passing a calculator, or cloning one, makes a new list with
// equal contents. Neither kind of copy carries the policy over: it falls back to orpReturnNil, so
// a caller who needs closest match must set it again.
TEST(ColorClassCalculatorTest, SharedListAndCopies)
{
    const IColorClassesPtr list = TColorClassesFactory::GetObject(TColorClassArray{{"", 0, 5, kRed}});
    const auto shared = TColorClassCalculatorFactory::GetObject(list);
    EXPECT_EQ(shared->GetColorClasses(), list);
    shared->SetOutOfRangePolicy(orpClosestMatch);
    const auto copy = TColorClassCalculatorFactory::GetObject(shared);
    EXPECT_NE(copy->GetColorClasses(), list);
    EXPECT_EQ(copy->GetColorClasses()->Serialize(), list->Serialize());
    EXPECT_EQ(copy->GetOutOfRangePolicy(), orpReturnNil);
    const auto clone = std::dynamic_pointer_cast<IColorClassCalculator>(shared->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetOutOfRangePolicy(), orpReturnNil);
    EXPECT_NE(clone->GetColorClasses(), list);
}

// Both clones get their own gradient with equal stops. Clone with a new range resets the default
// colour to 0, while the plain Clone keeps it.
TEST(ColorCalculatorCloneTest, GradientClones)
{
    const IGradientPtr gradient = TGradientFactory::GetObject({kRed, kBlue});
    const auto calc = TGradientColorCalculatorFactory::GetObject(0, 10, kRed, gradient);
    const auto ranged = std::dynamic_pointer_cast<IGradientColorCalculator>(calc->Clone(2, 8));
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->GetMinVal(), 2);
    EXPECT_EQ(ranged->GetMaxVal(), 8);
    EXPECT_EQ(ranged->GetDefaultColor(), 0u);
    EXPECT_NE(ranged->GetGradient(), gradient);
    EXPECT_EQ(ranged->GetGradient()->Serialize(), gradient->Serialize());
    const auto same = std::dynamic_pointer_cast<IGradientColorCalculator>(calc->Clone());
    ASSERT_TRUE(same);
    EXPECT_EQ(same->GetDefaultColor(), kRed);
    EXPECT_EQ(same->GetMinVal(), 0);
    EXPECT_EQ(same->GetMaxVal(), 10);
    EXPECT_NE(same->GetGradient(), gradient);
    // The value range overload rounds to single precision.
    const auto fromRange =
        TGradientColorCalculatorFactory::GetObject(trv::TValueRange::Create(0.1, 1e40), gradient);
    EXPECT_EQ(fromRange->GetMinVal(), 0.1f);
    EXPECT_EQ(fromRange->GetMaxVal(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(fromRange->GetGradient(), gradient);
}

// The lists compare equal because they hold pointers to the same parts, so editing a part affects
// every clone. The list itself is separate: clearing the clone's list leaves the source with its
// one part. A new range does not stretch the parts, which keep their own maximum of 10.
TEST(ColorCalculatorCloneTest, MultipartClonesShareTheParts)
{
    const auto calc = TMultipartGradientColorCalculatorFactory::GetObject(0, 20, {Part(0, 10, kRed, kBlue)});
    const auto clone = std::dynamic_pointer_cast<IMultipartGradientColorCalculator>(calc->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetGradients(), calc->GetGradients());
    const auto ranged = std::dynamic_pointer_cast<IMultipartGradientColorCalculator>(calc->Clone(-5, 50));
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->GetMinVal(), -5);
    EXPECT_EQ(ranged->GetMaxVal(), 50);
    EXPECT_EQ(ranged->GetGradients()[0]->GetMaxVal(), 10);
    clone->GetGradients().clear();
    EXPECT_EQ(calc->GetGradients().size(), 1u);
}

// Unlike the multipart parts, the key is copied, so editing a clone's key leaves the source alone.
// The reserve flag survives a change of range, whereas the gradient calculator drops its default
// colour there.
TEST(ColorCalculatorCloneTest, BasicPaletteClonesCopyTheKey)
{
    const auto calc = TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(0, 10),
                                                                     FiveItems()->GetColors(), true);
    const auto ranged = std::dynamic_pointer_cast<IBasicPaletteColorCalculator>(calc->Clone(1, 2));
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->GetMinVal(), 1);
    EXPECT_EQ(ranged->GetMaxVal(), 2);
    EXPECT_TRUE(ranged->GetReserveFirstColorForNoData());
    EXPECT_NE(ranged->GetColorKey(), calc->GetColorKey());
    EXPECT_EQ(ranged->GetColorKey()->GetColors(), calc->GetColorKey()->GetColors());
    const auto same = std::dynamic_pointer_cast<IBasicPaletteColorCalculator>(calc->Clone());
    ASSERT_TRUE(same);
    EXPECT_EQ(same->GetMaxVal(), 10);
    EXPECT_NE(same->GetColorKey(), calc->GetColorKey());
}

} // namespace

#include "TestValues.h"
#include "trvGradientEditor.h"

namespace {

TEST(GradientColorCalculatorTest, FromAnEditorsRangeAndGrabbers)
{
    trw::TGradientEditor editor;
    editor.SetValueRange(trv::TValueRange::Create(-2, 8));
    editor.SetGradient(TGradientFactory::GetObject({kRed, kGreen, kBlue}));
    const auto calc = TGradientColorCalculatorFactory::GetObject(editor);
    EXPECT_EQ(calc->GetMinVal(), -2);
    EXPECT_EQ(calc->GetMaxVal(), 8);
    EXPECT_EQ(calc->GetDefaultColor(), 0u);
    EXPECT_EQ(calc->GetGradient()->Serialize(),
              QStringLiteral("(0.0000:#FF0000FF),(0.5000:#00FF00FF),(1.0000:#0000FFFF)"));
    EXPECT_EQ(calc->GetColor(3), kGreen);
}

} // namespace
