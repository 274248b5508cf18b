/*
 * Tests place names from file to pixel: reading pins out of XML lists and out of shapefiles paired
 * with a dBASE table, keeping the loaded files as a list of items, and painting the names as
 * callouts on a map. Helpers build the binary inputs byte by byte, so a test can spoil a single
 * property and leave the rest valid. The loading tests compare names and coordinates, or the exact
 * text of a refusal. The drawing tests paint over solid blue and read pixels back, with the
 * expected positions derived from the callout's measurements and the lat/lon projection.
 */
#include "skvPlaceNamePins.h"
#include "skvPlaceNamePinRenderer.h"
#include "skvPlaceNamePinsItem.h"

#include "TestSupport.h"
#include "dbfReader.h"
#include "gpnLayerManager.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"
#include "skTestHelpers.h"
#include "trvShapeFile.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

using namespace sk;

namespace {

// X is the longitude and Y the latitude, in the order a shapefile point stores them.
struct TPlace
{
    double X;
    double Y;
};

// Overwrites four bytes in place, so B must already reach Offset + 4; the append helpers below
// grow the array instead. A shapefile mixes both byte orders: file code, lengths and record
// numbers are big-endian, the rest little-endian.
void PutBig32(QByteArray& B, int Offset, int32_t V)
{
    qToBigEndian<int32_t>(V, B.data() + Offset);
}

void AppendLittle32(QByteArray& B, int32_t V)
{
    char Bytes[4];
    qToLittleEndian<int32_t>(V, Bytes);
    B.append(Bytes, 4);
}

void AppendDouble(QByteArray& B, double V)
{
    char Bytes[8];
    qToLittleEndian<double>(V, Bytes);
    B.append(Bytes, 8);
}

// A ".shp" of the given type holding one point record per place, numbered
// from 1.
QByteArray ShpBytes(int32_t ShapeType, const std::vector<TPlace>& Places)
{
    // The main header is 100 bytes. The fields not set here, the bounding box among them, stay
    // zero.
    QByteArray B(100, '\0');
    PutBig32(B, 0, 9994);
    qToLittleEndian<int32_t>(1000, B.data() + 28);
    qToLittleEndian<int32_t>(ShapeType, B.data() + 32);
    int32_t No = 0;
    for (const TPlace& P : Places) {
        QByteArray Head(8, '\0');
        // A record header is two big-endian numbers: the record's number, then its content length.
        // The 20 bytes counted are 4 for the type and 8 for each coordinate.
        PutBig32(Head, 0, ++No);
        PutBig32(Head, 4, 10); // 20 bytes of content, in 16-bit words
        B += Head;
        // The record's own type is fixed at 1, a point, whatever ShapeType the file header
        // declares. The one caller that passes another type passes no places, so the two do not
        // disagree.
        AppendLittle32(B, 1);
        AppendDouble(B, P.X);
        AppendDouble(B, P.Y);
    }
    // The file length can be set only once the records are in, and it too counts 16-bit words:
    // three places give 100 + 3 * 28 = 184 bytes, so 92.
    PutBig32(B, 24, int32_t(B.size() / 2));
    return B;
}

// A table with one character column; a record whose text starts with "*"
// is marked deleted (the mark is not part of the value).
QByteArray DbfBytes(const QByteArray& Column, const QList<QByteArray>& Rows)
{
    const int Width = 16;
    QByteArray B(32, '\0');
    B[0] = 3;
    // Counts deleted rows too, because they still take up a record in the table.
    qToLittleEndian<int32_t>(int32_t(Rows.size()), B.data() + 4);
    // Header length: 32 bytes of table header, 32 for the one field and 1 for the '\r' that ends
    // the field list. The record length after it is the deletion mark plus the 16 characters.
    qToLittleEndian<uint16_t>(32 + 32 + 1, B.data() + 8);
    qToLittleEndian<uint16_t>(1 + Width, B.data() + 10);
    QByteArray Field(32, '\0');
    // Replaces as many bytes as Column has, which keeps the descriptor at 32 bytes. The name must
    // end before byte 11, where the field type goes.
    Field.replace(0, Column.size(), Column);
    Field[11] = 'C';
    Field[16] = char(Width);
    B += Field;
    B += '\r';
    for (const QByteArray& Row : Rows) {
        const bool Deleted = Row.startsWith('*');
        B += Deleted ? '*' : ' ';
        // Pads or cuts to exactly 16 characters: "Wellington" gets 6 spaces. A row of another
        // length would shift the records after it.
        B += (Deleted ? Row.mid(1) : Row).leftJustified(Width, ' ', true);
    }
    B += '\x1a';
    return B;
}

// A failed ASSERT returns from this helper but not from the calling test, which then goes on
// without the file. The file is closed on return, so its content is on disk before a test loads
// it.
void WritePinFile(const QString& Name, const QByteArray& Data)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Name.toStdString();
    F.write(Data);
}

