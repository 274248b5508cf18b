#include "gpnShapeFileLayer.h"
#include "gpnSampleData.h"

#include "gpnShapeDrawing.h"
#include "gpnShapeFileLayerLegendControl.h"
#include "gpnTestMap.h"
#include "gpnVectorFileLayer.h"
#include "gpnVectorFileLayerLegendControl.h"
#include "nrkLatLonAntimerdianWorldSystem.h"

#include "ExploreImage.h"
#include "ManualExecutor.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "TestValues.h"
#include "gpnLayerComponentFactory.h"
#include "idVectorFile.h"
#include "trvExternalResources.h"
#include "trvGraphics.h"
#include "trvMainThread.h"
#include "trvShapeFile.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace gpn;
using gpntest::SampleShapes;
using gpntest::TTestMap;
using trvtest::PumpUntil;
using trvtest::TTestShapeRecord;

namespace {

using gpntest::RegisterExploreImage;

using trvtest::kWhite;
constexpr trv::TColor32 kInk = 0xFFC00000;

// Paints the layer, waits for its render to arrive and paints it again.
QImage Rendered(TTestMap& Map, TBufferedMapLayer& Layer)
{
    Map.Paint(Layer);
    const bool arrived = PumpUntil([&] {
        const TBufferedBitmap* b = Layer.BufferedBitmap();
        return b && b->MapArea.Equals(Map.Viewport->GetVisibleMapArea());
    });
    EXPECT_TRUE(arrived);
    return Map.Paint(Layer);
}

QPoint Px(const TTestMap& Map, const QPointF& MapPt)
{
    return Map.Viewport->MapPointToPoint(TMapPoint(MapPt.x(), MapPt.y())).ToPoint();
}

// Whether Pt or one of its eight neighbours has the colour.
bool PixelNear(const QImage& Image, QPoint Pt, QRgb Colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = Pt + QPoint(dx, dy);
            if (Image.rect().contains(q) && Image.pixel(q) == Colour)
                return true;
        }
    return false;
}

// A file with points that are not finite must draw as its twin without
// them, and nothing at the map's top and left edges, where a rounded NaN
// would land; the twin must draw something.
void ExpectDrawnAsTwin(const QImage& Drawn, const QImage& Twin)
{
    int onEdges = 0;
    for (int x = 0; x < Drawn.width(); ++x)
        onEdges += Drawn.pixel(x, 0) == kWhite ? 0 : 1;
    for (int y = 0; y < Drawn.height(); ++y)
        onEdges += Drawn.pixel(0, y) == kWhite ? 0 : 1;
    EXPECT_EQ(onEdges, 0);
    EXPECT_TRUE(Drawn == Twin);
    int inked = 0;
    for (int y = 0; y < Twin.height(); ++y)
        for (int x = 0; x < Twin.width(); ++x)
            inked += Twin.pixel(x, y) == kInk ? 1 : 0;
    EXPECT_GT(inked, 0) << "the twin draws something";
}

// Every pixel inked in either image has ink at or beside it in the other,
// and the twin draws something.
void ExpectDrawnNearTwin(const QImage& Drawn, const QImage& Twin)
{
    int strays = 0, missing = 0, inked = 0;
    for (int y = 0; y < Twin.height(); ++y)
        for (int x = 0; x < Twin.width(); ++x) {
            strays += Drawn.pixel(x, y) == kInk && !PixelNear(Twin, QPoint(x, y), kInk) ? 1 : 0;
            missing += Twin.pixel(x, y) == kInk && !PixelNear(Drawn, QPoint(x, y), kInk) ? 1 : 0;
            inked += Twin.pixel(x, y) == kInk ? 1 : 0;
        }
    EXPECT_EQ(strays, 0) << "pixels inked away from the twin's lines";
    EXPECT_EQ(missing, 0) << "pixels of the twin's lines not inked";
    EXPECT_GT(inked, 0) << "the twin draws something";
}

class ShapeLayerTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterExploreImage(); }

    // 20 pixels a degree, 166 E 34 S at the top-left pixel.
    static std::unique_ptr<TTestMap> NewZealandMap()
    {
        auto map = std::make_unique<TTestMap>(QSize(280, 300));
        map->Viewport->SetScale(20);
        map->Viewport->SetTranslation(QPoint(-(166 + 180) * 20, -(90 + 34) * 20));
        return map;
    }
    // The records written as a shapefile named Name and drawn on Map.
    QImage DrawnRecords(TTestMap& Map, const QString& Name, trvtest::TTestShapeType Type,
                        const std::vector<TTestShapeRecord>& Records)
    {
        const QString stem = Dir.filePath(Name);
        trvtest::WriteTestShapeFile(stem, Type, Records);
        auto layer = std::make_unique<TShapeFileLayer>(Map.Manager);
        layer->SetColor(kInk);
        layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + QStringLiteral(".shp")));
        return Rendered(Map, *layer);
    }
    std::unique_ptr<TShapeFileLayer> NewLayer(TTestMap& Map, const QString& FileName)
    {
        auto layer = std::make_unique<TShapeFileLayer>(Map.Manager);
        layer->SetColor(kInk);
        layer->SetShpFile(TShapeFileLayer::LoadShpFile(FileName));
        return layer;
    }
    QTemporaryDir Dir;
};

// Vertices of the sample coastline (longitude, latitude).
const QPointF kCoast[] = {{172.68, -34.43}, {174.78, -41.32}, {178.55, -37.69}, {168.33, -46.60},
                          {166.50, -45.75}, {173.00, -43.00}, {168.20, -46.85}};

TEST_F(ShapeLayerTest, SampleCoastlineIsDrawnOnItsCoastAndNotFilled)
{
    auto map = NewZealandMap();
    auto layer = NewLayer(*map, SampleShapes() + QStringLiteral("coastline.shp"));
    EXPECT_EQ(map->Paint(*layer).pixel(Px(*map, kCoast[0])), kWhite); // not drawn yet
    const QImage image = Rendered(*map, *layer);
    for (const QPointF& v : kCoast)
        EXPECT_EQ(image.pixel(Px(*map, v)), kInk) << v.x() << " " << v.y();
    // Inland and at sea nothing is drawn.
    for (const QPointF& p : {QPointF(175.5, -39.0), QPointF(170.5, -44.0), QPointF(178.0, -44.0)})
        EXPECT_EQ(image.pixel(Px(*map, p)), kWhite) << p.x() << " " << p.y();
    const TMapArea area = layer->LayerArea().Area;
    EXPECT_NEAR(double(area.Left), 166.5, 1e-9);
    EXPECT_NEAR(double(area.Top), -34.41, 1e-9);
    EXPECT_NEAR(double(area.Right), 178.55, 1e-9);
    EXPECT_NEAR(double(area.Bottom), -47.25, 1e-9);
}

