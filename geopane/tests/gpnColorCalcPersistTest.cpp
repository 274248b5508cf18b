/*
 * Checks how colour calculators are turned into XML and back through TColorCalcPersistFactory. A
 * persister is looked up by calculator, by type name or by the colorCalcType attribute of an
 * element, and then writes or reads that one kind. The round trips compare the exact text first
 * and then the values of the object read from it, so both the format and the reader are pinned.
 * The remaining tests cover defaults, unknown types, bad values, wrong arguments and a kind whose
 * persister refuses to work.
 */
#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorCalcPersistFactory.h"
#include "gpnColorClassCalculator.h"
#include "gpnGradientColorCalculator.h"
#include "gpnMultipartGradientColorCalculator.h"

#include "TestSupport.h"
#include "TestValues.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"
#include "trvXml.h"

#include <gtest/gtest.h>

using namespace gpn;
using trv::Color32;

namespace {

using trvtest::kBlue;
using trvtest::kRed;
// Picks the persister from the calculator itself, so a round trip also checks that the factory
// recognises the object's kind.
QString Written(const IBaseColorCalculatorPtr& calc)
{
    return ColorCalcPersistGetString(TColorCalcPersistFactory::GetPersist(calc), calc);
}

// The persister is chosen from the root's colorCalcType attribute, and the tag name does not take
// part: tests below read the same types from a root called c. The result is null for an unknown
// type, so callers cast it and check it before use.
IBaseColorCalculatorPtr ReadBack(const QString& xml)
{
    const QDomDocument doc = trv::XmlParseDocument(xml.toUtf8(), QStringLiteral("test"));
    return TColorCalcPersistFactory::ReadCalculator(doc.documentElement());
}

// Runs each test with a comma as decimal separator. A writer that followed the global format would
// produce 35,00000 and fail the text comparisons.
class ColorCalcPersistTest : public testing::Test
{
protected:
    // Files are written with "." whatever the user's format.
    void SetUp() override { trv::FormatSettings().DecimalSeparator = QLatin1Char(','); }

    // As a member it is constructed before SetUp changes the global separator and destroyed after
    // the test body, and the guard depends on that order.
    trv::TFormatSettingsGuard FGuard;
};

// Colours are written with alpha last, so opaque red is #FF0000FF and the unset default colour is
// #00000000. Stop positions carry four decimals while the range ends carry five.
TEST_F(ColorCalcPersistTest, GradientElementAndReadingItBack)
{
    const auto calc =
        TGradientColorCalculatorFactory::GetObject(0, 35, trv::TGradientFactory::GetObject({kRed, kBlue}));
    const QString xml = Written(calc);
    EXPECT_EQ(xml, QStringLiteral("<colorCalc colorCalcType=\"GradientColorCalculator\">\n"
                                  "  <defaultColor>#00000000</defaultColor>\n"
                                  "  <gradient>(0.0000:#FF0000FF),(1.0000:#0000FFFF)</gradient>\n"
                                  "  <minVal>0.00000</minVal>\n"
                                  "  <maxVal>35.00000</maxVal>\n"
                                  "</colorCalc>\n"));
    // The cast gives null if the factory built another kind, and ASSERT_TRUE then leaves the test
    // before the pointer is used.
    const auto back = std::dynamic_pointer_cast<IGradientColorCalculator>(ReadBack(xml));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetMinVal(), 0);
    EXPECT_EQ(back->GetMaxVal(), 35);
    EXPECT_EQ(back->GetDefaultColor(), 0u);
    // Reading builds a new gradient, so the two are compared by their serialized text and not by
    // pointer.
    EXPECT_EQ(back->GetGradient()->Serialize(), calc->GetGradient()->Serialize());
}

// True is stored as -1, and the key keeps its entries in order with quoted names. The order
// matters because the first entry is the one reserved for no data. The end -2.5 has an exact
// single precision value, so comparing with == is sound.
TEST_F(ColorCalcPersistTest, BasicPaletteElementAndReadingItBack)
{
    const auto calc = TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(-2.5, 10),
                                                                     {{"none", 0}, {"Dry", kRed}}, true);
    const QString xml = Written(calc);
    EXPECT_EQ(xml, QStringLiteral("<colorCalc colorCalcType=\"BasicPaletteColorCalculator\">\n"
                                  "  <reserveFirstColorForNoData>-1</reserveFirstColorForNoData>\n"
                                  "  <colorKey>(\"none\":#00000000),(\"Dry\":#FF0000FF)</colorKey>\n"
                                  "  <minVal>-2.50000</minVal>\n"
                                  "  <maxVal>10.00000</maxVal>\n"
                                  "</colorCalc>\n"));
    const auto back = std::dynamic_pointer_cast<IBasicPaletteColorCalculator>(ReadBack(xml));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->GetReserveFirstColorForNoData());
    EXPECT_EQ(back->GetColorKey()->GetColors(), calc->GetColorKey()->GetColors());
    EXPECT_EQ(back->GetMinVal(), -2.5f);
    EXPECT_EQ(back->GetMaxVal(), 10);
    // Without a key no colorKey element is written.
    EXPECT_FALSE(
        Written(TBasicPaletteColorCalculatorFactory::GetObject()).contains(QStringLiteral("colorKey")));
}