QStringList PinNames(const TPlaceNamePins& Pins)
{
    QStringList Names;
    for (const auto& P : Pins.Pins())
        Names << P->Name();
    return Names;
}

// The order matters: the tests give their table rows in this order, and a name belongs to the
// point at the same index.
const std::vector<TPlace> kTowns{{174.78, -41.29}, {172.64, -43.53}, {170.50, -45.87}};

} // namespace

TEST(PlaceNamePins, ReadsAnXmlPinList)
{
    TPlaceNamePins Pins;
    // The comment and the "other" element are passed over, which leaves two pins; the second has
    // no name and must read as an empty one.
    Pins.LoadXmlText(QStringLiteral("<peaks><pin lat=\"-39.28\" lon=\"175.57\" name=\"Ruapehu\"/>"
                                    "<!-- a note --><other lat=\"1\" lon=\"2\"/>"
                                    "<pin lat=\"-43.595\" lon=\"170.142\"/></peaks>"));
    ASSERT_EQ(Pins.Count(), 2);
    EXPECT_EQ(Pins.Pins()[0]->Name(), QStringLiteral("Ruapehu"));
    // Compared with long double literals. Where long double is wider than double, a value that had
    // passed through a double would not equal -39.28L.
    EXPECT_EQ(Pins.Pins()[0]->Latitude(), -39.28L);
    EXPECT_EQ(Pins.Pins()[0]->Longitude(), 175.57L);
    EXPECT_EQ(Pins.Pins()[1]->Name(), QString());
    EXPECT_EQ(Pins.Pins()[1]->Latitude(), -43.595L);

    // A pin without a latitude fails the conversion.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EConvertError>(
        [&] { Pins.LoadXmlText(QStringLiteral("<r><pin lon=\"1\" name=\"x\"/></r>")); },
        "'' is not a valid floating point value"));
    // The numbers are read with "." whatever the user's format.
    trv::TFormatSettingsGuard Guard;
    trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
    Pins.LoadXmlText(QStringLiteral("<r><pin lat=\"-1.5\" lon=\"2.25\"/></r>"));
    EXPECT_EQ(Pins.Pins()[0]->Longitude(), 2.25L);
}

// Pins below the root's children would not be shown: the list does not
// read, and says where they are, as for a pin that does not read.
TEST(PlaceNamePins, PinsBelowTheRootsChildrenAreNotRead)
{
    const struct
    {
        const char* What;
        const char* Xml;
        int Line;
    } cases[] = {
        {"a pin inside another element", "<r><pin lat='1' lon='2'/>\n<g><pin lat='1' lon='2'/></g></r>", 2},
        {"the whole list one level deeper", "<d>\n\n<r><pin lat='1' lon='2'/></r></d>", 3},
        {"a pin as the root", "<pin lat='1' lon='2'/>", 1},
    };
    for (const auto& c : cases) {
        TPlaceNamePins Pins;
        // One good pin is loaded first, so the count of 0 at the end shows that a failed load
        // empties the list instead of keeping the earlier pins. The first case also has a valid
        // pin ahead of the misplaced one, and that must not remain either.
        Pins.LoadXmlText(QStringLiteral("<r><pin lat='1' lon='2'/></r>"));
        EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::Exception>(
            [&] { Pins.LoadXmlText(QString::fromUtf8(c.Xml)); },
            QStringLiteral("Place names: a pin is not directly inside the root element (line %1)")
                .arg(c.Line)))
            << c.What;
        EXPECT_EQ(Pins.Count(), 0) << c.What;
    }
}