TEST_F(ShapeLayerTest, NzgdFileLandsWhereItsWgs84TwinDoes)
{
    auto map = NewZealandMap();
    auto wgs = NewLayer(*map, SampleShapes() + QStringLiteral("coastline.shp"));
    auto nztm = NewLayer(*map, SampleShapes() + QStringLiteral("islands_nztm.shp"));
    // Converted to degrees when loaded: the box is in degrees too.
    // (The corners of the metre box are not the corners of the degree box.)
    EXPECT_NEAR(double(nztm->LayerArea().Area.Left), double(wgs->LayerArea().Area.Left), 0.3);
    EXPECT_NEAR(double(nztm->LayerArea().Area.Bottom), double(wgs->LayerArea().Area.Bottom), 0.3);
    const QImage a = Rendered(*map, *wgs);
    const QImage b = Rendered(*map, *nztm);
    for (const QPointF& v : kCoast)
        EXPECT_TRUE(PixelNear(b, Px(*map, v), kInk)) << v.x() << " " << v.y();
    // The two drawings agree pixel for pixel but for rounding at the edges.
    int drawnA = 0, apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) == kInk) {
                ++drawnA;
                if (!PixelNear(b, QPoint(x, y), kInk))
                    ++apart;
            }
    EXPECT_GT(drawnA, 500);
    EXPECT_EQ(apart, 0);
}

TEST_F(ShapeLayerTest, CompanionFilesAreFoundWhateverTheCaseOfTheirExtension)
{
    // An NZTM file whose ".PRJ" and ".DBF" are in upper case.
    const QString stem = Dir.filePath(QStringLiteral("Upper"));
    QFile::copy(SampleShapes() + QStringLiteral("islands_nztm.shp"), stem + QStringLiteral(".shp"));
    QFile::copy(SampleShapes() + QStringLiteral("islands_nztm.prj"), stem + QStringLiteral(".PRJ"));
    QFile::copy(SampleShapes() + QStringLiteral("islands_nztm.dbf"), stem + QStringLiteral(".DBF"));
    std::unique_ptr<trv::TShpFile> file = TShapeFileLayer::LoadShpFile(stem + QStringLiteral(".shp"));
    EXPECT_NEAR(file->MinX(), 166.5, 0.3); // degrees, so the ".PRJ" was read
    auto map = NewZealandMap();
    auto layer = std::make_unique<TShapeFileLayer>(map->Manager);
    layer->SetShpFile(std::move(file));
    auto* legend = dynamic_cast<TShapeFileLayerLegendControl*>(layer->LegendComponent());
    ASSERT_TRUE(legend);
    QStringList explored;
    const trv::TEventSubscription ExploreShapeFileSub =
        legend->OnExploreShapeFile().Add([&](QObject*, const QString& Dbf) { explored << Dbf; });
    legend->ExploreButtonClick();
    EXPECT_EQ(explored, QStringList{stem + QStringLiteral(".DBF")});
}

TEST_F(ShapeLayerTest, PolygonsWithHolesPolylinesAndPointsAreDrawnAsOutlines)
{
    // 4 pixels a degree over the whole world.
    TTestMap map(QSize(1440, 720));
    map.Viewport->SetScale(4);
    map.Viewport->SetTranslation(QPoint(0, 0));
    const QString stem = Dir.filePath(QStringLiteral("shapes"));
    auto ring = [](double L, double T, double R, double B) {
        return trvtest::TTestShapePart{{L, T}, {R, T}, {R, B}, {L, B}, {L, T}};
    };
    trvtest::WriteTestShapeFile(stem + QStringLiteral("_poly"), trvtest::tstPolygon,
                                {TTestShapeRecord{ring(10, 40, 50, 0), ring(20, 30, 40, 10)}});
    trvtest::WriteTestShapeFile(stem + QStringLiteral("_line"), trvtest::tstPolyLine,
                                {TTestShapeRecord{{{-100, -20}, {-60, -20}}, {{-100, -40}, {-60, -40}}}});
    trvtest::WriteTestShapeFile(stem + QStringLiteral("_pt"), trvtest::tstPoint,
                                {TTestShapeRecord{{{-150, 60}}}});
    trvtest::WriteTestShapeFile(stem + QStringLiteral("_ptz"), trvtest::tstPointZ,
                                {TTestShapeRecord{{{-150, 60}}}});
    struct Case
    {
        const char* Suffix;
        std::vector<QPointF> Drawn, Empty;
    } cases[] = {
        {"_poly",
         {{10, 20}, {50, 20}, {30, 40}, {30, 0}, {20, 20}, {40, 20}, {30, 30}, {30, 10}},
         {{15, 20}, {30, 20}, {45, 20}, {30, 35}}},
        {"_line", {{-100, -20}, {-80, -20}, {-61, -40}, {-80, -40}}, {{-80, -30}, {-50, -20}}},
        {"_pt", {}, {{-145, 60}}},
        {"_ptz", {}, {{-150, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Suffix);
        auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
        layer->SetColor(kInk);
        layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + QString::fromLatin1(c.Suffix) + ".shp"));
        const QImage image = Rendered(map, *layer);
        for (const QPointF& p : c.Drawn)
            EXPECT_EQ(image.pixel(Px(map, p)), kInk) << p.x() << " " << p.y();
        for (const QPointF& p : c.Empty)
            EXPECT_EQ(image.pixel(Px(map, p)), kWhite) << p.x() << " " << p.y();
    }
    // A point is a 4 x 4 square from two pixels left of and above its pixel.
    auto points = std::make_unique<TShapeFileLayer>(map.Manager);
    points->SetColor(kInk);
    points->SetShpFile(trv::TShpFile::LoadFromFile(stem + QStringLiteral("_pt.shp")));
    const QImage image = Rendered(map, *points);
    const QPoint at = Px(map, QPointF(-150, 60));
    for (int dy = -3; dy <= 2; ++dy)
        for (int dx = -3; dx <= 2; ++dx) {
            const bool inside = dx >= -2 && dx <= 1 && dy >= -2 && dy <= 1;
            EXPECT_EQ(image.pixel(at + QPoint(dx, dy)), inside ? kInk : kWhite) << dx << "," << dy;
        }
}

