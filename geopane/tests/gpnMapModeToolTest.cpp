#include "MapControlFixture.h"

#include "TestSupport.h"
#include "gpnMapModeTools.h"
#include "gpnSelectionMapLayer.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <optional>
#include <vector>

using namespace gpn;
using namespace gpntest;

namespace {

// The two ways the space bar pans while it is held: the viewer switches the
// map to its pan mode and back, the control's own auto-pan switches the tool
// in effect.
enum TSpacePan
{
    spHostMode,
    spAutoPan,
};

class MapModeSwitchTest : public MapControlTest
{
protected:
    void SetUp() override
    {
        MapControlTest::SetUp();
        // Pixels 170..189 by 80..99 before any pan.
        AddSquare(TMapArea(-10, 10, 10, -10), kRed);
        Map->SetAutoPan(true);
    }

    void Press(QPoint At) { QTest::mousePress(Map.get(), Qt::LeftButton, Qt::NoModifier, At); }
    void MoveTo(QPoint At) { QTest::mouseMove(Map.get(), At); }
    void Release(QPoint At) { QTest::mouseRelease(Map.get(), Qt::LeftButton, Qt::NoModifier, At); }

    void SpaceDown(TSpacePan Way)
    {
        if (Way == spHostMode) {
            Back = Map->Mode();
            Map->SetMode(mdPan);
        } else {
            QTest::keyPress(Map.get(), Qt::Key_Space);
        }
    }
    void SpaceUp(TSpacePan Way)
    {
        if (Way == spHostMode)
            Map->SetMode(Back);
        else
            QTest::keyRelease(Map.get(), Qt::Key_Space);
    }

    // Pixels of the selection's dotted black frame in row Y from X1 to X2.
    static int FramePixels(const QImage& Image, int Y, int X1, int X2)
    {
        int black = 0;
        for (int x = X1; x <= X2; ++x)
            black += Image.pixel(x, Y) == 0xFF000000;
        return black;
    }

    TMapMode Back = mdNone;
};

class MapSpacePanTest : public MapModeSwitchTest, public ::testing::WithParamInterface<TSpacePan>
{
};

} // namespace

TEST_P(MapSpacePanTest, ReleasingSpaceBeforeTheButtonEndsThePanAndKeepsTheSelection)
{
    TSelectionMapLayer* selection = Map->SpecialSelectionLayer();
    Map->SetMode(mdSelection);
    Drag(Qt::LeftButton, {200, 60}, {240, 100});
    const TMapPoint topLeft = selection->TopLeft();
    const TMapPoint bottomRight = selection->BottomRight();
    ASSERT_TRUE(topLeft.Equals(TMapPoint(20, 30)));
    ASSERT_TRUE(bottomRight.Equals(TMapPoint(60, -10)));

    SpaceDown(GetParam());
    Press({100, 100});
    MoveTo({130, 100});
    ASSERT_EQ(Map->Viewport()->Translation(), QPoint(30, 0));
    SpaceUp(GetParam());
    EXPECT_FALSE(Map->Viewport()->IsPanning());

    // The rest of that drag belongs to no tool: it neither pans nor moves a
    // corner of the selection (which a copy would crop to).
    MoveTo({150, 120});
    Release({150, 120});
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(30, 0));
    EXPECT_TRUE(selection->Enabled());
    EXPECT_TRUE(selection->TopLeft().Equals(topLeft)) << selection->TopLeft().ToString().toStdString();
    EXPECT_TRUE(selection->BottomRight().Equals(bottomRight))
        << selection->BottomRight().ToString().toStdString();

    // Drawn where it was made: 30 pixels right of 200..240 by 60..100, and
    // nothing along the row where the released cursor was.
    const QImage screen = Screen();
    EXPECT_EQ(PixelOf(20, 30), QPoint(230, 60));
    EXPECT_GT(FramePixels(screen, 60, 230, 270), 10);
    EXPECT_GT(FramePixels(screen, 100, 230, 270), 10);
    EXPECT_EQ(FramePixels(screen, 120, 150, 229), 0);
    EXPECT_EQ(screen.pixel(200, 90), kRed);

    // The next press drags a new selection as ever.
    Drag(Qt::LeftButton, {20, 20}, {60, 40});
    EXPECT_TRUE(selection->TopLeft().Equals(MapOf({20, 20})));
    EXPECT_TRUE(selection->BottomRight().Equals(MapOf({60, 40})));
}