// A country's place names may run to tens of thousands: the pins are read
// straight from the stream, past what a document read whole may make.
TEST(PlaceNamePins, ReadsAPinListOfTwentyThousandPins)
{
    QByteArray Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<names>\n";
    // The first arg fills both %1 markers, so the last pin, 19999 with 19999 % 5 = 4, lies at
    // -44.5 and 174.25.
    for (int I = 0; I < 20000; ++I)
        Xml += QStringLiteral("  <pin lat=\"-4%1.5\" lon=\"17%1.25\" name=\"Place %2\"/>\n")
                   .arg(I % 5)
                   .arg(I)
                   .toUtf8();
    Xml += "</names>\n";
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("Names.xml"));
    WritePinFile(File, Xml);
    TPlaceNamePins Pins;
    Pins.LoadFromFile(File);
    // Fatal on a wrong count, since index 19999 is read next.
    ASSERT_EQ(Pins.Count(), 20000);
    EXPECT_EQ(Pins.Pins()[19999]->Name(), QStringLiteral("Place 19999"));
    EXPECT_EQ(Pins.Pins()[19999]->Latitude(), -44.5L);
    EXPECT_EQ(Pins.Pins()[19999]->Longitude(), 174.25L);
}

// The extension picks the reader without regard to case, and the file name without it becomes the
// list's name. One object loads three files in turn, so each load must replace the pins of the one
// before; an unknown extension gives a named, empty list and no error.
TEST(PlaceNamePins, LoadsEitherFormFromFilesByExtension)
{
    QTemporaryDir Dir;
    const QString P = Dir.path() + "/";
    WritePinFile(P + "Towns.SHP", ShpBytes(1, kTowns));
    // The column is still found although it is written in lower case with spaces around it, and
    // the spaces around "Christchurch" are trimmed from the value.
    WritePinFile(P + "Towns.dbf", DbfBytes(" city ", {"Wellington", "  Christchurch ", "Dunedin"}));
    WritePinFile(P + "Peaks.XML", "<?xml version=\"1.0\"?><names><pin lat=\"-39.28\" lon=\"175.57\" "
                                  "name=\"Ruapehu\"/></names>");
    WritePinFile(P + "notes.txt", "nothing");

    TPlaceNamePins Pins;
    Pins.LoadFromFile(P + "Towns.SHP");
    EXPECT_EQ(Pins.Name(), QStringLiteral("Towns"));
    EXPECT_EQ(PinNames(Pins), QStringList({"Wellington", "Christchurch", "Dunedin"}));
    EXPECT_EQ(double(Pins.Pins()[1]->Longitude()), 172.64);
    EXPECT_EQ(double(Pins.Pins()[1]->Latitude()), -43.53);

    Pins.LoadFromFile(P + "Peaks.XML");
    EXPECT_EQ(Pins.Name(), QStringLiteral("Peaks"));
    EXPECT_EQ(PinNames(Pins), QStringList({"Ruapehu"}));

    Pins.LoadFromFile(P + "notes.txt");
    EXPECT_EQ(Pins.Name(), QStringLiteral("notes"));
    EXPECT_EQ(Pins.Count(), 0);
}

// Here the shapefile's extension is lower case and the table's upper case, the reverse of the test
// above. On a case-sensitive file system a name built by swapping the extension would miss the
// table.
TEST(PlaceNamePins, FindsTheTableWhateverTheCaseOfItsExtension)
{
    QTemporaryDir Dir;
    const QString P = Dir.path() + "/";
    WritePinFile(P + "Towns.shp", ShpBytes(1, kTowns));
    WritePinFile(P + "Towns.DBF", DbfBytes("CITY", {"Wellington", "Christchurch", "Dunedin"}));
    TPlaceNamePins Pins;
    Pins.LoadFromFile(P + "Towns.shp");
    EXPECT_EQ(Pins.Count(), 3);
}

