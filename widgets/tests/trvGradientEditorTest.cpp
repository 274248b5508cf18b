/*
 * Drives the gradient editor through its public calls and simulated mouse input, then checks the
 * grabbers, the notifications and the painted pixels. The fixture's editor reports changes into a
 * list and a counter, so a test can check who was told as well as what changed. Grabbers come back
 * from the editor as raw pointers, and tests compare these with the editor's index order to see
 * sorting and selection. Mouse tests show the widget first and then aim at a handle's centre or a
 * chosen X. Painting tests read the bar's own buffer or a rendered image of the control.
 */
#include "trvGradientEditor.h"

#include "MouseHelpers.h"
#include "TestSupport.h"
#include "TestValues.h"
#include "trvGR32Utils.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include <cmath>

using namespace trw;
using namespace trv;

namespace {

using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kRed;
using trvtest::kWhite;
using trwtest::DoubleClick;

// GoogleTest builds a new fixture object for each test, so grabbers, recorded changes and the
// selection count do not carry over between tests.
class GradientEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Width 102 makes the divisor width - 2 equal to 100, so pixel X stands for (X + 1)
        // hundredths: X 30 is location 0.31.
        Editor.resize(102, 30);
        Editor.OnChanged = [this](void*, TGrabber* g) { Changed.push_back(g); };
        Editor.OnSelectionChanged = [this](void*) { ++SelectionChanges; };
    }

    // The centre of a grabber's handle in control coordinates.
    QPoint HandleCentre(const TGrabber* g) const
    {
        // The selected handle has a different rectangle, so the centre must be taken for the state
        // the grabber is in when the event is sent.
        return (g->IsSelected() ? g->GetSelectedRect() : g->GetUnselectedRect()).center();
    }

    TGradientEditor Editor;
    // Non-owning pointers in the order of notification. A test that judges a single step clears
    // the list just before it.
    std::vector<TGrabber*> Changed;
    int SelectionChanges = 0;
};

TEST_F(GradientEditorTest, GrabberNeedsAnEditor)
{
    // A try block is used instead of EXPECT_THROW because the message, which names the rejected
    // argument, is checked too.
    try {
        TGrabber g(nullptr);
        FAIL() << "no exception";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Editor"));
    }
}

TEST_F(GradientEditorTest, AddClampsAndInsertsInOrder)
{
    TGrabber* mid = Editor.Add(kGreen, 0.5);
    TGrabber* high = Editor.Add(kBlue, 1.5);
    // The earlier additions moved away from the initial 0 and may have been reported, so the list
    // is emptied to judge the third one alone.
    Changed.clear();
    TGrabber* low = Editor.Add(kRed, -0.5);

    EXPECT_DOUBLE_EQ(high->Location(), 1.0);
    EXPECT_DOUBLE_EQ(low->Location(), 0.0);
    // ASSERT ends the test on a wrong count, so the indexed reads below cannot run past the end.
    ASSERT_EQ(Editor.GrabberCount(), 3);
    EXPECT_EQ(Editor.Grabber(0), low);
    EXPECT_EQ(Editor.Grabber(1), mid);
    EXPECT_EQ(Editor.Grabber(2), high);
    // A location clamped to 0 is no change from the initial 0.
    EXPECT_TRUE(Changed.empty());
    EXPECT_EQ(Editor.SelectedGrabber(), nullptr);

    const IGradientPtr gradient = Editor.GetGradient();
    ASSERT_EQ(gradient->GetStops().size(), 3u);
    EXPECT_EQ(gradient->GetStops()[0].Color, kRed);
    EXPECT_FLOAT_EQ(gradient->GetStops()[1].Location, 0.5f);
    EXPECT_EQ(gradient->GetStops()[2].Color, kBlue);
}

