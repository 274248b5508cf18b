/*
 * Tests how a pin layer paints its pins through a renderer supplied from outside, and which
 * rectangles it remembers. A test renderer fills a small square per pin and notes each call; the
 * tests paint the layer into an image and compare pixels worked out from longitude and latitude.
 * On the default map one degree is one pixel, so a point lies at x = longitude + 180 and y = 90 -
 * latitude. The layer owns the pins, while the renderer stays with the test.
 */
#include "gpnPinMapLayer.h"
#include "gpnTestMap.h"
#include "nrkLatLonAntimerdianWorldSystem.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace gpn;
using gpntest::TTestMap;

namespace {

// Draws a 7x7 square centred on the pin in the colour named by the pin's
// "color" attribute; pins named "skip" are not drawn.
class TSquareRenderer : public TPinMapLayerPinRenderer
{
public:
    bool RenderPin(QPainter& Canvas, TPinMapLayer& Layer, TPin& Pin, const TMapPoint& ScreenPt,
                   QRectF& RenderRect) override
    {
        // Noted before the skip test, so refused pins count as calls too.
        Layers.push_back(&Layer);
        if (Pin.Name() == QStringLiteral("skip"))
            return false;
        QColor Color(Qt::black);
        // The loop does not stop at a match, so the last "color" attribute wins; without one the
        // square is black.
        for (const auto& A : Pin.Attributes())
            if (A->Name == QStringLiteral("color"))
                Color = QColor(A->Value);
        // Three pixels on either side of the centre: a pin at (355, 131) gets the rectangle
        // starting at (352, 128).
        RenderRect = QRectF(double(ScreenPt.X) - 3, double(ScreenPt.Y) - 3, 7, 7);
        Canvas.fillRect(RenderRect, Color);
        return true;
    }

    std::vector<TPinMapLayer*> Layers;
};

// Adds a pin and returns a borrowed pointer to it. The pointer stays good when more pins are
// added, because the list holds unique pointers and growing it moves those, not the pins.
TPin* AddPin(TPinMapLayer& L, const QString& Name, long double Lat, long double Lon, const QString& Color)
{
    auto P = std::make_unique<TPin>();
    P->SetName(Name);
    P->SetLatitude(Lat);
    P->SetLongitude(Lon);
    P->Attributes().push_back(std::make_unique<TPinAttribute>(QStringLiteral("color"), Color));
    L.Pins().push_back(std::move(P));
    return L.Pins().back().get();
}

} // namespace

TEST(PinMapLayer, DrawsEachPinAtItsMapPointAndRecordsItsRectangle)
{
    TTestMap Map;
    TPinMapLayer Layer(Map.Manager);
    EXPECT_TRUE(Layer.IsReadyToDraw());
    EXPECT_EQ(Layer.GetLayerTypeName(), QStringLiteral("Pins"));
    TSquareRenderer R;
    Layer.SetPinRenderer(&R);
    TPin* Wellington = AddPin(Layer, "Wellington", -41, 175, "#ff0000");
    TPin* Origin = AddPin(Layer, "Origin", 0, 0, "#0000ff");
    TPin* Skipped = AddPin(Layer, "skip", 10, 10, "#00ff00");

    const QImage Image = Map.Paint(Layer);
    EXPECT_EQ(Image.pixel(175 + 180, 90 + 41), qRgb(255, 0, 0));
    EXPECT_EQ(Image.pixel(180, 90), qRgb(0, 0, 255));
    EXPECT_EQ(Image.pixel(180 + 10, 90 - 10), qRgb(255, 255, 255));
    // Five pixels left of the centre is outside the square, which reaches only three.
    EXPECT_EQ(Image.pixel(175 + 180 - 5, 90 + 41), qRgb(255, 255, 255));

    // A pin the renderer did not draw has no rectangle.
    ASSERT_EQ(Layer.RenderRects().size(), 2u);
    // The rectangle kept is the one inside the view, 355 - 3 = 352, although the renderer is also
    // asked for the copy past the west edge.
    EXPECT_EQ(Layer.RenderRects().at(Wellington), QRectF(352, 128, 7, 7));
    EXPECT_EQ(Layer.RenderRects().at(Origin), QRectF(177, 87, 7, 7));
    EXPECT_EQ(Layer.RenderRects().count(Skipped), 0u);
    // Each pin once, and Wellington's once more at 185 W, just past the
    // view's west edge, where its pin still reaches into the view.
    EXPECT_EQ(R.Layers.size(), 4u);
    EXPECT_EQ(R.Layers.front(), &Layer);
}

