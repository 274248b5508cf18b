/*
 * Checks how an object map layer is stored as a "data" element and read back. The fixture opens a
 * read archive on a nearly empty document and borrows the map's special object layer. Tests then
 * either push hand-written XML through the layer persister and look at the items that arrive, or
 * fill the layer and look at the XML that comes out. Each test starts with its own archive and
 * layer, and what is in the layer is the only state a test carries from one read or write to the
 * next.
 */
#include "ExploreImage.h"
#include "MapControlFixture.h"

#include "gpnCompassRoseObject.h"
#include "gpnLegendObject.h"
#include "gpnObjectLayerTypeItemPersist.h"
#include "gpnObjectMapLayer.h"
#include "gpnObjectMapLayerPersist.h"
#include "gpnRectangleObject.h"
#include "gpnShapeLegend.h"
#include "gpnTextBoxObject.h"

#include "trvColor.h"
#include "trvGR32Utils.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gpn;
using namespace gpntest;
using trv::Color32;

namespace {

// The "data" element of an object layer entry around the given objects.
QDomElement DataElement(QDomDocument& Doc, const QString& Objects,
                        const QString& ViewSize = QStringLiteral("viewSize=\"300,200\""))
{
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // inside Objects is not taken for a placeholder.
    const QString xml = QStringLiteral("<data %1>%2</data>").arg(ViewSize, Objects);
    // EXPECT is used because the ASSERT macros need a function that returns void. With malformed
    // XML the test is marked failed and a null element goes back to the caller.
    EXPECT_TRUE(Doc.setContent(xml)) << xml.toStdString();
    return Doc.documentElement();
}

// The attributes shared by the hand-written objects, put in as %1. Flags are numbers, -1 for true
// and 0 for false, and rect lists left, top, right, bottom.
const QString kCommon = QStringLiteral("anchors=\"LT\" name=\"n\" visible=\"-1\" rect=\"10,20,110,70\"");

class ObjectPersistTest : public MapControlTest
{
protected:
    void SetUp() override
    {
        RegisterExploreImage();
        MapControlTest::SetUp();
        // Map belongs to the base fixture, so it is used only after the base SetUp has run.
        Layer = Map->SpecialObjectLayer();
        const QString file = Dir.filePath(QStringLiteral("empty.mdoc"));
        {
            // The inner block destroys the writing archive before the same file is opened for
            // reading below.
            TMapDocResourcePersist archive(file, pmWrite);
            archive.WriteText(QString(), QStringLiteral("manifest"), QStringLiteral("<mapDoc/>"));
            archive.Commit();
        }
        Archive = std::make_unique<TMapDocResourcePersist>(file, pmRead);
    }
    void TearDown() override
    {
        // Closes the file while the temporary directory still exists; Dir goes later, with the
        // fixture object itself.
        Archive.reset();
        MapControlTest::TearDown();
    }

    void Read(const QString& Objects)
    {
        // The document is a local that lives until ReadLayer has returned. An exception from
        // ReadLayer passes straight out to the test.
        QDomDocument doc;
        TObjectMapLayerPersist().ReadLayer(*Archive, Layer, DataElement(doc, Objects));
    }
    // Doc must come in empty, because the new element becomes its root. The caller keeps Doc for
    // as long as it uses the returned element.
    QDomElement Written(QDomDocument& Doc)
    {
        QDomElement data = Doc.createElement(QStringLiteral("data"));
        Doc.appendChild(data);
        TObjectMapLayerPersist().WriteLayer(*Archive, Layer, data, erpKeepExternal);
        return data;
    }

