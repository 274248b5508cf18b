#include "TestSupport.h"
#include "TestValues.h"
#include "gpnBaseShapeLayer.h"
#include "gpnRenderProbe.h"
#include "gpnTestMap.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <atomic>

using namespace gpn;
using trvtest::PumpFor;
using trvtest::PumpUntil;
using namespace std::chrono_literals;
using gpntest::kPalette;
using gpntest::TPlaceData;
using gpntest::TProbeLayer;
using gpntest::TRenderProbe;
using gpntest::TTestMap;

namespace {

using trvtest::kWhite;
struct TFixture
{
    std::shared_ptr<TRenderProbe> Probe = std::make_shared<TRenderProbe>();
    TTestMap Map;
    std::unique_ptr<TProbeLayer> Layer = std::make_unique<TProbeLayer>(Map.Manager, Probe);
    int Invalidations = 0;
    std::vector<trv::TEventSubscription> Subscriptions;

    TFixture()
    {
        Subscriptions.push_back(Layer->OnInvalidated().Add([this](TBaseMapLayer*) { ++Invalidations; }));
    }
    ~TFixture() { Probe->OpenAll(); }

    bool Installed(const TProbeLayer& L) const
    {
        const TBufferedBitmap* B = L.BufferedBitmap();
        return B && B->MapArea.Equals(Map.Viewport->GetVisibleMapArea());
    }
};

} // namespace

TEST(BufferedMapLayer, TheFirstPaintStartsOneRenderWhoseBufferThenShows)
{
    TFixture F;
    // The first paint draws nothing and starts a render; a second paint of
    // the same view starts none (the cursor moving over the map repaints).
    EXPECT_EQ(F.Map.Paint(*F.Layer).pixel(280, 90), kWhite);
    EXPECT_TRUE(F.Layer->IsRendering());
    F.Map.Paint(*F.Layer);
    F.Map.Paint(*F.Layer);
    EXPECT_EQ(F.Layer->Renders(), 1);

    F.Probe->OpenGate(0);
    ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));
    EXPECT_FALSE(F.Layer->IsRendering());
    EXPECT_EQ(F.Invalidations, 1); // the map repaints
    const QImage Image = F.Map.Paint(*F.Layer);
    EXPECT_EQ(Image.pixel(280, 90), kPalette[0]);
    EXPECT_EQ(Image.pixel(282, 90), kWhite);
    EXPECT_EQ(F.Layer->Renders(), 1);
}

TEST(BufferedMapLayer, APanShowsTheOldBufferMovedUntilTheNewOneArrives)
{
    TFixture F;
    F.Map.Paint(*F.Layer);
    F.Probe->OpenGate(0);
    ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));

    F.Map.Viewport->SetTranslation(QPoint(10, 5));
    QImage Image = F.Map.Paint(*F.Layer);
    EXPECT_EQ(F.Layer->Renders(), 2);
    EXPECT_EQ(Image.pixel(290, 95), kPalette[0]);
    EXPECT_EQ(Image.pixel(280, 90), kWhite);
    F.Map.Paint(*F.Layer);
    EXPECT_EQ(F.Layer->Renders(), 2);

    F.Probe->OpenGate(1);
    ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));
    Image = F.Map.Paint(*F.Layer);
    EXPECT_EQ(Image.pixel(290, 95), kPalette[1]);
    EXPECT_EQ(F.Layer->Renders(), 2);
}

TEST(BufferedMapLayer, AStaleRenderIsNeverInstalled)
{
    // Render 0 is of the first view, render 1 of a panned one; whichever
    // order they end in, only render 1 arrives.
    for (const bool OldFirst : {true, false}) {
        SCOPED_TRACE(OldFirst ? "old render ends first" : "new render ends first");
        TFixture F;
        F.Map.Paint(*F.Layer);
        ASSERT_TRUE(F.Probe->WaitStarted(0));
        F.Map.Viewport->SetTranslation(QPoint(-20, 0));
        F.Map.Paint(*F.Layer);
        EXPECT_EQ(F.Layer->Renders(), 2);
        for (const int Index : OldFirst ? std::vector<int>{0, 1} : std::vector<int>{1, 0}) {
            F.Probe->OpenGate(Index);
            ASSERT_TRUE(F.Probe->WaitFinished(Index));
            PumpFor(30ms);
        }
        EXPECT_TRUE(F.Probe->SawStop(0));
        EXPECT_FALSE(F.Probe->SawStop(1));
        // Render 1's hand-over may still be on its way from a slow pool thread.
        ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));
        EXPECT_EQ(F.Map.Paint(*F.Layer).pixel(260, 90), kPalette[1]);
        EXPECT_EQ(F.Invalidations, 1);
    }
}

