/*
 * Saves maps as document archives, reads them back and compares the two by layers, settings and
 * rendered pixels. The fixture fills a map, writes it, loads the file into a fresh map and
 * compares both once their background renders have arrived. Other tests build archives by hand
 * from a manifest and raw entries, to tell apart documents refused as a whole, layers skipped with
 * a recorded cause and layers left out without one. Several tests reach layers and decorations by
 * index, so they depend on the order in which the fixture adds them. Tests that change the number
 * format or the working folder restore it through guard objects.
 */
#include "ExploreImage.h"
#include "MapControlFixture.h"
#include "TestXmlDocs.h"
#include "gpnSampleData.h"

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnBufferedMapLayer.h"
#include "gpnColorClassCalculator.h"
#include "gpnCompassRoseObject.h"
#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnIdrisiMapLayerPersist.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnLayerFactory.h"
#include "gpnLayerKinds.h"
#include "gpnLegendObject.h"
#include "gpnMapDoc.h"
#include "gpnObjectMapLayer.h"
#include "gpnPinMapLayer.h"
#include "gpnRectangleObject.h"
#include "gpnRulersMapLayer.h"
#include "gpnShapeFileLayer.h"
#include "gpnShapeLegend.h"
#include "gpnTextBoxObject.h"
#include "gpnVectorFileLayer.h"

#include "TestSupport.h"
#include "TestZipFiles.h"
#include "idVectorFile.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"
#include "trmVariableTypes.h"
#include "trvGR32Utils.h"
#include "trvGradient.h"
#include "trvShapeFile.h"
#include "trvSysUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace gpn;
using namespace gpntest;
using trv::Color32;

namespace {

// Compared exactly, case included: a document with this name in upper case is refused. The default
// manifest attributes spell the same text out, so the two must change together.
const QString kDocType = QStringLiteral("ForecastDeskMap");

// Four cells by two over ten degrees of longitude from West.
std::unique_ptr<idl::TAbstractImage> GridImage(double West)
{
    // Each cell is 2.5 degrees wide and 5 high. The maps use West values of 130, 145 and 160,
    // which keeps the rasters from overlapping, so each one shows in the pixel comparison.
    const idl::TImageHeader header = LatLonGridHeader(West, West + 10, -30, -20, 4, 2);
    // The empty file name makes this an image in memory, with no file a document could link to.
    auto image = std::make_unique<idl::TRealImage>(QString(), &header);
    const float cells[] = {1, 3, 5, 7, 9, 2, -9999, 8};
    for (int i = 0; i < 8; ++i)
        image->BufferWrite(i, cells[i]);
    return image;
}

QByteArray HeaderBytes(const idl::TImageHeader& Header)
{
    // Gives the header in the form an archive entry holds, for archives put together by hand.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Header.SaveToStream(buffer);
    return buffer.data();
}

ILayerFactoryPtr ReaderLayerFactory()
{
    // A new factory for each call, with a creator for the point layer registered on top of the
    // defaults. The reader leaves out an entry whose kind its factory cannot make, so the point
    // layers of these documents depend on this.
    const ILayerFactoryPtr factory = TLayerFactory::GetObject();
    TLayerFactory::PopulateDefault(factory);
    factory->Register(QStringLiteral("InfoQueryPointLayer"),
                      TCreateLayerAnonFunc([](const ILayerManagerPtr& M) -> std::unique_ptr<TBaseMapLayer> {
                          return std::make_unique<TInfoQueryPointLayer>(M);
                      }));
    return factory;
}

IMapDocLayerPersistFactoryPtr DefaultPersists()
{
    // A registry of its own for each call, so a test can register into it without changing the
    // shared singleton.
    const IMapDocLayerPersistFactoryPtr persists = TMapDocLayerPersistFactory::GetObject();
    TMapDocLayerPersistFactory::PopulateDefault(persists);
    return persists;
}

// An archive holding exactly the given entries ("folder", "name", bytes).
struct TEntry
{
    // Item is the folder within the archive and Name the entry in it. The manifest has an empty
    // Item, which a zip written by another tool holds as "_meta/manifest".
    QString Item, Name;
    QByteArray Data;
};
void WriteArchive(const QString& FileName, const std::vector<TEntry>& Entries)
{
    TMapDocResourcePersist archive(FileName, pmWrite);
    for (const TEntry& e : Entries)
        archive.Write(e.Item, e.Name, e.Data);
    // Comes last, once each entry is in.
    archive.Commit();
}

// A null RootAttributes asks for the default attributes, while an empty string that is not null
// would be used as it is. Both texts go in through one arg() call, which replaces in a single
// pass, so a "%2" inside the attributes would not be filled in by mistake.
QByteArray Manifest(const QString& Layers, const QString& RootAttributes = QString())
{
    const QString attributes =
        RootAttributes.isNull() ? QStringLiteral("version=\"1\" docTypeID=\"ForecastDeskMap\" mapTitle=\"T\" "
                                                 "zoomScale=\"2\" center=\"10.000,5.000\" refsystem=\"null\"")
                                : RootAttributes;
    return QStringLiteral("<?xml version=\"1.0\"?><mapDoc %1><layers>%2</layers><specialLayers/></mapDoc>")
        .arg(attributes, Layers)
        .toUtf8();
}

// Serves as the layer's id in the manifest and also as the archive folder of its embedded entries.
// The reader finds header and cells through that match.
const QString kLayerId = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

// Data is the part that says where the cells come from and goes in before the opacity. Nothing is
// escaped, so Name and Data must already be valid XML.
QString IdrisiEntry(const QString& Data, const QString& Name = QStringLiteral("Grid"))
{
    return QStringLiteral(
               "<layer type=\"IdrisiMapLayer\" id=\"%1\" name=\"%2\" visible=\"-1\" refsystem=\"latlon\" "
               "area=\"0,0,1,1\"><attributes/><data><datatype>REAL</datatype>%3<opacity>255</opacity>"
               "</data></layer>")
        .arg(kLayerId, Name, Data);
}

class MapDocTest : public ::testing::Test
{
protected:
    void SetUp() override { gpntest::RegisterExploreImage(); }

    // A map without a window: the control and the manager holding its layers. Members are
    // destroyed in reverse order, so the control goes before the manager it was given.
    struct TMap
    {
        ILayerManagerPtr Manager = TLayerManagerFactory::GetObject();
        std::unique_ptr<TGeoPaneControl> Control = std::make_unique<TGeoPaneControl>();

        TMap()
        {
            // Saved and loaded maps share this size, which the pixel comparison needs. The
            // positions of the decorations are chosen to lie within 360 by 180.
            Control->resize(360, 180);
            Control->SetLayerManager(Manager);
            // A viewport is created just when setting the manager has not already led to one,
            // since the tests set scale and centre on it directly.
            if (!Control->Viewport())
                Control->CreateWorldAndViewport(TLatLonWorldSystemFactory::GetObject());
        }
        // The map once every buffered layer's render of this view arrived.
        QImage Settled() const
        {
            auto paint = [&] {
                QImage image(Control->size(), QImage::Format_ARGB32);
                image.fill(Qt::white);
                QPainter painter(&image);
                Control->PaintMap(painter);
                return image;
            };
            paint();
            const bool arrived = trvtest::PumpUntil([&] {
                for (TBaseMapLayer* layer : Manager->GetLayers().ToVector())
                    if (auto* buffered = dynamic_cast<TBufferedMapLayer*>(layer)) {
                        // A layer is ready when it is not rendering and its bitmap covers exactly
                        // the area now visible. A bitmap of an earlier view has another MapArea,
                        // so it keeps the wait going. Layers without a buffer are ready at once.
                        const TBufferedBitmap* b = buffered->BufferedBitmap();
                        if (buffered->IsRendering() || !b ||
                            !b->MapArea.Equals(Control->Viewport()->GetVisibleMapArea()))
                            return false;
                    }
                return true;
            });
            // A fatal assertion cannot be used in a function that returns a value, so after a
            // timeout the image is still painted and returned.
            EXPECT_TRUE(arrived);
            return paint();
        }
        // Gives "class:name" in layer order, for example "TInfoQueryPointLayer:signed", so one
        // list comparison covers kind, name and order.
        QStringList LayerKinds() const
        {
            QStringList kinds;
            for (TBaseMapLayer* layer : Manager->GetLayers().ToVector())
                kinds << layer->ClassName() + QLatin1Char(':') + layer->LayerName();
            return kinds;
        }
    };