TEST_F(GradientEditorTest, SetGradientReplacesTheGrabbers)
{
    Editor.Add(kGreen, 0.3);
    // Three colours are spread evenly, which puts the middle one at 0.5. A count of 3 rather than
    // 4 shows that the green grabber at 0.3 is gone.
    Editor.SetGradient(TGradientFactory::GetObject({kRed, kGreen, kBlue}));
    ASSERT_EQ(Editor.GrabberCount(), 3);
    EXPECT_DOUBLE_EQ(Editor.Grabber(1)->Location(), 0.5);
    EXPECT_EQ(Editor.Grabber(2)->Color(), kBlue);
}

TEST_F(GradientEditorTest, ClosestAndHitGrabberOnATie)
{
    Editor.SetOptions({geoShowGrabbers});
    TGrabber* first = Editor.Add(kRed, 0.5);
    TGrabber* second = Editor.Add(kBlue, 0.5);
    // The two lookups settle a tie in opposite ways: the closest search keeps the first in the
    // list, while the hit test finds the one added last.
    EXPECT_EQ(Editor.GetClosestGrabber(0.5), first);
    EXPECT_EQ(Editor.GetClosestGrabber(0.9), first);
    EXPECT_EQ(Editor.GetGrabberAt(HandleCentre(second)), second);
    EXPECT_EQ(Editor.GetGrabberAt(QPoint(2, 2)), nullptr);
    TGradientEditor empty;
    EXPECT_EQ(empty.GetClosestGrabber(0.5), nullptr);
}

TEST_F(GradientEditorTest, SelectNextAndPreviousWrap)
{
    Editor.SelectNextGrabber(); // nothing to select
    EXPECT_EQ(SelectionChanges, 0);
    TGrabber* a = Editor.Add(kRed, 0);
    TGrabber* b = Editor.Add(kGreen, 0.5);
    TGrabber* c = Editor.Add(kBlue, 1);

    Editor.SelectPrevGrabber();
    EXPECT_EQ(Editor.SelectedGrabber(), a); // none selected: the first
    // From the first grabber a step back wraps to the last, and the next step forward wraps to the
    // first again.
    Editor.SelectPrevGrabber();
    EXPECT_EQ(Editor.SelectedGrabber(), c);
    Editor.SelectNextGrabber();
    EXPECT_EQ(Editor.SelectedGrabber(), a);
    Editor.SelectNextGrabber();
    EXPECT_EQ(Editor.SelectedGrabber(), b);
    EXPECT_TRUE(b->IsSelected());
    // The four steps a, c, a, b notify once each. The call on the empty editor adds nothing to the
    // count.
    EXPECT_EQ(SelectionChanges, 4);
}

TEST_F(GradientEditorTest, DeletingTheSelectedGrabberClearsTheSelectionOnce)
{
    Editor.Add(kRed, 0);
    TGrabber* b = Editor.Add(kBlue, 1);
    b->Select();
    // Select has already notified, so the counter restarts here and the 1 below belongs to the
    // deletion alone.
    SelectionChanges = 0;
    Editor.DeleteSelected();
    EXPECT_EQ(SelectionChanges, 1);
    EXPECT_EQ(Editor.SelectedGrabber(), nullptr);
    ASSERT_EQ(Editor.GrabberCount(), 1);
    Editor.DeleteSelected(); // nothing selected: nothing removed
    EXPECT_EQ(Editor.GrabberCount(), 1);
}

TEST_F(GradientEditorTest, ValuesMapOntoTheValueRange)
{
    TGrabber* g = Editor.Add(kRed, 0.25);
    try {
        (void)g->Value();
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not supported when Editor is not set to ValueRange mode"));
    }
    // The setter obeys the same mode check as the getter.
    EXPECT_THROW(g->SetValue(1), EInvalidOperation);

    Editor.SetOptions({geoValueRange});
    Editor.SetValueRange(TValueRange::Create(10, 20));
    // 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_DOUBLE_EQ(g->Value(), 12.5);
    // (30 - 10) / 10 gives 2, which is clamped to the end of the bar. The 15 further down gives
    // (15 - 10) / 10 = 0.5.
    g->SetValue(30);
    EXPECT_DOUBLE_EQ(g->Location(), 1.0);
    g->SetValue(15);
    EXPECT_DOUBLE_EQ(g->Location(), 0.5);

    // An empty range puts every value at the start instead of dividing by 0.
    Editor.SetValueRange(TValueRange::Create(5, 5));
    g->SetValue(7);
    EXPECT_DOUBLE_EQ(g->Location(), 0.0);
    EXPECT_DOUBLE_EQ(g->Value(), 5.0);
}