TEST(BufferedMapLayer, ARenderCancelledAfterItHandedOverIsDropped)
{
    TFixture F;
    F.Map.Paint(*F.Layer);
    F.Probe->OpenGate(0);
    ASSERT_TRUE(F.Probe->WaitFinished(0));
    // Its hand-over is queued now; the view changes before it is delivered.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    F.Map.Viewport->SetTranslation(QPoint(0, 7));
    F.Map.Paint(*F.Layer);
    PumpFor(50ms);
    EXPECT_EQ(F.Layer->BufferedBitmap(), nullptr);
    EXPECT_TRUE(F.Layer->IsRendering());
    F.Probe->OpenGate(1);
    ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));
    EXPECT_EQ(F.Map.Paint(*F.Layer).pixel(280, 97), kPalette[1]);
}

TEST(BufferedMapLayer, ANewRenderCancelsOnlyItsOwnLayersPreviousOne)
{
    TFixture F;
    const auto OtherProbe = std::make_shared<TRenderProbe>();
    TProbeLayer Other(F.Map.Manager, OtherProbe);
    F.Map.Paint(*F.Layer);
    F.Map.Paint(Other);
    ASSERT_TRUE(F.Probe->WaitStarted(0));
    ASSERT_TRUE(OtherProbe->WaitStarted(0));
    const TMapArea FirstView = F.Map.Viewport->GetVisibleMapArea();
    F.Map.Viewport->SetTranslation(QPoint(3, 3));
    F.Map.Paint(*F.Layer); // cancels the first layer's render 0 only

    OtherProbe->OpenGate(0);
    F.Probe->OpenAll();
    ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer) && Other.BufferedBitmap(); }));
    EXPECT_TRUE(F.Probe->SawStop(0));
    EXPECT_FALSE(OtherProbe->SawStop(0));
    EXPECT_TRUE(Other.BufferedBitmap()->MapArea.Equals(FirstView));
    EXPECT_FALSE(Other.IsRendering());
}

TEST(BufferedMapLayer, ColourAndContentChangesCancelTheRunningRender)
{
    struct TCase
    {
        const char* What;
        std::function<void(TProbeLayer&)> Change;
    };
    const std::vector<TCase> Cases{
        {"new colour", [](TProbeLayer& L) { L.SetColor(0xFF00A0A0); }},
        {"content dropped", [](TProbeLayer& L) { L.Invalidate(true); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TFixture F;
        F.Map.Paint(*F.Layer);
        F.Probe->OpenGate(0);
        ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));
        F.Map.Viewport->SetTranslation(QPoint(1, 0));
        F.Map.Paint(*F.Layer); // render 1 runs
        ASSERT_TRUE(F.Probe->WaitStarted(1));
        C.Change(*F.Layer);
        EXPECT_EQ(F.Layer->BufferedBitmap(), nullptr);
        EXPECT_FALSE(F.Layer->IsRendering());
        F.Probe->OpenGate(1);
        ASSERT_TRUE(F.Probe->WaitFinished(1));
        PumpFor(50ms);
        EXPECT_EQ(F.Layer->BufferedBitmap(), nullptr);
        // Nothing of the layer shows until the next render arrives.
        EXPECT_EQ(F.Map.Paint(*F.Layer).pixel(281, 90), kWhite);
        EXPECT_EQ(F.Layer->Renders(), 3);
        F.Probe->OpenGate(2);
        ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));
        const QRgb Expected = F.Layer->Color() ? QRgb(F.Layer->Color()) : kPalette[2];
        EXPECT_EQ(F.Map.Paint(*F.Layer).pixel(281, 90), Expected);
    }
}