    // Image and calculator are set before Render(), as the picture is made from both. The list
    // owns the layer; the returned pointer is for further settings and must not be deleted.
    TIdrisiMapLayer* AddRaster(TMap& Map, std::unique_ptr<idl::TAbstractImage> Image,
                               const IBaseColorCalculatorPtr& Calc, const QString& Name)
    {
        auto layer = std::make_unique<TIdrisiMapLayer>(Map.Manager);
        layer->SetImage(std::move(Image));
        layer->SetColorCalc(Calc);
        layer->SetLayerName(Name);
        layer->Render();
        return Map.Manager->GetLayers().Add(std::move(layer));
    }

    // Every layer kind and decoration the documents hold.
    void FillMap(TMap& Map)
    {
        // Other tests use these positions. Layers: 0 gradient, 1 palette, 2 classes, 3 coastline,
        // 4 islands, 5 track, 6 points, 7 pins. Decorations: 0 compass rose, 1 text box, 2 shape
        // key, 3 legend, 4 frame. A new layer or decoration in between shifts the indices, and the
        // pins must stay last because the comparison drops the last name.
        Map.Manager->SetTitle(QStringLiteral("Rain outlook"));
        auto* gradient = AddRaster(
            Map, GridImage(130),
            TGradientColorCalculatorFactory::GetObject(
                0, 10, trv::TGradientFactory::GetObject({Color32(0, 0, 255), Color32(255, 255, 0)})),
            QStringLiteral("Gradient"));
        // A value other than the 255 of the hand-written entries, and a climate variable, so that
        // the test can see both come back and not just defaults.
        gradient->SetOpacity(180);
        gradient->SetClimateVariable(trv::TNullable<trm::TClimateVariable>(trm::cvTMax));
        AddRaster(Map, GridImage(145),
                  TBasicPaletteColorCalculatorFactory::GetObject(
                      trv::TValueRange::Create(0, 10),
                      {{"none", 0}, {"a", Color32(200, 0, 0)}, {"b", Color32(0, 150, 0)}}, true),
                  QStringLiteral("Palette"));
        // Saved to a file and opened from it: kept as a link.
        auto classes = TColorClassCalculatorFactory::GetObject(
            TColorClassArray{{"Low", 0, 4.5f, Color32(90, 0, 90)}, {"High", 4.5f, 10, Color32(0, 90, 90)}});
        const QString gridFile = Dir.filePath(QStringLiteral("linked.rst"));
        // Exists to export the grid and is never added to the map. The layer that is added holds
        // the image opened from the written file and therefore knows a file name.
        TIdrisiMapLayer probe(Map.Manager);
        probe.SetImage(GridImage(160));
        probe.ExportIdrisiImage(gridFile);
        AddRaster(Map, idl::TGenericImage::Open(gridFile, true), classes, QStringLiteral("Classes"));

        for (const char* name : {"coastline.shp", "islands_nztm.shp"}) {
            auto shapes = std::make_unique<TShapeFileLayer>(Map.Manager);
            shapes->SetColor(Color32(200, 0, 0));
            shapes->SetShpFile(TShapeFileLayer::LoadShpFile(SampleShapes() + QLatin1String(name)));
            shapes->SetLayerName(QLatin1String(name));
            Map.Manager->GetLayers().Add(std::move(shapes));
        }

        // Written to a file and opened again, like the linked raster, so that the track's vector
        // has a file a document can refer to.
        idl::TVector vector(trm::ltLine);
        // The feature's value and its number of points appear as "1.00 3" at the start of the
        // embedded vector data, which another test checks literally.
        auto feature = std::make_unique<idl::TFeature>(1.0f);
        for (const QPointF& p : {QPointF(150, -35), QPointF(160, -45), QPointF(165, -40)})
            feature->AddPoint(float(p.x()), float(p.y()));
        vector.AddFeature(std::move(feature));
        const QString vectorFile = Dir.filePath(QStringLiteral("track.vct"));
        vector.SaveToFile(vectorFile);
        auto track = std::make_unique<TVectorFileLayer>(Map.Manager);
        track->SetColor(Color32(0, 0, 200));
        track->SetVectorFile(idl::TVector::Open(vectorFile));
        track->SetLayerName(QStringLiteral("Track"));
        Map.Manager->GetLayers().Add(std::move(track));

        auto points = std::make_unique<TInfoQueryPointLayer>(Map.Manager);
        points->Points().Add(
            std::make_unique<TInfoQueryPoint>(nullptr, TMapPoint(174.8, -41.3), Color32(0, 200, 0)));
        points->Points().Add(
            std::make_unique<TInfoQueryPoint>(nullptr, TMapPoint(150.5, -33.2), Color32(200, 0, 200)));
        points->Points()[1]->SetPointLabel(QStringLiteral("Sydney"));
        points->SetLayerName(QStringLiteral("Points"));
        Map.Manager->GetLayers().Add(std::move(points));

        // Pins have no persister: left out.
        Map.Manager->GetLayers().Add(std::make_unique<TPinMapLayer>(Map.Manager));

        // Rulers and decorations live in special layers that the control itself makes, so they are
        // fetched from it and are not added to the layer list.
        TRulerMapLayer* rulers = Map.Control->SpecialRulersLayer();
        rulers->Add(std::make_unique<TRulerItem>(TRulerItem{-37.25, Color32(255, 0, 0), roVertical}));
        rulers->Add(std::make_unique<TRulerItem>(TRulerItem{171.5, Color32(0, 0, 255), roHorizontal}));

        TObjectMapLayer* objects = Map.Control->SpecialObjectLayer();
        auto* rose = objects->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(objects));
        rose->SetLightColor(Color32(250, 200, 0));
        rose->SetDarkColor(Color32(0, 90, 0));
        rose->SetLineColor(Color32(0, 0, 160));
        rose->ReCreateCompassRoseVector();
        rose->SetAnchorAdjustedRect(MakeRect(4, 100, 64, 160));
        auto* text = objects->Objects().Add(std::make_unique<TTextBoxObjectLayerItem>(objects));
        text->SetText(QStringLiteral("Outlook"));
        text->SetFontStyles(trv::fsBold);
        text->SetAnchorAdjustedRect(MakeRect(250, 4, 350, 30));
        text->SetShowBackground(true);
        auto* key = objects->Objects().Add(std::make_unique<TShapeLegendObjectLayerItem>(objects));
        key->SetShowAll(true);
        key->SetAnchorAdjustedRect(MakeRect(250, 40, 350, 90));
        // The legend refers to the gradient layer of this map. A loaded legend has to point to the
        // gradient of the loaded map, which the first test checks by comparing pointers.
        objects->Objects()
            .Add(std::make_unique<TLegendObjectLayerItem>(objects, gradient, loVertical))
            ->SetAnchorAdjustedRect(MakeRect(290, 100, 350, 176));
        auto* frame = objects->Objects().Add(std::make_unique<TRectangleObjectTypeItem>(objects));
        frame->SetAnchorAdjustedRect(MakeRect(80, 150, 120, 170));
        frame->SetShowBorder(true);
        frame->SetBorderColor(Color32(0, 0, 0));
        // An anchor pair that the first test looks for on decoration 4 after loading.
        frame->SetAnchors(trv::akLeft | trv::akBottom);

        Map.Control->Viewport()->SetScale(4);
        Map.Control->Viewport()->SetCenter(TMapPoint(160, -38));
    }

    void Save(TMap& Map, const QString& FileName, TMapDocExternalResourcePolicy Policy)
    {
        TMapDocWriter(kDocType, DefaultPersists()).Write(FileName, Map.Control.get(), Policy);
    }
    // Loads into a new map. A caller passes its own reader to see the skipped layers afterwards or
    // to set a size limit; otherwise a default one is used. Exceptions from the reader reach the
    // caller.
    std::unique_ptr<TMap> Load(const QString& FileName, TMapDocReader* Reader = nullptr)
    {
        auto map = std::make_unique<TMap>();
        TMapDocReader own(kDocType, ReaderLayerFactory(), DefaultPersists());
        (Reader ? *Reader : own).Read(FileName, map->Control.get());
        return map;
    }