TEST_F(ShapeLayerTest, PointsWhosePixelsLieBeyondTheIntegerRangeAreSkipped)
{
    TTestMap map(QSize(1440, 720));
    map.Viewport->SetScale(4);
    map.Viewport->SetTranslation(QPoint(0, 0));
    const QString stem = Dir.filePath(QStringLiteral("far"));
    // Far north, south, east and west: each pixel is far outside 32 bits.
    trvtest::WriteTestShapeFile(stem, trvtest::tstPoint,
                                {TTestShapeRecord{{{-150, 60}}}, TTestShapeRecord{{{0, 1e12}}},
                                 TTestShapeRecord{{{0, -1e12}}}, TTestShapeRecord{{{1e12, 0}}},
                                 TTestShapeRecord{{{-1e12, 0}}}});
    auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
    layer->SetColor(kInk);
    layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + QStringLiteral(".shp")));
    const QImage image = Rendered(map, *layer);
    // Only the one point on the map is drawn: its 4 x 4 square.
    const QPoint at = Px(map, QPointF(-150, 60));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kInk) {
                ++inked;
                EXPECT_TRUE(QRect(at - QPoint(2, 2), QSize(4, 4)).contains(QPoint(x, y))) << x << "," << y;
            }
    EXPECT_EQ(inked, 16);
}

