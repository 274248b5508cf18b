#include "skvPlacesPinRenderer.h"

#include "TestSupport.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"
#include "skvPackageSource.h"
#include "skvPlace.h"
#include "skvTestFormOptions.h"
#include "skvViewerFixtures.h"
#include "trvExternalResources.h"

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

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
    const QRgb expected[] = {0, qRgba(0x20, 0x80, 0xE0, 255), qRgba(0x20 + 100, 0x80 + 100, 255, 200),
                             qRgba(255, 255, 255, 128), qRgba(0x20 + 50, 0x80 + 50, 255, 255)};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pin.pixel(x, 0), expected[x]) << "pixel " << x;

    // The border is laid over the tinted shape as drawn.
    QImage border(5, 1, QImage::Format_ARGB32);
    border.fill(Qt::transparent);
    border.setPixel(1, 0, qRgba(1, 2, 3, 255));
    RenderTintedPin(mask, border, pin, 0xFF2080E0u);
    EXPECT_EQ(pin.pixel(1, 0), qRgba(1, 2, 3, 255));
    EXPECT_EQ(pin.pixel(0, 0), 0u);
}

class PlacePinsTest : public ::testing::Test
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
        if (Form)
            Db().Clear();
    }

    TAppController& C() { return *Form->Controller(); }
    TMyPlacesDatabase& Db() { return C().ViewModel().MyPlacesDb(); }
    TForecastPanelLayout& Panel(int I) { return *Form->ForecastHost()->Panels().at(size_t(I)); }

    TPlace* AddPlace(const QString& Name, double Lon, double Lat, trv::TColor32 Color,
                     const QString& CountryCode)
    {
        auto place = std::make_unique<TPlace>(&Db());
        place->SetName(Name);
        place->SetLongitude(Lon);
        place->SetLatitude(Lat);
        place->SetColor(Color);
        place->SetCountryCode(CountryCode);
        return Db().Add(std::move(place));
    }

    QImage MapImage(int I)
    {
        gpn::TGeoPaneControl* map = Panel(I).Map();
        QImage img(map->size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        map->render(&img);
        return img;
    }

    // How many of the tinted pin's opaque pixels the map shows exactly, with
    // the pin's bottom middle on the place; and how many there are.
    std::pair<int, int> PinPixelsShown(int I, double Lon, double Lat, trv::TColor32 Color)
    {
        auto& res = trv::TExternalResources::Instance();
        QImage pin;
        RenderTintedPin(*res.GetObject("pin_mask"), *res.GetObject("pin_border"), pin, Color);
        const gpn::TMapPoint pt = Panel(I).Map()->Viewport()->MapPointToPoint(gpn::TMapPoint(Lon, Lat));
        const int left = int(std::nearbyint(double(pt.X) - pin.width() / 2.0));
        const int top = int(std::nearbyint(double(pt.Y) - pin.height()));
        const QImage map = MapImage(I);
        int opaque = 0, shown = 0;
        for (int y = 0; y < pin.height(); ++y)
            for (int x = 0; x < pin.width(); ++x) {
                if (qAlpha(pin.pixel(x, y)) != 255)
                    continue;
                ++opaque;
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

TEST_F(PlacePinsTest, PinsSitOnTheirPlacesOnEveryPanel)
{
    const trv::TColor32 green = 0xFF00C000u;
    AddPlace("Taupo", 176.07, -38.69, green, Country);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto [opaque, shown] = PinPixelsShown(i, 176.07, -38.69, green);
        ASSERT_GT(opaque, 100);
        EXPECT_EQ(shown, opaque);
    }

    // Hidden with the pins switch; shown again with it.
    C().ViewModel().SetShowPins(false);
    EXPECT_LT(PinPixelsShown(0, 176.07, -38.69, green).second, 10);
    C().ViewModel().SetShowPins(true);
    EXPECT_EQ(PinPixelsShown(0, 176.07, -38.69, green).second,
              PinPixelsShown(0, 176.07, -38.69, green).first);
}

TEST_F(PlacePinsTest, PinsFollowThePlacesOfTheOpenCountry)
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
    EXPECT_EQ(PinPixelsShown(1, 174.0, -43.5, red).second, PinPixelsShown(1, 174.0, -43.5, red).first);
    Db().Remove(here);
    EXPECT_TRUE(layer->Pins().empty());
    EXPECT_LT(PinPixelsShown(1, 174.0, -43.5, red).second, 10);
}

TEST_F(PlacePinsTest, RendererDrawsOnlyPlacePins)
{
    TPlacesPinRenderer renderer;
    auto* layer = dynamic_cast<gpn::TPinMapLayer*>(Panel(0).LayerManager()->FindLayer("My Places"));
    ASSERT_NE(layer, nullptr);
    QImage canvas(60, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    gpn::TPin plain;
    QRectF rect(1, 2, 3, 4);
    EXPECT_FALSE(renderer.RenderPin(p, *layer, plain, gpn::TMapPoint(30, 40), rect));
    EXPECT_EQ(rect, QRectF(1, 2, 3, 4));
    TPlacePin pin;
    pin.Color = 0xFF0000FFu;
    EXPECT_TRUE(renderer.RenderPin(p, *layer, pin, gpn::TMapPoint(30, 40), rect));
    p.end();
    const QImage* mask = trv::TExternalResources::Instance().GetObject("pin_mask");
    EXPECT_EQ(rect, QRectF(30 - mask->width() / 2.0 + (mask->width() % 2 ? 0.5 : 0), 40 - mask->height(),
                           mask->width(), mask->height()));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