    // Borrowed from Map and not deleted here.
    TObjectMapLayer* Layer = nullptr;
    QTemporaryDir Dir;
    std::unique_ptr<TMapDocResourcePersist> Archive;
};

TEST_F(ObjectPersistTest, TextBoxWithBorderAnchorsAndColourReadsBack)
{
    // Colours are given in both decimal forms: 4278190080 is unsigned for 0xFF000000, and -65536
    // is the signed 32-bit form of 0xFFFF0000. Both must be accepted.
    Read(
        QStringLiteral("<object type=\"TEXT\" anchors=\"BL\" name=\"Title\" visible=\"0\" rect=\"1,2,30,40\" "
                       "showBorder=\"-1\" borderColor=\"4278190080\"><text>Hi</text><font>Sans</font>"
                       "<fontSize>12</fontSize><fontStyles>BI</fontStyles><textAlign>2</textAlign>"
                       "<color>-65536</color></object>"));
    EXPECT_EQ(Layer->PreviousViewSize(), QSize(300, 200));
    ASSERT_EQ(Layer->Objects().Count(), 1);
    // The dynamic cast proves the kind of the item, and the ASSERT after it stops the test before
    // a null pointer is used.
    auto* text = dynamic_cast<TTextBoxObjectLayerItem*>(Layer->Objects()[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Anchors(), trv::akLeft | trv::akBottom);
    EXPECT_EQ(text->Name(), QStringLiteral("Title"));
    EXPECT_FALSE(text->IsVisible());
    EXPECT_EQ(text->Rect().Left, 1);
    EXPECT_EQ(text->Rect().Bottom, 40);
    EXPECT_TRUE(text->ShowBorder());
    EXPECT_EQ(text->BorderColor(), 0xFF000000u);
    // Background settings not in the element stay as a new item has them.
    EXPECT_FALSE(text->ShowBackground());
    EXPECT_EQ(text->BackgroundColor(), 0xC8FFFFFFu);
    EXPECT_EQ(text->Text(), QStringLiteral("Hi"));
    EXPECT_EQ(text->Font(), QStringLiteral("Sans"));
    EXPECT_EQ(text->FontSize(), 12);
    EXPECT_EQ(text->FontStyles(), trv::fsBold | trv::fsItalic);
    EXPECT_EQ(text->TextAlign(), taCenter);
    // Compared as a signed number to match the text in the element; the bits are 0xFFFF0000,
    // opaque red.
    EXPECT_EQ(int32_t(text->Color()), -65536);
}

// Runs a table of layers through ReadLayer and checks both the error text and how many items
// remain. An unknown type, including a known one in the wrong case, is passed over and the
// rectangle after it is still read. An item that fails ends the reading: in "no align" the
// rectangle before it stays and the one after it never arrives, so the count is 1 and not 2.
TEST_F(ObjectPersistTest, UnknownKindsAreSkippedAndAFailingItemEndsTheLayer)
{
    const QString rect = QStringLiteral("<object type=\"RECTANGLE\" %1/>").arg(kCommon);
    struct Case
    {
        const char* Name;
        QString Objects;
        // A null string stands for the usual 300,200. To leave the size out, a case must pass some
        // other attribute, as "no view size" does with x.
        QString ViewSize;
        int Read;          // items in the layer afterwards
        const char* Error; // empty: no failure
    } cases[] = {
        {"lower case", QStringLiteral("<object type=\"text\" %1/>").arg(kCommon) + rect, {}, 1, ""},
        {"image", QStringLiteral("<object type=\"IMAGE\" %1/>").arg(kCommon) + rect, {}, 1, ""},
        {"no align",
         rect +
             QStringLiteral("<object type=\"TEXT\" %1><text/><font/><fontSize>9</fontSize><fontStyles/>"
                            "<color>0</color></object>")
                 .arg(kCommon) +
             rect,
         {},
         1,
         "Required node missing"},
        {"no line colour",
         QStringLiteral("<object type=\"COMPASSROSE\" %1><lightColor>0</lightColor><darkColor>0</darkColor>"
                        "<fontColor>0</fontColor></object>")
             .arg(kCommon),
         {},
         0,
         "Missing required node"},
        {"no show-all",
         QStringLiteral("<object type=\"SHAPELEGEND\" %1/>").arg(kCommon),
         {},
         0,
         "Missing required node"},
        {"bad legend id",
         QStringLiteral(
             "<object type=\"LEGEND\" %1><layerId>nonsense</layerId><orientation>0</orientation></object>")
             .arg(kCommon),
         {},
         0,
         "'nonsense' is not a valid GUID value"},
        {"bad rect",
         QStringLiteral("<object type=\"RECTANGLE\" anchors=\"\" name=\"n\" visible=\"-1\" rect=\"1,2\"/>"),
         {},
         0,
         "String is not a valid Rect string"},
        {"bad view size", rect, QStringLiteral("viewSize=\"300\""), 0, "String is not a valid Size string"},
        {"no view size", rect, QStringLiteral("x=\"1\""), 0, "String is not a valid Size string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The layer is shared by all cases, so leftovers from the previous one would spoil the
        // count.
        while (Layer->Objects().Count())
            Layer->Objects().Delete(0);
        QDomDocument doc;
        const QDomElement data = DataElement(
            doc, c.Objects, c.ViewSize.isNull() ? QStringLiteral("viewSize=\"300,200\"") : c.ViewSize);
        try {
            TObjectMapLayerPersist().ReadLayer(*Archive, Layer, data);
            // Reached only when nothing was thrown, so it fails for a case that names an error.
            EXPECT_FALSE(*c.Error) << "no failure";
        } catch (const std::exception& e) {
            // A case without an error has an empty text here, so an unexpected exception fails the
            // comparison too.
            EXPECT_EQ(std::string(e.what()), c.Error);
        }
        // Checked after both outcomes. With a bad or absent view size the count is 0 although the
        // rectangle itself is well formed.
        EXPECT_EQ(Layer->Objects().Count(), c.Read);
    }
}

// Three legends cover an identity that is in the map, the word null, and a well-formed identity
// that no layer has. The last two read without an error and have no layer, unlike malformed text,
// which ends the read.
TEST_F(ObjectPersistTest, LegendFindsItsLayerByIdentityOrHasNone)
{
    // The square must be in the map before the read, since the legend is matched to it while
    // reading.
    TSquareLayer* square = AddSquare(TMapArea(0, 10, 10, 0), kRed);
    const QString id = square->LayerID().toString(QUuid::WithBraces);
    Read(QStringLiteral(
             "<object type=\"LEGEND\" %1><layerId>%2</layerId><orientation>1</orientation></object>"
             "<object type=\"LEGEND\" %1><layerId>null</layerId><orientation>0</orientation></object>"
             "<object type=\"LEGEND\" %1><layerId>%3</layerId><orientation>0</orientation></object>")
             .arg(kCommon, id, QUuid::createUuid().toString()));
    ASSERT_EQ(Layer->Objects().Count(), 3);
    auto* found = static_cast<TLegendObjectLayerItem*>(Layer->Objects()[0]);
    EXPECT_EQ(found->LegendLayer(), square);
    EXPECT_EQ(found->Orientation(), loVertical);
    EXPECT_EQ(static_cast<TLegendObjectLayerItem*>(Layer->Objects()[1])->LegendLayer(), nullptr);
    EXPECT_EQ(static_cast<TLegendObjectLayerItem*>(Layer->Objects()[2])->LegendLayer(), nullptr);
}

TEST_F(ObjectPersistTest, CompassRoseReadWithItsColoursIsDrawnInThem)
{
    // Again both decimal forms: 4294901760 is 0xFFFF0000, -16744448 is 0xFF008000 and 4278190335
    // is 0xFF0000FF.
    Read(QStringLiteral("<object type=\"COMPASSROSE\" %1><lightColor>4294901760</lightColor>"
                        "<darkColor>-16744448</darkColor><fontColor>4278190335</fontColor>"
                        "<lineColor>4278190080</lineColor></object>")
             .arg(kCommon));
    ASSERT_EQ(Layer->Objects().Count(), 1);
    auto* read = static_cast<TCompassRoseObjectLayerItem*>(Layer->Objects()[0]);
    EXPECT_EQ(read->LightColor(), 0xFFFF0000u);
    EXPECT_EQ(read->DarkColor(), 0xFF008000u);

    // A second rose is built by hand with the same colours, as the picture the read one must
    // equal. The layer owns it; the returned pointer is only borrowed.
    auto* made = Layer->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(Layer));
    made->SetLightColor(0xFFFF0000u);
    made->SetDarkColor(0xFF008000u);
    made->SetFontColor(0xFF0000FFu);
    made->SetLineColor(0xFF000000u);
    made->ReCreateCompassRoseVector();
    // Taking over the read rose's rectangle gives both pictures the same size, without which they
    // could not be equal.
    made->SetAnchorAdjustedRect(read->Rect());
    made->ReDrawCompassRose();
    // Two null images would compare equal, so an undrawn rose must be ruled out first.
    ASSERT_FALSE(read->Cache().isNull());
    // Both go to one format, because images of different formats do not compare equal.
    EXPECT_EQ(read->Cache().convertToFormat(QImage::Format_ARGB32),
              made->Cache().convertToFormat(QImage::Format_ARGB32));
    // A rose in the default colours looks different.
    auto* plain = Layer->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(Layer));
    plain->SetAnchorAdjustedRect(read->Rect());
    plain->ReDrawCompassRose();
    // Shows that the colours do change the drawing, so the equality above means something.
    EXPECT_NE(read->Cache().convertToFormat(QImage::Format_ARGB32),
              plain->Cache().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(ObjectPersistTest, WritingListsEveryKindButImagesInOrder)
{
    Layer->SetPreviousViewSize(QSize(360, 180));
    auto* rose = Layer->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(Layer));
    rose->SetAnchors(trv::akRight | trv::akTop);
    // Added second so that the expected list shows it left out with the order of the others
    // unchanged: six items go in, five elements come out.
    Layer->Objects().Add(std::make_unique<TImageObjectLayerItem>(Layer));
    Layer->Objects().Add(std::make_unique<TTextBoxObjectLayerItem>(Layer));
    Layer->Objects().Add(std::make_unique<TShapeLegendObjectLayerItem>(Layer))->SetShowAll(false);
    Layer->Objects().Add(std::make_unique<TLegendObjectLayerItem>(Layer));
    Layer->Objects().Add(std::make_unique<TRectangleObjectTypeItem>(Layer));
    QDomDocument doc;
    const QDomElement data = Written(doc);
    EXPECT_EQ(data.attribute(QStringLiteral("viewSize")), QStringLiteral("360,180"));
    QStringList types;
    for (QDomElement e = data.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        types << e.attribute(QStringLiteral("type"));
    EXPECT_EQ(types, (QStringList{"COMPASSROSE", "TEXT", "SHAPELEGEND", "LEGEND", "RECTANGLE"}));
    const QDomElement first = data.firstChildElement();
    // The vertical letter comes first, whatever the order of the flags.
    EXPECT_EQ(first.attribute(QStringLiteral("anchors")), QStringLiteral("TR"));
    EXPECT_EQ(first.firstChildElement(QStringLiteral("lineColor")).text(), QStringLiteral("4278190080"));
    QStringList attributes;
    const QDomNamedNodeMap map = first.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).nodeName();
    // The attribute map promises no order, so the names are sorted before the comparison.
    attributes.sort();
    EXPECT_EQ(attributes, (QStringList{"anchorData", "anchors", "bgColor", "borderColor", "locked", "name",
                                       "rect", "showBg", "showBorder", "type", "visible"}));
    // The search covers the whole subtree; there is one legend, and it was given no layer.
    EXPECT_EQ(data.elementsByTagName(QStringLiteral("layerId")).item(0).toElement().text(),
              QStringLiteral("null"));
    EXPECT_EQ(data.elementsByTagName(QStringLiteral("showAll")).item(0).toElement().text(),
              QStringLiteral("0"));

    // Read into an emptied layer, every item comes back in its kind.
    while (Layer->Objects().Count())
        Layer->Objects().Delete(0);
    // Reads the very element just written, so writer and reader are checked against each other.
    TObjectMapLayerPersist().ReadLayer(*Archive, Layer, data);
    ASSERT_EQ(Layer->Objects().Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Layer->Objects()[i]->GetObjectClassType(), types[i]);
    EXPECT_EQ(Layer->Objects()[0]->Anchors(), trv::akRight | trv::akTop);
}

TEST_F(ObjectPersistTest, KindPersistersRefuseOtherKindsAndLayers)
{
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("object"));
    // Lives on the stack and is not added to Layer, which therefore never owns it.
    TRectangleObjectTypeItem rect(Layer);
    for (const char* kind : {"COMPASSROSE", "TEXT", "SHAPELEGEND", "LEGEND"}) {
        SCOPED_TRACE(kind);
        const IObjectLayerTypeItemPersistPtr persist = TObjectLayerTypeItemPersistFactory::GetObject(kind);
        ASSERT_NE(persist, nullptr);
        EXPECT_THROW(persist->Write(&rect, node), trv::EArgumentException);
    }
    // Kinds are looked up with exact case, which is why a lower-case type is skipped when a layer
    // is read.
    EXPECT_EQ(TObjectLayerTypeItemPersistFactory::GetObject(QStringLiteral("Text")), nullptr);
    TSquareLayer* square = AddSquare(TMapArea(0, 10, 10, 0), kRed);
    EXPECT_THROW(TObjectMapLayerPersist().WriteLayer(*Archive, square, node, erpKeepExternal),
                 trv::EArgumentException);
}

} // namespace