TEST_F(ShapeLayerTest, PointsAndVerticesWithNoPlaceDrawNothingAndBreakTheirLine)
{
    // A corrupt or hand-written file: each record drawn must look the same
    // as its twin without the bad points, whose lines end where one was. A
    // longitude far beyond any turn of the globe is no place either, and the
    // rest of its line stays where it lies.
    TTestMap map(QSize(1440, 720));
    map.Viewport->SetScale(4);
    map.Viewport->SetTranslation(QPoint(0, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* Name;
        trvtest::TTestShapeType Type;
        std::vector<TTestShapeRecord> Records, Twin;
    } cases[] = {
        {"points",
         trvtest::tstPoint,
         {{{{nan, 60}}}, {{{-150, nan}}}, {{{nan, nan}}}, {{{inf, 60}}}, {{{-150, 60}}}},
         {{{{-150, 60}}}}},
        {"vertex inside a line",
         trvtest::tstPolyLine,
         {{{{-100, -20}, {-80, -20}, {nan, -20}, {-60, -20}, {-60, -40}}}},
         {{{{-100, -20}, {-80, -20}}, {{-60, -20}, {-60, -40}}}}},
        {"first and last vertices",
         trvtest::tstPolyLine,
         {{{{-80, nan}, {-100, -20}, {-80, -20}, {nan, nan}}}},
         {{{{-100, -20}, {-80, -20}}}}},
        {"infinite vertex",
         trvtest::tstPolyLine,
         {{{{-100, -20}, {-80, -20}, {-inf, -20}, {-60, -20}, {-60, -40}}}},
         {{{{-100, -20}, {-80, -20}}, {{-60, -20}, {-60, -40}}}}},
        {"polygon ring",
         trvtest::tstPolygon,
         {{{{10, 40}, {50, 40}, {nan, 0}, {50, 0}, {10, 0}, {10, 40}}}},
         {{{{10, 40}, {50, 40}}, {{50, 0}, {10, 0}, {10, 40}}}}},
        {"far east longitude inside a line",
         trvtest::tstPolyLine,
         {{{{-100, -20}, {-80, -20}, {1e17, -20}, {-60, -20}, {-60, -40}}}},
         {{{{-100, -20}, {-80, -20}}, {{-60, -20}, {-60, -40}}}}},
        {"far east longitude first",
         trvtest::tstPolyLine,
         {{{{1e17, -20}, {-100, -20}, {-80, -20}, {-80, -40}}}},
         {{{{-100, -20}, {-80, -20}, {-80, -40}}}}},
        {"far west longitude in a ring",
         trvtest::tstPolygon,
         {{{{10, 40}, {50, 40}, {-1e300, 0}, {50, 0}, {10, 0}, {10, 40}}}},
         {{{{10, 40}, {50, 40}}, {{50, 0}, {10, 0}, {10, 40}}}}},
        // a latitude beyond the poles is no place either, however near
        {"far north latitude inside a line",
         trvtest::tstPolyLine,
         {{{{-100, -20}, {-80, -20}, {-70, 1e17}, {-60, -20}, {-60, -40}}}},
         {{{{-100, -20}, {-80, -20}}, {{-60, -20}, {-60, -40}}}}},
        {"far south latitude in a ring",
         trvtest::tstPolygon,
         {{{{10, 40}, {50, 40}, {30, -1e300}, {50, 0}, {10, 0}, {10, 40}}}},
         {{{{10, 40}, {50, 40}}, {{50, 0}, {10, 0}, {10, 40}}}}},
        {"latitude just beyond a pole",
         trvtest::tstPolyLine,
         {{{{-100, 80}, {-80, 80}, {-70, 90.5}, {-60, 80}, {-60, 70}}}},
         {{{{-100, 80}, {-80, 80}}, {{-60, 80}, {-60, 70}}}}},
        {"infinite latitude first",
         trvtest::tstPolyLine,
         {{{{-80, inf}, {-100, -20}, {-80, -20}, {-80, -40}}}},
         {{{{-100, -20}, {-80, -20}, {-80, -40}}}}},
        {"infinite longitude first, NaN last",
         trvtest::tstPolyLine,
         {{{{-inf, -20}, {-100, -20}, {-80, -20}, {-80, -40}, {nan, -40}}}},
         {{{{-100, -20}, {-80, -20}, {-80, -40}}}}},
        {"points beyond the poles",
         trvtest::tstPoint,
         {{{{-150, 1e17}}}, {{{-150, -1e300}}}, {{{-150, -inf}}}, {{{-150, 90.5}}}, {{{-150, 60}}}},
         {{{{-150, 60}}}}},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage images[2];
        for (const int twin : {0, 1})
            images[twin] = DrawnRecords(map, QStringLiteral("bad%1_%2").arg(k).arg(twin), c.Type,
                                        twin ? c.Twin : c.Records);
        ++k;
        ExpectDrawnAsTwin(images[0], images[1]);
    }
}

TEST_F(ShapeLayerTest, TracksAreDrawnTheShortWayOnEveryTurn)
{
    // Each record must draw as its twin: the same steps cut into parts that
    // never leave the world, so drawn with no walk.
    TTestMap map(QSize(1440, 720));
    map.Viewport->SetScale(4);
    map.Viewport->SetTranslation(QPoint(0, 0));
    // Three turns round the south pole, 30 degrees a step and a degree and a
    // half nearer the pole each step, from the seam East (1 or -1) about:
    // its longitudes as written (within the world, or running on past it)
    // and its twin of one part a step.
    auto spiral = [](double East, bool RunningOn) {
        TTestShapeRecord track(1), twin;
        for (int i = 0; i <= 36; ++i) {
            const double lon = -180 * East + East * std::fmod(30.0 * i, 360), lat = -30 - 1.5 * i;
            track[0].push_back({RunningOn ? -180 * East + 30.0 * i * East : lon, lat});
            if (i < 36)
                twin.push_back({{lon, lat}, {lon + 30 * East, lat - 1.5}});
        }
        return std::pair{track, twin};
    };
    const auto [east, eastTwin] = spiral(1, false);
    const auto [west, westTwin] = spiral(-1, false);
    const auto [runningOn, runningOnTwin] = spiral(1, true);
    struct Case
    {
        const char* Name;
        TTestShapeRecord Record, Twin;
    } cases[] = {
        {"a step of a turn and 30 degrees",
         {{{-100, -20}, {-80, -20}, {310, -10}, {300, 0}}},
         {{{-100, -20}, {-80, -20}, {-50, -10}, {-60, 0}}}},
        {"a step of two turns west",
         {{{-100, -20}, {-80, -20}, {-800, -10}}},
         {{{-100, -20}, {-80, -20}, {-80, -10}}}},
        {"winding east", east, eastTwin},
        {"winding west", west, westTwin},
        {"winding east written running on", runningOn, runningOnTwin},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage images[2];
        for (const int twin : {0, 1})
            images[twin] = DrawnRecords(map, QStringLiteral("track%1_%2").arg(k).arg(twin),
                                        trvtest::tstPolyLine, {twin ? c.Twin : c.Record});
        ++k;
        // Where a winding meets the seam at the map's left edge, a step drawn
        // on from there inks the seam's own pixel, which its twin's part
        // ending there leaves out: the images agree to a pixel.
        ExpectDrawnNearTwin(images[0], images[1]);
    }
}

// The view of a lat/lon world Viewport holds, as a render draws it.
TBufferRenderView RenderViewOf(const TWorldViewport& Viewport)
{
    TBufferRenderView view;
    view.ViewSize = Viewport.ViewSize();
    view.VisibleArea = Viewport.GetVisibleMapArea();
    view.Local = Viewport.GetLocal();
    view.ShouldStop = [] { return false; };
    return view;
}

// The file drawn on the view: its ink and the work it took.
std::pair<QImage, int64_t> DrawnWithWork(const trv::TShpFile& File, const TWorldViewport& Viewport)
{
    QImage image(Viewport.ViewSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    TShapeDrawWork work;
    EXPECT_TRUE(TShapeFileLayer::DrawShapeFile(File, TWGS84ShapeFileProjection(), kInk,
                                               RenderViewOf(Viewport), image, &work));
    return {image, work.Vertices};
}

// 164 E to 184 E at 10 pixels a degree, 30 S at the top: a view of the
// world and the copy east of it.
struct TPastTheSeamView
{
    TWorld World{TLatLonWorldSystemFactory::GetObject()};
    TWorldViewport Viewport{&World};
    TPastTheSeamView()
    {
        Viewport.SetViewSize(QSize(200, 200));
        Viewport.SetScale(10);
        Viewport.SetTranslation(QPoint(-(164 + 180) * 10, -(90 + 30) * 10));
    }
};

// Whether the image has ink near the longitude (at 40 S), or none anywhere
// for a NaN longitude.
void ExpectInkAt(const QImage& Image, const TWorldViewport& Viewport, double Lon)
{
    if (std::isnan(Lon)) {
        int inked = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                inked += Image.pixel(x, y) == kInk ? 1 : 0;
        EXPECT_EQ(inked, 0);
        return;
    }
    const QPoint at = Viewport.MapPointToPoint(TMapPoint(Lon, -40)).ToPoint();
    EXPECT_TRUE(PixelNear(Image, at, kInk)) << "ink at " << at.x() << "," << at.y();
}

TEST_F(ShapeLayerTest, APartIsDrawnOnlyOnTheCopiesOfTheWorldItMeetsTheViewOn)
{
    // Each record must be drawn once, where it shows, however many copies
    // the view shows.
    const TPastTheSeamView past;
    const TWorldViewport& viewport = past.Viewport;
    ASSERT_EQ(viewport.ShownTurns().First, 0);
    ASSERT_EQ(viewport.ShownTurns().Last, 1);
    auto ring = [](double West, double East) {
        return trvtest::TTestShapePart{{West, -40}, {East, -40}, {East, -45}, {West, -45}, {West, -40}};
    };
    struct Case
    {
        const char* Name;
        trvtest::TTestShapeType Type;
        TTestShapeRecord Record;
        int64_t Work;  // vertices and points drawn, each once
        double InkLon; // where it shows on the view (at 40 S); NaN: nowhere
    } cases[] = {
        {"a ring on the world", trvtest::tstPolygon, {ring(170, 175)}, 5, 172.5},
        {"a ring west of the seam, shown on the copy east", trvtest::tstPolygon, {ring(-179, -177)}, 5, 182},
        {"a ring off the view on every copy", trvtest::tstPolygon, {ring(0, 5)}, 0, NAN},
        {"a line across the seam, walked",
         trvtest::tstPolyLine,
         {{{178.5, -40}, {181.5, -40}, {181.5, -45}}},
         2,
         180.5},
        {"a point on the world", trvtest::tstPoint, {{{170, -40}}}, 1, 170},
        {"a point west of the seam", trvtest::tstPoint, {{{-178, -40}}}, 1, 182},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString stem = Dir.filePath(QStringLiteral("copy%1").arg(n++));
        trvtest::WriteTestShapeFile(stem, c.Type, {c.Record});
        const auto file = trv::TShpFile::LoadFromFile(stem + QStringLiteral(".shp"));
        const auto [image, work] = DrawnWithWork(*file, viewport);
        EXPECT_EQ(work, c.Work);
        ExpectInkAt(image, viewport, c.InkLon);
    }
}

// A file with shapes all round the world, drawn zoomed out as far as the map
// goes and panned anywhere, or close up across an edge: no drawing does more
// than twice the work of drawing the world once.
TEST_F(ShapeLayerTest, ARedrawAtAnyZoomCostsAtMostTwiceTheWorldOnce)
{
    std::vector<TTestShapeRecord> rings;
    for (double west = -178; west < 180; west += 14)
        rings.push_back({{{west, 10}, {west + 12, 10}, {west + 12, -10}, {west, -10}, {west, 10}}});
    rings.push_back({{{175, 20}, {185, 20}, {185, 30}, {175, 30}, {175, 20}}}); // across the seam
    const QString stem = Dir.filePath(QStringLiteral("round"));
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolygon, rings);
    const auto file = trv::TShpFile::LoadFromFile(stem + QStringLiteral(".shp"));
    for (const IWorldSystemPtr& system :
         {TLatLonWorldSystemFactory::GetObject(), TLatLonAntimeridianWorldSystemFactory::GetObject()}) {
        SCOPED_TRACE(system->Identifier().toStdString());
        TWorld world(system);
        TWorldViewport viewport(&world);
        viewport.SetViewSize(QSize(400, 200));
        // The world once, edge to edge.
        viewport.SetScale(400.0L / 360);
        viewport.SetTranslation(QPoint(0, 0));
        ASSERT_EQ(viewport.ShownTurns().First, viewport.ShownTurns().Last);
        const int64_t once = DrawnWithWork(*file, viewport).second;
        ASSERT_GT(once, 0);
        for (const long double scale : {0.0001L, 0.5L, 1.0L, 4.0L})
            for (const double centre : {-180.0, 0.0, 90.0, 180.0, 270.0, 360.0, 3600.0}) {
                SCOPED_TRACE(::testing::Message() << "scale " << double(scale) << ", centred on " << centre);
                viewport.SetScale(scale);
                viewport.SetCenter(TMapPoint(centre, 0));
                EXPECT_LE(DrawnWithWork(*file, viewport).second, 2 * once);
            }
    }
}

// Moves every point ten degrees east.
class TShiftEast : public IShapeFileProjection
{
public:
    void Convert(long double X, long double Y, long double& XP, long double& YP) const override
    {
        XP = X + 10;
        YP = Y;
    }
};

TEST_F(ShapeLayerTest, ProjectionIsSetBeforeTheShapefileAndMovesIt)
{
    TTestMap map;
    const QString stem = Dir.filePath(QStringLiteral("line"));
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {TTestShapeRecord{{{0, 0}, {20, 0}}}});
    auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
    layer->SetColor(kInk);
    layer->SetProjection(std::make_shared<TShiftEast>());
    layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + ".shp"));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>(
        [&] { layer->SetProjection(std::make_shared<TWGS84ShapeFileProjection>()); },
        QStringLiteral("Projection must be set before ShapeFile is set")));
    EXPECT_NEAR(double(layer->LayerArea().Area.Left), 10, 1e-9);
    EXPECT_NEAR(double(layer->LayerArea().Area.Right), 30, 1e-9);
    const QImage image = Rendered(map, *layer);
    EXPECT_EQ(image.pixel(Px(map, QPointF(5, 0))), kWhite);
    EXPECT_EQ(image.pixel(Px(map, QPointF(25, 0))), kInk);
}

