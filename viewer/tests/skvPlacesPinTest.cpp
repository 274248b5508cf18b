/*
 * Checks how place pins and opened shapefiles show on the map panels, mostly by comparing pixels.
 * Pin tinting is first tested alone on a hand-made mask. The fixture then opens a main window with
 * two panels on a sample package, and its tests change places or shapefiles through the view model
 * and look at the panels' layers and grabbed map images. Expected pins are rendered afresh and
 * searched for on the map, while overlay lines are found by a colour picked for the purpose, after
 * pumping events until it shows.
 */
#include "skvPlacesPinRenderer.h"

#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "gpnShapeFileLayer.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"
#include "skvOpenedShapeFile.h"
#include "skvPackageSource.h"
#include "skvPlace.h"
#include "skvTestData.h"
#include "skvTestFormOptions.h"
#include "skvViewerFixtures.h"
#include "trvExternalResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>
#include <set>

using namespace skv;

namespace {

TEST(TintedPin, MaskAlphaShapesAndMaskRedLightens)
{
    // One row of mask pixels: transparent, plain, half lit, fully lit, and a
    // lift that overflows one channel only.
    QImage mask(5, 1, QImage::Format_ARGB32);
    mask.setPixel(0, 0, qRgba(255, 0, 0, 0));
    mask.setPixel(1, 0, qRgba(0, 0, 0, 255));
    mask.setPixel(2, 0, qRgba(100, 0, 0, 200));
    mask.setPixel(3, 0, qRgba(255, 0, 0, 128));
    mask.setPixel(4, 0, qRgba(50, 0, 0, 255));
    QImage pin;
    RenderTintedPin(mask, QImage(), pin, 0xFF2080E0u);
    ASSERT_EQ(pin.size(), mask.size());
    // Each channel is the tint plus the mask's red, capped at 255, and the alpha is the mask's.
    // Pixel 2 gives 32 + 100 = 132, 128 + 100 = 228 and 224 + 100 = 324, capped to 255. A fully
    // transparent mask pixel must come out as plain 0, with no tint left in its colour bits.
    const QRgb expected[] = {0, qRgba(0x20, 0x80, 0xE0, 255), qRgba(0x20 + 100, 0x80 + 100, 255, 200),
                             qRgba(255, 255, 255, 128), qRgba(0x20 + 50, 0x80 + 50, 255, 255)};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pin.pixel(x, 0), expected[x]) << "pixel " << x;

    // The border is laid over the tinted shape as drawn.
    QImage border(5, 1, QImage::Format_ARGB32);
    border.fill(Qt::transparent);
    border.setPixel(1, 0, qRgba(1, 2, 3, 255));
    // The same output image is used again, so the old tinted pixel 1 has to be replaced, not kept.
    RenderTintedPin(mask, border, pin, 0xFF2080E0u);
    EXPECT_EQ(pin.pixel(1, 0), qRgba(1, 2, 3, 255));
    EXPECT_EQ(pin.pixel(0, 0), 0u);
}

class PanelLayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreDir = trvtest::UserHome() + "/placepins";
        skvtest::FillStore(StoreDir);
        Form = std::make_unique<TMainForm>(skvtest::TestFormOptions(StoreDir));
        ASSERT_TRUE(Form->Created());
        Form->show();
        C().OpenPackage(skvtest::SamplePackage("E2.201311"), psOffline);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->ForecastHost()->NumPanels(), 2);
        Country = C().GetPackageSource()->CountryCode();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped early, so the form may not exist. The
        // places are cleared here because Db() reaches them through the form, which goes later
        // with the fixture.
        if (Form)
            Db().Clear();
    }

    TAppController& C() { return *Form->Controller(); }
    TMyPlacesDatabase& Db() { return C().ViewModel().MyPlacesDb(); }
    TForecastPanelLayout& Panel(int I) { return *Form->ForecastHost()->Panels().at(size_t(I)); }

    TPlace* AddPlace(const QString& Name, double Lon, double Lat, trv::TColor32 Color,
                     const QString& CountryCode)
    {
        // The place is filled in before Add, so whatever reacts to the addition already sees its
        // final position, colour and country. The database takes ownership; the returned pointer
        // is borrowed and must not be used after Remove or Clear.
        auto place = std::make_unique<TPlace>(&Db());
        place->SetName(Name);
        place->SetLongitude(Lon);
        place->SetLatitude(Lat);
        place->SetColor(Color);
        place->SetCountryCode(CountryCode);
        return Db().Add(std::move(place));
    }

    QImage MapImage(int I) { return trvtest::Grab(*Panel(I).Map()); }

    // How many of the tinted pin's opaque pixels the map shows exactly, with
    // the pin's bottom middle on the place; and how many there are.
    std::pair<int, int> PinPixelsShown(int I, double Lon, double Lat, trv::TColor32 Color)
    {
        auto& res = trv::TExternalResources::Instance();
        QImage pin;
        RenderTintedPin(*res.GetObject("pin_mask"), *res.GetObject("pin_border"), pin, Color);
        const gpn::TMapPoint pt = Panel(I).Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(Lon, Lat));
        // With the place at pixel (200, 150), a 20 by 30 pin has its top left at (190, 120). An
        // odd width of 21 gives 189.5, which nearbyint takes to the even 190 in the default
        // rounding mode.
        const int left = int(std::nearbyint(double(pt.X) - pin.width() / 2.0));
        const int top = int(std::nearbyint(double(pt.Y) - pin.height()));
        const QImage map = MapImage(I);
        int opaque = 0, shown = 0;
        for (int y = 0; y < pin.height(); ++y)
            for (int x = 0; x < pin.width(); ++x) {
                // Partly transparent pixels blend with the map beneath, so their final colour
                // can't be predicted from the pin alone.
                if (qAlpha(pin.pixel(x, y)) != 255)
                    continue;
                ++opaque;
                // The bounds test must come first, since pixel() needs a position inside the
                // image. An opaque pixel off the map still counts in the total, so a clipped pin
                // fails a comparison of the two numbers.
                if (map.rect().contains(left + x, top + y) &&
                    (map.pixel(left + x, top + y) & 0xFFFFFF) == (pin.pixel(x, y) & 0xFFFFFF))
                    ++shown;
            }
        return {opaque, shown};
    }

    QString StoreDir;
    QString Country;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(PanelLayersTest, PinsSitOnTheirPlacesOnEveryPanel)
{
    const trv::TColor32 green = 0xFF00C000u;
    AddPlace("Taupo", 176.07, -38.69, green, Country);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto [opaque, shown] = PinPixelsShown(i, 176.07, -38.69, green);
        // Without this floor, a pin with no opaque pixels would pass the next check as 0 == 0.
        ASSERT_GT(opaque, 100);
        EXPECT_EQ(shown, opaque);
    }

    // Hidden with the pins switch; shown again with it.
    C().ViewModel().SetShowPins(false);
    // A small allowance instead of zero: a few map pixels may have the pin's colours by chance.
    EXPECT_LT(PinPixelsShown(0, 176.07, -38.69, green).second, 10);
    C().ViewModel().SetShowPins(true);
    EXPECT_EQ(PinPixelsShown(0, 176.07, -38.69, green).second,
              PinPixelsShown(0, 176.07, -38.69, green).first);
}

TEST_F(PanelLayersTest, PinsFollowThePlacesOfTheOpenCountry)
{
    const trv::TColor32 red = 0xFFE00000u;
    TPlace* here = AddPlace("Here", 172.5, -43.5, red, Country);
    AddPlace("Elsewhere", 172.5, -41.0, red, "XX");
    auto* layer = dynamic_cast<gpn::TPinMapLayer*>(Panel(1).LayerManager()->FindLayer("My Places"));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->Pins().size(), 1u) << "only the open country's places";
    EXPECT_EQ(layer->Pins()[0]->Name(), "Here");
    EXPECT_LT(PinPixelsShown(1, 172.5, -41.0, red).second, 10);

    // A moved place moves its pin; a removed one takes it away.
    here->SetLongitude(174.0);
    // No notification is sent by the test: the setter alone has to bring the pin to its new
    // position.
    EXPECT_EQ(PinPixelsShown(1, 174.0, -43.5, red).second, PinPixelsShown(1, 174.0, -43.5, red).first);
    Db().Remove(here);
    EXPECT_TRUE(layer->Pins().empty());
    EXPECT_LT(PinPixelsShown(1, 174.0, -43.5, red).second, 10);
}