    // Title, layer list and scale are compared first, so a wrong map gives a clear message before
    // the pixel count does. The centre is not compared directly but would show as shifted pixels.
    void ExpectSameMap(const TMap& Saved, const TMap& Read)
    {
        EXPECT_EQ(Read.Manager->GetTitle(), Saved.Manager->GetTitle());
        // The saved map keeps its pins while the loaded one never had them, so the last name is
        // dropped from the expected list.
        QStringList expected = Saved.LayerKinds();
        expected.removeLast(); // the pins
        EXPECT_EQ(Read.LayerKinds(), expected);
        EXPECT_DOUBLE_EQ(double(Read.Control->Viewport()->Scale()),
                         double(Saved.Control->Viewport()->Scale()));
        const QImage want = Saved.Settled();
        const QImage got = Read.Settled();
        // Fatal because the loops below use the saved image's size to read from both.
        ASSERT_EQ(got.size(), want.size());
        // Counted, so that a mismatch gives one failure with its extent and not one for each
        // pixel. No tolerance is allowed.
        int differing = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                differing += got.pixel(x, y) != want.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    // GoogleTest makes a new fixture for each test, so each has its own folder, removed at the
    // end. File names can repeat between tests without clashing.
    QTemporaryDir Dir;
};

TEST_F(MapDocTest, EveryLayerKindAndDecorationReadsBackToTheSamePixels)
{
    TMap saved;
    FillMap(saved);
    // One saved map goes through both policies, so saving must not change it: the second round
    // compares with the same original.
    for (TMapDocExternalResourcePolicy policy : {erpKeepExternal, erpEmbedIfPossible}) {
        SCOPED_TRACE(int(policy));
        const QString file = Dir.filePath(QStringLiteral("map%1.mdoc").arg(int(policy)));
        Save(saved, file, policy);
        TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
        std::unique_ptr<TMap> read = Load(file, &reader);
        // A skipped layer does not make Read() throw; its cause ends up in this list. The messages
        // are printed because a shorter layer list would not say why.
        EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
        ExpectSameMap(saved, *read);

        // The layer kinds' own settings came back, not only their looks.
        auto* gradient = static_cast<TIdrisiMapLayer*>(read->Manager->GetLayers()[0]);
        EXPECT_EQ(gradient->Opacity(), 180);
        ASSERT_TRUE(gradient->ClimateVariable().HasValue());
        EXPECT_EQ(gradient->ClimateVariable().GetValue(), trm::cvTMax);
        // Ids survive the round trip. They also name the archive folder of a layer's embedded
        // data.
        EXPECT_EQ(gradient->LayerID(), saved.Manager->GetLayers()[0]->LayerID());
        auto* linked = static_cast<TIdrisiMapLayer*>(read->Manager->GetLayers()[2]);
        // Layer 2 came from a file. It must still know a file name when external files are kept,
        // and have none when its cells came out of the archive.
        EXPECT_EQ(linked->Image()->FileName().isEmpty(), policy == erpEmbedIfPossible);
        auto* points = static_cast<TInfoQueryPointLayer*>(read->Manager->GetLayers()[6]);
        ASSERT_EQ(points->Points().Count(), 2);
        EXPECT_EQ(points->Points()[1]->PointLabel(), QStringLiteral("Sydney"));
        EXPECT_EQ(points->Points()[1]->Color(), Color32(200, 0, 200));
        const TRulerMapLayer* rulers = read->Control->SpecialRulersLayer();
        ASSERT_EQ(rulers->VRulers().size(), 1u);
        EXPECT_DOUBLE_EQ(double(rulers->VRulers()[0]->Location), -37.25);
        ASSERT_EQ(rulers->HRulers().size(), 1u);
        EXPECT_EQ(rulers->HRulers()[0]->Color, Color32(0, 0, 255));
        const TObjectLayerItemList& objects = read->Control->SpecialObjectLayer()->Objects();
        ASSERT_EQ(objects.Count(), 5);
        // A dynamic cast, so a decoration read back as another type or in another order gives null
        // and stops at the assertion below.
        auto* legend = dynamic_cast<TLegendObjectLayerItem*>(objects[3]);
        ASSERT_NE(legend, nullptr);
        // The same object as layer 0 of the loaded map, so the reference was resolved to the new
        // layer.
        EXPECT_EQ(legend->LegendLayer(), gradient);
        EXPECT_EQ(objects[4]->Anchors(), trv::akLeft | trv::akBottom);
        auto* rose = dynamic_cast<TCompassRoseObjectLayerItem*>(objects[0]);
        ASSERT_NE(rose, nullptr);
        EXPECT_EQ(rose->LightColor(), Color32(250, 200, 0));
    }
}

TEST_F(MapDocTest, ShapefilesReopenInTheirOwnDatum)
{
    TMap saved;
    FillMap(saved);
    const QString file = Dir.filePath(QStringLiteral("shapes.mdoc"));
    Save(saved, file, erpKeepExternal);
    std::unique_ptr<TMap> read = Load(file);
    // The NZGD2000 islands land on the WGS84 coastline's area, not metres
    // away in the millions.
    auto* wgs = static_cast<TShapeFileLayer*>(read->Manager->GetLayers()[3]);
    // Index 4 is the islands file, whose coordinates have to be converted to degrees when the
    // document reopens it.
    auto* nztm = static_cast<TShapeFileLayer*>(read->Manager->GetLayers()[4]);
    ASSERT_TRUE(nztm->ShpFile());
    const TMapArea a = nztm->LayerArea().Area;
    // Degrees from 160 to 185 east and from 30 to 50 south. The right limit goes beyond 180, which
    // leaves room for an area that crosses the date line.
    EXPECT_GT(double(a.Left), 160);
    EXPECT_LT(double(a.Right), 185);
    EXPECT_LT(double(a.Top), -30);
    EXPECT_GT(double(a.Bottom), -50);
    // Exact equality with the saved layer: loading has to take the same conversion path as opening
    // the file directly.
    EXPECT_TRUE(a.Equals(static_cast<TShapeFileLayer*>(saved.Manager->GetLayers()[4])->LayerArea().Area));
    EXPECT_NE(wgs->ShpFile(), nullptr);
}

TEST_F(MapDocTest, DocumentsSavedUnderACommaFormatReadBack)
{
    struct Case
    {
        // The first case writes under a comma and reads under a point, the second keeps the comma
        // for both, and the third reverses the first. A number written in the user's format would
        // fail in the mixed cases.
        QChar WriteSeparator, ReadSeparator;
    } cases[] = {{QLatin1Char(','), QLatin1Char('.')},
                 {QLatin1Char(','), QLatin1Char(',')},
                 {QLatin1Char('.'), QLatin1Char(',')}};
    TMap saved;
    FillMap(saved);
    // The fixture's scale of 4 has no fraction and would read back right under either separator;
    // 3.75 would not.
    saved.Control->Viewport()->SetScale(3.75);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const QString file = Dir.filePath(QStringLiteral("comma%1.mdoc").arg(index++));
        // Made anew in each round, so the format is put back before the next one and after a
        // failure too.
        trv::TFormatSettingsGuard guard;
        trv::FormatSettings().DecimalSeparator = c.WriteSeparator;
        Save(saved, file, erpEmbedIfPossible);
        // Changed between saving and loading, as if the document had gone to a user with another
        // number format.
        trv::FormatSettings().DecimalSeparator = c.ReadSeparator;
        TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
        std::unique_ptr<TMap> read = Load(file, &reader);
        EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
        ExpectSameMap(saved, *read);
        // Checked as a number as well as in the picture: a ruler that lost its fraction would be
        // at -37.
        EXPECT_DOUBLE_EQ(double(read->Control->SpecialRulersLayer()->VRulers()[0]->Location), -37.25);
    }
}