// The antimeridian world counts longitudes 0 to 360: a line at 170 to 160
// degrees west is drawn at 190 to 200.
TEST_F(ShapeLayerTest, WestLongitudesAreDrawnEastOfTheDatelineOnAnAntimeridianWorld)
{
    TTestMap map(QSize(360, 180), TLatLonAntimeridianWorldSystemFactory::GetObject());
    const QString stem = Dir.filePath(QStringLiteral("dateline"));
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {TTestShapeRecord{{{-170, 10}, {-160, 10}}}});
    auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
    layer->SetColor(kInk);
    layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + ".shp"));
    const QImage image = Rendered(map, *layer);
    EXPECT_EQ(image.pixel(Px(map, QPointF(190, 10))), kInk);
    EXPECT_EQ(image.pixel(Px(map, QPointF(199, 10))), kInk);
    EXPECT_EQ(image.pixel(Px(map, QPointF(185, 10))), kWhite);
}

TEST_F(ShapeLayerTest, RingsAcrossTheDatelineAreDrawnWhereTheyLieOnBothWorlds)
{
    // Rings between 15 S and 20 S, written the ways files write them; each
    // must ink exactly the columns of its longitudes on the map, whichever
    // side of the world's seam they fall.
    auto ring = [](double West, double East) {
        return trvtest::TTestShapePart{{West, -15}, {East, -15}, {East, -20}, {West, -20}, {West, -15}};
    };
    struct Ring
    {
        const char* Name;
        trvtest::TTestShapePart Part;
        double West, East; // the ring's longitudes, east past 180 where it crosses
    } rings[] = {
        {"past 180", ring(178.5, 181.5), 178.5, 181.5},
        {"east then west", ring(178.5, -178.5), 178.5, 181.5},
        {"west then east", ring(-178.5, 178.5), 178.5, 181.5},
        {"from -181.5", ring(-181.5, -178.5), 178.5, 181.5},
        {"one side", ring(170, 175), 170, 175},
        {"one side west", ring(-175, -170), 185, 190},
        {"across 0", ring(-1.5, 1.5), -1.5, 1.5}, // the seam of a world from 0
    };
    const IWorldSystemPtr worlds[] = {TLatLonWorldSystemFactory::GetObject(),
                                      TLatLonAntimeridianWorldSystemFactory::GetObject()};
    for (const IWorldSystemPtr& world : worlds) {
        // 4 pixels a degree over the whole world.
        TTestMap map(QSize(1440, 720), world);
        map.Viewport->SetScale(4);
        map.Viewport->SetTranslation(QPoint(0, 0));
        const long double left = world->Area().Left;
        // The column of a longitude on this world's map.
        auto column = [&](double Longitude) {
            const double onWorld = Longitude - 360 * std::floor((Longitude - double(left)) / 360);
            return Px(map, QPointF(onWorld, -15)).x();
        };
        for (const Ring& r : rings) {
            SCOPED_TRACE(std::string(r.Name) + " on " + world->Identifier().toStdString());
            const QString stem = Dir.filePath(QStringLiteral("ring"));
            trvtest::WriteTestShapeFile(stem, trvtest::tstPolygon, {TTestShapeRecord{r.Part}});
            auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
            layer->SetColor(kInk);
            layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + ".shp"));
            const QImage image = Rendered(map, *layer);
            // Every column the ring covers, a degree at a time, is inked along
            // its north edge; no other column is inked anywhere.
            std::vector<bool> covered(size_t(image.width()), false);
            for (double lon = r.West; lon <= r.East; lon += 0.25) {
                const int x = column(lon);
                if (x >= 0 && x < image.width())
                    covered[size_t(x)] = true;
            }
            const int north = Px(map, QPointF(0, -15)).y();
            int strays = 0, missing = 0;
            for (int x = 0; x < image.width(); ++x) {
                bool inked = false;
                for (int y = 0; y < image.height() && !inked; ++y)
                    inked = image.pixel(x, y) == kInk;
                const bool nearCovered = covered[size_t(x)] || (x > 0 && covered[size_t(x - 1)]) ||
                                         (x + 1 < image.width() && covered[size_t(x + 1)]);
                strays += inked && !nearCovered ? 1 : 0;
                missing += covered[size_t(x)] && !PixelNear(image, QPoint(x, north), kInk) ? 1 : 0;
            }
            EXPECT_EQ(strays, 0) << "columns inked away from the ring";
            EXPECT_EQ(missing, 0) << "columns of the ring not inked";
        }
    }
}