// Rows and shapes are paired by position, and a deleted row still uses up its position. With the
// middle row deleted, Dunedin must stay at 170.50 and not move up to Christchurch's 172.64. A
// shape past the end of a short table gets no pin.
TEST(PlaceNamePins, ADeletedRecordDropsItsPinAndLeavesTheOthersOnTheirPlaces)
{
    struct TCase
    {
        const char* What;
        QList<QByteArray> Rows;
        QStringList Names;
        std::vector<double> Longitudes;
    };
    const std::vector<TCase> Cases{
        {"deleted middle",
         {"Wellington", "*Christchurch", "Dunedin"},
         {"Wellington", "Dunedin"},
         {174.78, 170.50}},
        {"deleted first",
         {"*Wellington", "Christchurch", "Dunedin"},
         {"Christchurch", "Dunedin"},
         {172.64, 170.50}},
        {"table too short", {"Wellington", "Christchurch"}, {"Wellington", "Christchurch"}, {174.78, 172.64}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        QByteArray Shp = ShpBytes(1, kTowns);
        // Declared before the reader that is given its address, so it outlives that reader, and
        // opened before the reader is built on it.
        QBuffer Table;
        Table.setData(DbfBytes("City", C.Rows));
        ASSERT_TRUE(Table.open(QIODevice::ReadOnly));
        QTemporaryDir Dir;
        WritePinFile(Dir.path() + "/t.shp", Shp);
        const auto ShpFile = trv::TShpFile::LoadFromFile(Dir.path() + "/t.shp");
        trv::TDBFReader Reader(&Table);
        TPlaceNamePins Pins;
        Pins.LoadShapeData(ShpFile.get(), &Reader);
        EXPECT_EQ(PinNames(Pins), C.Names);
        std::vector<double> Lons;
        for (const auto& Pin : Pins.Pins())
            Lons.push_back(double(Pin->Longitude()));
        EXPECT_EQ(Lons, C.Longitudes);
    }
}

TEST(PlaceNamePins, RefusesWhatIsNotAPlaceNameShapefile)
{
    QTemporaryDir Dir;
    const QString P = Dir.path() + "/";
    WritePinFile(P + "lonely.shp", ShpBytes(1, kTowns));
    // Type 5 is the shapefile type for polygons. The table beside it has a proper City column, so
    // the shape type alone is left to be refused, and with no records it has to be seen in the
    // header.
    WritePinFile(P + "areas.shp", ShpBytes(5, {}));
    WritePinFile(P + "areas.dbf", DbfBytes("City", {}));
    WritePinFile(P + "towns.shp", ShpBytes(1, kTowns));
    // The table has its three rows but its column is called "Town"; the names are looked for under
    // "City".
    WritePinFile(P + "towns.dbf", DbfBytes("Town", {"a", "b", "c"}));

    TPlaceNamePins Pins;
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::Exception>(
        [&] { Pins.LoadFromFile(P + "lonely.shp"); },
        "The specified shape file is missing a corresponding DBF file"));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::Exception>([&] { Pins.LoadFromFile(P + "areas.shp"); },
                                                           "The specified shape file must contain points"));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::Exception>(
        [&] { Pins.LoadFromFile(P + "towns.shp"); }, "The value column could not be found in the DBF file."));
    // Both files open well on their own, so each call below fails for its null argument, which the
    // message names.
    const auto Shp = trv::TShpFile::LoadFromFile(P + "towns.shp");
    trv::TDBFReader Reader(P + "towns.dbf");
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentNilException>(
        [&] { Pins.LoadShapeData(nullptr, &Reader); }, "ShpFile"));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentNilException>(
        [&] { Pins.LoadShapeData(Shp.get(), nullptr); }, "DBFReader"));

    // The list skips bad files and goes on with the next.
    WritePinFile(P + "good.xml", "<r><pin lat=\"1\" lon=\"2\" name=\"x\"/></r>");
    WritePinFile(P + "bad.xml", "<r><pin lat=");
    TPlaceNamePinsItemList List;
    // Bad files stand before and after the good one, so a failure must neither end the loop nor
    // drop what was loaded earlier. A loaded item starts out hidden.
    List.LoadItems({P + "lonely.shp", P + "bad.xml", P + "good.xml", P + "areas.shp"});
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List[0].Name(), QStringLiteral("good"));
    EXPECT_EQ(List[0].Pins().Count(), 1);
    EXPECT_FALSE(List[0].Visible());
}