// Embedded image headers and vector files hold "." whatever the user's
// number format: the same bytes as under a "." format. The user's format is
// left alone, and the layers read back write their own files in it.
TEST_F(MapDocTest, EmbeddedIdrisiStreamsAreWrittenWithAPoint)
{
    TMap saved;
    FillMap(saved);
    // The embedded header and data of every raster and vector layer.
    auto embedded = [&](const QString& File) {
        TMapDocResourcePersist archive(File, pmRead);
        QList<QByteArray> entries;
        for (TBaseMapLayer* layer : saved.Manager->GetLayers().ToVector()) {
            const QString folder = LayerResourceFolder(layer);
            if (dynamic_cast<TIdrisiMapLayer*>(layer))
                entries << archive.Read(folder, QStringLiteral("header"))
                        << archive.Read(folder, QStringLiteral("imagedata"));
            else if (dynamic_cast<TVectorFileLayer*>(layer))
                entries << archive.Read(folder, QStringLiteral("header"))
                        << archive.Read(folder, QStringLiteral("vectordata"));
        }
        return entries;
    };
    const QString pointFile = Dir.filePath(QStringLiteral("point.mdoc"));
    const QString commaFile = Dir.filePath(QStringLiteral("comma.mdoc"));
    trv::TFormatSettingsGuard guard;
    // Set explicitly, so the reference file does not depend on the format the test run starts
    // with.
    trv::FormatSettings().DecimalSeparator = QLatin1Char('.');
    Save(saved, pointFile, erpEmbedIfPossible);
    trv::FormatSettings().DecimalSeparator = QLatin1Char(',');
    Save(saved, commaFile, erpEmbedIfPossible);
    // The writer may not leave its own separator behind in the global settings.
    EXPECT_EQ(trv::FormatSettings().DecimalSeparator, QLatin1Char(','));

    const QList<QByteArray> point = embedded(pointFile);
    // Two entries for each of the four layers. Entries 0 to 5 belong to the rasters, 6 is the
    // track's header and 7 its data. Fatal because those positions are read below.
    ASSERT_EQ(point.size(), 8); // three rasters and the track
    EXPECT_EQ(embedded(commaFile), point);
    // The literals confirm that the reference itself has points: 130 is the western edge of the
    // first grid, 150 the smallest x of the track, and the data starts with value 1.00 and 3
    // points.
    EXPECT_TRUE(point[0].contains("min. X      :  1.30000000000000E+002\r\n")) << point[0].data();
    EXPECT_TRUE(point[6].contains("min. X      : 150.0000\r\n")) << point[6].data();
    EXPECT_TRUE(point[7].startsWith("1.00 3\r\n150.00 -35.00\r\n")) << point[7].data();

    // Loaded while the comma is still set, because the check that follows concerns files written
    // afterwards under the user's format.
    std::unique_ptr<TMap> read = Load(commaFile);
    // Counts the layers examined. Without it the loop could pass by finding no raster or track at
    // all.
    int checked = 0;
    for (TBaseMapLayer* layer : read->Manager->GetLayers().ToVector()) {
        QBuffer own;
        own.open(QIODevice::WriteOnly);
        if (auto* raster = dynamic_cast<TIdrisiMapLayer*>(layer))
            raster->Image()->Header()->SaveToStream(own);
        else if (auto* track = dynamic_cast<TVectorFileLayer*>(layer)) {
            track->VectorFile()->Header()->SaveToStream(own);
            // Its data, too, is left to follow the user's format.
            EXPECT_TRUE(track->VectorFile()->DecimalSeparator.isNull());
        } else
            continue;
        ++checked;
        const QByteArray text = own.data();
        // The key up to its colon is 13 characters long, so the value runs from line + 13 to the
        // next carriage return. The position must be found before it is used in that sum, hence
        // the fatal check.
        const qsizetype line = text.indexOf("min. X      :");
        ASSERT_GE(line, 0) << text.data();
        const QByteArray minX = text.mid(line + 13, text.indexOf('\r', line) - line - 13).trimmed();
        EXPECT_TRUE(minX.contains(',') && !minX.contains('.')) << minX.data();
    }
    EXPECT_EQ(checked, 4);
}

// Reads nothing and refuses to write, which makes a save fail at the layer it is registered for.
class TFailingPersist : public IMapDocLayerPersist
{
public:
    void ReadLayer(TMapDocResourcePersist&, TBaseMapLayer*, const QDomElement&) override {}
    void WriteLayer(TMapDocResourcePersist&, TBaseMapLayer*, QDomElement&,
                    TMapDocExternalResourcePolicy) override
    {
        throw trv::EWriteError(QStringLiteral("points refused"));
    }
};