TEST_F(ShapeLayerTest, NewShapefileOrColourCancelsTheRenderInFlight)
{
    TTestMap map;
    const QString stem = Dir.filePath(QStringLiteral("a"));
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {TTestShapeRecord{{{0, 0}, {20, 0}}}});
    trvtest::WriteTestShapeFile(stem + "b", trvtest::tstPolyLine, {TTestShapeRecord{{{0, 40}, {20, 40}}}});
    auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
    const auto executor = std::make_shared<trvtest::TManualExecutor>();
    layer->SetRenderExecutor(executor);
    layer->SetColor(kInk);
    layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + ".shp"));
    for (int change = 0; change < 2; ++change) {
        SCOPED_TRACE(change);
        map.Paint(*layer);
        ASSERT_TRUE(layer->IsRendering());
        if (change == 0)
            layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + "b.shp"));
        else
            layer->SetColor(0xFF0000C0);
        EXPECT_FALSE(layer->IsRendering());
        // Even a run that had passed the pool's start check brings nothing.
        ASSERT_TRUE(executor->RunNextPastItsStartCheck());
        ASSERT_TRUE(PumpUntil([] { return trv::PendingMainThreadHandOvers() == 0; }));
        EXPECT_EQ(layer->BufferedBitmap(), nullptr); // the old drawing never arrives
    }
    map.Paint(*layer);
    ASSERT_TRUE(executor->RunNext());
    const QImage image = Rendered(map, *layer);
    EXPECT_EQ(image.pixel(Px(map, QPointF(10, 40))), 0xFF0000C0);
    EXPECT_EQ(image.pixel(Px(map, QPointF(10, 0))), kWhite);
}

class TFactory : public ILayerComponentFactory
{
public:
    bool Answer = false;
    TBaseLegendControl* Offer = nullptr;
    int Calls = 0;
    bool CreateLegendComponent(TBaseMapLayer*, TBaseLegendControl*& Comp) override
    {
        ++Calls;
        Comp = Offer;
        return Answer;
    }
};

TEST_F(ShapeLayerTest, LegendComesFromTheHostFactoryOrTheDefault)
{
    const QString stem = Dir.filePath(QStringLiteral("a"));
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {TTestShapeRecord{{{0, 0}, {20, 0}}}});
    TTestMap map;
    auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
    layer->SetColor(kInk);
    layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + ".shp"));
    auto* legend = dynamic_cast<TShapeFileLayerLegendControl*>(layer->LegendComponent());
    ASSERT_TRUE(legend);
    EXPECT_EQ(legend->ShpFile(), layer->ShpFile().get());
    EXPECT_EQ(legend->ShapeColor(), trv::TColorConvert::ToColor(kInk));
    // The swatch's colour change reaches the layer as an opaque colour.
    legend->OnColorChanged()(legend, trv::clBlue);
    EXPECT_EQ(layer->Color(), 0xFF0000FFu);
    auto* rebuilt = dynamic_cast<TShapeFileLayerLegendControl*>(layer->LegendComponent());
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->ShapeColor(), trv::clBlue);

    auto factory = std::make_shared<TFactory>();
    map.Manager->GetConfig()->SetLayerComponentFactory(factory);
    struct Case
    {
        bool Answer;
        bool OfferShapeLegend;
        bool Used;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Answer << c.OfferShapeLegend);
        factory->Answer = c.Answer;
        factory->Offer = c.OfferShapeLegend
                             ? static_cast<TBaseLegendControl*>(new TShapeFileLayerLegendControl())
                             : new TVectorFileLayerLegendControl();
        auto other = std::make_unique<TShapeFileLayer>(map.Manager);
        other->SetShpFile(trv::TShpFile::LoadFromFile(stem + ".shp"));
        EXPECT_EQ(other->LegendComponent(), c.Used ? factory->Offer : nullptr);
        if (c.Used) {
            auto* used = static_cast<TShapeFileLayerLegendControl*>(factory->Offer);
            ASSERT_TRUE(used->OnColorChanged());
            used->OnColorChanged()(used, trv::clRed);
            EXPECT_EQ(other->Color(), 0xFFFF0000u);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    map.Manager->GetConfig()->SetLayerComponentFactory(nullptr);
}

TEST_F(ShapeLayerTest, DuplicateReadsTheFileAgain)
{
    const QString stem = Dir.filePath(QStringLiteral("a"));
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {TTestShapeRecord{{{0, 0}, {20, 0}}}});
    TTestMap map;
    auto layer = std::make_unique<TShapeFileLayer>(map.Manager);
    layer->SetColor(kInk);
    layer->SetLayerName(QStringLiteral("Coast"));
    layer->SetShpFile(trv::TShpFile::LoadFromFile(stem + ".shp"));
    std::unique_ptr<TBaseLayerManagerLayer> copy = layer->Duplicate(map.Manager);
    auto* shapes = dynamic_cast<TShapeFileLayer*>(copy.get());
    ASSERT_TRUE(shapes);
    EXPECT_EQ(shapes->LayerName(), "Coast");
    EXPECT_EQ(shapes->Color(), kInk);
    EXPECT_EQ(shapes->Projection(), layer->Projection());
    ASSERT_TRUE(shapes->ShpFile());
    EXPECT_NE(shapes->ShpFile(), layer->ShpFile());
    EXPECT_EQ(shapes->ShpFile()->FileName(), layer->ShpFile()->FileName());
    EXPECT_EQ(shapes->GetLayerTypeName(), "Shape file");
    EXPECT_TRUE(shapes->GetHasContent());
    QFile::remove(stem + ".shp");
    EXPECT_ANY_THROW(layer->Duplicate(map.Manager));
}

// An Idrisi line file as its reader leaves it.
std::unique_ptr<idl::TVector> LinesInMemory(const std::vector<std::vector<QPointF>>& Features,
                                            trm::TLayerType Kind = trm::ltLine)
{
    auto v = std::make_unique<idl::TVector>(Kind);
    float id = 1;
    for (const auto& f : Features) {
        auto feature = std::make_unique<idl::TFeature>(id++);
        for (const QPointF& p : f)
            feature->AddPoint(float(p.x()), float(p.y()));
        v->AddFeature(std::move(feature));
    }
    return v;
}

