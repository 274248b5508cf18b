// What lies on a lat/lon world is drawn wherever the view shows its
// longitude, past the world's edges too: shapes, pins and query points, on
// worlds counted from -180 and from 0, read back from what the map control
// shows. The pixels expected are worked out from the longitudes and
// latitudes themselves.

#include "MapControlFixture.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnPinMapLayer.h"
#include "gpnShapeFileLayer.h"
#include "nrkLatLonAntimerdianWorldSystem.h"
#include "trvShapeFile.h"

#include <QTemporaryDir>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

using namespace gpn;
using namespace gpntest;

namespace {

// Colours without their alpha, as the pixels are compared.
constexpr QRgb kInk = 0xC00000;
constexpr QRgb kPinColour = 0xFF00FF;
constexpr QRgb kQueryColour = 0x00A000;

// A 5 x 5 dot centred on the pin's point.
class TDotRenderer : public TPinMapLayerPinRenderer
{
public:
    bool RenderPin(QPainter& Canvas, TPinMapLayer&, TPin&, const TMapPoint& At, QRectF& Rect) override
    {
        Rect = QRectF(std::floor(double(At.X)) - 2, std::floor(double(At.Y)) - 2, 5, 5);
        Canvas.fillRect(Rect, QColor::fromRgb(kPinColour));
        return true;
    }
};

// A view of 90 by 45 degrees (4 pixels a degree) centred on a longitude
// that may lie past its world's edge, and what it must show there: a ring
// of 4 by 4 degrees and a place, each as files and users write them.
struct TPastEdgeCase
{
    const char* Name;
    bool FromZero; // the world counts 0 to 360, else -180 to 180
    double Scale, CentreLon;
    std::vector<double> RingWests; // the ring's west edge as written
    std::vector<double> ShownRingWests;
    std::vector<double> PlaceLons; // the place's longitude as written, or turns round
    std::vector<double> ShownPlaceLons;
};

constexpr double kCentreLat = -44, kRingNorth = -42, kRingSouth = -46, kRingWidth = 4, kPlaceLat = -43.95;

const TPastEdgeCase kCases[] = {
    {"past 180 on a world from -180", false, 4, 180, {-177, 183}, {183}, {183.44, -176.56, 543.44}, {183.44}},
    {"past -180 on a world from -180", false, 4, -180, {170}, {-190}, {170.37}, {-189.63}},
    {"past 0 on a world from 0", true, 4, 0, {-10, 350}, {-10}, {-9.63, 350.37, -729.63}, {-9.63}},
    {"past 360 on a world from 0", true, 4, 360, {5}, {365}, {5.37}, {365.37}},
    // Zoomed out further than the map goes (it stops at a turn across),
    // centred on an edge: the world and the copy past it, each in half.
    {"zoomed out on a world from -180", false, 0.5, 180, {170}, {170}, {170.37}, {170.37}},
    {"zoomed out on a world from 0", true, 0.5, 360, {-10, 350}, {350}, {-9.63, 350.37}, {350.37}},
};

class PastTheWorldsEdgeTest : public MapControlTest
{
protected:
    // The world of the case, white, and the view of the case.
    void ShowCase(const TPastEdgeCase& C)
    {
        const IWorldSystemPtr world = C.FromZero ? TLatLonAntimeridianWorldSystemFactory::GetObject()
                                                 : TLatLonWorldSystemFactory::GetObject();
        AddSquare(world->Area(), kWhite, world);
        ASSERT_EQ(Map->WorldSystem(), world);
        WorldLeft = double(world->Area().Left);
        Map->Viewport()->SetScale(C.Scale);
        Map->Viewport()->SetCenter(TMapPoint(C.CentreLon, kCentreLat));
    }
    // The pixel of a longitude and latitude on the view: the world's west
    // edge lies at the translation, Scale pixels a degree east and south.
    QPointF PixelAt(double Lon, double Lat) const
    {
        const long double scale = Map->Viewport()->Scale();
        const QPoint t = Map->Viewport()->Translation();
        return QPointF(double((Lon - WorldLeft) * scale + t.x()), double((90 - Lat) * scale + t.y()));
    }
    QPoint PixelOn(double Lon, double Lat) const
    {
        const QPointF p = PixelAt(Lon, Lat);
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    }
    // What the map shows once the shape layer's render arrived.
    QImage ShownWhenDrawn(TShapeFileLayer& Layer)
    {
        Screen();
        EXPECT_TRUE(trvtest::PumpUntil([&] {
            const TBufferedBitmap* b = Layer.BufferedBitmap();
            return b && b->MapArea.Equals(Map->Viewport()->GetVisibleMapArea());
        })) << "the render arrives";
        return Screen();
    }

