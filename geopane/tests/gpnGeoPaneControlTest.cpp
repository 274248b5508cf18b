#include "MapControlFixture.h"

#include "TestScreens.h"
#include "TestSupport.h"
#include "gpnGeoPaneRuler.h"
#include "gpnInfoQueryPointsLayer.h"
#include "gpnMapControl.h"
#include "gpnMapModeTools.h"
#include "gpnObjectMapLayer.h"
#include "gpnRulersMapLayer.h"
#include "gpnSelectionMapLayer.h"
#include "nrkLatLonAntimerdianWorldSystem.h"
#include "nrkNZMGWorldSystem.h"

#include "trvExceptions.h"
#include "trvGR32Utils.h"
#include "trvMessageBox.h"
#include "trwColorChooserDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <vector>

using namespace gpn;
using namespace gpntest;
using namespace trv;

namespace {

// Counts the subscribers of every manager list the control hooks.
std::vector<int> HookCounts(ILayerManager& M)
{
    return {M.GetOnLayerAdded().Count(),
            M.GetOnLayerRemoved().Count(),
            M.GetOnLayerVisibilityChanged().Count(),
            M.GetOnLayerReadyToDraw().Count(),
            M.GetOnLayerMoved().Count(),
            M.GetOnMapCommand().Count()};
}

} // namespace

TEST_F(MapControlTest, TakesOnTheOptionsAMapCanvasNeeds)
{
    EXPECT_TRUE(Map->hasMouseTracking());
    EXPECT_EQ(Map->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(Map->Mode(), mdNone);
    EXPECT_EQ(Map->BackgroundColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(Map->ZoomScale(), 0.04f);
    ASSERT_NE(Map->SpecialSelectionLayer(), nullptr);
    ASSERT_NE(Map->SpecialRulersLayer(), nullptr);
    EXPECT_TRUE(Map->SpecialSelectionLayer()->Flags().Contains(lfSpecial));
    EXPECT_EQ(Manager->GetSpecialLayers().Count(), 4);
    EXPECT_EQ(Manager->GetSpecialLayerWithType("SelectionMapLayer"), Map->SpecialSelectionLayer());
    ASSERT_NE(Map->SpecialObjectLayer(), nullptr);
    EXPECT_EQ(Manager->GetSpecialLayerWithType("ObjectMapLayer"),
              static_cast<TBaseMapLayer*>(Map->SpecialObjectLayer()));
}

TEST_F(MapControlTest, WithoutAnOrdinaryLayerThereIsNoWorldAndOnlyTheBackground)
{
    EXPECT_EQ(Map->World(), nullptr);
    // A special layer with a world system does not make the world.
    Manager->GetSpecialLayers().Add(std::make_unique<TSquareLayer>(Manager, TMapArea(0, 10, 10, 0), kRed));
    EXPECT_EQ(Map->World(), nullptr);
    Map->ZoomIn();
    Drag(Qt::LeftButton, {10, 10}, {50, 50});
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(180, 90), kWhite);
    EXPECT_EQ(screen.pixel(0, 0), kWhite);

    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    ASSERT_NE(Map->World(), nullptr);
    EXPECT_EQ(Map->WorldSystem(), TLatLonWorldSystemFactory::GetObject());
    EXPECT_EQ(Map->Viewport()->ViewSize(), QSize(360, 180));
    EXPECT_DOUBLE_EQ(double(Map->Viewport()->MinScale()), 0.1);
}

TEST_F(MapControlTest, TheFirstLayerWithASystemInAnEmptyListSetsTheMapsSystem)
{
    const auto latlon = TLatLonWorldSystemFactory::GetObject();
    const auto across = TLatLonAntimeridianWorldSystemFactory::GetObject();
    // A layer without a system makes no world.
    AddSquare(TMapArea(), kRed, nullptr);
    EXPECT_EQ(Map->World(), nullptr);
    TSquareLayer* first = AddSquare(TMapArea(170, 10, 190, -10), kRed, across);
    EXPECT_EQ(Map->WorldSystem(), across);
    // A later layer in another system leaves the map's system alone.
    AddSquare(TMapArea(-10, 10, 10, -10), kBlue, latlon);
    EXPECT_EQ(Map->WorldSystem(), across);

    // A new package: the old layers go, the first new one brings its system.
    Manager->GetLayers().Clear();
    first = AddSquare(TMapArea(-10, 10, 10, -10), kBlue, latlon);
    EXPECT_EQ(Map->WorldSystem(), latlon);
    Map->ZoomTo(first);
    EXPECT_EQ(Screen().pixel(PixelOf(0, 0)), kBlue);
}

TEST_F(MapControlTest, PaintsVisibleReadyLayersInListOrder)
{
    TSquareLayer* red = AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    TSquareLayer* blue = AddSquare(TMapArea(0, 10, 20, -10), kBlue);
    struct Probe
    {
        long double X, Y;
        QRgb Expected;
    };
    auto check = [&](const QImage& Image, std::initializer_list<Probe> Probes, const char* What) {
        for (const Probe& p : Probes)
            EXPECT_EQ(Image.pixel(PixelOf(p.X, p.Y)), p.Expected)
                << What << " at map " << double(p.X) << ", " << double(p.Y);
    };
    // Map (x, y) is pixel (x + 180, 90 - y) before any pan or zoom.
    EXPECT_EQ(PixelOf(-5, 0), QPoint(175, 90));
    for (const QImage& image : {Screen(), Painted()})
        check(image, {{-5, 0, kRed}, {5, 0, kBlue}, {15, 0, kBlue}, {-5, 15, kWhite}, {50, 50, kWhite}},
              "both layers");

    EXPECT_TRUE(Manager->MoveLayer(1, 0));
    check(Screen(), {{-5, 0, kRed}, {5, 0, kRed}, {15, 0, kBlue}}, "red on top");

    red->SetIsVisible(false);
    check(Screen(), {{-5, 0, kWhite}, {5, 0, kBlue}}, "red hidden");
    blue->SetReady(false);
    check(Screen(), {{5, 0, kWhite}}, "blue not ready");
    check(Painted(), {{5, 0, kWhite}}, "blue not ready");
}

TEST_F(MapControlTest, ALeftDragInPanModeMovesTheMapAndTheLayerPixelsWithIt)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    EXPECT_EQ(Screen().pixel(172, 82), kRed);
    Map->SetMode(mdPan);
    Drag(Qt::LeftButton, {100, 100}, {130, 80});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(30, -20));
    EXPECT_FALSE(Map->Viewport()->IsPanning());
    // The square, pixels 170..189 by 80..99 before, now lies 30 right, 20 up.
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(172, 82), kWhite);
    EXPECT_EQ(screen.pixel(200, 60), kRed);
    EXPECT_EQ(screen.pixel(219, 79), kRed);
    EXPECT_EQ(screen.pixel(220, 80), kWhite);
    EXPECT_EQ(PixelOf(0, 0), QPoint(210, 70));
}