TEST_F(MapDocTest, SavingOverADocumentWhenAPersisterFailsLeavesTheOldFileWhole)
{
    TMap saved;
    FillMap(saved);
    const QString file = Dir.filePath(QStringLiteral("keep.mdoc"));
    Save(saved, file, erpEmbedIfPossible);
    // The bytes are kept for comparison and the file is closed again, so that no open handle
    // stands in the way of the save that follows.
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    // Only two kinds are registered. The three rasters come before the points in the map, so the
    // failure is set for a layer behind others that can be written.
    const IMapDocLayerPersistFactoryPtr failing = TMapDocLayerPersistFactory::GetObject();
    failing->Register(QStringLiteral("IdrisiMapLayer"), std::make_shared<TIdrisiMapLayerPersist>());
    failing->Register(QStringLiteral("InfoQueryPointLayer"), std::make_shared<TFailingPersist>());
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EWriteError>(
        [&] { TMapDocWriter(kDocType, failing).Write(file, saved.Control.get(), erpEmbedIfPossible); },
        QStringLiteral("points refused")));

    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a rewrite that would read back the same counts as a change.
    EXPECT_EQ(after.readAll(), bytes);
    // No half-written archive is left beside it.
    const QStringList docs =
        QDir(Dir.path()).entryList({QStringLiteral("keep*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(docs, QStringList{QStringLiteral("keep.mdoc")});
    // The old document can also still be read as the whole map.
    ExpectSameMap(saved, *Load(file));

    // A new document that fails leaves nothing.
    const QString fresh = Dir.filePath(QStringLiteral("fresh.mdoc"));
    // The other policy this time, and no file beforehand, so there is nothing to fall back on.
    EXPECT_THROW(TMapDocWriter(kDocType, failing).Write(fresh, saved.Control.get(), erpKeepExternal),
                 trv::EWriteError);
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST_F(MapDocTest, HostileLayerEntriesAreSkippedWithTheirCause)
{
    // Target of the case whose link names a directory instead of a file.
    QDir(Dir.path()).mkdir(QStringLiteral("folder"));
    const QString gridFile = Dir.filePath(QStringLiteral("grid.rst"));
    {
        // Exports the grid that the "beside" case links to. The layer is gone at the end of the
        // block, before any document refers to its file.
        TIdrisiMapLayer layer(TLayerManagerFactory::GetObject());
        layer.SetImage(GridImage(0));
        layer.ExportIdrisiImage(gridFile);
    }
    const QString folder = kLayerId;
    // Two columns by one row of REAL cells at 4 bytes each, so the matching data is 8 bytes long.
    // The "short cells" case supplies 4.
    const QByteArray twoByOne = HeaderBytes(LatLonGridHeader(0, 2, 0, 1, 2, 1));
    // Each case is one raster entry in an otherwise sound document. Links must name a regular
    // file, and "grid.rst" shows that a relative name is found beside the document. Embedded data
    // must agree with its header: 100000 x 100000 is ten thousand million cells, too many for a
    // 32-bit count, and is refused for its number of cells. The oversized entry matches its
    // header, 1000 cells of 4 bytes, but is larger than the reader's limit of 3000.
    struct Case
    {
        // Also becomes the layer's name in the manifest, as the recorded message has to start with
        // it. It must be free of characters that XML would need escaped.
        const char* Name;
        QString Data;
        std::vector<TEntry> Resources;
        const char* Why; // empty: the layer reads
    } cases[] = {
        {"device",
         QStringLiteral("<resource>linked</resource><filename>/dev/zero</filename>"),
         {},
         "The linked resource \"/dev/zero\" is not a regular file"},
        {"folder",
         QStringLiteral("<resource>linked</resource><filename>folder</filename>"),
         {},
         "is not a regular file"},
        {"missing",
         QStringLiteral("<resource>linked</resource><filename>nothing.rst</filename>"),
         {},
         "Linked resoruce not found: nothing.rst"},
        {"beside", QStringLiteral("<resource>linked</resource><filename>grid.rst</filename>"), {}, ""},
        {"short cells",
         QStringLiteral("<resource>embedded</resource>"),
         {{folder, QStringLiteral("header"), twoByOne},
          {folder, QStringLiteral("imagedata"), QByteArray(4, 0)}},
         "holds 4 bytes of cells; its header asks for 8"},
        {"no cells",
         QStringLiteral("<resource>embedded</resource>"),
         {{folder, QStringLiteral("header"), HeaderBytes(LatLonGridHeader(0, 2, 0, 1, 0, 1))},
          {folder, QStringLiteral("imagedata"), QByteArray()}},
         "Header doesn't contain required Width or Height value"},
        {"huge grid",
         QStringLiteral("<resource>embedded</resource>"),
         {{folder, QStringLiteral("header"), HeaderBytes(LatLonGridHeader(0, 2, 0, 1, 100000, 100000))},
          {folder, QStringLiteral("imagedata"), QByteArray(8, 0)}},
         "has 100000 x 100000 cells, more than"},
        {"oversized entry",
         QStringLiteral("<resource>embedded</resource>"),
         {{folder, QStringLiteral("header"), HeaderBytes(LatLonGridHeader(0, 2, 0, 1, 1000, 1))},
          {folder, QStringLiteral("imagedata"), QByteArray(4000, 0)}},
         "imagedata of"},
        {"embedded",
         QStringLiteral("<resource>embedded</resource>"),
         {{folder, QStringLiteral("header"), twoByOne},
          {folder, QStringLiteral("imagedata"), QByteArray(8, 0)}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Dir.filePath(QStringLiteral("hostile.mdoc"));
        // The manifest is added to a copy of the case's own entries. Cases without resources give
        // an archive with nothing but the manifest.
        std::vector<TEntry> entries = c.Resources;
        entries.push_back({QString(), QStringLiteral("manifest"),
                           Manifest(IdrisiEntry(c.Data, QString::fromLatin1(c.Name)))});
        WriteArchive(file, entries);
        TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
        // Lies between the small entries, which must pass, and the 4000 bytes of the oversized
        // one. It has to be set before Read().
        reader.SetMaxEntrySize(3000);
        std::unique_ptr<TMap> read = Load(file, &reader);
        // The cases that should load are proof that the skipped ones fail for their stated cause
        // and not because the common entry is wrong.
        if (!*c.Why) {
            EXPECT_EQ(read->Manager->GetLayers().Count(), 1);
            EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
            continue;
        }
        // The layer is dropped whole: none is left half made in the list, and Load() returns
        // normally.
        EXPECT_EQ(read->Manager->GetLayers().Count(), 0);
        ASSERT_EQ(reader.SkippedLayers().size(), 1);
        EXPECT_TRUE(reader.SkippedLayers()[0].contains(QString::fromLatin1(c.Why)))
            << reader.SkippedLayers()[0].toStdString();
        EXPECT_TRUE(reader.SkippedLayers()[0].startsWith(QString::fromLatin1(c.Name)));
    }
}

TEST_F(MapDocTest, DocumentsRefusedAsAWholeLeaveTheMapAlone)
{
    // Filled in with version, document type and the centre attribute. The last is a whole
    // attribute, so a case can leave it out or give it a bad value.
    const QString root = QStringLiteral("version=\"%1\" docTypeID=\"%2\" mapTitle=\"New\" zoomScale=\"2.5\" "
                                        "%3 refsystem=\"latlon\"");
    const QString center = QStringLiteral("center=\"10.000,5.000\"");
    // The reader is expected to stop at the first thing wrong with the document: version, type,
    // required attributes, form of the XML, entities, depth or size. The deep document has 300
    // levels against the 256 allowed, and the large one is padded with 5000 spaces against a limit
    // of 4000 bytes. The last case uses the same attributes unharmed and must load.
    struct Case
    {
        const char* Name;
        // Hides the helper function of the same name inside the struct only; the initialisers
        // below call the function.
        QByteArray Manifest;
        const char* Error; // empty: reads
    } cases[] = {
        {"other version", Manifest(QString(), root.arg(QStringLiteral("2"), kDocType, center)),
         "This file has been saved using a more recent version of the application."},
        {"other case", Manifest(QString(), root.arg(QStringLiteral("1"), kDocType.toUpper(), center)),
         "Invalid DocTypeID"},
        {"no centre", Manifest(QString(), root.arg(QStringLiteral("1"), kDocType, QString())),
         "One or more required attributes is missing"},
        {"bad centre",
         Manifest(QString(), root.arg(QStringLiteral("1"), kDocType, QStringLiteral("center=\"x\""))),
         "Invalid MapPoint string"},
        {"not XML", QByteArray("<mapDoc"), "is not XML"},
        // Under the entry's size limit, refused before the entity is expanded.
        {"an entity bomb",
         trvtest::EntityBombXml("<mapDoc " + root.arg(QStringLiteral("1"), kDocType, center).toUtf8() + ">",
                                {}, 300, 1000),
         "is not read: it declares entities"},
        {"nesting too deep",
         trvtest::DeeplyNestedXml("<mapDoc " + root.arg(QStringLiteral("1"), kDocType, center).toUtf8() + ">",
                                  300),
         "is not read: its elements nest deeper than 256 levels"},
        {"too large",
         Manifest(QString(QStringLiteral(" ")).repeated(5000),
                  root.arg(QStringLiteral("1"), kDocType, center)),
         "is larger than 4000 bytes"},
        {"good", Manifest(QString(), root.arg(QStringLiteral("1"), kDocType, center)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Dir.filePath(QStringLiteral("whole.mdoc"));
        WriteArchive(file, {{QString(), QStringLiteral("manifest"), c.Manifest}});
        TMap map;
        // Title and scale differ from those in the documents, "New" and 2.5, so a refused document
        // that was applied in part would be noticed.
        map.Manager->SetTitle(QStringLiteral("Old"));
        map.Control->Viewport()->SetScale(1);
        TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
        reader.SetMaxEntrySize(4000);
        if (!*c.Error) {
            reader.Read(file, map.Control.get());
            EXPECT_EQ(map.Manager->GetTitle(), QStringLiteral("New"));
            EXPECT_DOUBLE_EQ(double(map.Control->Viewport()->Scale()), 2.5);
            // The viewport's translation is whole pixels.
            EXPECT_NEAR(double(map.Control->Viewport()->GetCenter().X), 10, 0.5);
            EXPECT_NEAR(double(map.Control->Viewport()->GetCenter().Y), 5, 0.5);
            continue;
        }
        // The cases may throw different exception types, so any std::exception is caught and told
        // apart by its text.
        try {
            reader.Read(file, map.Control.get());
            ADD_FAILURE() << "read";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.Error))) << e.what();
        }
        // A refused document must not have touched the map, which means its checks come before the
        // first change.
        EXPECT_EQ(map.Manager->GetTitle(), QStringLiteral("Old"));
        EXPECT_DOUBLE_EQ(double(map.Control->Viewport()->Scale()), 1);
    }
    // Without a manifest.
    const QString empty = Dir.filePath(QStringLiteral("empty.mdoc"));
    // A sound archive that just lacks the manifest, as opposed to a damaged file.
    WriteArchive(empty, {{QStringLiteral("x"), QStringLiteral("y"), QByteArray("z")}});
    TMap map;
    EXPECT_THROW(
        TMapDocReader(kDocType, ReaderLayerFactory(), DefaultPersists()).Read(empty, map.Control.get()),
        EMapDocResourceNotFoundException);
}

// A layer entry without an area, without a persister for its kind or without a data element is
// left out, and none of these counts as a failure. Two complete entries follow to show that
// reading goes on after the ones left out.
TEST_F(MapDocTest, LayerEntriesWithoutWhatTheyNeedAreSkippedQuietly)
{
    // Placeholders in order: id, name, reference system and colour.
    const QString points = QStringLiteral(
        "<layer type=\"InfoQueryPointLayer\" id=\"%1\" name=\"%2\" visible=\"0\" refsystem=\"%3\" "
        "area=\"1.5,2,3,4\"><attributes/><data><iqpoint><color>%4</color><label>L</label>"
        "<point>174.500,-41.250</point></iqpoint></data></layer>");
    // The replace() works on one finished entry, where the kind's name occurs once, in the type
    // attribute; the others keep theirs. The last two entries write one colour in two ways: -65536
    // as a signed 32-bit number has the same bits as 4294901760, which is 0xFFFF0000.
    const QString layers =
        // no area
        QStringLiteral("<layer type=\"InfoQueryPointLayer\" id=\"%1\" name=\"a\" visible=\"0\" "
                       "refsystem=\"null\"><data/></layer>")
            .arg(QUuid::createUuid().toString()) +
        // no persister
        points
            .arg(QUuid::createUuid().toString(), QStringLiteral("pins"), QStringLiteral("null"),
                 QStringLiteral("0"))
            .replace(QStringLiteral("InfoQueryPointLayer"), QStringLiteral("PinMapLayer")) +
        // no data
        QStringLiteral("<layer type=\"InfoQueryPointLayer\" id=\"%1\" name=\"b\" visible=\"0\" "
                       "refsystem=\"null\" area=\"0,0,0,0\"><attributes/></layer>")
            .arg(QUuid::createUuid().toString()) +
        points.arg(kLayerId, QStringLiteral("signed"), QStringLiteral("null"), QStringLiteral("-65536")) +
        points.arg(QUuid::createUuid().toString(), QStringLiteral("unsigned"), QStringLiteral("latlon"),
                   QStringLiteral("4294901760"));
    const QString file = Dir.filePath(QStringLiteral("quiet.mdoc"));
    WriteArchive(file, {{QString(), QStringLiteral("manifest"), Manifest(layers)}});
    TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
    std::unique_ptr<TMap> read = Load(file, &reader);
    EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
    // Fatal, because the loop below casts each layer to the point layer type without a check.
    ASSERT_EQ(read->LayerKinds(), (QStringList{QStringLiteral("TInfoQueryPointLayer:signed"),
                                               QStringLiteral("TInfoQueryPointLayer:unsigned")}));
    for (TBaseMapLayer* layer : read->Manager->GetLayers().ToVector()) {
        auto* pointsLayer = static_cast<TInfoQueryPointLayer*>(layer);
        // From visible="0"; the raster entries in other tests use "-1" for a visible layer.
        EXPECT_FALSE(layer->IsVisible());
        ASSERT_EQ(pointsLayer->Points().Count(), 1);
        // Holds for both layers, so the signed and the unsigned text give the same colour.
        EXPECT_EQ(pointsLayer->Points()[0]->Color(), 0xFFFF0000u);
        EXPECT_TRUE(pointsLayer->Points()[0]->Point().Equals(TMapPoint(174.5, -41.25)));
        // The area comes from the entry's attribute "1.5,2,3,4" and is not worked out from the
        // single point, which lies at 174.5.
        EXPECT_EQ(double(layer->LayerArea().Area.Left), 1.5);
    }
    EXPECT_EQ(read->Manager->GetLayers()[0]->LayerID(), QUuid::fromString(kLayerId));
    // "null" gives no world system at all, while "latlon" gives the one shared instance, so
    // pointers can be compared.
    EXPECT_EQ(read->Manager->GetLayers()[0]->LayerArea().WorldSystem, nullptr);
    EXPECT_EQ(read->Manager->GetLayers()[1]->LayerArea().WorldSystem, TLatLonWorldSystemFactory::GetObject());
}

TEST_F(MapDocTest, AnEntryOfAKindNoOneMakesIsLeftOutWithAWarningNamingItAndTheDocument)
{
    // Each entry gets a fresh id, so the two layers cannot be taken for one another.
    auto entry = [](const QString& Type, const QString& Name) {
        return QStringLiteral("<layer type=\"%1\" id=\"%2\" name=\"%3\" visible=\"0\" refsystem=\"null\" "
                              "area=\"0,0,1,1\"><attributes/><data/></layer>")
            .arg(Type, QUuid::createUuid().toString(), Name);
    };
    // A kind nobody registered, and one that only the map control makes.
    const QString file = Dir.filePath(QStringLiteral("unknown.mdoc"));
    WriteArchive(file, {{QString(), QStringLiteral("manifest"),
                         Manifest(entry(QStringLiteral("HeatMapLayer"), QStringLiteral("heat")) +
                                  entry(QStringLiteral("RulerMapLayer"), QStringLiteral("lines")))}});
    // The plain default factory, without the extra creator the other tests add. A ruler layer has
    // a persister but no creator, because the control supplies it.
    const ILayerFactoryPtr factory = TLayerFactory::GetObject();
    TLayerFactory::PopulateDefault(factory);
    TMapDocReader reader(kDocType, factory, DefaultPersists());
    // Has to exist before loading starts, or the warnings would be missed.
    trvtest::TWarningCapture warnings;
    std::unique_ptr<TMap> read = Load(file, &reader);
    EXPECT_EQ(read->Manager->GetLayers().Count(), 0);
    // Unknown kinds are reported through warnings, not through the list for layers that failed to
    // read.
    EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
    const QStringList messages = warnings.Messages();
    for (const char* text : {"\"heat\"", "\"HeatMapLayer\"", "\"lines\"", "\"RulerMapLayer\""})
        EXPECT_TRUE(warnings.Text().contains(QLatin1String(text))) << text << "\n"
                                                                   << warnings.Text().toStdString();
    // One warning for each of the two entries, both naming the document by its path.
    EXPECT_EQ(messages.filter(file).size(), 2) << warnings.Text().toStdString();
}

TEST(LayerKindsTest, EveryKindIsRegisteredWholeUnderItsClassName)
{
    const ILayerFactoryPtr factory = TLayerFactory::GetObject();
    TLayerFactory::PopulateDefault(factory);
    const IMapDocLayerPersistFactoryPtr persists = DefaultPersists();
    const ILayerManagerPtr manager = TLayerManagerFactory::GetObject();
    // Setting the manager connects the control's special layers with it, which is where the loop
    // looks up the kinds that have no creator.
    TGeoPaneControl control;
    control.SetLayerManager(manager);
    QStringList keys;
    for (const TLayerKind& kind : DefaultLayerKinds()) {
        SCOPED_TRACE(kind.Key.toStdString());
        keys << kind.Key;
        EXPECT_NE(persists->GetPersist(kind.Key), nullptr);
        // Null for the special kinds. Where a layer is made, it is owned here and lives until the
        // end of the round, so the raw pointer below stays valid.
        const std::unique_ptr<TBaseMapLayer> made = factory->CreateLayer(kind.Key, manager);
        // An ordinary kind is made by the factory, a special one found in
        // the control's own layers; either way under the kind's key.
        TBaseMapLayer* layer = kind.Create ? made.get() : manager->GetSpecialLayerWithType(kind.Key);
        ASSERT_NE(layer, nullptr);
        // Keys lack the leading T of the class: the key is "IdrisiMapLayer" where ClassName()
        // gives "TIdrisiMapLayer".
        EXPECT_EQ(layer->GetLayerClassName(), kind.Key);
        EXPECT_EQ(made != nullptr, bool(kind.Create));
    }
    // Fixes the complete list and its order, so adding or moving a kind has to be followed here.
    EXPECT_EQ(keys, (QStringList{"IdrisiMapLayer", "VectorFileLayer", "ShapeFileLayer", "InfoQueryPointLayer",
                                 "RulerMapLayer", "ObjectMapLayer"}));
}

TEST_F(MapDocTest, AttributesAreWrittenButNotReadAndEmptyRulerListsStay)
{
    TMap saved;
    auto* points = saved.Manager->GetLayers().Add(std::make_unique<TInfoQueryPointLayer>(saved.Manager));
    // Three attributes are set, one of them with an empty name.
    points->Attributes().insert(QStringLiteral("Source"), TAttributeData(adtString, QStringLiteral("model")));
    points->Attributes().insert(QStringLiteral("Lead"), TAttributeData(adtInteger, QStringLiteral("3")));
    points->Attributes().insert(QString(), TAttributeData(adtFloat, QStringLiteral("1.5")));
    const QString file = Dir.filePath(QStringLiteral("attributes.mdoc"));
    Save(saved, file, erpKeepExternal);

    const QString manifest =
        TMapDocResourcePersist(file, pmRead).ReadText(QString(), QStringLiteral("manifest"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(manifest));
    const QDomElement entry =
        doc.documentElement().firstChildElement(QStringLiteral("layers")).firstChildElement();
    // Elements are reached by position here, because the order is part of what is checked:
    // attributes first, then data.
    const QDomElement attributes = entry.firstChildElement();
    EXPECT_EQ(attributes.tagName(), QStringLiteral("attributes"));
    EXPECT_EQ(attributes.nextSiblingElement().tagName(), QStringLiteral("data"));
    // Two of the three: the attribute with an empty name is not written. "Lead" comes first
    // although "Source" was added before it.
    ASSERT_EQ(attributes.childNodes().count(), 2);
    const QDomElement lead = attributes.firstChildElement();
    EXPECT_EQ(lead.attribute(QStringLiteral("name")), QStringLiteral("Lead"));
    // The value's type is stored as a number; adtInteger is written as 2.
    EXPECT_EQ(lead.attribute(QStringLiteral("type")), QStringLiteral("2"));
    EXPECT_EQ(lead.text(), QStringLiteral("3"));
    const QDomElement rulers = doc.documentElement()
                                   .firstChildElement(QStringLiteral("specialLayers"))
                                   .firstChildElement(QStringLiteral("layer"));
    EXPECT_EQ(rulers.attribute(QStringLiteral("type")), QStringLiteral("RulerMapLayer"));
    const QDomElement data = rulers.firstChildElement(QStringLiteral("data"));
    // Both lists are written even with no rulers in them, the vertical one first.
    EXPECT_EQ(data.firstChildElement().tagName(), QStringLiteral("vrulers"));
    EXPECT_EQ(data.lastChildElement().tagName(), QStringLiteral("hrulers"));
    EXPECT_EQ(data.elementsByTagName(QStringLiteral("ruler")).count(), 0);

    std::unique_ptr<TMap> read = Load(file);
    ASSERT_EQ(read->Manager->GetLayers().Count(), 1);
    // The attributes are in the file, as checked above, but reading does not put them back on the
    // layer.
    EXPECT_TRUE(read->Manager->GetLayers()[0]->Attributes().isEmpty());
    EXPECT_TRUE(read->Control->SpecialRulersLayer()->VRulers().empty());
    EXPECT_TRUE(read->Control->SpecialRulersLayer()->HRulers().empty());
}

TEST_F(MapDocTest, ShapefileLayersAreAlwaysLinkedAndFailWhenTheFileMoves)
{
    // A copy with its companion files, because the shapefile is renamed later and the samples have
    // to stay as they are.
    const QString stem = Dir.filePath(QStringLiteral("coast"));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(SampleShapes() + QStringLiteral("coastline") + QLatin1String(ext),
                                stem + QLatin1String(ext)));
    TMap saved;
    auto* shapes = saved.Manager->GetLayers().Add(std::make_unique<TShapeFileLayer>(saved.Manager));
    shapes->SetShpFile(TShapeFileLayer::LoadShpFile(stem + QStringLiteral(".shp")));
    shapes->SetColor(0xFF123456);
    const QString file = Dir.filePath(QStringLiteral("linked.mdoc"));
    // Asks for embedding, yet the manifest must still hold a link: shapefiles are never put into
    // the archive.
    Save(saved, file, erpEmbedIfPossible);
    const QString manifest =
        TMapDocResourcePersist(file, pmRead).ReadText(QString(), QStringLiteral("manifest"));
    EXPECT_TRUE(manifest.contains(QStringLiteral("<resource>linked</resource>")));
    // The colour as an unsigned decimal number: 0xFF000000 is 4278190080 and 0x123456 is 1193046,
    // together 4279383126.
    EXPECT_TRUE(manifest.contains(QStringLiteral("<color>4279383126</color>")));

    std::unique_ptr<TMap> read = Load(file);
    ASSERT_EQ(read->Manager->GetLayers().Count(), 1);
    EXPECT_EQ(static_cast<TShapeFileLayer*>(read->Manager->GetLayers()[0])->Color(), 0xFF123456u);

    // Breaks the link after the document has been read once with success, so the failure below can
    // only come from the missing file.
    QFile::rename(stem + QStringLiteral(".shp"), stem + QStringLiteral(".old"));
    TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
    EXPECT_EQ(Load(file, &reader)->Manager->GetLayers().Count(), 0);
    // A missing file costs one layer and leaves a message; the document itself still loads.
    ASSERT_EQ(reader.SkippedLayers().size(), 1);
    EXPECT_TRUE(reader.SkippedLayers()[0].contains(QStringLiteral("Linked resource not found: ")))
        << reader.SkippedLayers()[0].toStdString();
}

// Shapefiles, images and vector files that the layers know by names relative
// to the working folder read back wherever the document went; beside the
// document they are written relative to its folder, so the two move together.
TEST_F(MapDocTest, LinkedFilesKnownByRelativeNamesReadBack)
{
    const QString data = Dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("other"))));
    for (const char* ext : {".shp", ".shx", ".dbf"})
        ASSERT_TRUE(QFile::copy(SampleShapes() + QStringLiteral("coastline") + QLatin1String(ext),
                                data + QStringLiteral("/Pts") + QLatin1String(ext)));
    // Needed just to construct the layer that exports the grid; it is not saved.
    TMap scratch;
    TIdrisiMapLayer probe(scratch.Manager);
    probe.SetImage(GridImage(160));
    probe.ExportIdrisiImage(data + QStringLiteral("/grid.rst"));
    idl::TVector vector(trm::ltLine);
    auto feature = std::make_unique<idl::TFeature>(1.0f);
    feature->AddPoint(150, -35);
    feature->AddPoint(160, -45);
    vector.AddFeature(std::move(feature));
    vector.SaveToFile(data + QStringLiteral("/track.vct"));

    // Puts the working folder back when the test ends, also when an ASSERT returns early. The
    // guard goes out of scope before the fixture removes its temporary folder, so the process is
    // not left inside it.
    const QString startFolder = QDir::currentPath();
    struct TBackTo
    {
        QString Folder;
        ~TBackTo() { QDir::setCurrent(Folder); }
    } backTo{startFolder};
    // Has to come before the files are opened, since the names below are relative to the working
    // folder.
    ASSERT_TRUE(QDir::setCurrent(data));
    TMap saved;
    auto* shapes = saved.Manager->GetLayers().Add(std::make_unique<TShapeFileLayer>(saved.Manager));
    shapes->SetShpFile(TShapeFileLayer::LoadShpFile(QStringLiteral("Pts.shp")));
    AddRaster(saved, idl::TGenericImage::Open(QStringLiteral("grid.rst"), true),
              TGradientColorCalculatorFactory::GetObject(
                  0, 10, trv::TGradientFactory::GetObject({Color32(0, 0, 255), Color32(255, 255, 0)})),
              QStringLiteral("Grid"));
    auto* track = saved.Manager->GetLayers().Add(std::make_unique<TVectorFileLayer>(saved.Manager));
    track->SetVectorFile(idl::TVector::Open(QStringLiteral("track.vct")));
    // Makes sure the layer really knows the short name; with an absolute one the test would prove
    // nothing about relative names.
    ASSERT_EQ(shapes->ShpFile()->FileName(), QStringLiteral("Pts.shp"));

    const struct
    {
        // Written is what must stand before the file name in the manifest: nothing for a document
        // in the same folder, the absolute data folder for one elsewhere.
        QString File, Written;
    } cases[] = {
        {data + QStringLiteral("/beside.mdoc"), QString()},
        {Dir.filePath(QStringLiteral("other/away.mdoc")), QDir(data).absolutePath() + QLatin1Char('/')},
    };
    // Both are saved while the working folder is still the data folder, where the relative names
    // hold.
    for (const auto& c : cases)
        Save(saved, c.File, erpKeepExternal);
    // Moves away before reading. From here "Pts.shp" cannot be found through the working folder,
    // so a loaded layer shows that the name was resolved from the document.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        const QString manifest =
            TMapDocResourcePersist(c.File, pmRead).ReadText(QString(), QStringLiteral("manifest"));
        for (const char* name : {"Pts.shp", "grid.rst", "track.vct"})
            EXPECT_TRUE(manifest.contains(QStringLiteral("<filename>%1%2</filename>").arg(c.Written, name)))
                << name << "\n"
                << manifest.toStdString();
        TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
        std::unique_ptr<TMap> read = Load(c.File, &reader);
        EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
        EXPECT_EQ(read->LayerKinds(), saved.LayerKinds());
    }

    // The folder moved with its document: still read whole.
    const QString moved = Dir.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(data, moved));
    TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
    std::unique_ptr<TMap> read = Load(moved + QStringLiteral("/beside.mdoc"), &reader);
    EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
    EXPECT_EQ(read->LayerKinds(), saved.LayerKinds());
}