    double WorldLeft = 0;
    QTemporaryDir Dir;
};

// Whether Pt or one of its eight neighbours has the colour.
bool ColourNear(const QImage& Image, QPoint Pt, QRgb Colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = Pt + QPoint(dx, dy);
            if (Image.rect().contains(q) && (Image.pixel(q) & 0xFFFFFF) == (Colour & 0xFFFFFF))
                return true;
        }
    return false;
}

} // namespace

TEST_F(PastTheWorldsEdgeTest, ARingIsDrawnOnEveryCopyOfItsLongitudesTheViewShows)
{
    for (const TPastEdgeCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        Manager->GetLayers().Clear();
        Homed = false;
        ShowCase(c);
        for (const double west : c.RingWests) {
            SCOPED_TRACE(west);
            const double east = west + kRingWidth;
            const QString stem = Dir.filePath(QStringLiteral("ring"));
            trvtest::WriteTestShapeFile(stem, trvtest::tstPolygon,
                                        {trvtest::TTestShapeRecord{{{west, kRingNorth},
                                                                    {east, kRingNorth},
                                                                    {east, kRingSouth},
                                                                    {west, kRingSouth},
                                                                    {west, kRingNorth}}}});
            auto made = std::make_unique<TShapeFileLayer>(Manager);
            made->SetColor(0xFF000000 | kInk);
            made->SetShpFile(trv::TShpFile::LoadFromFile(stem + QStringLiteral(".shp")));
            auto* layer = Manager->GetLayers().Add(std::move(made));
            const QImage shown = ShownWhenDrawn(*layer);
            // Every point of each shown copy's outline, a tenth of a degree
            // apart, has ink at or beside its pixel; no ink lies away from
            // them.
            std::set<std::pair<int, int>> outline;
            int missing = 0;
            for (const double w : c.ShownRingWests) {
                std::vector<QPointF> along;
                for (double d = 0; d <= kRingWidth; d += 0.1) {
                    along.push_back({w + d, kRingNorth});
                    along.push_back({w + d, kRingSouth});
                    along.push_back({w, kRingNorth - d});
                    along.push_back({w + kRingWidth, kRingNorth - d});
                }
                for (const QPointF& p : along) {
                    const QPoint px = PixelOn(p.x(), p.y());
                    ASSERT_TRUE(shown.rect().adjusted(1, 1, -1, -1).contains(px))
                        << "the view shows the ring";
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            outline.insert({px.x() + dx, px.y() + dy});
                    missing += ColourNear(shown, px, kInk) ? 0 : 1;
                }
            }
            int strays = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    strays += (shown.pixel(x, y) & 0xFFFFFF) == kInk && !outline.count({x, y}) ? 1 : 0;
            EXPECT_EQ(missing, 0) << "points of the ring's outline without ink";
            EXPECT_EQ(strays, 0) << "ink away from the ring's outline";
            Manager->GetLayers().Remove(layer);
        }
    }
}