TEST_F(MapControlTest, AMiddleDragPansInAnyModeAndARightPressTouchesNoTool)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->SetMode(mdSelection);
    Drag(Qt::MiddleButton, {50, 50}, {40, 70});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(-10, 20));
    EXPECT_FALSE(Map->SpecialSelectionLayer()->Enabled());

    Drag(Qt::RightButton, {50, 50}, {90, 90});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(-10, 20));
    EXPECT_FALSE(Map->SpecialSelectionLayer()->Enabled());
    EXPECT_EQ(Map->CursorDownPt(), QPoint(50, 50));
}

TEST_F(MapControlTest, WheelZoomsInAndOutAboutTheCursorOneStepPerNotch)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->SetZoomScale(1.0f); // one step doubles the scale
    const QPoint cursor(270, 45);
    const TMapPoint under = MapOf(cursor);
    EXPECT_TRUE(under.Equals(TMapPoint(90, 45)));

    Wheel(cursor, 120);
    EXPECT_DOUBLE_EQ(double(Map->Viewport()->Scale()), 2.0);
    // The map point under the cursor stays under it.
    EXPECT_EQ(PixelOf(90, 45), cursor);
    // The square now spans 40 pixels from the pixel of its north-west corner.
    const QPoint nw = PixelOf(-10, 10);
    QImage screen = Screen();
    EXPECT_EQ(screen.pixel(nw), kRed);
    EXPECT_EQ(screen.pixel(nw + QPoint(39, 39)), kRed);
    EXPECT_EQ(screen.pixel(nw + QPoint(40, 40)), kWhite);
    EXPECT_EQ(screen.pixel(nw - QPoint(1, 1)), kWhite);

    // A touchpad's small deltas add up to whole notches.
    Map->SetZoomScale(0.5f); // one step out halves the scale
    Wheel(cursor, -60);
    EXPECT_DOUBLE_EQ(double(Map->Viewport()->Scale()), 2.0);
    Wheel(cursor, -70);
    EXPECT_DOUBLE_EQ(double(Map->Viewport()->Scale()), 1.0);
    EXPECT_EQ(PixelOf(90, 45), cursor);
    screen = Screen();
    EXPECT_EQ(screen.pixel(PixelOf(-10, 10)), kRed);
    EXPECT_EQ(screen.pixel(PixelOf(-10, 10) + QPoint(19, 19)), kRed);
    EXPECT_EQ(screen.pixel(PixelOf(-10, 10) + QPoint(20, 20)), kWhite);
    // The 10 left over count against the next movement.
    Wheel(cursor, 120);
    EXPECT_DOUBLE_EQ(double(Map->Viewport()->Scale()), 1.0);
    Wheel(cursor, 10);
    EXPECT_DOUBLE_EQ(double(Map->Viewport()->Scale()), 1.5);
}

TEST_F(MapControlTest, ZoomStepsUseTheSinglePrecisionZoomScale)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->Viewport()->SetScale(10);
    Map->ZoomIn();
    const long double in = Map->Viewport()->Scale();
    EXPECT_EQ(in, 10 + 10 * (long double)(0.04f));
    EXPECT_LT(in, 10.4L);
    Map->ZoomOut();
    EXPECT_LT(Map->Viewport()->Scale(), 10.0L);
}

TEST_F(MapControlTest, ZoomToALayerOnlyForLayersOfTheOrdinaryList)
{
    TSquareLayer* square = AddSquare(TMapArea(0, 20, 40, 0), kRed);
    auto outsider = std::make_unique<TSquareLayer>(Manager, TMapArea(100, 50, 110, 40), kBlue);
    Map->ZoomTo(outsider.get());
    EXPECT_EQ(Map->Viewport()->Scale(), 1.0L);
    Map->ZoomTo(square);
    EXPECT_EQ(Map->Viewport()->Scale(), 9.0L);
    EXPECT_EQ(PixelOf(20, 10), QPoint(180, 90));

    // A layer's go-to-extent command zooms too.
    Map->Viewport()->SetScale(1);
    square->GotoExtendMenuItem_Click(nullptr);
    EXPECT_EQ(Map->Viewport()->Scale(), 9.0L);
}

TEST_F(MapControlTest, ADraggedRectangleZoomsInZoomModeAndStaysInSelectionMode)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    TSelectionMapLayer* selection = Map->SpecialSelectionLayer();

    Map->SetMode(mdSelection);
    Drag(Qt::LeftButton, {220, 70}, {180, 90}); // right to left
    EXPECT_TRUE(selection->Enabled());
    EXPECT_TRUE(selection->TopLeft().Equals(TMapPoint(40, 20)));
    EXPECT_TRUE(selection->BottomRight().Equals(TMapPoint(0, 0)));
    const TMapArea rect = selection->SelectedRect();
    EXPECT_GT(rect.Left, rect.Right);
    const TMapArea pixels = Map->Viewport()->GetRect(rect);
    EXPECT_EQ(pixels.ToRect().Left, 180);
    EXPECT_EQ(pixels.ToRect().Right, 220);
    EXPECT_EQ(Map->Viewport()->Scale(), 1.0L);

    // The frame is dotted black and white over the map.
    const QImage screen = Screen();
    int black = 0, white = 0;
    for (int x = 180; x <= 220; ++x) {
        const QRgb p = screen.pixel(x, 70);
        black += p == 0xFF000000;
        white += p == kWhite;
    }
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
    EXPECT_EQ(black + white, 41);

    // Outside the selection modes the rectangle stays but is not drawn.
    Map->SetMode(mdPan);
    EXPECT_TRUE(selection->Enabled());
    EXPECT_EQ(Screen().pixel(181, 70), kWhite);
    EXPECT_EQ(Screen().pixel(182, 70), kWhite);

    Map->SetMode(mdZoomToSelection);
    Drag(Qt::LeftButton, {180, 90}, {220, 70});
    EXPECT_FALSE(selection->Enabled());
    EXPECT_EQ(Map->Viewport()->Scale(), 9.0L);
    EXPECT_EQ(PixelOf(20, 10), QPoint(180, 90));
}