TEST(PinMapLayer, LaterPinsLieOnTopOfEarlierOnes)
{
    TTestMap Map;
    TPinMapLayer Layer(Map.Manager);
    TSquareRenderer R;
    Layer.SetPinRenderer(&R);
    AddPin(Layer, "first", 0, 0, "#ff0000");
    // Centred on (182, 92), it covers 179 to 185 across and 89 to 95 down. The first covers 177 to
    // 183 and 87 to 93, so (178, 88) belongs to the first alone.
    AddPin(Layer, "second", -2, 2, "#0000ff");
    const QImage Image = Map.Paint(Layer);
    // The squares overlap around (181, 91): the second one wins there.
    EXPECT_EQ(Image.pixel(181, 91), qRgb(0, 0, 255));
    EXPECT_EQ(Image.pixel(178, 88), qRgb(255, 0, 0));
}

TEST(PinMapLayer, PinsBeyondTheWrapLineLandWhereTheMapShowsTheirLongitude)
{
    // The antimeridian world runs from 0 to 360: 170 W is shown at 190.
    TTestMap Map(QSize(360, 180), TLatLonAntimeridianWorldSystemFactory::GetObject());
    TPinMapLayer Layer(Map.Manager);
    TSquareRenderer R;
    Layer.SetPinRenderer(&R);
    AddPin(Layer, "Samoa", -14, -170, "#00ff00");
    const QImage Image = Map.Paint(Layer);
    // -170 + 360 = 190 across, and 90 + 14 = 104 down.
    EXPECT_EQ(Image.pixel(190, 104), qRgb(0, 255, 0));
}

TEST(PinMapLayer, WithoutPinsOrRendererTheLastRectanglesStay)
{
    TTestMap Map;
    TPinMapLayer Layer(Map.Manager);
    TSquareRenderer R;
    TPin* P = AddPin(Layer, "a", 0, 0, "#ff0000");
    // No renderer: nothing drawn, nothing recorded.
    EXPECT_EQ(Map.Paint(Layer).pixel(180, 90), qRgb(255, 255, 255));
    EXPECT_TRUE(Layer.RenderRects().empty());

    Layer.SetPinRenderer(&R);
    Map.Paint(Layer);
    ASSERT_EQ(Layer.RenderRects().size(), 1u);
    // This destroys the pin. P and the key in the rectangle map are compared below as addresses
    // only and must not be dereferenced.
    Layer.Pins().clear();
    const QImage Image = Map.Paint(Layer);
    EXPECT_EQ(Image.pixel(180, 90), qRgb(255, 255, 255));
    ASSERT_EQ(Layer.RenderRects().size(), 1u);
    EXPECT_EQ(Layer.RenderRects().begin()->first, P);
}

TEST(PinMapLayer, APinCopyOwnsItsAttributes)
{
    TPin Source;
    Source.SetName("Nelson");
    Source.SetLatitude(-41.27L);
    Source.SetLongitude(173.28L);
    Source.Attributes().push_back(std::make_unique<TPinAttribute>("kind", "town"));
    Source.Attributes().push_back(std::make_unique<TPinAttribute>("pop", "52000"));

    TPin Copy(Source);
    EXPECT_EQ(Copy.Name(), QStringLiteral("Nelson"));
    EXPECT_EQ(Copy.Latitude(), -41.27L);
    EXPECT_EQ(Copy.Longitude(), 173.28L);
    ASSERT_EQ(Copy.Attributes().size(), 2u);
    EXPECT_EQ(Copy.Attributes()[1]->Name, QStringLiteral("pop"));
    // Different addresses show that the attribute objects were duplicated, not shared; changing
    // one in the copy must leave the source's value alone.
    EXPECT_NE(Copy.Attributes()[0].get(), Source.Attributes()[0].get());
    Copy.Attributes()[0]->Value = "city";
    EXPECT_EQ(Source.Attributes()[0]->Value, QStringLiteral("town"));
}