TEST_F(GradientEditorTest, ValueRangeModeMakesRoomForTheLabels)
{
    EXPECT_EQ(Editor.GradientDisplay().Rect(), QRect(0, 0, 102, 30));
    Editor.SetOptions({geoValueRange, geoShowLabels});
    // The strip is one text line of the editor's own font plus 2 pixels, so the check holds for
    // whatever font the platform supplies. The bar gives up that height at the top and keeps its
    // width.
    const int strip = QFontMetrics(Editor.font()).height() + 2;
    EXPECT_EQ(Editor.GradientDisplay().Rect(), QRect(0, strip, 102, 30 - strip));
}

TEST_F(GradientEditorTest, DraggingAGrabberMovesItAndSortsTheList)
{
    Editor.SetOptions({geoShowGrabbers, geoAddOnDblClick});
    Editor.show();
    TGrabber* a = Editor.Add(kRed, 0.2);
    TGrabber* b = Editor.Add(kBlue, 0.6);
    Changed.clear();

    QTest::mousePress(&Editor, Qt::LeftButton, {}, HandleCentre(a));
    EXPECT_EQ(Editor.SelectedGrabber(), a);
    // Location of X is (X + 1) / (width - 2).
    QTest::mouseMove(&Editor, QPoint(79, 15));
    EXPECT_DOUBLE_EQ(a->Location(), 0.8);
    EXPECT_EQ(Editor.Grabber(0), a); // no reordering during the drag
    // The release sorts the list: a at 0.8 has passed b at 0.6, so they swap indices. Until then
    // the index of the dragged grabber stays stable.
    QTest::mouseRelease(&Editor, Qt::LeftButton, {}, QPoint(79, 15));
    EXPECT_EQ(Editor.Grabber(0), b);
    EXPECT_EQ(Editor.Grabber(1), a);
    ASSERT_FALSE(Changed.empty());
    EXPECT_EQ(Changed.back(), a);

    // After the release a move does nothing.
    QTest::mouseMove(&Editor, QPoint(10, 15));
    EXPECT_DOUBLE_EQ(a->Location(), 0.8);
}

TEST_F(GradientEditorTest, DraggingNeedsVisibleGrabbers)
{
    Editor.show();
    TGrabber* a = Editor.Add(kRed, 0.2);
    // No options are set here. The same press and move that drag a grabber in the test above must
    // neither select nor move it.
    QTest::mousePress(&Editor, Qt::LeftButton, {}, HandleCentre(a));
    QTest::mouseMove(&Editor, QPoint(79, 15));
    QTest::mouseRelease(&Editor, Qt::LeftButton, {}, QPoint(79, 15));
    EXPECT_EQ(Editor.SelectedGrabber(), nullptr);
    EXPECT_DOUBLE_EQ(a->Location(), 0.2);
}