TEST_F(MapControlTest, RulersArePlacedByDraggingAndDrawnAcrossTheView)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    TRulerMapLayer* rulers = Map->SpecialRulersLayer();

    Map->SetMode(mdPlaceRulerH);
    QTest::mousePress(Map.get(), Qt::LeftButton, Qt::NoModifier, {200, 50});
    EXPECT_TRUE(rulers->IsPlacing());
    EXPECT_EQ(rulers->PlacingMode(), pmHorizontal);
    QTest::mouseMove(Map.get(), {210, 40});
    EXPECT_EQ(rulers->PlacingValue(), 30.0L);
    QImage screen = Screen();
    EXPECT_EQ(screen.pixel(210, 0), kCyan);
    EXPECT_EQ(screen.pixel(210, 179), kCyan);
    EXPECT_EQ(screen.pixel(209, 100), kWhite);
    QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, {210, 40});
    ASSERT_EQ(rulers->HRulers().size(), 1u);
    EXPECT_EQ(rulers->HRulers()[0]->Location, 30.0L);
    EXPECT_FALSE(rulers->IsPlacing());

    Map->SetMode(mdPlaceRulerV);
    Drag(Qt::LeftButton, {10, 60}, {10, 100});
    ASSERT_EQ(rulers->VRulers().size(), 1u);
    EXPECT_EQ(rulers->VRulers()[0]->Location, -10.0L);

    // A release without a press that started placing adds nothing.
    QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, {10, 10});
    EXPECT_EQ(rulers->VRulers().size(), 1u);

    // Rulers follow the map: drawn on top of the layers after a pan, and
    // drawn whatever the layer's visibility flag.
    rulers->SetIsVisible(false);
    Map->Viewport()->SetTranslation({5, 0});
    screen = Screen();
    EXPECT_EQ(screen.pixel(215, 10), kCyan);
    EXPECT_EQ(screen.pixel(10, 100), kCyan);
    EXPECT_EQ(screen.pixel(PixelOf(0, -10) + QPoint(0, 0)), kCyan);
    EXPECT_EQ(screen.pixel(PixelOf(-5, 5)), kRed);
}

TEST_F(MapControlTest, LeavingTheRulerModeMidDragDropsTheUnconfirmedRuler)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    TRulerMapLayer* rulers = Map->SpecialRulersLayer();
    Map->SetMode(mdPlaceRulerH);
    QTest::mousePress(Map.get(), Qt::LeftButton, Qt::NoModifier, {200, 50});
    QTest::mouseMove(Map.get(), {210, 40});
    ASSERT_TRUE(rulers->IsPlacing());
    ASSERT_EQ(Screen().pixel(210, 0), kCyan);

    // As the space bar does in the viewer: pan while the button is held.
    Map->SetMode(mdPan);
    EXPECT_FALSE(rulers->IsPlacing());
    EXPECT_EQ(Screen().pixel(210, 0), kWhite);
    QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, {210, 40});
    Map->SetMode(mdPlaceRulerH);
    QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, {210, 40});
    EXPECT_TRUE(rulers->HRulers().empty());
    EXPECT_EQ(Screen().pixel(210, 0), kWhite);
}

TEST_F(MapControlTest, AModeOutsideTheListIsRefusedAndTheToolStays)
{
    Map->SetMode(mdPan);
    EXPECT_THROW(Map->SetMode(TMapMode(MapModeCount)), EArgumentOutOfRangeException);
    EXPECT_THROW(Map->SetMode(TMapMode(-1)), EArgumentOutOfRangeException);
    EXPECT_EQ(Map->Mode(), mdPan);
    EXPECT_EQ(Map->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_THROW(CreateMapModeTool(TMapMode(MapModeCount)), EArgumentOutOfRangeException);
}

TEST_F(MapControlTest, ACrosshairMoveRepaintsWithoutRedrawingTheLayers)
{
    TSquareLayer* square = AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Screen();
    const int paints = square->Paints;
    const int builds = Map->CompositeBuilds();

    Map->SetShowCrosshair(true);
    Map->SetCrosshairMapPoint(TMapPoint(50, 40));
    QImage screen = Screen();
    // The sprite's top-left is 10 pixels up and left of the point; its arms
    // run along column and row 9 with a gap over 8..11.
    const QPoint tl = PixelOf(50, 40) - QPoint(10, 10);
    EXPECT_EQ(screen.pixel(tl + QPoint(9, 0)), 0xFF000000u);
    EXPECT_EQ(screen.pixel(tl + QPoint(9, 7)), 0xFF000000u);
    EXPECT_EQ(screen.pixel(tl + QPoint(9, 9)), kWhite);
    EXPECT_EQ(screen.pixel(tl + QPoint(19, 9)), 0xFF000000u);
    EXPECT_EQ(screen.pixel(tl + QPoint(0, 0)), kWhite);

    Map->SetCrosshairMapPoint(TMapPoint(-50, -40));
    screen = Screen();
    EXPECT_EQ(screen.pixel(tl + QPoint(9, 0)), kWhite);
    EXPECT_EQ(screen.pixel(PixelOf(-50, -40) + QPoint(-1, -10)), 0xFF000000u);
    // A selection being dragged leaves the layers' composite alone too.
    Map->SetMode(mdSelection);
    Drag(Qt::LeftButton, {10, 10}, {60, 60});
    Screen();
    EXPECT_EQ(square->Paints, paints);
    EXPECT_EQ(Map->CompositeBuilds(), builds);

    // A pan changes the composite.
    Map->Viewport()->SetTranslation({3, 3});
    Screen();
    EXPECT_EQ(square->Paints, paints + 1);
    EXPECT_EQ(Map->CompositeBuilds(), builds + 1);
}

// Records the regions of the paint events a widget gets.
class TPaintRegionRecorder : public QObject
{
public:
    QRegion Painted;
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            Painted += static_cast<QPaintEvent*>(Event)->region();
            ++Paints;
        }
        return false;
    }
};