// Texts holding characters XML cannot hold (a vertical tab, U+0001) read
// back; one map saves to the same manifest every time, each element's
// attributes in name order.
TEST_F(MapDocTest, ControlCharactersReadBackAndSavesAreTheSameBytes)
{
    TMap saved;
    FillMap(saved);
    // Besides the two control characters this has markup characters, quotes and a CR LF pair. An
    // XML parser turns a raw CR LF into a single LF, so the pair survives only if the writer
    // encodes it.
    const QString odd = QStringLiteral("a") + QChar(0x0B) + QStringLiteral("b") + QChar(0x01) +
                        QStringLiteral(" & <c> \"d\"\r\ne");
    // Title and layer name are stored as attributes, where a parser also turns raw line breaks
    // into spaces. The text box gives a third place for the same characters.
    saved.Manager->SetTitle(QStringLiteral("Title ") + odd);
    saved.Manager->GetLayers()[0]->SetLayerName(QStringLiteral("Layer ") + odd);
    auto* text = dynamic_cast<TTextBoxObjectLayerItem*>(saved.Control->SpecialObjectLayer()->Objects()[1]);
    ASSERT_NE(text, nullptr);
    text->SetText(QStringLiteral("Text ") + odd);

    QByteArray first;
    for (int i = 0; i < 3; ++i) {
        const QString file = Dir.filePath(QStringLiteral("same%1.mdoc").arg(i));
        Save(saved, file, erpEmbedIfPossible);
        const QByteArray manifest =
            TMapDocResourcePersist(file, pmRead).Read(QString(), QStringLiteral("manifest"));
        if (i == 0)
            first = manifest;
        // The comparison covers the manifest entry and not the whole archive file.
        EXPECT_EQ(manifest, first) << i;
    }
    QXmlStreamReader xml(first);
    int elements = 0;
    // Ends at the end of the document or at the first error; hasError() below tells the two apart.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        ++elements;
        QStringList names;
        for (const QXmlStreamAttribute& a : xml.attributes())
            names << a.qualifiedName().toString();
        QStringList sorted = names;
        sorted.sort();
        EXPECT_EQ(names, sorted) << xml.name().toString().toStdString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Shows that the loop really went through the document and did not pass for want of elements.
    EXPECT_GT(elements, 20);

    TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
    std::unique_ptr<TMap> read = Load(Dir.filePath(QStringLiteral("same0.mdoc")), &reader);
    EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
    EXPECT_EQ(read->Manager->GetTitle(), QStringLiteral("Title ") + odd);
    // The list must not be empty before its first layer is read.
    ASSERT_GT(read->Manager->GetLayers().Count(), 0);
    EXPECT_EQ(read->Manager->GetLayers()[0]->LayerName(), QStringLiteral("Layer ") + odd);
    auto* readText =
        dynamic_cast<TTextBoxObjectLayerItem*>(read->Control->SpecialObjectLayer()->Objects()[1]);
    ASSERT_NE(readText, nullptr);
    EXPECT_EQ(readText->Text(), QStringLiteral("Text ") + odd);
}

