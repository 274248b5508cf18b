/*
 * Checks the table of variable types read from XML and the lookups made on it. Load goes through
 * the child elements in order and keeps each "type"; GetVarType then searches by reference name,
 * and GetHistoricalVarType goes one step further to the type named by historicalType. Most tests
 * fill a table of their own, while the last one uses the process-wide registry behind
 * GetSkVarName.
 */
#include "skVarTypes.h"

#include "trvSysUtils.h"

#include <QDomDocument>
#include <gtest/gtest.h>

using namespace sk;

namespace {

// Parses into the caller's document and returns its root element. If the text does not parse, the
// test is marked failed but goes on with whatever root the document has.
QDomElement Root(QDomDocument& doc, const char* xml)
{
    EXPECT_TRUE(doc.setContent(QByteArray(xml)));
    return doc.documentElement();
}

// Shared sample with deliberate snags: a "Type" in the wrong case, "rain" claimed by two types, a
// historicalType that matches nothing, and a type whose id is absent from its reference names.
const char* const TypesXml = R"(<anything>
  <type id="precip" name="Rainfall" forecastName="Rain fc" historicalName="Rain hist"
        forecastUnits="%" historicalUnits="mm" refNames="precip rain" forecastLegend="pl"
        historicalLegend="ph" historicalType="t2m" chartBgSplitColors="#11223344,#AABBCCDD"/>
  <comment>skipped</comment>
  <Type id="upper" refNames="upper"/>
  <type id="t2m" name="Temperature" refNames="t2m temp rain" historicalType="nothing"/>
  <type id="byid" name="Only by id" refNames="other"/>
</anything>)";

TEST(SkVarTypes, ReadsEveryAttribute)
{
    QDomDocument doc;
    TSkVarTypes types;
    types.Load(Root(doc, TypesXml));
    ASSERT_EQ(types.Count(), 3) << "only elements named exactly \"type\" count";
    const TSkVarType& t = types.Item(0);
    EXPECT_EQ(t.ID(), QStringLiteral("precip"));
    EXPECT_EQ(t.Name(), QStringLiteral("Rainfall"));
    EXPECT_EQ(t.ForecastName(), QStringLiteral("Rain fc"));
    EXPECT_EQ(t.HistoricalName(), QStringLiteral("Rain hist"));
    EXPECT_EQ(t.ForecastUnits(), QStringLiteral("%"));
    EXPECT_EQ(t.HistoricalUnits(), QStringLiteral("mm"));
    EXPECT_EQ(t.RefNames(), (QStringList{QStringLiteral("precip"), QStringLiteral("rain")}));
    EXPECT_EQ(t.DefaultForecastLegend(), QStringLiteral("pl"));
    EXPECT_EQ(t.DefaultHistoricalLegend(), QStringLiteral("ph"));
    EXPECT_EQ(t.HistoricalType(), QStringLiteral("t2m"));
    EXPECT_TRUE(t.UseSplitBgColor());
    EXPECT_EQ(t.SplitBgColor1(), 0x44112233u); // #RRGGBBAA read into AARRGGBB
    EXPECT_EQ(t.SplitBgColor2(), 0xDDAABBCCu);

    // Item 1 is "t2m", since the comment element and the capitalised "Type" take no index. It has
    // no split colours, so both read as opaque black.
    const TSkVarType& plain = types.Item(1);
    EXPECT_FALSE(plain.UseSplitBgColor());
    EXPECT_EQ(plain.SplitBgColor1(), 0xFF000000u);
    EXPECT_EQ(plain.SplitBgColor2(), 0xFF000000u);
    EXPECT_TRUE(plain.ForecastUnits().isEmpty());
}

TEST(SkVarTypes, LooksUpByReferenceNamesInAnyCase)
{
    QDomDocument doc;
    TSkVarTypes types;
    types.Load(Root(doc, TypesXml));
    EXPECT_EQ(types.GetVarType(QStringLiteral("PRECIP")), &types.Item(0));
    // Both "precip" and "t2m" list "rain", so the order in the XML decides.
    EXPECT_EQ(types.GetVarType(QStringLiteral("Rain")), &types.Item(0)) << "the earlier type wins";
    EXPECT_EQ(types.GetVarType(QStringLiteral("TEMP")), &types.Item(1));
    EXPECT_EQ(types.GetVarType(QStringLiteral("byid")), nullptr) << "the id is not a reference name";
    EXPECT_EQ(types.GetVarType(QStringLiteral("snow")), nullptr);
}