TEST_F(MapControlTest, ACrosshairMovePaintsOnlyWhereTheSpriteWasAndIs)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->SetShowCrosshair(true);
    Map->SetCrosshairMapPoint(TMapPoint(50, 40));
    Map->show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Map.get()));
    QCoreApplication::processEvents();

    TPaintRegionRecorder recorder;
    Map->installEventFilter(&recorder);
    const QRect before(PixelOf(50, 40) - QPoint(10, 10), QSize(20, 20));
    const QRect after(PixelOf(-50, -40) - QPoint(10, 10), QSize(20, 20));
    Map->SetCrosshairMapPoint(TMapPoint(-50, -40));
    ASSERT_TRUE(trvtest::PumpUntil([&] { return recorder.Paints > 0; }));
    EXPECT_EQ(recorder.Painted, QRegion(before) + QRegion(after));

    // What the window shows: the arm gone from the old place, drawn at the
    // new one, the square untouched.
    const QImage shown = Map->screen()->grabWindow(Map->winId()).toImage();
    ASSERT_EQ(shown.size(), Map->size());
    EXPECT_EQ(shown.pixel(before.topLeft() + QPoint(9, 0)), kWhite);
    EXPECT_EQ(shown.pixel(after.topLeft() + QPoint(9, 0)), 0xFF000000u);
    EXPECT_EQ(shown.pixel(PixelOf(0, 0)), kRed);

    // Hiding it paints its place only.
    recorder.Painted = QRegion();
    recorder.Paints = 0;
    Map->SetShowCrosshair(false);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return recorder.Paints > 0; }));
    EXPECT_EQ(recorder.Painted, QRegion(after));

    // Moved far off the control (beyond what a pixel position can hold):
    // its old place only.
    Map->SetShowCrosshair(true);
    ASSERT_TRUE(trvtest::PumpUntil([&] { return recorder.Paints > 1; }));
    recorder.Painted = QRegion();
    recorder.Paints = 0;
    Map->SetCrosshairMapPoint(TMapPoint(1e30, -1e30));
    ASSERT_TRUE(trvtest::PumpUntil([&] { return recorder.Paints > 0; }));
    EXPECT_EQ(recorder.Painted, QRegion(after));
    Map->removeEventFilter(&recorder);
}

TEST_F(MapControlTest, ObjectsStayDrawnUnderACrosshairMoveAndShowTheirChanges)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    TObjectMapLayer* objects = Map->SpecialObjectLayer();
    auto item = std::make_unique<TImageObjectLayerItem>(objects);
    item->SetRect(MakeRect(20, 20, 80, 60));
    item->SetBackgroundColor(kBlue);
    item->SetShowBackground(true);
    TBaseObjectLayerItem* box = objects->Objects().Add(std::move(item));
    Map->SetShowCrosshair(true);
    EXPECT_EQ(Screen().pixel(50, 40), kBlue);
    const int tools = Map->ToolsBuilds();

    // The crosshair passes over the box: it is drawn on top, and after it
    // has gone the box is whole again, without the tools drawn anew.
    Map->SetCrosshairMapPoint(MapOf(QPoint(50, 35)));
    const QPoint arm = PixelOf(Map->CrosshairMapPoint().X, Map->CrosshairMapPoint().Y) + QPoint(-1, -9);
    QImage screen = Screen();
    EXPECT_EQ(screen.pixel(arm), 0xFF000000u);
    EXPECT_EQ(screen.pixel(arm + QPoint(5, 0)), kBlue);
    Map->SetCrosshairMapPoint(TMapPoint(50, 40));
    screen = Screen();
    EXPECT_EQ(screen.pixel(arm), kBlue);
    EXPECT_EQ(Map->ToolsBuilds(), tools);

    // A change of the item shows at once.
    box->SetBackgroundColor(kCyan);
    EXPECT_EQ(Screen().pixel(50, 40), kCyan);
    EXPECT_EQ(Map->ToolsBuilds(), tools + 1);
}

// A host that marks the point under the cursor, as the viewer's panels do:
// the crosshair sits on the pointer's pixel at even and odd columns and
// rows alike (its arms along the column and row before it, a gap round it).
TEST_F(MapControlTest, TheCrosshairMarksThePointersPixel)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->SetShowCrosshair(true);
    Map->OnMouseCursorLocationChanged = [this](TGeoPaneControl*, const QPoint&, const TMapPoint& Pt) {
        Map->SetCrosshairMapPoint(Pt);
    };
    for (const QPoint at :
         {QPoint(50, 40), QPoint(51, 40), QPoint(50, 41), QPoint(51, 41), QPoint(263, 127)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        Hover(at);
        const QImage screen = Screen();
        EXPECT_EQ(screen.pixel(at + QPoint(-1, -10)), 0xFF000000u);
        EXPECT_EQ(screen.pixel(at + QPoint(-2, -10)), kWhite);
        EXPECT_EQ(screen.pixel(at + QPoint(0, -10)), kWhite);
        EXPECT_EQ(screen.pixel(at + QPoint(-10, -1)), 0xFF000000u);
        EXPECT_EQ(screen.pixel(at + QPoint(-10, -2)), kWhite);
        EXPECT_EQ(screen.pixel(at + QPoint(-10, 0)), kWhite);
        EXPECT_EQ(screen.pixel(at + QPoint(-1, -1)), kWhite);
    }
}