// The policy is stored as its number, here 1 for orpClosestMatch. It is set after construction so
// that a non-default value has to survive the trip.
TEST_F(ColorCalcPersistTest, ColorClassElementAndReadingItBack)
{
    const auto calc = TColorClassCalculatorFactory::GetObject(TColorClassArray{{"Low", 0, 2.5f, kRed}});
    calc->SetOutOfRangePolicy(orpClosestMatch);
    const QString xml = Written(calc);
    EXPECT_EQ(xml, QStringLiteral("<colorCalc colorCalcType=\"ColorClassCalculator\">\n"
                                  "  <outOfRangePolicy>1</outOfRangePolicy>\n"
                                  "  <colorClasses>(\"Low\":0.0000:2.5000:#FF0000FF)</colorClasses>\n"
                                  "</colorCalc>\n"));
    const auto back = std::dynamic_pointer_cast<IColorClassCalculator>(ReadBack(xml));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetOutOfRangePolicy(), orpClosestMatch);
    EXPECT_EQ(back->GetColorClasses()->Serialize(), calc->GetColorClasses()->Serialize());
}

// One reading case: the XML placed inside the colorCalc element, and the range expected once the
// reader has filled in and ordered the ends.
struct RangeCase
{
    const char* children;
    float min, max;
};

// Reversed ends are swapped, so 20 and 5 give 5 to 20. An absent end counts as zero, so -3 alone
// gives -3 to 0. Both 2,5 and 7.25 are understood in the same element, whatever separator is
// current.
TEST_F(ColorCalcPersistTest, RangesAreOrderedAndMissingEndsAreZero)
{
    const RangeCase cases[] = {
        {"<minVal>20</minVal><maxVal>5</maxVal>", 5, 20},
        {"<maxVal>10</maxVal>", 0, 10},
        {"<minVal>-3</minVal>", -3, 0},
        {"", 0, 0},
        // Written under a comma format by an older version.
        {"<minVal>2,5</minVal><maxVal>7.25</maxVal>", 2.5f, 7.25f},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.children);
        // These elements have no colorKey child, which must leave the key null and not raise. A
        // failing ASSERT_TRUE ends the whole test, so the cases after it would not run.
        const auto back = std::dynamic_pointer_cast<IBasicPaletteColorCalculator>(
            ReadBack(QStringLiteral("<colorCalc colorCalcType=\"BasicPaletteColorCalculator\">%1</colorCalc>")
                         .arg(QString::fromUtf8(c.children))));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetMinVal(), c.min);
        EXPECT_EQ(back->GetMaxVal(), c.max);
        EXPECT_EQ(back->GetColorKey(), nullptr);
    }
}

// Both the attribute name and its value are case-sensitive. An absent or unknown type gives null
// from the lookup and from ReadCalculator, not an exception, so callers have to test the result.
TEST_F(ColorCalcPersistTest, OnlyKnownExactTypeNamesGiveAPersister)
{
    for (const char* xml : {"<colorCalc/>", "<colorCalc ColorCalcType=\"GradientColorCalculator\"/>",
                            "<colorCalc colorCalcType=\"gradientcolorcalculator\"/>",
                            "<colorCalc colorCalcType=\"Rainbow\"/>"}) {
        SCOPED_TRACE(xml);
        const QDomDocument doc = trv::XmlParseDocument(QByteArray(xml), QStringLiteral("test"));
        EXPECT_EQ(TColorCalcPersistFactory::GetPersist(doc.documentElement()), nullptr);
        EXPECT_EQ(TColorCalcPersistFactory::ReadCalculator(doc.documentElement()), nullptr);
    }
    // The typed empty pointer selects the overload that takes a calculator, which answers null as
    // well.
    EXPECT_EQ(TColorCalcPersistFactory::GetPersist(IBaseColorCalculatorPtr()), nullptr);
}

// A missing range end is tolerated, but a present value that cannot be converted raises. A
// gradient without its nodes raises with its own message.
TEST_F(ColorCalcPersistTest, RequiredChildrenAndBadValuesFail)
{
    try {
        ReadBack(QStringLiteral(
            "<c colorCalcType=\"GradientColorCalculator\"><defaultColor>#00000000</defaultColor></c>"));
        ADD_FAILURE() << "no exception";
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Missing gradient nodes"));
    }
    // The policy is a required child: leaving it out fails just as the undefined number 7 does.
    EXPECT_THROW(ReadBack(QStringLiteral("<c colorCalcType=\"ColorClassCalculator\"/>")), trv::EConvertError);
    EXPECT_THROW(ReadBack(QStringLiteral(
                     "<c colorCalcType=\"ColorClassCalculator\"><outOfRangePolicy>7</outOfRangePolicy></c>")),
                 trv::EConvertError);
    EXPECT_THROW(
        ReadBack(QStringLiteral("<c colorCalcType=\"BasicPaletteColorCalculator\"><minVal>x</minVal></c>")),
        trv::EConvertError);
    EXPECT_THROW(
        ReadBack(QStringLiteral("<c "
                                "colorCalcType=\"BasicPaletteColorCalculator\"><reserveFirstColorForNoData>"
                                "maybe</reserveFirstColorForNoData></c>")),
        trv::EConvertError);
}