TEST(MapDocLayerPersistFactoryTest, RegistryKeysAreExactAndRegisteredOnce)
{
    const IMapDocLayerPersistFactoryPtr persists = DefaultPersists();
    for (const char* type : {"IdrisiMapLayer", "VectorFileLayer", "ShapeFileLayer", "InfoQueryPointLayer",
                             "RulerMapLayer", "ObjectMapLayer"})
        EXPECT_NE(persists->GetPersist(QLatin1String(type)), nullptr) << type;
    // Lookup respects case, and an unknown kind gives null instead of an exception. The pin layer
    // is unknown on purpose, which is why pins are missing from saved documents.
    EXPECT_EQ(persists->GetPersist(QStringLiteral("idrisimaplayer")), nullptr);
    EXPECT_EQ(persists->GetPersist(QStringLiteral("PinMapLayer")), nullptr);
    // The defaults already hold this key. A second registration throws and does not replace the
    // first.
    EXPECT_THROW(persists->Register(QStringLiteral("RulerMapLayer"), std::make_shared<TFailingPersist>()),
                 trv::EInvalidOperation);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentNilException>(
        [&] { persists->Register(QStringLiteral("Other"), nullptr); }, QStringLiteral("Persist")));
    // Each call gives the same instance, unlike GetObject(), which the tests use for registries of
    // their own.
    EXPECT_EQ(TMapDocLayerPersistFactory::GetSingleton(), TMapDocLayerPersistFactory::GetSingleton());
    // Missing factories are refused on construction, before any file is involved.
    EXPECT_THROW(TMapDocWriter(kDocType, nullptr), trv::EArgumentNilException);
    EXPECT_THROW(TMapDocReader(kDocType, nullptr, persists), trv::EArgumentException);
    EXPECT_THROW(TMapDocReader(kDocType, ReaderLayerFactory(), nullptr), trv::EArgumentNilException);
}