TEST_F(MapControlTest, ALayerThatFailsToPaintIsReportedOnceAndTheRestStillDraw)
{
    std::vector<QString> boxes;
    TMsgBoxPresenterScope scope([&](const TMsgBoxRequest& R) {
        boxes.push_back(R.Text);
        return uint32_t(IDOK);
    });
    TSquareLayer* broken = AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    broken->OnPaint = [] { throw EInvalidOperation("Grid 3 has no cells"); };
    AddSquare(TMapArea(20, 10, 30, -10), kBlue);
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(PixelOf(25, 0)), kBlue);
    Screen();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Grid 3 has no cells");

    // The control stays usable.
    Map->SetMode(mdPan);
    Drag(Qt::LeftButton, {10, 10}, {20, 10});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(10, 0));
}

TEST_F(MapControlTest, CustomModeGetsTheMouseAndItsErrorsAreShown)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    auto custom = std::make_shared<TRecordingCustomMode>();
    Map->SetCustomModeObject(custom);
    std::vector<TMapMode> modes;
    const trv::TEventSubscription ModeChangedSub =
        Map->OnModeChanged().Add([&](TGeoPaneControl* Sender, TMapMode Mode) {
            EXPECT_EQ(Sender, Map.get());
            modes.push_back(Mode);
        });
    Map->SetMode(mdCustom);
    Map->SetMode(mdCustom);
    EXPECT_EQ(modes, std::vector<TMapMode>{mdCustom});
    EXPECT_EQ(Map->cursor().shape(), Qt::PointingHandCursor);

    QTest::mousePress(Map.get(), Qt::LeftButton, Qt::NoModifier, {180, 90});
    QTest::mouseMove(Map.get(), {181, 91});
    QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, {182, 92});
    EXPECT_EQ(custom->Calls,
              (std::vector<QString>{"down 180,90 at 0.500, -0.500", "move 181,91", "up 182,92"}));

    std::vector<QString> boxes;
    TMsgBoxPresenterScope scope([&](const TMsgBoxRequest& R) {
        boxes.push_back(R.Text);
        return uint32_t(IDOK);
    });
    custom->ThrowOnDown = true;
    QTest::mousePress(Map.get(), Qt::LeftButton, Qt::NoModifier, {10, 10});
    QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, {10, 10});
    EXPECT_EQ(boxes, std::vector<QString>{"No tool for this map"});
    Map->SetMode(mdPan);
    EXPECT_EQ(Map->cursor().shape(), Qt::SizeAllCursor);
    Drag(Qt::LeftButton, {10, 10}, {15, 10});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(5, 0));
}

TEST_F(MapControlTest, ReportsTheCursorsMapPointWithoutAButtonDown)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    std::vector<std::pair<QPoint, QString>> seen;
    Map->OnMouseCursorLocationChanged = [&](TGeoPaneControl*, const QPoint& Pt, const TMapPoint& MapPt) {
        seen.push_back({Pt, MapPt.ToString()});
    };
    // Tracking reports moves without a button down.
    QMouseEvent hover(QEvent::MouseMove, QPointF(190, 80), Map->mapToGlobal(QPointF(190, 80)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Map.get(), &hover);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, QPoint(190, 80));
    // The pixel's centre, where a raster colours the pixel from.
    EXPECT_EQ(seen.back().second, "10.500, 9.500");
}