TEST(PlaceNamePinsItem, SendsOneNoticePerChangeAndSurvivesARaisingCallback)
{
    auto Pins = std::make_unique<TPlaceNamePins>();
    Pins->SetName("Towns");
    TPlaceNamePinsItem Item(std::move(Pins));
    EXPECT_EQ(Item.Name(), QStringLiteral("Towns"));
    std::vector<std::string> Log;
    // This callback logs first and then throws, so the log shows both that it ran and that the one
    // after it was still called.
    const trv::TEventSubscription ChangedSub = Item.OnChanged().Add([&](TPlaceNamePinsItem*) {
        Log.push_back("first");
        throw std::runtime_error("boom");
    });
    const trv::TEventSubscription ChangedSub2 = Item.OnChanged().Add(
        [&](TPlaceNamePinsItem* S) { Log.push_back(S == &Item ? "second" : "wrong sender"); });
    // The second call sets the value already held and sends nothing. That leaves two changes heard
    // by two callbacks, four entries in the order the callbacks were added.
    Item.SetVisible(true);
    Item.SetVisible(true);
    Item.SetVisible(false);
    EXPECT_EQ(Log, (std::vector<std::string>{"first", "second", "first", "second"}));
}

namespace {

QImage Canvas(const QColor& Fill)
{
    QImage Image(240, 240, QImage::Format_ARGB32);
    Image.fill(Fill);
    return Image;
}

} // namespace

TEST(PlaceNamePinRenderer, TheCalloutHasTheDesignedShape)
{
    // A name 40 pixels wide and 16 high at (100, 200).
    const QPolygonF O = TPlaceNamePinRenderer::CalloutOutline(100, 200, 40, 16);
    // The box is the name plus 4 pixels on each side, 48 by 24, standing on a pointer 8 high and
    // 16 wide. From the tip at (100, 200) the box's bottom is at 200 - 8 = 192, its top at 192 -
    // 24 = 168, and its sides at 100 - 20 - 4 = 76 and 124.
    EXPECT_EQ(O, QPolygonF({QPointF(100, 200), QPointF(92, 192), QPointF(76, 192), QPointF(76, 168),
                            QPointF(124, 168), QPointF(124, 192), QPointF(108, 192)}));
}

TEST(PlaceNamePinRenderer, DrawsAWhiteBoxAboveThePlaceAndTheNameInside)
{
    QImage Image = Canvas(QColor(0, 0, 255));
    QPainter P(&Image);
    P.setPen(QColor(255, 0, 0)); // the name is written in the canvas's colour
    gpn::TPin Pin;
    Pin.SetName("Wellington");
    gpn::TPinMapLayer Layer(gpn::TLayerManagerFactory::GetObject());
    TPlaceNamePinRenderer R;
    const QFont Font = TPlaceNamePinRenderer::NameFont(P.font());
    // Measured for the image as paint device, so the width and height match the text as it is
    // drawn there.
    const QFontMetrics M(Font, &Image);
    const double W = M.horizontalAdvance("Wellington");
    const double H = M.height();
    // Anchors that put the one-pixel outline on whole pixels.
    const double X = int(W) % 2 == 0 ? 120.5 : 120;
    const double Y = 200.5;
    QRectF Rect(1, 2, 3, 4);
    // The renderer reports false and leaves the rectangle as it was; the layer test below likewise
    // finds no render rectangles after painting.
    EXPECT_FALSE(R.RenderPin(P, Layer, Pin, gpn::TMapPoint(X, Y), Rect));
    EXPECT_EQ(Rect, QRectF(1, 2, 3, 4));
    P.end();

    const int Left = int(X - W / 2 - 4 - 0.5);
    // The 16 is the pointer's 8 pixels plus 4 of margin above and 4 below the text.
    const int Top = int(Y - 16 - H - 0.5);
    const int Right = int(X + W / 2 + 4 - 0.5);
    // Outline pixels are black; inside, white at alpha 180 over blue.
    EXPECT_EQ(Image.pixel(Left, Top + 2), qRgb(0, 0, 0));
    EXPECT_EQ(Image.pixel(Right, Top + 2), qRgb(0, 0, 0));
    EXPECT_EQ(Image.pixel(Left + 5, Top), qRgb(0, 0, 0));
    // White at alpha 180 over pure blue gives red 255 * 180 / 255 = 180 and leaves blue at 255.
    // The tolerance of 2 allows for rounding in the blend.
    const QColor Inside = Image.pixelColor(Left + 2, Top + 2);
    EXPECT_NEAR(Inside.red(), 180, 2);
    EXPECT_NEAR(Inside.blue(), 255, 2);
    // The pointer just above the place, and nothing below it.
    EXPECT_NEAR(Image.pixelColor(120, 196).red(), 180, 2);
    EXPECT_EQ(Image.pixel(120, 203), qRgb(0, 0, 255));
    EXPECT_EQ(Image.pixel(Left - 2, Top + 2), qRgb(0, 0, 255));

    // Red text somewhere in the text box, none above or left of it.
    const int TextX = int(std::nearbyint(X - W / 2 - 4 + 4));
    const int TextY = int(std::nearbyint(Y - 16 - H + 4));
    int Red = 0;
    for (int y = TextY; y < TextY + int(H); ++y)
        for (int x = TextX; x < TextX + int(W); ++x) {
            const QColor C = Image.pixelColor(x, y);
            // The fill has green near 180 and the outline has no red, so neither passes this test.
            // Pixels at the smoothed edges of letters may drop out, hence a low bound and no exact
            // count.
            if (C.red() > 200 && C.green() < 120)
                ++Red;
        }
    EXPECT_GT(Red, 20);
    // The text starts 4 pixels inside the box: the rows above it are only fill.
    for (int x = Left + 1; x < Right; ++x)
        EXPECT_NEAR(Image.pixelColor(x, Top + 2).red(), 180, 2) << x;
}