TEST_F(PastTheWorldsEdgeTest, APinAndAQueryPointAreDrawnOnEveryCopyOfTheirLongitudeTheViewShows)
{
    TDotRenderer renderer;
    for (const TPastEdgeCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        Manager->GetLayers().Clear();
        Homed = false;
        ShowCase(c);
        auto* pins = Manager->GetLayers().Add(std::make_unique<TPinMapLayer>(Manager));
        pins->SetPinRenderer(&renderer);
        for (const double lon : c.PlaceLons) {
            SCOPED_TRACE(lon);
            pins->Pins().clear();
            auto pin = std::make_unique<TPin>();
            pin->SetLatitude(kPlaceLat);
            pin->SetLongitude(lon);
            pins->Pins().push_back(std::move(pin));
            pins->Invalidate();
            const QImage shown = Screen();
            // One dot centred on each shown copy's pixel, and no other.
            int dotted = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    dotted += (shown.pixel(x, y) & 0xFFFFFF) == kPinColour ? 1 : 0;
            EXPECT_EQ(dotted, 25 * int(c.ShownPlaceLons.size()));
            for (const double at : c.ShownPlaceLons) {
                const QPoint px = PixelOn(at, kPlaceLat);
                EXPECT_EQ(shown.pixel(px) & 0xFFFFFF, kPinColour) << at;
                EXPECT_EQ(shown.pixel(px + QPoint(2, 2)) & 0xFFFFFF, kPinColour) << at;
            }
        }
        pins->Pins().clear();
        pins->Invalidate();

        // A query point clicked on the world's own copy of the place.
        auto* queries = Manager->GetLayers().Add(std::make_unique<TInfoQueryPointLayer>(Manager));
        const double onWorld =
            c.PlaceLons.front() - 360 * std::floor((c.PlaceLons.front() - WorldLeft) / 360);
        queries->Points().Add(
            std::make_unique<TInfoQueryPoint>(queries, TMapPoint(onWorld, kPlaceLat), 0xFF00A000));
        const QImage shown = Screen();
        for (const double at : c.ShownPlaceLons) {
            // Inside the marker's triangle, which stands on its point.
            const QPoint px = PixelOn(at, kPlaceLat);
            EXPECT_EQ(shown.pixel(px - QPoint(0, 10)) & 0xFFFFFF, kQueryColour) << at;
        }
    }
}

// Over any copy of the world the view shows, the toolbar's reading and a
// click's point are the longitude on the world a whole number of turns from
// the pointer's, within the world's own span.
TEST_F(PastTheWorldsEdgeTest, ThePointerReadsTheLongitudeOnTheWorldOverEveryCopy)
{
    struct Case
    {
        const char* Name;
        bool FromZero;
        double Scale, CentreLon;
        int Px;
        const char* Read; // at the pixel's centre
    } cases[] = {
        {"past 180", false, 4, 180, 300, "-149.875, -0.125"},
        {"past -180", false, 4, -180, 20, "140.125, -0.125"},
        {"on the world", false, 4, 180, 100, "160.125, -0.125"},
        {"past 360 on a world from 0", true, 4, 360, 340, "40.125, -0.125"},
        {"past 0 on a world from 0", true, 4, 0, 0, "315.125, -0.125"},
        {"zoomed out, two turns east", false, 1, 540, 359, "-0.500, -0.500"},
    };
    TInfoQueryPointLayer* queries = Map->SpecialInfoQueryPointsLayer();
    ASSERT_NE(queries, nullptr);
    QString read;
    Map->OnMouseCursorLocationChanged = [&](TGeoPaneControl*, const QPoint&, const TMapPoint& MapPt) {
        read = MapPt.ToString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Manager->GetLayers().Clear();
        Homed = false;
        const IWorldSystemPtr world = c.FromZero ? TLatLonAntimeridianWorldSystemFactory::GetObject()
                                                 : TLatLonWorldSystemFactory::GetObject();
        AddSquare(world->Area(), kWhite, world);
        Map->Viewport()->SetScale(c.Scale);
        Map->Viewport()->SetCenter(TMapPoint(c.CentreLon, 0));
        const QPointF at(c.Px + 0.5, 90.5);
        Map->SetMode(mdNone);
        read.clear();
        MouseAt(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(read, c.Read) << "the toolbar";
        Map->SetMode(mdInfoQuery);
        queries->Points().Clear();
        MouseAt(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        MouseAt(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(queries->Points().Count(), 1);
        EXPECT_EQ(queries->Points().Items(0)->Point().ToString(), c.Read) << "a click";
    }
}