// On a screen at scale 2 the pointer's position has halves: each of the
// four device pixels of pixel (190, 80) lies in it, and a move, a click in
// the custom mode and a query point there, through the map's window as
// the window system gives them, read that pixel's centre.
TEST_F(MapControlTest, APointerAnywhereInAPixelReadsThatPixelsCentre)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    std::vector<QString> seen;
    Map->OnMouseCursorLocationChanged = [&](TGeoPaneControl*, const QPoint& Pt, const TMapPoint& MapPt) {
        seen.push_back(QString("%1,%2 at %3").arg(Pt.x()).arg(Pt.y()).arg(MapPt.ToString()));
    };
    auto custom = std::make_shared<TRecordingCustomMode>();
    Map->SetCustomModeObject(custom);
    TInfoQueryPointLayer* queries = Map->SpecialInfoQueryPointsLayer();
    ASSERT_NE(queries, nullptr);
    for (const QPointF at : {QPointF(190, 80), QPointF(190.5, 80), QPointF(190, 80.5), QPointF(190.5, 80.5),
                             QPointF(190.75, 80.25)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        Map->SetMode(mdNone);
        seen.clear();
        MouseAt(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(seen, std::vector<QString>{"190,80 at 10.500, 9.500"});

        Map->SetMode(mdCustom);
        custom->Calls.clear();
        MouseAt(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        MouseAt(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(custom->Calls, (std::vector<QString>{"down 190,80 at 10.500, 9.500", "up 190,80"}));

        Map->SetMode(mdInfoQuery);
        queries->Points().Clear();
        MouseAt(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        MouseAt(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(queries->Points().Count(), 1);
        EXPECT_EQ(queries->Points().Items(0)->Point().ToString(), "10.500, 9.500");
    }
}

// Drags between positions with halves: a pan keeps the pixel pressed under
// the pointer, a rectangle and a ruler lie where the pointer itself is.
TEST_F(MapControlTest, DragsFollowThePointersOwnPosition)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    const struct
    {
        const char* Name;
        TMapMode Mode;
        Qt::MouseButton Button;
    } pans[] = {{"pan tool", mdPan, Qt::LeftButton}, {"middle button", mdSelection, Qt::MiddleButton}};
    for (const auto& p : pans) {
        SCOPED_TRACE(p.Name);
        Map->Viewport()->SetTranslation({0, 0});
        Map->SetMode(p.Mode);
        const TMapPoint grabbed = CentreOf({100, 100});
        DragAt(p.Button, {100.5, 100.5}, {130, 80});
        EXPECT_EQ(Map->Viewport()->Translation(), QPoint(30, -20));
        EXPECT_EQ(Map->Viewport()->PixelToMapPoint({130, 80}).ToString(), grabbed.ToString());
    }
    Map->Viewport()->SetTranslation({0, 0});

    TSelectionMapLayer* selection = Map->SpecialSelectionLayer();
    Map->SetMode(mdSelection);
    DragAt(Qt::LeftButton, {220.5, 70.5}, {180.5, 90.5});
    EXPECT_EQ(selection->TopLeft().ToString(), "40.500, 19.500");
    EXPECT_EQ(selection->BottomRight().ToString(), "0.500, -0.500");

    TRulerMapLayer* rulers = Map->SpecialRulersLayer();
    Map->SetMode(mdPlaceRulerH);
    DragAt(Qt::LeftButton, {200, 50}, {210.5, 40});
    ASSERT_EQ(rulers->HRulers().size(), 1u);
    EXPECT_EQ(rulers->HRulers()[0]->Location, 30.5L);
    Map->SetMode(mdPlaceRulerV);
    DragAt(Qt::LeftButton, {10, 60}, {10, 100.5});
    ASSERT_EQ(rulers->VRulers().size(), 1u);
    EXPECT_EQ(rulers->VRulers()[0]->Location, -10.5L);
}

namespace {

// A square that records the moves offered to it.
class THoverLayer : public TSquareLayer
{
public:
    using TSquareLayer::TSquareLayer;
    std::vector<QString> Moves;
    TMouseSupport GetMouseSupport() const override { return {msMouseMove}; }
    void MouseMove(TWorldViewport&, const QPoint& Pt, bool IsMouseDown) override
    {
        Moves.push_back(QString("%1,%2 %3").arg(Pt.x()).arg(Pt.y()).arg(IsMouseDown ? "down" : "up"));
    }
};

} // namespace

TEST_F(MapControlTest, MovesBeforeTheFirstPressReachTheSelectedLayerAndTheCustomMode)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    auto* layer =
        Manager->GetLayers().Add(std::make_unique<THoverLayer>(Manager, TMapArea(20, 10, 30, 0), kBlue));
    Manager->SetSelLayer(layer);
    Hover({50, 40});
    EXPECT_EQ(layer->Moves, std::vector<QString>{"50,40 up"});

    auto custom = std::make_shared<TRecordingCustomMode>();
    Map->SetCustomModeObject(custom);
    Map->SetMode(mdCustom);
    Hover({60, 45});
    EXPECT_EQ(custom->Calls, std::vector<QString>{"move 60,45"});
}

TEST_F(MapControlTest, TheSpaceBarPansWhileHeldWhenAutoPanIsOn)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Drag(Qt::LeftButton, {10, 10}, {30, 10});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(0, 0));

    Map->SetAutoPan(true);
    QTest::keyPress(Map.get(), Qt::Key_Space);
    Drag(Qt::LeftButton, {10, 10}, {30, 10});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(20, 0));
    QTest::keyRelease(Map.get(), Qt::Key_Space);
    Drag(Qt::LeftButton, {10, 10}, {30, 10});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(20, 0));
}

TEST_F(MapControlTest, ReplacingTheManagerLeavesNothingOfTheControlInTheOldOne)
{
    const ILayerManagerPtr fresh = TLayerManagerFactory::GetObject();
    const std::vector<int> unhooked = HookCounts(*fresh);
    int before = 0, after = 0;
    Map->OnBeforeLayerManagerChanged = [&](void*) { ++before; };
    Map->OnAfterLayerManagerChanged = [&](void*) { ++after; };

    Map->SetLayerManager(fresh);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Manager->GetSpecialLayers().Count(), 0);
    EXPECT_EQ(HookCounts(*Manager), unhooked);
    EXPECT_EQ(fresh->GetSpecialLayers().Count(), 4);
    EXPECT_EQ(fresh->GetSpecialLayers()[0], Map->SpecialSelectionLayer());

    // The same manager again changes nothing.
    Map->SetLayerManager(fresh);
    EXPECT_EQ(before, 1);

    // A control that goes first leaves the manager clean too.
    Map.reset();
    EXPECT_EQ(fresh->GetSpecialLayers().Count(), 0);
    EXPECT_EQ(HookCounts(*fresh), unhooked);
}

TEST_F(MapControlTest, AccessSetChoosesTheSpecialLayers)
{
    TGeoPaneControl bare(nullptr, TSpecialLayerAccess{slRulers});
    const ILayerManagerPtr m = TLayerManagerFactory::GetObject();
    bare.SetLayerManager(m);
    EXPECT_EQ(bare.SpecialSelectionLayer(), nullptr);
    ASSERT_NE(bare.SpecialRulersLayer(), nullptr);
    EXPECT_EQ(m->GetSpecialLayers().Count(), 1);
}

TEST_F(MapControlTest, PopupHandlersChangeBackgroundCheckerboardTranslationAndScale)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    ASSERT_EQ(Map->PopupMenu()->actions().size(), 2);
    EXPECT_EQ(Map->PopupMenu()->actions()[0]->text(), "Change &background color...");
    EXPECT_EQ(Map->PopupMenu()->actions()[1]->text(), "Toggle Checkerboard");

    Map->PopupMenu()->actions()[1]->trigger();
    EXPECT_TRUE(Map->ShowCheckerboard());
    QImage screen = Screen();
    EXPECT_EQ(screen.pixel(0, 0), kWhite);
    EXPECT_EQ(screen.pixel(8, 0), qRgb(220, 220, 220));
    EXPECT_EQ(screen.pixel(8, 8), kWhite);
    Map->PopupMenu()->actions()[1]->trigger();

    std::vector<QString> answers{"0,255,0", "12, -4", "2.5"};
    size_t next = 0;
    trv::TColor offered = trv::clBlack;
    TModalDialogRunnerScope runner([&](QDialog& Dialog) {
        // The library's colour chooser, preset with the background; the
        // green basic swatch and OK.
        if (auto* colour = dynamic_cast<trw::TColorChooserDialog*>(&Dialog)) {
            offered = colour->SelectedColor();
            colour->show();
            QTest::mouseClick(colour->BasicColorSwatch(10), Qt::LeftButton);
            QTest::mouseClick(colour->OKButton(), Qt::LeftButton);
            return colour->result();
        }
        auto* input = qobject_cast<QInputDialog*>(&Dialog);
        EXPECT_NE(input, nullptr);
        input->setTextValue(answers.at(next++));
        return int(QDialog::Accepted);
    });
    Map->PopupMenu()->actions()[0]->trigger();
    EXPECT_EQ(offered, trv::ColorFromRGB(255, 255, 255));
    EXPECT_EQ(Map->BackgroundColor(), 0xFF00FF00u);
    EXPECT_EQ(Screen().pixel(0, 0), 0xFF00FF00u);

    next = 1;
    Map->TranslationMenuItem_Click(nullptr);
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(12, -4));
    Map->ZoomScaleMenuItem_Click(nullptr);
    EXPECT_EQ(Map->Viewport()->Scale(), 2.5L);

    // A translation that is not two integers is refused.
    answers.push_back("12;4");
    const QPoint kept = Map->Viewport()->Translation();
    EXPECT_THROW(Map->TranslationMenuItem_Click(nullptr), EConvertError);
    EXPECT_EQ(Map->Viewport()->Translation(), kept);
}