TEST_F(MapDocTest, EntriesNamedWithSlashesAndKindsInAnyCaseRead)
{
    const QByteArray header = HeaderBytes(LatLonGridHeader(0, 2, 0, 1, 2, 1));
    // Two REAL cells of 4 bytes, as the header of two columns by one row asks for.
    QByteArray cells(8, 0);
    // The brackets in the pattern limit the change to the datatype element, whose text becomes
    // lower case.
    const QString layer =
        IdrisiEntry(QStringLiteral("<resource>embedded</resource>"), QStringLiteral("Slashed"))
            .replace(QStringLiteral(">REAL<"), QStringLiteral(">real<"));
    const QByteArray manifest = Manifest(layer);
    const QString file = Dir.filePath(QStringLiteral("slashes.mdoc"));
    // As another tool writes it: entries named with "/".
    trvtest::WriteZip(file, {{QStringLiteral("_meta/manifest"), manifest},
                             {kLayerId + QStringLiteral("/header"), header},
                             {kLayerId + QStringLiteral("/imagedata"), cells}});
    TMapDocReader reader(kDocType, ReaderLayerFactory(), DefaultPersists());
    std::unique_ptr<TMap> read = Load(file, &reader);
    EXPECT_TRUE(reader.SkippedLayers().isEmpty()) << reader.SkippedLayers().join('\n').toStdString();
    ASSERT_EQ(read->LayerKinds(), QStringList{QStringLiteral("TIdrisiMapLayer:Slashed")});
    // The lower-case kind in the manifest still gives a REAL image, and the image reports its type
    // in upper case.
    EXPECT_EQ(static_cast<TIdrisiMapLayer*>(read->Manager->GetLayers()[0])->Image()->ImageTypeID(),
              QStringLiteral("REAL"));
}

} // namespace
