/*
 * Checks colour-gradient definitions kept as XML: reading, writing, conversion into gradient
 * stops, and the errors raised for bad input. Most tests load text through FromText, build a
 * gradient for a value range and compare its stops, flattened by Stops into plain pairs. The text
 * parsers for group limits and colours are also called directly. Two tests change the shared
 * decimal separator to a comma, to show that stored numbers do not follow it.
 */
#include "gpnGradientData.h"

#include "TestSupport.h"
#include "TestValues.h"
#include "trvGR32Utils.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gpn;
using trv::Color32;

namespace {

using trvtest::kRed;
const TColor32 kYellow = Color32(255, 255, 0);
using trvtest::kGreen;
// Gets a data object from the factory and loads it; an exception from the load passes on to the
// calling test.
IGradientDataPtr FromText(const QString& xml)
{
    const IGradientDataPtr data = TGradientDataFactory::GetObject();
    data->LoadFromText(xml);
    return data;
}

// Pairs can be compared as a whole list, so order, location and colour are checked together.
// Locations are compared exactly, without a tolerance.
std::vector<std::pair<float, TColor32>> Stops(const trv::IGradientPtr& gradient)
{
    std::vector<std::pair<float, TColor32>> stops;
    for (const trv::TColorStop& stop : gradient->GetStops())
        stops.emplace_back(stop.Location, stop.Color);
    return stops;
}

using StopList = std::vector<std::pair<float, TColor32>>;

// One gradient to build: the group elements, the value range handed to CreateGradient, and the
// stops expected in order.
struct GradientCase
{
    const char* groups;
    double min, max;
    StopList expected;
};

TEST(GradientDataTest, GroupsBecomeStopsOverTheValueRange)
{
    // A stop's location is (value - min) / (max - min). In the second case the limit 0 in the
    // range -10 to 30 gives 10 / 40 = 0.25, and it appears twice because one group ends and the
    // next begins there. In the third, -100 in 0 to 50 gives -2 and 10 gives 0.2. Three colours in
    // one group are spread evenly, which puts the middle one at 0.5. With an empty range the
    // division is impossible: limits equal to it land on 0, while 4 and 6 around 5 land on 0 and
    // 1.
    const GradientCase cases[] = {
        {"<group startAtValue=\"min\" endAtValue=\"max\"><color>255,0,0</color><color>255,255,0,255</color>"
         "<color>#00FF00FF</color></group>",
         0,
         50,
         {{0.0f, kRed}, {0.5f, kYellow}, {1.0f, kGreen}}},
        {"<group startAtValue=\"min\" endAtValue=\"0\"><color>255,0,0</color><color>255,255,0</color></group>"
         "<group startAtValue=\"0\" "
         "endAtValue=\"max\"><color>255,255,0</color><color>0,255,0</color></group>",
         -10,
         30,
         {{0.0f, kRed}, {0.25f, kYellow}, {0.25f, kYellow}, {1.0f, kGreen}}},
        // Wholly above the range: skipped. Reaching below it: kept, not clipped.
        {"<group startAtValue=\"100\" endAtValue=\"200\"><color>255,0,0</color><color>0,255,0</color></group>"
         "<group startAtValue=\"-100\" "
         "endAtValue=\"10\"><color>255,0,0</color><color>0,255,0</color></group>",
         0,
         50,
         {{-2.0f, kRed}, {0.2f, kGreen}}},
        // One colour sits at the group's start.
        {"<group startAtValue=\"25\" endAtValue=\"max\"><color>255,0,0</color></group>",
         0,
         50,
         {{0.5f, kRed}}},
        // An empty range.
        {"<group startAtValue=\"min\" "
         "endAtValue=\"max\"><color>255,0,0</color><color>0,255,0</color></group>",
         5,
         5,
         {{0.0f, kRed}, {0.0f, kGreen}}},
        {"<group startAtValue=\"4\" endAtValue=\"6\"><color>255,0,0</color><color>0,255,0</color></group>",
         5,
         5,
         {{0.0f, kRed}, {1.0f, kGreen}}},
    };
    for (const GradientCase& c : cases) {
        SCOPED_TRACE(c.groups);
        // The extra element after the groups must be passed over without an error or an additional
        // stop.
        const auto data =
            FromText(QStringLiteral("<gradient>%1<other/></gradient>").arg(QString::fromUtf8(c.groups)));
        EXPECT_EQ(Stops(data->CreateGradient(c.min, c.max)), c.expected);
    }
}

TEST(GradientDataTest, GroupsWriteAndReadBack)
{
    trv::TFormatSettingsGuard guard;
    // With a comma set here, the -2.5 below must still be written with a point, or the stored text
    // would depend on the user's settings.
    trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
    const auto data = TGradientDataFactory::GetObject();
    auto group = std::make_unique<TGradientGroup>();
    group->SetStartAt({sekMin, 0});
    group->SetEndAt({sekMax, 0});
    group->Colors() = {kRed, Color32(1, 2, 3, 4)};
    data->GetGroups().push_back(std::move(group));
    // This group gets neither an end nor colours, to show that an incomplete group survives saving
    // and loading.
    auto second = std::make_unique<TGradientGroup>();
    second->SetStartAt({sekValue, -2.5});
    data->GetGroups().push_back(std::move(second));
    QString text;
    data->SaveToText(text);
    // Qt writes attributes in no fixed order: compare the document's parts.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<gradient>\n")));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    const QDomElement first = doc.documentElement().firstChildElement();
    EXPECT_EQ(first.tagName(), QStringLiteral("group"));
    EXPECT_EQ(first.attribute(QStringLiteral("startAtValue")), QStringLiteral("min"));
    EXPECT_EQ(first.attribute(QStringLiteral("endAtValue")), QStringLiteral("max"));
    // Colours are written as four decimal numbers with alpha last, even when opaque, so plain red
    // gains a trailing 255.
    EXPECT_EQ(first.firstChildElement(QStringLiteral("color")).text(), QStringLiteral("255,0,0,255"));
    EXPECT_EQ(first.lastChildElement(QStringLiteral("color")).text(), QStringLiteral("1,2,3,4"));
    const QDomElement next = first.nextSiblingElement();
    EXPECT_EQ(next.attribute(QStringLiteral("startAtValue")), QStringLiteral("-2.5000"));
    // Reading a missing attribute also yields an empty string, so its presence has to be checked
    // separately before the value.
    ASSERT_TRUE(next.hasAttribute(QStringLiteral("endAtValue")));
    EXPECT_EQ(next.attribute(QStringLiteral("endAtValue")), QString());
    EXPECT_FALSE(next.hasChildNodes());
    const auto back = FromText(text);
    ASSERT_EQ(back->GetGroups().size(), 2u);
    EXPECT_EQ(back->GetGroups()[0]->StartAt().Kind, sekMin);
    EXPECT_EQ(back->GetGroups()[0]->EndAt().Kind, sekMax);
    EXPECT_EQ(back->GetGroups()[0]->Colors(), data->GetGroups()[0]->Colors());
    EXPECT_EQ(back->GetGroups()[1]->StartAt().Kind, sekValue);
    // Four decimals hold -2.5 without loss and it is exact in binary, so it can be compared
    // without a tolerance.
    EXPECT_EQ(back->GetGroups()[1]->StartAt().Value, -2.5);
    EXPECT_EQ(back->GetGroups()[1]->EndAt().Kind, sekNotSpecified);
    // The missing end was accepted by the load above; it becomes an error when a gradient is built
    // and the limit has to be turned into a location.
    try {
        back->CreateGradient(-10, 10);
        ADD_FAILURE() << "no exception";
    } catch (const EGradientDataException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not supported StartEndAtKind"));
    }
}

TEST(GradientDataTest, StartAndEndTexts)
{
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
    // The keywords are case-sensitive: "Min" is neither a keyword nor a number, so it counts as
    // not specified, as does empty text. A number is read with either a point or a comma while the
    // separator is a comma.
    const std::pair<const char*, TStartEndAtKind> cases[] = {
        {"min", sekMin},   {"max", sekMax},   {"Min", sekNotSpecified}, {"", sekNotSpecified},
        {"1.5", sekValue}, {"1,5", sekValue}, {"x", sekNotSpecified},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        const TStartEndAt at = TStartEndAt::FromString(QString::fromUtf8(text));
        EXPECT_EQ(at.Kind, kind);
        // Value is compared for numeric limits alone; for the other kinds the test makes no demand
        // on it.
        if (kind == sekValue) {
            EXPECT_EQ(at.Value, 1.5);
        }
    }
}

// A null error selects the success path, where color is compared; otherwise the exact message is.
struct ColorCase
{
    const char* text;
    TColor32 color;    // when no error
    const char* error; // the message, or nullptr
};

TEST(GradientDataTest, ColourTexts)
{
    // Numbers above 255 wrap to a byte: 300 - 256 = 44. The hex form needs eight digits with alpha
    // last, so 80 at the end gives alpha 128 and six digits are refused. "1,2,3" has three numbers
    // yet is refused for its length of five characters, while "255,0,0" with seven is read.
    const ColorCase cases[] = {
        {"255,0,0", kRed, nullptr},
        {"255,0,0,255", kRed, nullptr},
        {"300,0,0,128", Color32(44, 0, 0, 128), nullptr},
        {"#ff000080", Color32(255, 0, 0, 128), nullptr},
        {"#FF0000", 0, "Hex color value is invalid: ColorString is an invalid length"},
        {"100,200", 0, "Comma-seperated color value is invalid"},
        {"1,2,3,4,5", 0, "Comma-seperated color value is invalid"},
        {"1,2,x,4", 0, "Comma-seperated color value is invalid: 'x' is not a valid integer value"},
        {"1,2,3", 0, "Color value length is invalid: 1,2,3"},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.error) {
            EXPECT_EQ(GradientColorFromString(QString::fromUtf8(c.text)), c.color);
            continue;
        }
        // The message matters as well as the type, hence the explicit catch; ADD_FAILURE reports
        // the case where nothing is thrown.
        try {
            GradientColorFromString(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const EGradientDataException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
        }
    }
}

TEST(GradientDataTest, LoadingErrors)
{
    const auto data = TGradientDataFactory::GetObject();
    try {
        data->LoadFromText(QStringLiteral("<gradients/>"));
        ADD_FAILURE() << "no exception";
    } catch (const EGradientDataException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Root node must be named \"gradient\""));
    }
    // An unclosed element is not well-formed XML, so this fails in parsing, before the root name
    // could matter.
    EXPECT_THROW(data->LoadFromText(QStringLiteral("<gradient>")), trv::Exception);
    // A bad colour in the second group: the first stays.
    EXPECT_THROW(
        data->LoadFromText(QStringLiteral("<gradient><group startAtValue=\"min\"><color>255,0,0</color>"
                                          "</group><group><color>bad</color></group></gradient>")),
        EGradientDataException);
    // A failed load is not undone: groups read before the error remain in the object, so a caller
    // cannot take it as unchanged or empty after an exception.
    EXPECT_EQ(data->GetGroups().size(), 1u);
    EXPECT_TRUE(data->GetFileName().isEmpty());
    try {
        // A new object holds no groups, and building from it must raise an error, not return an
        // empty gradient.
        TGradientDataFactory::GetObject()->CreateGradient(0, 1);
        ADD_FAILURE() << "no exception";
    } catch (const EGradientDataException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No color groups have been added"));
    }
}

TEST(GradientDataTest, FilesRememberTheirNameOnlyWhenLoaded)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("rain.xml"));
    const auto data =
        FromText(QStringLiteral("<gradient><group startAtValue=\"min\" endAtValue=\"max\">"
                                "<color>255,0,0</color><color>0,255,0</color></group></gradient>"));
    data->SaveToFile(name);
    // Saving writes a copy and leaves the object without a file name; loading from a file is what
    // sets it.
    EXPECT_TRUE(data->GetFileName().isEmpty());
    const auto back = TGradientDataFactory::GetObject();
    back->LoadFromFile(name);
    EXPECT_EQ(back->GetFileName(), name);
    EXPECT_EQ(Stops(back->CreateGradient(0, 10)), (StopList{{0.0f, kRed}, {1.0f, kGreen}}));
    EXPECT_THROW(back->LoadFromFile(dir.filePath(QStringLiteral("none.xml"))), trv::EStreamError);
    // The failed load of a missing file must keep the name of the last file that was read.
    EXPECT_EQ(back->GetFileName(), name);
}

} // namespace