TEST_F(MapControlTest, DiagnosticsListTheViewAndTheWorld)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->AddPopupMenuItem("Copy diagnostics", [this](void* S) { Map->CopyDiagnosticsMenuItem_Click(S); });
    Map->PopupMenu()->actions().back()->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "Scale:\t1.000000");
    EXPECT_EQ(lines[1], "Translation:\t0, 0");
    EXPECT_EQ(lines[2], "View size:\t360, 180");
    EXPECT_EQ(lines[3], "Center:\t0.000, 0.000");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "WorldSystem:\tLat/lon");
    EXPECT_EQ(lines[7], "Area:\t-180.000000,90.000000,180.000000,-90.000000");
    EXPECT_EQ(lines[8], "Width:\t360.000000");
    EXPECT_EQ(lines[9], "Height\t180.000000");
}

TEST(MapControlWithRulers, FramesTheMapWithTwoStripsOnlyWhenAsked)
{
    TMapControl control;
    control.resize(300, 200);
    control.show();
    EXPECT_FALSE(control.ShowRulers());
    EXPECT_EQ(control.GeoPane()->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(control.HRuler()->Orientation(), TMapRulerOrientation::roHorizontal);
    EXPECT_EQ(control.VRuler()->Orientation(), TMapRulerOrientation::roVertical);

    control.SetShowRulers(true);
    EXPECT_EQ(control.HRuler()->geometry(), QRect(20, 0, 280, 20));
    EXPECT_EQ(control.VRuler()->geometry(), QRect(0, 20, 20, 180));
    EXPECT_EQ(control.GeoPane()->geometry(), QRect(20, 20, 280, 180));
    EXPECT_TRUE(control.HRuler()->isVisible());
    EXPECT_TRUE(control.VRuler()->isVisible());

    control.resize(400, 300);
    EXPECT_EQ(control.GeoPane()->geometry(), QRect(20, 20, 380, 280));
    EXPECT_EQ(control.HRuler()->width(), 380);

    control.SetShowRulers(false);
    EXPECT_FALSE(control.HRuler()->isVisible());
    EXPECT_FALSE(control.VRuler()->isVisible());
    EXPECT_EQ(control.GeoPane()->geometry(), QRect(0, 0, 400, 300));
}

TEST_F(MapControlTest, CrosshairThicknessAndHighlightsRebuildTheSprite)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->SetBackgroundColor(kBlue);
    Map->SetShowCrosshair(true);
    Map->SetCrosshairMapPoint(TMapPoint(50, 40));
    const QPoint tl = PixelOf(50, 40) - QPoint(10, 10);

    Map->SetCrosshairThickness(3);
    QImage screen = Screen();
    // Three pixels wide: columns 7 to 9 of the sprite.
    EXPECT_EQ(screen.pixel(tl + QPoint(6, 2)), kBlue);
    EXPECT_EQ(screen.pixel(tl + QPoint(7, 2)), 0xFF000000u);
    EXPECT_EQ(screen.pixel(tl + QPoint(9, 2)), 0xFF000000u);
    EXPECT_EQ(screen.pixel(tl + QPoint(10, 2)), kBlue);

    Map->SetCrosshairThickness(1);
    Map->SetCrosshairColor(kRed);
    Map->SetCrosshairHighlights(true);
    screen = Screen();
    EXPECT_EQ(screen.pixel(tl + QPoint(9, 2)), kRed);
    // The white highlight (alpha 175) one pixel right and down of each arm.
    const QRgb glow = screen.pixel(tl + QPoint(10, 3));
    EXPECT_NEAR(qRed(glow), 175, 1);
    EXPECT_NEAR(qGreen(glow), 175, 1);
    EXPECT_EQ(qBlue(glow), 255);
}

TEST_F(MapControlTest, AClickFocusesTheMapAndTheFocusFrameShowsIt)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    Map->SetShowFocusedBorder(true);
    Map->show();
    QApplication::setActiveWindow(Map.get());
    ASSERT_TRUE(trvtest::WaitForWindowActive(Map.get()));
    Map->clearFocus();
    EXPECT_FALSE(Map->hasFocus());
    EXPECT_EQ(Screen().pixel(0, 0), kWhite);

    QTest::mouseClick(Map.get(), Qt::RightButton, Qt::NoModifier, {50, 50});
    EXPECT_TRUE(Map->hasFocus());
    const QRgb frame = Color32(clHighlight);
    const QImage screen = Screen();
    EXPECT_EQ(screen.pixel(0, 0), frame);
    EXPECT_EQ(screen.pixel(359, 179), frame);
    EXPECT_EQ(screen.pixel(1, 1), kWhite);
}