namespace {

// A lat/lon map of 360 x 180 pixels at scale 1 with a place-name pin layer.
struct TPinMap
{
    // The order of the members matters: the viewport points at World and the layer is given the
    // manager and the renderer, so each is declared after what it uses and destroyed before it.
    gpn::ILayerManagerPtr Manager = gpn::TLayerManagerFactory::GetObject();
    gpn::TWorld World{gpn::TLatLonWorldSystemFactory::GetObject()};
    gpn::TWorldViewport Viewport{&World};
    TPlaceNamePinRenderer Renderer;
    gpn::TPinMapLayer Layer{Manager};

    explicit TPinMap(const char* PinsXml)
    {
        // At scale 1 with no translation a pixel is (longitude + 180, 90 - latitude), so -100, -41
        // falls on (80, 131) and 60, 10 on (240, 80).
        Viewport.SetViewSize(QSize(360, 180));
        Viewport.SetScale(1);
        Viewport.SetTranslation(QPoint(0, 0));
        Layer.SetPinRenderer(&Renderer);
        TPlaceNamePins Names;
        Names.LoadXmlText(PinsXml);
        // Moves the pins out, leaving Names with empty pointers; it is not used again.
        for (auto& Pin : Names.Pins())
            Layer.Pins().push_back(std::move(Pin));
    }
    // The layer painted over blue.
    QImage Paint(gpn::TPinMapLayer& Pins)
    {
        QImage Image(360, 180, QImage::Format_ARGB32);
        Image.fill(QColor(0, 0, 255));
        QPainter P(&Image);
        Pins.Paint(World, Viewport, P);
        P.end();
        return Image;
    }
};

} // namespace

TEST(PlaceNamePinRenderer, APinLayerPutsEachCalloutTipOnItsPlace)
{
    TPinMap Map("<r><pin lat=\"-41\" lon=\"-100\" name=\"A\"/><pin lat=\"10\" lon=\"60\" name=\"B\"/></r>");
    const QImage Image = Map.Paint(Map.Layer);
    // Just above each tip the pointer is filled; just below it the map shows.
    for (const QPoint Place : {QPoint(80, 131), QPoint(240, 80)}) {
        SCOPED_TRACE(Place.x());
        EXPECT_NEAR(Image.pixelColor(Place.x(), Place.y() - 4).red(), 180, 2);
        EXPECT_EQ(Image.pixel(Place.x(), Place.y() + 2), qRgb(0, 0, 255));
    }
    EXPECT_TRUE(Map.Layer.RenderRects().empty());
}