// An Idrisi line file saved to disk and opened again.
std::shared_ptr<idl::TVector> LineFile(const QString& FileName,
                                       const std::vector<std::vector<QPointF>>& Features,
                                       trm::TLayerType Kind = trm::ltLine)
{
    LinesInMemory(Features, Kind)->SaveToFile(FileName);
    return idl::TVector::Open(FileName);
}

TEST_F(ShapeLayerTest, VectorFileLiftsThePenAtZeroPointsAndAtTheWrap)
{
    TTestMap map(QSize(1440, 720));
    map.Viewport->SetScale(4);
    map.Viewport->SetTranslation(QPoint(0, 0));
    const QString file = Dir.filePath(QStringLiteral("lines.vct"));
    auto layer = std::make_unique<TVectorFileLayer>(map.Manager);
    layer->SetColor(kInk);
    layer->SetVectorFile(LineFile(file, {{{10, 10}, {20, 10}, {0, 0}, {30, 10}, {40, 10}},
                                         {{170, -20}, {175, -20}, {185, -20}, {190, -20}}}));
    EXPECT_EQ(layer->GetLayerTypeName(), "Vector");
    const QImage image = Rendered(map, *layer);
    struct Case
    {
        QPointF At;
        QRgb Want;
    } cases[] = {
        {{15, 10}, kInk},   {{35, 10}, kInk},      {{25, 10}, kWhite},   // split at (0, 0)
        {{172, -20}, kInk}, {{-172, -20}, kInk},                         // both sides of 180
        {{0, -20}, kWhite}, {{-100, -20}, kWhite}, {{100, -20}, kWhite}, // no line across the map
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.pixel(Px(map, c.At)), c.Want) << c.At.x() << " " << c.At.y();

    // Point files draw nothing; their buffer still arrives.
    auto points = std::make_unique<TVectorFileLayer>(map.Manager);
    points->SetColor(kInk);
    points->SetVectorFile(LineFile(Dir.filePath(QStringLiteral("pts.vct")), {{{15, 10}}}, trm::ltPoint));
    EXPECT_EQ(Rendered(map, *points).pixel(Px(map, QPointF(15, 10))), kWhite);
}

// A view past the world's east edge shows a line west of 180 at its
// longitude a turn on, on worlds from -180 and from 0 (whose view past 0 is
// its west edge).
TEST_F(ShapeLayerTest, VectorFileIsDrawnOnEveryCopyOfTheWorldTheViewShows)
{
    const QString file = Dir.filePath(QStringLiteral("east.vct"));
    const auto vector = LineFile(file, {{{-177, -44}, {-173, -44}}});
    const struct
    {
        IWorldSystemPtr World;
        long double Centre; // the view's middle, past the world's edge
        double Shown;       // where the line's west end lies on the view
    } cases[] = {{TLatLonWorldSystemFactory::GetObject(), 183, 183},
                 {TLatLonAntimeridianWorldSystemFactory::GetObject(), -175, -177}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.World->Identifier().toStdString());
        TTestMap map(QSize(360, 180), c.World);
        map.Viewport->SetScale(20);
        map.Viewport->SetCenter(TMapPoint(c.Centre, -44));
        auto layer = std::make_unique<TVectorFileLayer>(map.Manager);
        layer->SetColor(kInk);
        layer->SetVectorFile(vector);
        const QImage image = Rendered(map, *layer);
        for (const double along : {0.5, 2.0, 3.5})
            EXPECT_TRUE(PixelNear(image, Px(map, QPointF(c.Shown + along, -44)), kInk)) << along;
    }
}