TEST_P(MapSpacePanTest, SpaceDuringAZoomDragZoomsNothingAndLeavesNoRectangle)
{
    TSelectionMapLayer* selection = Map->SpecialSelectionLayer();
    Map->SetMode(mdZoomToSelection);
    Press({180, 90});
    MoveTo({220, 70});
    ASSERT_TRUE(selection->Enabled());
    ASSERT_GT(FramePixels(Screen(), 70, 180, 220), 10);

    SpaceDown(GetParam());
    // The pan tool never had this press: the map stays.
    MoveTo({230, 60});
    Release({230, 60});
    SpaceUp(GetParam());
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(0, 0));
    EXPECT_EQ(Map->Viewport()->Scale(), 1.0L);
    EXPECT_FALSE(selection->Enabled());
    const QImage screen = Screen();
    EXPECT_EQ(FramePixels(screen, 70, 180, 220), 0);
    EXPECT_EQ(FramePixels(screen, 90, 180, 220), 0);
    EXPECT_EQ(screen.pixel(175, 85), kRed);

    // A drag with space held pans from its own press.
    SpaceDown(GetParam());
    Drag(Qt::LeftButton, {100, 100}, {110, 90});
    SpaceUp(GetParam());
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(10, -10));
    EXPECT_FALSE(Map->Viewport()->IsPanning());
}

INSTANTIATE_TEST_SUITE_P(SpaceBar, MapSpacePanTest, ::testing::Values(spHostMode, spAutoPan),
                         [](const ::testing::TestParamInfo<TSpacePan>& Info) {
                             return Info.param == spHostMode ? "HostSwitchesTheMode" : "AutoPan";
                         });

TEST_F(MapModeSwitchTest, APressCutOffByASwitchReachesTheNewToolNeitherMovingNorReleased)
{
    // The viewer's custom mode acts on a release (a place is added there):
    // a press it never had must not end in one.
    struct TCase
    {
        const char* Name;
        TMapMode From;
    };
    const TCase cases[] = {
        {"a held pan", mdPan},
        {"a held selection", mdSelection},
        {"a query point's press, not held", mdInfoQuery},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto custom = std::make_shared<TRecordingCustomMode>();
        Map->SetCustomModeObject(custom);
        Map->SetMode(c.From);
        Press({100, 100});
        MoveTo({110, 100});
        Map->SetMode(mdCustom);
        MoveTo({120, 110});
        Release({120, 110});
        EXPECT_TRUE(custom->Calls.empty()) << custom->Calls.front().toStdString();
        EXPECT_FALSE(Map->Viewport()->IsPanning());

        // Once the button is up, the custom mode hears the mouse again.
        Hover({130, 120});
        Press({130, 120});
        Release({130, 120});
        const QString down = "down 130,120 at " + CentreOf({130, 120}).ToString();
        EXPECT_EQ(custom->Calls, (std::vector<QString>{"move 130,120", down, "up 130,120"}));
        Map->SetMode(mdNone);
    }
}

namespace {

// A square that takes the press of the no-tool mode and records what it is
// offered.
class TPressRecordingLayer : public TSquareLayer
{
public:
    using TSquareLayer::TSquareLayer;
    std::vector<QString> Calls;
    TMouseSupport GetMouseSupport() const override { return {msMouseDown, msMouseMove, msMouseUp}; }
    void MouseDown(TWorldViewport&, const QPoint& Pt) override { Record("down", Pt, false); }
    void MouseMove(TWorldViewport&, const QPoint& Pt, bool IsMouseDown) override
    {
        Record("move", Pt, IsMouseDown);
    }
    void MouseUp(TWorldViewport&, const QPoint& Pt, bool WasMouseDown) override
    {
        Record("up", Pt, WasMouseDown);
    }
    void MouseCancel(TWorldViewport&, const QPoint& Pt) override { Record("cancel", Pt, false); }

private:
    void Record(const char* What, const QPoint& Pt, bool Down)
    {
        Calls.push_back(QString("%1 %2,%3%4").arg(What).arg(Pt.x()).arg(Pt.y()).arg(Down ? " down" : ""));
    }
};

} // namespace