TEST(SkVarTypes, HistoricalTypeFallsBackToTheTypeItself)
{
    QDomDocument doc;
    TSkVarTypes types;
    types.Load(Root(doc, TypesXml));
    // "precip" names "t2m" as its historical type, which leads to item 1.
    EXPECT_EQ(types.GetHistoricalVarType(QStringLiteral("precip")), &types.Item(1));
    // "t2m" names "nothing", which no type answers to, so the type itself is returned. Only a name
    // unknown from the start gives null, as "snow" does below.
    EXPECT_EQ(types.GetHistoricalVarType(QStringLiteral("t2m")), &types.Item(1));
    EXPECT_EQ(types.GetHistoricalVarType(QStringLiteral("snow")), nullptr);
}

// A type without reference names (attribute missing, empty, or only
// blanks) is found under no name: not under the empty one either, so a type
// without a historical type falls back to itself, not to that type.
TEST(SkVarTypes, EmptyReferenceNamesFindNothing)
{
    QDomDocument doc;
    TSkVarTypes types;
    types.Load(Root(doc, R"(<t>
  <type id="none"/>
  <type id="empty" refNames=""/>
  <type id="blanks" refNames="  "/>
  <type id="wind" refNames="wind  gust "/>
</t>)"));
    ASSERT_EQ(types.Count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(types.Item(i).RefNames().isEmpty()) << i;
    // The doubled and trailing blanks must not produce empty names in the list.
    EXPECT_EQ(types.Item(3).RefNames(), QStringList({"wind", "gust"}));
    EXPECT_EQ(types.GetVarType(QString()), nullptr);
    EXPECT_EQ(types.GetVarType(QStringLiteral("gust")), &types.Item(3));
    // "wind" has no historicalType, so an empty name is what would be looked up; if that matched a
    // type without reference names, item 0 would come back instead.
    EXPECT_EQ(types.GetHistoricalVarType(QStringLiteral("wind")), &types.Item(3));
}

TEST(SkVarTypes, BadSplitColoursStopTheLoadAfterEarlierTypes)
{
    // Exactly two colours are required: one, three, or an attribute that is present but empty all
    // fail. Leaving the attribute out is fine, as type "a" does.
    for (const char* colors : {"#11223344", "#11223344,#11223344,#11223344", ""}) {
        QDomDocument doc;
        const QByteArray xml = QByteArray("<t><type id=\"a\" refNames=\"a\"/><type id=\"b\" "
                                          "chartBgSplitColors=\"") +
                               colors + "\"/><type id=\"c\"/></t>";
        ASSERT_TRUE(doc.setContent(xml));
        TSkVarTypes types;
        try {
            types.Load(doc.documentElement());
            FAIL() << colors;
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid Split Color String")) << colors;
        }
        // "a" was added before "b" raised, and "c" was never reached. A failed Load therefore
        // leaves a partly filled table.
        EXPECT_EQ(types.Count(), 1) << colors;
    }
    QDomDocument doc;
    // The count of colours is right here, but the first has seven hex digits instead of eight.
    ASSERT_TRUE(doc.setContent(QByteArray("<t><type chartBgSplitColors=\"#1122334,#11223344\"/></t>")));
    TSkVarTypes types;
    EXPECT_THROW(types.Load(doc.documentElement()), trv::Exception);
}

TEST(SkVarTypes, TheProcessRegistryNamesVariables)
{
    QDomDocument doc;
    ASSERT_TRUE(
        doc.setContent(QByteArray("<t><type id=\"zz\" name=\"Zed index\" refNames=\"zzindex\"/></t>")));
    // Fills state shared by the whole process, unlike the local tables above, so the sample uses
    // an id and name that other tests are unlikely to need.
    TSkVarTypes::LoadFromNode(doc.documentElement());
    EXPECT_EQ(GetSkVarName(QStringLiteral("ZZINDEX")), QStringLiteral("Zed index"));
    // An unknown name comes back unchanged, so callers still have something to show.
    EXPECT_EQ(GetSkVarName(QStringLiteral("unknownvar")), QStringLiteral("unknownvar"));
}

} // namespace