TEST_F(ShapeLayerTest, AVectorFeatureIsDrawnOnlyOnTheCopiesOfTheWorldItMeetsTheViewOn)
{
    const TPastTheSeamView past;
    const struct
    {
        const char* Name;
        std::vector<QPointF> Feature;
        int64_t Work;
        double InkLon;
    } cases[] = {
        {"on the world", {{170, -40}, {175, -40}}, 2, 172.5},
        {"west of the seam, shown on the copy east", {{-179, -40}, {-177, -40}}, 2, 182},
        {"off the view on every copy", {{0, -40}, {5, -40}}, 0, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto vector = LinesInMemory({c.Feature});
        QImage image(past.Viewport.ViewSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        TShapeDrawWork work;
        EXPECT_TRUE(
            TVectorFileLayer::DrawVectorFile(*vector, kInk, RenderViewOf(past.Viewport), image, &work));
        EXPECT_EQ(work.Vertices, c.Work);
        ExpectInkAt(image, past.Viewport, c.InkLon);
    }
}

TEST_F(ShapeLayerTest, VectorFileVerticesThatAreNotFiniteDrawNothingAndBreakTheirLine)
{
    // Each file must draw as its twin without the bad vertices, whose lines
    // end where one was; a rounded NaN would draw a line to the map's edge.
    TTestMap map(QSize(1440, 720));
    map.Viewport->SetScale(4);
    map.Viewport->SetTranslation(QPoint(0, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using TFeatures = std::vector<std::vector<QPointF>>;
    struct Case
    {
        const char* Name;
        TFeatures Features, Twin;
    } cases[] = {
        {"vertex inside a line",
         {{{-100, -20}, {-80, -20}, {nan, -20}, {-60, -20}, {-60, -40}}},
         {{{-100, -20}, {-80, -20}}, {{-60, -20}, {-60, -40}}}},
        {"first and last vertices",
         {{{-80, nan}, {-100, -20}, {-80, -20}, {nan, nan}}},
         {{{-100, -20}, {-80, -20}}}},
        {"infinite vertex",
         {{{-100, -20}, {-80, -20}, {-inf, -20}, {-60, -20}, {-60, -40}}},
         {{{-100, -20}, {-80, -20}}, {{-60, -20}, {-60, -40}}}},
        {"near the dateline", {{{170, 10}, {nan, 10}, {175, 10}, {179, 10}}}, {{{175, 10}, {179, 10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage images[2];
        for (const int twin : {0, 1}) {
            auto layer = std::make_unique<TVectorFileLayer>(map.Manager);
            layer->SetColor(kInk);
            // Only a binary file holds such values, and the writer writes
            // text: the file as the reader leaves it.
            layer->SetVectorFile(LinesInMemory(twin ? c.Twin : c.Features));
            images[twin] = Rendered(map, *layer);
        }
        ExpectDrawnAsTwin(images[0], images[1]);
    }
}

TEST_F(ShapeLayerTest, VectorLegendColourAndDuplicate)
{
    TTestMap map;
    const QString file = Dir.filePath(QStringLiteral("lines.vct"));
    auto layer = std::make_unique<TVectorFileLayer>(map.Manager);
    layer->SetColor(kInk);
    layer->SetVectorFile(LineFile(file, {{{10, 10}, {20, 10}}}));
    auto* legend = dynamic_cast<TVectorFileLayerLegendControl*>(layer->LegendComponent());
    ASSERT_TRUE(legend);
    EXPECT_EQ(legend->ShapeColor(), trv::TColorConvert::ToColor(kInk));
    Rendered(map, *layer);
    ASSERT_NE(layer->BufferedBitmap(), nullptr);
    // The same colour again still drops the buffer, so the layer draws afresh.
    legend->OnColorChanged()(legend, trv::TColorConvert::ToColor(kInk));
    EXPECT_EQ(layer->BufferedBitmap(), nullptr);
    legend = dynamic_cast<TVectorFileLayerLegendControl*>(layer->LegendComponent());
    legend->OnColorChanged()(legend, trv::clLime);
    EXPECT_EQ(layer->Color(), 0xFF00FF00u);
    EXPECT_EQ(Rendered(map, *layer).pixel(Px(map, QPointF(15, 10))), 0xFF00FF00u);

    std::unique_ptr<TBaseLayerManagerLayer> copy = layer->Duplicate(map.Manager);
    auto* vector = dynamic_cast<TVectorFileLayer*>(copy.get());
    ASSERT_TRUE(vector);
    ASSERT_TRUE(vector->VectorFile());
    EXPECT_NE(vector->VectorFile(), layer->VectorFile());
    EXPECT_EQ(vector->VectorFile()->Count(), 1);
    EXPECT_EQ(vector->Color(), 0xFF00FF00u);
}

} // namespace

namespace {

TEST(PixelMapperTest, GivesTheViewportsOwnPixels)
{
    // Ties (x.5 pixels), far points and random points, over several scales
    // and translations: the same pixels as the viewport's conversion; NaN
    // and infinite points: none.
    std::vector<QPointF> points{{0.5, 0.5},     {-179.5, 89.5},  {1.5, -2.5},         {2.5, 3.5},
                                {1e12, -1e12},  {-1e12, 1e12},   {std::nan(""), 0.0}, {180, -90},
                                {0.125, 0.375}, {-0.625, 0.875}, {0.0, HUGE_VAL}};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lon(-200, 200), lat(-100, 100);
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(lon(random), lat(random));
    struct Case
    {
        long double Scale;
        QPoint Translation;
    } cases[] = {{1, {0, 0}}, {2, {-7, 3}}, {0.37L, {100, -50}}, {61.538461538L, {-21292, -7600}}};
    for (const Case& c : cases) {
        TTestMap map;
        map.Viewport->SetScale(c.Scale);
        map.Viewport->SetTranslation(c.Translation);
        const TWorldViewportLocal local = map.Viewport->GetLocal();
        const TPixelMapper mapper(local);
        // The coordinates on either side of some half pixels of this case,
        // and on them: where arithmetic of less precision rounds apart.
        std::vector<QPointF> nearTies = points;
        const TMapArea area = local.World->WorldSystem()->Area();
        for (int k = -3; k <= 3; ++k) {
            const long double x = area.Left + (37 * k + 0.5L - local.Translation.x()) / c.Scale;
            const long double y = area.Top - (23 * k + 0.5L - local.Translation.y()) / c.Scale;
            for (const double dx :
                 {std::nextafter(double(x), -1e300), double(x), std::nextafter(double(x), 1e300)})
                for (const double dy :
                     {std::nextafter(double(y), -1e300), double(y), std::nextafter(double(y), 1e300)})
                    nearTies.emplace_back(dx, dy);
        }
        for (const QPointF& p : nearTies) {
            QPoint pixel(-7, -7);
            const bool mapped = mapper.Map(p.x(), p.y(), pixel);
            // A point that is not finite has no pixel.
            EXPECT_EQ(mapped, std::isfinite(p.x()) && std::isfinite(p.y())) << p.x() << " " << p.y();
            if (mapped)
                EXPECT_EQ(pixel, local.MapPointToPoint(TMapPoint(p.x(), p.y())).ToPoint())
                    << double(c.Scale) << " " << p.x() << " " << p.y();
        }
    }
}

} // namespace

namespace {

QImage Canvas(int Size)
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(0);
    return image;
}

TEST(PixelCanvasTest, SegmentsKeepTheirPixelsWhenClipped)
{
    // Each segment drawn into a 20 x 20 bitmap must show exactly the pixels
    // that the same segment, moved by (200, 200) into a 420 x 420 bitmap,
    // shows in the same window: clipping must not move any pixel.
    const QPoint cases[][2] = {
        {{2, 3}, {17, 9}},      {{17, 9}, {2, 3}},    {{5, -30}, {12, 40}},    {{-100, 7}, {300, 12}},
        {{-50, -50}, {70, 70}}, {{30, 5}, {-15, 16}}, {{10, -190}, {11, 190}}, {{-190, 25}, {190, -5}},
        {{0, 0}, {19, 19}},     {{25, 25}, {40, 40}}, {{-40, 5}, {-20, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c[0].x() << "," << c[0].y() << " to " << c[1].x() << "," << c[1].y());
        QImage small = Canvas(20), large = Canvas(420);
        TPixelCanvas(small, kInk).Segment(c[0], c[1]);
        TPixelCanvas(large, kInk).Segment(c[0] + QPoint(200, 200), c[1] + QPoint(200, 200));
        EXPECT_EQ(small, large.copy(200, 200, 20, 20));
    }
    // The start pixel is drawn, the end pixel is not (the next segment's).
    QImage image = Canvas(20);
    TPixelCanvas(image, kInk).Segment({2, 2}, {10, 2});
    EXPECT_EQ(image.pixel(2, 2), kInk);
    EXPECT_EQ(image.pixel(9, 2), kInk);
    EXPECT_EQ(image.pixel(10, 2), 0u);
    // Saturated far points are drawn where the line crosses the bitmap.
    QImage far = Canvas(20);
    TPixelCanvas(far, kInk).Segment({INT32_MIN, 10}, {INT32_MAX, 10});
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(far.pixel(x, 10), kInk) << x;
    EXPECT_THROW(
        [] {
            QImage rgb(4, 4, QImage::Format_RGB888);
            TPixelCanvas(rgb, kInk);
        }(),
        trv::EArgumentException);
}

} // namespace