// A view past 180 shows a name written west of 180 or east of it at its
// longitude a turn on: the tip at the pixel of 183.44 E.
TEST(PlaceNamePinRenderer, ANameEastOf180IsDrawnWhereAViewPastTheWorldsEdgeShowsIt)
{
    for (const char* Lon : {"-176.56", "183.44"}) {
        SCOPED_TRACE(Lon);
        TPinMap Map(QStringLiteral("<r><pin lat=\"-43.95\" lon=\"%1\" name=\"Waitangi\"/></r>")
                        .arg(QLatin1String(Lon))
                        .toUtf8()
                        .constData());
        // The view is 360 pixels wide, so at 4 pixels a degree it shows 90 degrees, 135 to 225,
        // and the world's edge runs through its middle. The name lies 3.44 degrees east of the
        // centre, 13.76 pixels to the right of it.
        Map.Viewport.SetScale(4);
        Map.Viewport.SetCenter(gpn::TMapPoint(180, -44));
        const QImage Image = Map.Paint(Map.Layer);
        // The world's west edge lies at the translation, 4 pixels a degree.
        const QPoint T = Map.Viewport.Translation();
        const QPoint Tip(int(std::floor((183.44 + 180) * 4 + T.x())),
                         int(std::floor((90 + 43.95) * 4 + T.y())));
        EXPECT_NEAR(Image.pixelColor(Tip.x(), Tip.y() - 4).red(), 180, 2);
        EXPECT_EQ(Image.pixel(Tip.x(), Tip.y() + 2), qRgb(0, 0, 255));
    }
}

TEST(PlaceNamePinRenderer, PinsFarOffTheMapAreSkipped)
{
    TPinMap Map("<r><pin lat=\"10\" lon=\"1e12\" name=\"East\"/>"
                "<pin lat=\"10\" lon=\"-1e12\" name=\"West\"/>"
                "<pin lat=\"1e12\" lon=\"60\" name=\"North\"/>"
                "<pin lat=\"-41\" lon=\"-100\" name=\"A\"/></r>");
    // Added directly to the layer, after the four pins read from XML, so "A" keeps index 3 for the
    // comparison below.
    for (const double Inf : {HUGE_VAL, -HUGE_VAL}) {
        auto Pin = std::make_unique<gpn::TPin>();
        Pin->SetName("Nowhere");
        Pin->SetLatitude(10);
        Pin->SetLongitude(Inf);
        Map.Layer.Pins().push_back(std::move(Pin));
    }
    const QImage Image = Map.Paint(Map.Layer);
    // The one pin on the map is drawn as it is alone; nothing else is.
    EXPECT_NEAR(Image.pixelColor(80, 131 - 4).red(), 180, 2);
    gpn::TPinMapLayer One(Map.Manager);
    One.SetPinRenderer(&Map.Renderer);
    // The layer owns its pins, so the second layer gets a copy. Comparing whole images then shows
    // that the far pins left no stray pixel, which single samples could miss.
    One.Pins().push_back(std::make_unique<gpn::TPin>(*Map.Layer.Pins()[3]));
    EXPECT_EQ(Image, Map.Paint(One));
}

TEST(PlaceNamePins, LoadsTheSampleBaseDataNames)
{
    const QJsonObject Base = sktest::SampleManifest().value("base").toObject();
    const QString Folder = Base.value("folder").toString() + "/names/";
    QStringList Files;
    for (const QJsonValue V : Base.value("names").toArray())
        Files << Folder + V.toString();
    // The manifest's order is the order of loading, and the checks below rely on Peaks coming
    // first and Towns second.
    ASSERT_EQ(Files.size(), 2);
    TPlaceNamePinsItemList List;
    List.LoadItems(Files);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List[0].Name(), QStringLiteral("Peaks"));
    EXPECT_EQ(List[0].Pins().Pins()[0]->Name(), QStringLiteral("Aoraki / Mount Cook"));
    EXPECT_EQ(List[1].Name(), QStringLiteral("Towns"));
    const auto& Towns = List[1].Pins().Pins();
    ASSERT_GE(Towns.size(), 2u);
    EXPECT_EQ(Towns[1]->Name(), QStringLiteral("Wellington"));
    EXPECT_EQ(double(Towns[1]->Longitude()), 174.78);
    EXPECT_EQ(double(Towns[1]->Latitude()), -41.29);
}