TEST_F(PanelLayersTest, RendererDrawsOnlyPlacePins)
{
    TPlacesPinRenderer renderer;
    auto* layer = dynamic_cast<gpn::TPinMapLayer*>(Panel(0).LayerManager()->FindLayer("My Places"));
    ASSERT_NE(layer, nullptr);
    QImage canvas(60, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    gpn::TPin plain;
    // Arbitrary values, so that a refused pin can be seen to leave the rectangle untouched.
    QRectF rect(1, 2, 3, 4);
    EXPECT_FALSE(renderer.RenderPin(p, *layer, plain, gpn::TMapPoint(30, 40), rect));
    EXPECT_EQ(rect, QRectF(1, 2, 3, 4));
    TPlacePin pin;
    pin.Color = 0xFF0000FFu;
    EXPECT_TRUE(renderer.RenderPin(p, *layer, pin, gpn::TMapPoint(30, 40), rect));
    // Painting has to be finished before the canvas pixels are read.
    p.end();
    const QImage* mask = trv::TExternalResources::Instance().GetObject("pin_mask");
    // The bottom middle sits on the point, with the left edge on a whole pixel: a mask 21 wide
    // gives 30 - 10.5 + 0.5 = 20, and one 20 wide gives 30 - 10 = 20.
    EXPECT_EQ(rect, QRectF(30 - mask->width() / 2.0 + (mask->width() % 2 ? 0.5 : 0), 40 - mask->height(),
                           mask->width(), mask->height()));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

// The map pixels of exactly Colour.
std::set<std::pair<int, int>> PixelsOf(const QImage& Image, QRgb Colour)
{
    // Positions are kept in a set so that two drawings can be compared directly; alpha is left out
    // of the match.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF))
                out.insert({x, y});
    return out;
}

TEST_F(PanelLayersTest, GridShapefileAndItsDegreesTwinLandOnTheSamePixels)
{
    // A zigzag across the North Island in New Zealand grid metres, and the
    // same line in degrees through the core's converter.
    const std::vector<QPointF> grid = {
        {1700000, 5650000}, {1760000, 5720000}, {1820000, 5640000}, {1880000, 5760000}, {1940000, 5700000}};
    const std::vector<QPointF> degrees = skvtest::NzgdToDegrees(grid);
    const QString dir = trvtest::UserHome() + "/overlays";
    QDir().mkpath(dir);
    trvtest::WriteTestShapeFile(dir + "/road_nztm", trvtest::tstPolyLine, {{grid}});
    trvtest::WriteTestShapeFile(dir + "/road_wgs84", trvtest::tstPolyLine, {{degrees}});

    const trv::TColor colour = trv::TColor(0x030201); // rgb(1, 2, 3): nothing else on the map has it
    const QRgb rgb = qRgb(1, 2, 3);
    TOpenedShpFileList& list = C().ViewModel().OpenedShapeFiles();
    std::set<std::pair<int, int>> drawn[2];
    const char* files[] = {"/road_nztm.shp", "/road_wgs84.shp"};
    const char* projections[] = {"NZGD2000", "WGS84"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(files[k]);
        TOpenedShpFile* item = list.Open(dir + files[k], "Road", projections[k], colour);
        for (int i = 0; i < 2; ++i) {
            gpn::TShapeFileLayer* layer = Panel(i).ShapeOverlay(item);
            ASSERT_NE(layer, nullptr);
            auto& layers = Panel(i).LayerManager()->GetLayers();
            EXPECT_EQ(layers.IndexOf(layer), 1) << "above the raster, below the pins";
            EXPECT_EQ(layers.Items(2)->LayerName(), "Place Names");
        }
        ASSERT_TRUE(trvtest::PumpUntil([&] { return !PixelsOf(MapImage(0), rgb).empty(); }));
        // The first matching pixel may belong to a half-drawn line, so the comparison waits until
        // rendering has ended.
        trvtest::PumpUntil([&] { return !Panel(0).ShapeOverlay(item)->IsRendering(); });
        drawn[k] = PixelsOf(MapImage(0), rgb);
        // The first file is closed before the second opens, as both are drawn in the same colour
        // and would mix.
        list.Delete(0);
        EXPECT_EQ(Panel(0).LayerManager()->GetLayers().Count(), 3);
        EXPECT_TRUE(PixelsOf(MapImage(0), rgb).empty());
    }
    // Two empty drawings would be equal too, so the line must cover a fair number of pixels.
    EXPECT_GT(drawn[0].size(), 100u);
    EXPECT_EQ(drawn[0], drawn[1]);
}

TEST_F(PanelLayersTest, OverlaysAreRecolouredHiddenAndStayWithAnotherPackage)
{
    const QString dir = trvtest::UserHome() + "/overlays2";
    QDir().mkpath(dir);
    trvtest::WriteTestShapeFile(dir + "/line", trvtest::tstPolyLine, {{{{172.0, -43.0}, {176.0, -39.0}}}});
    TOpenedShpFileList& list = C().ViewModel().OpenedShapeFiles();
    TOpenedShpFile* item = list.Open(dir + "/line.shp", "Line", "WGS84", trv::TColor(0x030201));
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !PixelsOf(MapImage(1), qRgb(1, 2, 3)).empty(); }));

    // TColor has red in its lowest byte, so 0x060504 is rgb(4, 5, 6).
    item->SetShpColor(trv::TColor(0x060504));
    EXPECT_TRUE(trvtest::PumpUntil([&] {
        // One grab serves both conditions, so the old colour is gone and the new one present in
        // the same picture.
        const QImage img = MapImage(1);
        return PixelsOf(img, qRgb(1, 2, 3)).empty() && !PixelsOf(img, qRgb(4, 5, 6)).empty();
    }));
    item->SetShpLabel("Renamed");
    EXPECT_EQ(Panel(1).ShapeOverlay(item)->LayerName(), "Renamed");
    item->SetVisible(false);
    EXPECT_FALSE(Panel(1).ShapeOverlay(item)->IsVisible());
    EXPECT_TRUE(PixelsOf(MapImage(1), qRgb(4, 5, 6)).empty());
    item->SetVisible(true);
    EXPECT_TRUE(trvtest::PumpUntil([&] { return !PixelsOf(MapImage(1), qRgb(4, 5, 6)).empty(); }));

    // Another package keeps the overlay: one layer of it on each panel, with
    // the label and colour the user gave it.
    C().OpenPackage(skvtest::SamplePackage("E2.201311"), psOffline);
    QCoreApplication::processEvents();
    ASSERT_EQ(list.Count(), 1);
    for (int i = 0; i < 2; ++i) {
        auto& layers = Panel(i).LayerManager()->GetLayers();
        int shapes = 0;
        for (int l = 0; l < layers.Count(); ++l)
            shapes += dynamic_cast<gpn::TShapeFileLayer*>(layers.Items(l)) != nullptr;
        EXPECT_EQ(shapes, 1);
        ASSERT_NE(Panel(i).ShapeOverlay(item), nullptr);
        EXPECT_EQ(Panel(i).ShapeOverlay(item)->LayerName(), "Renamed");
    }
    EXPECT_TRUE(trvtest::PumpUntil([&] { return !PixelsOf(MapImage(1), qRgb(4, 5, 6)).empty(); }));
}

} // namespace