TEST_F(GradientEditorTest, DoubleClickOnEmptyBarAddsAGrabber)
{
    // One starting state, the X of the double-click, and the location and colour expected of the
    // new grabber.
    struct Case
    {
        std::vector<std::pair<TColor32, double>> Existing;
        int X;
        double Location;
        TColor32 Color;
    };
    // X 101 gives 102 / 100, hence the clamp. In the last row X 49 is location 0.5, where blue is
    // halfway between 0 and 255 and rounds to 0x80 while red stays full.
    const Case cases[] = {
        {{}, 30, 31.0 / 100, kWhite},                           // first grabber: white
        {{{kGreen, 0.1}}, 60, 61.0 / 100, kGreen},              // the only grabber's colour
        {{{kRed, 0}, {kBlue, 0.5}}, 101, 1.0, kBlue},           // beyond the end: clamped to 1
        {{{kRed, 0}, {kRed | 0x00FF, 1}}, 49, 0.5, 0xFFFF0080}, // the gradient's colour there
    };
    for (const Case& c : cases) {
        TGradientEditor editor;
        editor.resize(102, 30);
        editor.SetOptions({geoShowGrabbers, geoAddOnDblClick});
        editor.show();
        for (const auto& [color, location] : c.Existing)
            editor.Add(color, location);
        DoubleClick(&editor, QPoint(c.X, 2));
        ASSERT_EQ(editor.GrabberCount(), static_cast<int>(c.Existing.size()) + 1) << c.X;
        // No existing grabber sits at the expected location, so the closest one is the new one.
        // The tolerance covers rounding in the division.
        TGrabber* added = editor.GetClosestGrabber(c.Location);
        EXPECT_NEAR(added->Location(), c.Location, 1e-9) << c.X;
        EXPECT_EQ(added->Color(), c.Color) << c.X;
    }
}

TEST_F(GradientEditorTest, DoubleClickAsksTheHostForANewFirstColour)
{
    Editor.SetOptions({geoShowGrabbers, geoAddOnDblClick});
    Editor.show();
    // The colour is passed by reference: it arrives holding the default white, and what the host
    // leaves in it becomes the grabber's colour.
    Editor.OnQueryNewGrabberColor = [](void*, TColor32& c) {
        EXPECT_EQ(c, kWhite);
        c = kGreen;
    };
    DoubleClick(&Editor, QPoint(50, 2));
    ASSERT_EQ(Editor.GrabberCount(), 1);
    EXPECT_EQ(Editor.Grabber(0)->Color(), kGreen);
}

TEST_F(GradientEditorTest, DoubleClickOnAGrabberAsksForItsColourAndEndsTheDrag)
{
    Editor.SetOptions({geoShowGrabbers, geoAddOnDblClick});
    Editor.show();
    TGrabber* a = Editor.Add(kRed, 0.3);
    Editor.Add(kBlue, 0.9);
    // Starts at 0 so that finding red in it later proves the callback ran and was offered the
    // current colour.
    TColor32 offered = 0;
    Editor.OnQueryGrabberColor = [&](void*, TColor32& c) {
        offered = c;
        c = kGreen;
    };
    const QPoint at = HandleCentre(a);
    // The host's colour dialog takes the double-click's release.
    QTest::mousePress(&Editor, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&Editor, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&Editor, Qt::LeftButton, {}, at);
    EXPECT_EQ(offered, kRed);
    EXPECT_EQ(a->Color(), kGreen);
    // Hitting a handle edits that grabber, so nothing is added even though adding by double-click
    // is switched on.
    EXPECT_EQ(Editor.GrabberCount(), 2);
    // A drag still in progress would put the grabber at 81 / 100.
    QTest::mouseMove(&Editor, QPoint(80, 15));
    EXPECT_DOUBLE_EQ(a->Location(), 0.3);
}

TEST_F(GradientEditorTest, ANarrowBarMapsEveryXToTheStart)
{
    // For these widths width - 2 is -2, -1 and 0, so the plain formula would give a negative
    // location or divide by zero.
    for (int w : {0, 1, 2}) {
        TGradientEditor editor;
        editor.resize(w, 20);
        EXPECT_DOUBLE_EQ(editor.GradientDisplay().CalcLocation(1), 0.0) << w;
        editor.Add(kRed, 0);
        editor.Add(kBlue, 1);
        EXPECT_EQ(editor.GradientDisplay().Buffer().width(), w);
    }
}

