// Pins, query points and buffered layers on the map view control, driven by
// real mouse events and read back from what the control shows.

#include "ManualExecutor.h"
#include "MapControlFixture.h"
#include "TestSupport.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnPinMapLayer.h"
#include "gpnRenderProbe.h"

#include <QTest>

using namespace gpn;
using namespace gpntest;

namespace {

// The map's info mode as a host wires it up through the custom mode: a left
// press adds a query point at the pressed map point.
class TAddQueryPoints : public IGeoPaneControlCustomModeObject
{
public:
    explicit TAddQueryPoints(TInfoQueryPointLayer* Layer) : FLayer(Layer) {}
    void MouseDown(TGeoPaneControl*, const QPoint&, const TMapPoint& MapPt) override
    {
        FLayer->Points().Add(std::make_unique<TInfoQueryPoint>(FLayer, MapPt, 0xFF00A000));
    }
    void MouseUp(TGeoPaneControl*, const QPoint&, const TMapPoint&) override {}
    void MouseMove(TGeoPaneControl*, const QPoint&, const TMapPoint&) override {}
    Qt::CursorShape GetCursor() override { return Qt::CrossCursor; }

private:
    TInfoQueryPointLayer* FLayer;
};

class TDotRenderer : public TPinMapLayerPinRenderer
{
public:
    bool RenderPin(QPainter& Canvas, TPinMapLayer&, TPin&, const TMapPoint& At, QRectF& Rect) override
    {
        Rect = QRectF(double(At.X) - 2, double(At.Y) - 2, 5, 5);
        Canvas.fillRect(Rect, QColor(Qt::magenta));
        return true;
    }
};

} // namespace

using LayersOnMapControlTest = MapControlTest;

TEST_F(LayersOnMapControlTest, QueryPointsPlacedByClicksAreMarkedWhereClicked)
{
    AddSquare(TMapArea(-180, 90, 180, -90), kWhite);
    auto* Layer = Manager->GetLayers().Add(std::make_unique<TInfoQueryPointLayer>(Manager));
    std::vector<std::string> Added;
    const trv::TEventSubscription AddedSub =
        Layer->OnAdded().Add([&](TInfoQueryPointLayer*, TInfoQueryPoint* P) {
            Added.push_back(P->LabelOrLocation().toStdString());
        });
    Map->SetCustomModeObject(std::make_shared<TAddQueryPoints>(Layer));
    Map->SetMode(mdCustom);

    const std::vector<QPoint> Clicks{{50, 60}, {300, 170}, {200, 40}};
    for (const QPoint& C : Clicks)
        QTest::mouseClick(Map.get(), Qt::LeftButton, Qt::NoModifier, C);
    // Each at the centre of its pixel: half a degree east and south of the corner.
    EXPECT_EQ(Added, (std::vector<std::string>{"-129.500, 29.500", "120.500, -80.500", "20.500, 49.500"}));

    const QImage Image = Screen();
    for (const QPoint& C : Clicks) {
        SCOPED_TRACE(C.x());
        EXPECT_EQ(Image.pixel(C.x(), C.y() - 8), qRgb(0, 160, 0));
        EXPECT_EQ(Image.pixel(C.x(), C.y() + 5), kWhite);
    }
}

TEST_F(LayersOnMapControlTest, PinsFollowAPan)
{
    AddSquare(TMapArea(-180, 90, 180, -90), kWhite);
    auto* Layer = Manager->GetLayers().Add(std::make_unique<TPinMapLayer>(Manager));
    TDotRenderer R;
    Layer->SetPinRenderer(&R);
    auto Pin = std::make_unique<TPin>();
    Pin->SetLatitude(-41);
    Pin->SetLongitude(-100);
    Layer->Pins().push_back(std::move(Pin));
    Layer->Invalidate();
    EXPECT_EQ(Screen().pixel(80, 131), qRgb(255, 0, 255));

    Map->SetMode(mdPan);
    Drag(Qt::LeftButton, {100, 100}, {130, 90});
    const QImage Image = Screen();
    EXPECT_EQ(Image.pixel(110, 121), qRgb(255, 0, 255));
    EXPECT_EQ(Image.pixel(80, 131), kWhite);
    EXPECT_EQ(Layer->RenderRects().begin()->second, QRectF(108, 119, 5, 5));
}

TEST_F(LayersOnMapControlTest, ABufferedLayerArrivesOnTheMapAndFollowsAPan)
{
    AddSquare(TMapArea(-180, 90, 180, -90), kWhite);
    auto Probe = std::make_shared<TRenderProbe>();
    Probe->OpenAll();
    const auto Executor = std::make_shared<trvtest::TManualExecutor>();
    auto Made = std::make_unique<TProbeLayer>(Manager, Probe);
    Made->SetRenderExecutor(Executor);
    auto* Layer = Manager->GetLayers().Add(std::move(Made));
    Layer->SetColor(0xFFFF0000); // ready to draw: the map paints it
    EXPECT_EQ(Screen().pixel(280, 90), kWhite);
    ASSERT_TRUE(Executor->RunNext());
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Screen().pixel(280, 90) == qRgb(255, 0, 0); }));

    Map->SetMode(mdPan);
    Drag(Qt::LeftButton, {100, 100}, {90, 104});
    // The old buffer, moved, while the render of the new view waits.
    EXPECT_EQ(Screen().pixel(270, 94), qRgb(255, 0, 0));
    EXPECT_TRUE(Layer->IsRendering());
    const int Renders = Layer->Renders();
    Executor->RunAll();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !Layer->IsRendering(); }));
    EXPECT_EQ(Screen().pixel(270, 94), qRgb(255, 0, 0));
    EXPECT_EQ(Layer->Renders(), Renders);
    EXPECT_EQ(Screen().pixel(280, 90), kWhite);
    EXPECT_TRUE(Layer->BufferedBitmap()->MapArea.Equals(Map->Viewport()->GetVisibleMapArea()));
}

// On the render pool's own threads: the map and its manager go while a
// pool thread draws.
TEST_F(LayersOnMapControlTest, ClosingTheMapDuringARenderIsSafe)
{
    AddSquare(TMapArea(-180, 90, 180, -90), kWhite);
    auto Probe = std::make_shared<TRenderProbe>();
    auto* Layer = Manager->GetLayers().Add(std::make_unique<TProbeLayer>(Manager, Probe));
    Layer->SetColor(0xFFFF0000);
    Screen();
    ASSERT_TRUE(Probe->WaitStarted(0));
    const std::weak_ptr<TPlaceData> Data = Layer->Data();
    Map.reset();
    Manager.reset();
    Probe->OpenAll();
    ASSERT_TRUE(Probe->WaitFinished(0));
    EXPECT_TRUE(Probe->SawStop(0));
    EXPECT_EQ(Probe->DrawnAt(0), QPointF(280, 90));
    EXPECT_TRUE(trvtest::PumpUntil([&] { return Data.expired(); }));
}