TEST_F(MapControlTest, ViewportChangesAreReportedAndZoomWaitsForAMiddleButtonPan)
{
    AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    int updates = 0;
    Map->OnViewportUpdated = [&](void* Sender) {
        EXPECT_EQ(Sender, Map.get());
        ++updates;
    };
    QTest::mousePress(Map.get(), Qt::MiddleButton, Qt::NoModifier, {100, 100});
    QTest::mouseMove(Map.get(), {110, 100});
    EXPECT_EQ(updates, 1);
    Map->ZoomIn();
    Map->ZoomOut();
    EXPECT_EQ(Map->Viewport()->Scale(), 1.0L);
    QTest::mouseRelease(Map.get(), Qt::MiddleButton, Qt::NoModifier, {110, 100});
    Map->ZoomIn();
    EXPECT_GT(Map->Viewport()->Scale(), 1.0L);
    EXPECT_GE(updates, 2);
}

namespace {

// Paints each pixel of the view in a colour naming it: red its column,
// green its row (each modulo 256).
class TPixelNamingLayer : public TBaseLayerManagerLayer
{
public:
    explicit TPixelNamingLayer(const ILayerManagerPtr& Manager) : TBaseLayerManagerLayer(Manager)
    {
        FLayerArea = TWorldMapArea(TMapArea(-180, 90, 180, -90), TLatLonWorldSystemFactory::GetObject());
        SetIsReadyToDraw(true);
    }
    static QRgb Naming(QPoint Pixel) { return qRgb(Pixel.x() & 255, Pixel.y() & 255, 128); }
    void Paint(const TWorld&, const TWorldViewport& Viewport, QPainter& Canvas) override
    {
        QImage named(Viewport.ViewSize(), QImage::Format_ARGB32);
        for (int y = 0; y < named.height(); ++y)
            for (int x = 0; x < named.width(); ++x)
                named.setPixel(x, y, Naming(QPoint(x, y)));
        Canvas.drawImage(QPoint(0, 0), named);
    }
    QString GetLayerTypeName() const override { return QStringLiteral("Naming"); }
    QString ClassName() const override { return QStringLiteral("TPixelNamingLayer"); }
};

// A map inside a window, Offset pixels from its corner, on a screen at the
// parameter's scale.
class MapOnScaledScreenTest : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

} // namespace

// At 100 % to 250 % (110 % too, where Qt's own scaling of an image does
// not always show the pixel holding a device pixel's centre, and 110 %,
// 120 % and 133 %, which Qt paints at a ratio a little under the window's),
// with the map at a whole device pixel of its window or a fraction into one
// (1 pixel in at 125 % is 1.25 device pixels), in a window whose corner lies
// on a device pixel of the screen that is no whole pixel (Qt keeps the
// window's place in whole pixels), a move to each device pixel of a block of
// the window, given as the platform gives a real pointer, every other one
// coming from a widget beside the map, and grabbed in device pixels, tells
// the custom mode the pixel whose colour the screen shows there.
TEST_P(MapOnScaledScreenTest, APointerOnADevicePixelReadsThePixelTheScreenShowsThere)
{
    const auto [scale, offset] = GetParam();
    if (trvtest::RanOnScreen({int(800 * scale), int(600 * scale), scale}))
        return;
    QWidget window;
    window.resize(300, 200);
    window.move(37, 23);
    TGeoPaneControl* map = new TGeoPaneControl(&window);
    map->setGeometry(offset, offset, 200, 150);
    QWidget* beside = new QWidget(&window);
    beside->setGeometry(220, 0, 80, 200);
    beside->setMouseTracking(true);
    ILayerManagerPtr manager = TLayerManagerFactory::GetObject();
    map->SetLayerManager(manager);
    manager->GetLayers().Add(std::make_unique<TPixelNamingLayer>(manager));
    auto custom = std::make_shared<TRecordingCustomMode>();
    map->SetCustomModeObject(custom);
    map->SetMode(mdCustom);
    window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&window));
    // 110 % paints a little under 1.1; the window's own ratio is exact.
    ASSERT_NEAR(window.devicePixelRatioF(), scale, 1e-4);
    const double ratio = window.windowHandle()->devicePixelRatio();
    ASSERT_EQ(ratio, scale);
    // The window's corner on the screen: a device pixel whose place in
    // pixels Qt rounds to its whole-pixel place of the window, and not that
    // place itself where one lies within half a pixel.
    const QPoint place = window.windowHandle()->position();
    const auto corner = [&](int At) {
        const int device = int(std::nearbyint(At * ratio));
        return device == At * ratio && ratio >= 2 ? device - 1 : device;
    };
    const QPoint origin(corner(place.x()), corner(place.y()));
    ASSERT_LE(std::abs(origin.x() / ratio - place.x()), 0.5);
    ASSERT_LE(std::abs(origin.y() / ratio - place.y()), 0.5);
    const QImage shot = window.grab().toImage();
    int mismatches = 0;
    for (int y = 40; y < 52; ++y)
        for (int x = 40; x < 52; ++x) {
            const QRgb shown = shot.pixel(x, y);
            ASSERT_EQ(qBlue(shown), 128) << x << "," << y;
            if ((x + y) % 2 == 1)
                trvtest::SendDeviceMouseEvent(window, QPoint(int(260 * ratio), y), origin, QEvent::MouseMove,
                                              Qt::NoButton, Qt::NoButton);
            custom->Calls.clear();
            trvtest::SendDeviceMouseEvent(window, QPoint(x, y), origin, QEvent::MouseMove, Qt::NoButton,
                                          Qt::NoButton);
            ASSERT_FALSE(custom->Calls.empty());
            const QString want = QString("move %1,%2").arg(qRed(shown)).arg(qGreen(shown));
            if (custom->Calls.back() != want && ++mismatches <= 4)
                ADD_FAILURE() << "device pixel " << x << "," << y << " shows pixel " << qRed(shown) << ","
                              << qGreen(shown) << "; the pointer there reads "
                              << custom->Calls.back().toStdString();
        }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, MapOnScaledScreenTest,
                         ::testing::Combine(::testing::Values(1.0, 1.1, 1.2, 1.25, 1.33, 1.5, 1.75, 2.0, 2.5),
                                            ::testing::Values(0, 1)));