TEST_F(GradientEditorTest, BarShowsTheGradient)
{
    const QImage& bar = Editor.GradientDisplay().Buffer();
    EXPECT_EQ(bar.pixel(50, 15), kWhite); // no grabbers: white
    EXPECT_EQ(bar.pixel(0, 0), 0xFF000000u);

    Editor.Add(0x80FF0000, 0.5); // one grabber: its colour, not blended
    // The alpha of 0x80 must survive in the buffer, which shows that the checkerboard is not mixed
    // in for a single grabber.
    EXPECT_EQ(Editor.GradientDisplay().Buffer().pixel(50, 15), 0x80FF0000u);

    Editor.Clear();
    Editor.Add(kRed, 0);
    Editor.Add(kBlue, 1);
    const QImage& two = Editor.GradientDisplay().Buffer();
    EXPECT_EQ(two.pixel(1, 10), kRed);
    EXPECT_EQ(two.pixel(0, 10), 0xFF000000u); // frame
    EXPECT_EQ(two.pixel(101, 10), 0xFF000000u);
    // Inside the frame the gradient starts with pure red at column 1, so column 51 is 50 of 100
    // columns along and both channels are near 128.
    const QRgb mid = two.pixel(51, 10);
    EXPECT_NEAR(qRed(mid), 128, 1);
    EXPECT_NEAR(qBlue(mid), 128, 1);
    // Column 100 is 99 hundredths along, where blue is about 252.
    EXPECT_GT(qBlue(two.pixel(100, 10)), 250);
}

TEST_F(GradientEditorTest, TranslucentStopsShowTheCheckerboard)
{
    // Alpha 0 at both ends leaves only the checkerboard visible, with no trace of the red.
    Editor.Add(0x00FF0000, 0);
    Editor.Add(0x00FF0000, 1);
    const QImage& bar = Editor.GradientDisplay().Buffer();
    // Cells of 5 pixels: white at the top left, grey beside it.
    EXPECT_EQ(bar.pixel(2, 2), kWhite);
    // X 7 is one cell width to the right of X 2, so it falls in the neighbouring cell of the same
    // row.
    EXPECT_EQ(bar.pixel(7, 2), 0xFFA9A9A9u);
}

TEST_F(GradientEditorTest, GrabbersAndLabelsArePainted)
{
    Editor.resize(202, 60);
    Editor.SetOptions({geoShowGrabbers, geoShowLabels, geoValueRange});
    Editor.SetValueRange(TValueRange::Create(-1.5, 2));
    Editor.Add(kRed, 0);
    TGrabber* g = Editor.Add(kGreen, 0.5);
    Editor.Add(kRed, 1);

    QImage image = Editor.Render();
    // The handle's middle is filled with its colour over the bar.
    EXPECT_EQ(image.pixel(g->GetUnselectedRect().center()), kGreen);
    g->Select();
    const QRect sel = g->GetSelectedRect();
    EXPECT_GT(sel.width(), g->GetUnselectedRect().width());
    // The earlier image is a snapshot, so the selected handle shows only after rendering again.
    image = Editor.Render();
    EXPECT_EQ(image.pixel(sel.center()), kGreen);

    // Label texts stay inside the strip above the bar; nothing of the strip
    // between the two texts is drawn over.
    const QFontMetrics fm(Editor.font());
    const int leftEnd = fm.horizontalAdvance(QStringLiteral("-1.500"));
    const int rightStart = 202 - fm.horizontalAdvance(QStringLiteral("2.000"));
    // Sampled inside the strip just right of the left label, as the reference for all the
    // comparisons below.
    const QRgb background = image.pixel(leftEnd + 5, 2);
    bool inkLeft = false, inkRight = false;
    for (int y = 0; y < fm.height(); ++y) {
        for (int x = 0; x < leftEnd; ++x)
            inkLeft |= image.pixel(x, y) != background;
        for (int x = rightStart; x < 202; ++x)
            inkRight |= image.pixel(x, y) != background;
        // The margin of 2 pixels on each side allows for glyph edges that reach slightly past the
        // measured text width.
        for (int x = leftEnd + 2; x < rightStart - 2; ++x)
            ASSERT_EQ(image.pixel(x, y), background) << x << "," << y;
    }
    EXPECT_TRUE(inkLeft);
    EXPECT_TRUE(inkRight);
}

} // namespace