// Loading into an existing calculator changes what the XML mentions and leaves the rest. The class
// list must remain the same object, not an equal copy, because other holders may share it. The
// root needs no colorCalcType here, since the persister was already chosen by name.
TEST_F(ColorCalcPersistTest, ClassElementWithoutClassesKeepsTheCalculatorsList)
{
    const auto persist = TColorCalcPersistFactory::GetPersist(QStringLiteral("ColorClassCalculator"));
    const IColorClassesPtr classes = TColorClassesFactory::GetObject(TColorClassArray{{"a", 0, 1, kRed}});
    const auto calc = TColorClassCalculatorFactory::GetObject(classes);
    ColorCalcPersistLoadString(persist, calc,
                               QStringLiteral("<x><outOfRangePolicy>1</outOfRangePolicy></x>"));
    EXPECT_EQ(calc->GetOutOfRangePolicy(), orpClosestMatch);
    EXPECT_EQ(calc->GetColorClasses(), classes);
}

// Each persister gets a calculator of another kind and must refuse it, naming the offending
// argument in the message.
TEST_F(ColorCalcPersistTest, WrongKindsAndNilArgumentsAreRefused)
{
    const auto gradient = TGradientColorCalculatorFactory::GetObject();
    const auto classes = TColorClassCalculatorFactory::GetObject();
    for (const char* name :
         {"BasicPaletteColorCalculator", "ColorClassCalculator", "GradientColorCalculator"}) {
        SCOPED_TRACE(name);
        const auto persist = TColorCalcPersistFactory::GetPersist(QString::fromUtf8(name));
        ASSERT_TRUE(persist);
        // The class persister gets the gradient calculator and the others get the class
        // calculator, so no name is paired with its own kind. The explicit conversion gives both
        // branches a common pointer type.
        const IBaseColorCalculatorPtr wrong =
            QByteArray(name) == "ColorClassCalculator" ? IBaseColorCalculatorPtr(gradient) : classes;
        QDomDocument doc = trv::XmlNewDocument(QStringLiteral("colorCalc"));
        try {
            persist->Write(wrong, doc.documentElement());
            ADD_FAILURE() << "no exception";
        } catch (const trv::EArgumentException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("ColorCalc"));
        }
        // The kind must be checked before anything is written, or a refused call would leave a
        // half-filled element in the caller's document.
        EXPECT_FALSE(doc.documentElement().hasAttributes());
        EXPECT_FALSE(doc.documentElement().hasChildNodes());
        EXPECT_THROW(persist->Read(wrong, doc.documentElement()), trv::EArgumentException);
    }
    // The first pass has no persister but a valid calculator, the second a valid persister but no
    // calculator. The message shows which argument was null.
    for (int i = 0; i < 2; ++i) {
        try {
            ColorCalcPersistGetString(
                i == 0 ? nullptr
                       : TColorCalcPersistFactory::GetPersist(QStringLiteral("ColorClassCalculator")),
                i == 0 ? IBaseColorCalculatorPtr(classes) : nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const trv::EArgumentNilException& e) {
            EXPECT_EQ(e.Message(), i == 0 ? QStringLiteral("Persist") : QStringLiteral("ColorCalc"));
        }
    }
}

// Unlike an unknown type, this kind is found both by object and by name. The refusal comes as
// ENotImplemented when it is used, so a non-null persister does not mean that the calculator can
// be stored.
TEST_F(ColorCalcPersistTest, MultipartCalculatorsHaveAPersisterThatRefusesEverything)
{
    const IBaseColorCalculatorPtr calc = TMultipartGradientColorCalculatorFactory::GetObject(0, 1);
    const auto persist = TColorCalcPersistFactory::GetPersist(calc);
    ASSERT_TRUE(persist);
    EXPECT_TRUE(TColorCalcPersistFactory::GetPersist(QStringLiteral("MultipartGradientColorCalculator")));
    try {
        Written(calc);
        ADD_FAILURE() << "no exception";
    } catch (const trv::ENotImplemented& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not Implemented"));
    }
    EXPECT_THROW(persist->CreateCalculator(), trv::ENotImplemented);
    EXPECT_THROW(ReadBack(QStringLiteral("<c colorCalcType=\"MultipartGradientColorCalculator\"/>")),
                 trv::ENotImplemented);
}

} // namespace