TEST_P(MapSpacePanTest, ALayersDragIsCancelledNotReleasedWhenTheToolChanges)
{
    auto* layer = Manager->GetLayers().Add(
        std::make_unique<TPressRecordingLayer>(Manager, TMapArea(20, 10, 30, 0), kBlue));
    Manager->SetSelLayer(layer);
    Press({100, 100});
    MoveTo({110, 100});
    SpaceDown(GetParam());
    // The layer's press is cancelled where the cursor was last seen, with no
    // release; the pan tool never had the press, so the map stays.
    MoveTo({140, 120});
    Release({140, 120});
    SpaceUp(GetParam());
    EXPECT_EQ(layer->Calls, (std::vector<QString>{"down 100,100", "move 110,100 down", "cancel 110,100"}));
    EXPECT_EQ(Map->Viewport()->Translation(), QPoint(0, 0));

    // The next drag is the layer's whole again.
    layer->Calls.clear();
    Drag(Qt::LeftButton, {100, 100}, {120, 100});
    EXPECT_EQ(layer->Calls, (std::vector<QString>{"down 100,100", "move 110,100 down", "move 120,100 down",
                                                  "up 120,100 down"}));
}

TEST_F(MapModeSwitchTest, LosingTheFocusEndsTheHeldPressAndTheSpaceBarPan)
{
    // A dialog that opens takes the focus, and with it the releases of
    // Space and of the button: what they would end ends at once.
    auto* layer = Manager->GetLayers().Add(
        std::make_unique<TPressRecordingLayer>(Manager, TMapArea(20, 10, 30, 0), kBlue));
    TSelectionMapLayer* selection = Map->SpecialSelectionLayer();
    struct TCase
    {
        const char* Name;
        TMapMode Mode;
        bool Space;
        Qt::MouseButton Button;
    };
    const TCase cases[] = {
        {"Space held", mdSelection, true, Qt::NoButton},
        {"Space held, a pan dragged", mdSelection, true, Qt::LeftButton},
        {"a selection dragged", mdSelection, false, Qt::LeftButton},
        {"a zoom dragged", mdZoomToSelection, false, Qt::LeftButton},
        {"a layer's drag", mdNone, false, Qt::LeftButton},
        {"a middle-button pan", mdSelection, false, Qt::MiddleButton},
    };
    Map->show();
    QApplication::setActiveWindow(Map.get());
    ASSERT_TRUE(trvtest::WaitForWindowActive(Map.get()));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Map->Viewport()->SetTranslation({0, 0});
        Map->SetMode(c.Mode);
        Manager->SetSelLayer(c.Mode == mdNone ? layer : nullptr);
        layer->Calls.clear();
        selection->SetEnabled(false);
        Map->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(Map->hasFocus());
        if (c.Space)
            QTest::keyPress(Map.get(), Qt::Key_Space);
        if (c.Button != Qt::NoButton) {
            QTest::mousePress(Map.get(), c.Button, Qt::NoModifier, {100, 100});
            MoveTo({120, 110});
        }
        const QPoint panned = Map->Viewport()->Translation();
        {
            QDialog dialog;
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            ASSERT_TRUE(trvtest::WaitForWindowActive(&dialog));
            EXPECT_FALSE(Map->hasFocus());
            // The pan stops where it was; a zoom zooms nowhere.
            EXPECT_FALSE(Map->Viewport()->IsPanning());
            if (c.Button != Qt::NoButton) {
                MoveTo({150, 130});
                QTest::mouseRelease(Map.get(), c.Button, Qt::NoModifier, {150, 130});
            }
            EXPECT_EQ(Map->Viewport()->Translation(), panned);
            EXPECT_EQ(Map->Viewport()->Scale(), 1.0L);
        }
        if (c.Mode == mdNone)
            EXPECT_EQ(layer->Calls,
                      (std::vector<QString>{"down 100,100", "move 120,110 down", "cancel 120,110"}));
        if (c.Mode == mdZoomToSelection)
            EXPECT_FALSE(selection->Enabled());
        if (c.Mode == mdSelection && c.Button == Qt::LeftButton && !c.Space)
            EXPECT_TRUE(selection->BottomRight().Equals(MapOf({120, 110})))
                << selection->BottomRight().ToString().toStdString();

        // Back on the map, without Space: a drag is the mode's own.
        QApplication::setActiveWindow(Map.get());
        ASSERT_TRUE(trvtest::WaitForWindowActive(Map.get()));
        Map->setFocus(Qt::OtherFocusReason);
        Map->SetMode(mdSelection);
        Drag(Qt::LeftButton, {40, 40}, {60, 50});
        EXPECT_EQ(Map->Viewport()->Translation(), panned);
        EXPECT_TRUE(selection->Enabled());
        EXPECT_TRUE(selection->TopLeft().Equals(MapOf({40, 40})));
        EXPECT_TRUE(selection->BottomRight().Equals(MapOf({60, 50})));
        // A Space release that comes late ends nothing more.
        QTest::keyRelease(Map.get(), Qt::Key_Space);
        EXPECT_EQ(Map->Viewport()->Translation(), panned);
    }
}