TEST(BufferedMapLayer, SettingTheSameColourKeepsBufferAndRender)
{
    TFixture F;
    F.Layer->SetColor(0xFFFF0000);
    F.Map.Paint(*F.Layer);
    const int Before = F.Invalidations;
    F.Layer->SetColor(0xFFFF0000);
    EXPECT_TRUE(F.Layer->IsRendering());
    EXPECT_EQ(F.Invalidations, Before);
    F.Probe->OpenGate(0);
    ASSERT_TRUE(PumpUntil([&] { return F.Installed(*F.Layer); }));
    EXPECT_EQ(F.Map.Paint(*F.Layer).pixel(280, 90), qRgb(255, 0, 0));
}

TEST(BufferedMapLayer, ALayerRemovedDuringItsRenderLeavesTheRenderItsData)
{
    TFixture F;
    TProbeLayer* Layer = F.Map.Manager->GetLayers().Add(std::move(F.Layer));
    const std::weak_ptr<TPlaceData> Data = Layer->Data();
    F.Map.Paint(*Layer);
    ASSERT_TRUE(F.Probe->WaitStarted(0));
    F.Map.Manager->GetLayers().Remove(Layer);
    EXPECT_FALSE(Data.expired()); // the render still holds it
    F.Probe->OpenGate(0);
    ASSERT_TRUE(F.Probe->WaitFinished(0));
    EXPECT_TRUE(F.Probe->SawStop(0));
    EXPECT_EQ(F.Probe->DrawnAt(0), QPointF(280, 90));
    PumpFor(30ms);
    EXPECT_TRUE(PumpUntil([&] { return Data.expired(); }));
}

TEST(BufferedMapLayer, AMapDestroyedDuringARenderLeavesTheRenderItsWorld)
{
    auto Probe = std::make_shared<TRenderProbe>();
    auto Map = std::make_unique<TTestMap>();
    Map->Viewport->SetScale(2);
    Map->Viewport->SetTranslation(QPoint(0, 0));
    TProbeLayer* Layer = Map->Manager->GetLayers().Add(std::make_unique<TProbeLayer>(Map->Manager, Probe));
    Map->Paint(*Layer);
    ASSERT_TRUE(Probe->WaitStarted(0));
    Map.reset(); // layers, viewport, world and manager go
    Probe->OpenGate(0);
    ASSERT_TRUE(Probe->WaitFinished(0));
    // The render converted through its own world at the view's scale.
    EXPECT_EQ(Probe->DrawnAt(0), QPointF(560, 180));
    PumpFor(30ms);
}

TEST(BufferedMapLayer, ABufferOfTheVisibleAreaIsDrawnOneToOneAndMovedWithTheView)
{
    TFixture F;
    const QSize Size = F.Map.Viewport->ViewSize();
    auto Buffer = CreateBufferedBitmap(Size, F.Map.Viewport->GetVisibleMapArea());
    EXPECT_EQ(Buffer->Bitmap.pixel(5, 5), 0u); // transparent
    Buffer->Bitmap.setPixel(0, 0, kPalette[0]);
    Buffer->Bitmap.setPixel(359, 179, kPalette[2]);
    Buffer->Bitmap.setPixel(100, 50, kPalette[1]);
    F.Layer->SetBufferedBitmap(std::move(Buffer));
    EXPECT_EQ(F.Invalidations, 1);

    QImage Image = F.Map.Paint(*F.Layer);
    EXPECT_EQ(F.Layer->Renders(), 0);
    EXPECT_EQ(Image.pixel(0, 0), kPalette[0]);
    EXPECT_EQ(Image.pixel(359, 179), kPalette[2]);
    EXPECT_EQ(Image.pixel(100, 50), kPalette[1]);
    EXPECT_EQ(Image.pixel(101, 50), kWhite); // transparent pixels leave the map

    // Zoomed in twice about the top-left corner: each buffer pixel covers
    // two by two canvas pixels.
    F.Map.Viewport->SetScale(2);
    F.Map.Viewport->SetTranslation(QPoint(0, 0));
    Image = F.Map.Paint(*F.Layer);
    EXPECT_EQ(F.Layer->Renders(), 1);
    for (const QPoint P : {QPoint(200, 100), QPoint(201, 101)})
        EXPECT_EQ(Image.pixel(P), kPalette[1]) << P.x();
    EXPECT_EQ(Image.pixel(202, 100), kWhite);
    EXPECT_EQ(Image.pixel(199, 100), kWhite);
}

namespace {

// Draws a 3x3 square at its place, or raises while Fail is set.
class TFailingLayer : public TBaseShapeLayer
{
public:
    explicit TFailingLayer(const ILayerManagerPtr& Manager) : TBaseShapeLayer(Manager) {}

    QString GetLayerTypeName() const override { return QStringLiteral("Failing"); }
    QString ClassName() const override { return QStringLiteral("TFailingLayer"); }
    int Renders() const { return FRenders; }
    std::shared_ptr<std::atomic<bool>> Fail = std::make_shared<std::atomic<bool>>(true);

protected:
    TBufferDrawRoutine CreateDrawRoutine() override
    {
        ++FRenders;
        return [Fail = Fail](const TBufferRenderView& View, QImage& Bitmap) {
            if (*Fail)
                throw trv::EInvalidOperation(QStringLiteral("no data for this month"));
            const TMapPoint Pt = View.Local.MapPointToPoint(TMapPoint(100, 0));
            QPainter P(&Bitmap);
            P.fillRect(QRectF(double(Pt.X) - 1, double(Pt.Y) - 1, 3, 3), QColor::fromRgb(kPalette[0]));
        };
    }

private:
    int FRenders = 0;
};

// A pixel inside the failure line's box, right of where its text ends, so
// that no glyph covers it.
QPoint FailureBoxPixel(const TBufferedMapLayer& Layer)
{
    const QFontMetrics Metrics(QFont(QStringLiteral("Tahoma"), 8));
    return QPoint(TBufferedMapLayer::RenderErrorMargin + TBufferedMapLayer::RenderErrorPadding +
                      Metrics.horizontalAdvance(Layer.RenderFailureText()) + 1,
                  TBufferedMapLayer::RenderErrorMargin + 1);
}

} // namespace

TEST(BufferedMapLayer, AFailedRenderIsShownOnTheMapUntilARepaintsRetrySucceeds)
{
    TTestMap Map;
    TFailingLayer Layer(Map.Manager);
    Layer.SetLayerName(QStringLiteral("Rainfall"));
    int Invalidations = 0;
    const trv::TEventSubscription Counting =
        Layer.OnInvalidated().Add([&](TBaseMapLayer*) { ++Invalidations; });

    Map.Paint(Layer);
    ASSERT_TRUE(PumpUntil([&] { return !Layer.RenderError().isEmpty(); }));
    EXPECT_EQ(Layer.RenderFailureText(), QStringLiteral("Could not draw Rainfall: no data for this month"));
    EXPECT_FALSE(Layer.IsRendering());
    const int AfterFailure = Invalidations;
    EXPECT_GE(AfterFailure, 1); // the map repaints to show it

    // The repaint shows the line on its box and starts no render of its own.
    QImage Image = Map.Paint(Layer);
    const QPoint Box = FailureBoxPixel(Layer);
    EXPECT_EQ(Image.pixel(Box), TBufferedMapLayer::RenderErrorBackground);
    EXPECT_EQ(Image.pixel(Box.x() + TBufferedMapLayer::RenderErrorPadding + 1, Box.y()), kWhite)
        << "the box ends just after its line";
    EXPECT_EQ(Layer.Renders(), 1);

    // The next repaint tries again; failing again, it shows the same line
    // once more and does not keep redrawing.
    Map.Paint(Layer);
    EXPECT_EQ(Layer.Renders(), 2);
    ASSERT_TRUE(PumpUntil([&] { return Invalidations > AfterFailure; }));
    Map.Paint(Layer);
    PumpFor(100ms);
    EXPECT_EQ(Layer.Renders(), 2);

    // The data is back before the next repaint, whose retry reads it (set
    // after that repaint, a pool thread could still find it missing): the
    // line stays while the retry runs, then its drawing is installed and the
    // line goes.
    *Layer.Fail = false;
    EXPECT_EQ(Map.Paint(Layer).pixel(Box), TBufferedMapLayer::RenderErrorBackground);
    EXPECT_EQ(Layer.Renders(), 3);
    ASSERT_TRUE(PumpUntil([&] { return Layer.BufferedBitmap() != nullptr; }));
    EXPECT_TRUE(Layer.RenderError().isEmpty());
    EXPECT_TRUE(Layer.RenderFailureText().isEmpty());
    Image = Map.Paint(Layer);
    EXPECT_EQ(Image.pixel(Box), kWhite);
    EXPECT_EQ(Image.pixel(280, 90), kPalette[0]);
}