namespace {

// A tool of the custom mode that marks the last clicked pixel with a blue
// 5 x 5 square: the drawing follows state the tool keeps itself.
class TClickMarkTool : public TMapModeTool
{
public:
    bool Press(TGeoPaneControl& Map, const QPointF& Pos) override
    {
        FMark = PointerPixel(Map, Pos);
        Map.ToolDrawingChanged();
        return false;
    }
    void Paint(TGeoPaneControl&, QPainter& Canvas) override
    {
        if (FMark)
            Canvas.fillRect(QRect(*FMark - QPoint(2, 2), QSize(5, 5)), QColor::fromRgba(kBlue));
    }

private:
    std::optional<QPoint> FMark;
};

class MapToolDrawingTest : public MapControlTest
{
protected:
    void SetUp() override
    {
        MapControlTest::SetUp();
        Map = std::make_unique<TGeoPaneControl>(nullptr, TGeoPaneControl::DefaultSpecialLayerAccess(),
                                                [](TMapMode Mode) -> std::unique_ptr<TMapModeTool> {
                                                    if (Mode == mdCustom)
                                                        return std::make_unique<TClickMarkTool>();
                                                    return CreateMapModeTool(Mode);
                                                });
        Map->resize(360, 180);
        Map->SetLayerManager(Manager);
        AddSquare(TMapArea(-10, 10, 10, -10), kRed);
    }
};

} // namespace

TEST_F(MapToolDrawingTest, TheToolsOwnStateShowsAtOnceOverTheKeptLayers)
{
    Map->SetMode(mdCustom);
    EXPECT_EQ(Screen().pixel(100, 100), kWhite);
    const int builds = Map->CompositeBuilds();

    QTest::mouseClick(Map.get(), Qt::LeftButton, Qt::NoModifier, {100, 100});
    QImage screen = Screen();
    EXPECT_EQ(screen.pixel(100, 100), kBlue);
    EXPECT_EQ(screen.pixel(102, 102), kBlue);
    EXPECT_EQ(screen.pixel(103, 100), kWhite);

    // The mark moves over the red square: the square stays, the old mark goes.
    QTest::mouseClick(Map.get(), Qt::LeftButton, Qt::NoModifier, {175, 85});
    screen = Screen();
    EXPECT_EQ(screen.pixel(100, 100), kWhite);
    EXPECT_EQ(screen.pixel(175, 85), kBlue);
    EXPECT_EQ(screen.pixel(172, 82), kRed);
    EXPECT_EQ(Painted().pixel(175, 85), kBlue);
    // Only the tools were drawn again, not the layers.
    EXPECT_EQ(Map->CompositeBuilds(), builds);

    // Drawn only while the mode is the tool's.
    Map->SetMode(mdPan);
    EXPECT_EQ(Screen().pixel(175, 85), kRed);
}
