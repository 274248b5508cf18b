/*
 * Checks a colour swatch button, an editor for four anchors and a form heading by counting their
 * callbacks and reading single pixels from the image that Render() returns. State goes in through
 * setters, sent events or simulated clicks, and the tests compare the properties, counters and
 * pixels that follow. Expected system colours and font sizes are looked up at run time, so the
 * checks do not depend on one desktop theme. The anchor tests share a fixture with a 90 x 90
 * editor and a change counter.
 */
#include "trvAnchorEditor.h"
#include "trvColor32Button.h"
#include "trvFormHeading.h"
#include "trwPaintHelpers.h"

#include "MouseHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

#include <set>

using namespace trw;
using namespace trv;

namespace {

TEST(Color32ButtonTest, ChangeFiresOnlyForANewColour)
{
    TColor32Button button;
    int changes = 0;
    button.OnChange = [&](void*) { ++changes; };
    EXPECT_EQ(button.SelectedColor(), 0xFFFFFFFFu);
    button.SetSelectedColor(0xFFFFFFFF);
    EXPECT_EQ(changes, 0);
    button.SetSelectedColor(0xFF102030);
    button.SetSelectedColor(0xFF102030);
    EXPECT_EQ(changes, 1);
}

TEST(Color32ButtonTest, AnOpaqueColourIsOneFlatSwatch)
{
    TColor32Button button;
    EXPECT_EQ(button.size(), QSize(50, 23));
    button.SetSelectedColor(0xFF3366CC);
    const QImage image = button.Render();
    // The loops leave out the one-pixel frame: in a 50 x 23 button the inside runs from 1 to 48
    // across and from 1 to 21 down.
    for (int y = 1; y < 22; ++y)
        for (int x = 1; x < 49; ++x)
            ASSERT_EQ(image.pixel(x, y), 0xFF3366CCu) << x << "," << y;
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u); // frame, no focus, no mouse
    EXPECT_EQ(image.pixel(49, 22), 0xFF000000u);
}

TEST(Color32ButtonTest, ATranslucentColourShowsTheCheckerboardInTheUpperLeft)
{
    TColor32Button button;
    button.SetSelectedColor(0x80FF0000);
    QImage image = button.Render();
    // Upper-left: white and grey cells under half red give two colours.
    const QRgb onWhite = image.pixel(2, 2);
    const QRgb onGrey = image.pixel(7, 2);
    EXPECT_NE(onWhite, onGrey);
    EXPECT_EQ(qRed(onWhite), 255);
    // Alpha 0x80 lets 127/255 of the background through, so white keeps a green of about 127 and
    // the grey 0xA9 (169) about 84. The tolerance of 2 covers rounding in the blend.
    EXPECT_NEAR(qGreen(onWhite), 127, 2);
    EXPECT_NEAR(qGreen(onGrey), 0xA9 / 2, 2);
    // Lower-right: the colour made opaque.
    EXPECT_EQ(image.pixel(46, 20), 0xFFFF0000u);

    button.SetShowCheckerboard(false);
    image = button.Render();
    EXPECT_EQ(image.pixel(2, 2), image.pixel(7, 2));
}

TEST(Color32ButtonTest, MouseOverGreysTheFrameAndClicksReachTheHost)
{
    TColor32Button button;
    int clicks = 0;
    button.OnClick = [&](void*) { ++clicks; };
    button.show();
    // The enter and leave events are sent by hand, so the result does not depend on where the real
    // pointer stands.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.MouseOver());
    EXPECT_EQ(button.Render().pixel(0, 0), 0xFF7F7F7Fu);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.Render().pixel(0, 0), 0xFF000000u);

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    // These three keys each count as a click, which with the earlier left click makes 4. The
    // letter A adds nothing.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
        QTest::keyClick(&button, key);
    QTest::keyClick(&button, Qt::Key_A);
    EXPECT_EQ(clicks, 4);
}

class AnchorEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Editor.resize(90, 90);
        Editor.OnChanged = [this](void*) { ++Changes; };
    }
    // The middle of a selector's rectangle.
    QPoint SelectorCentre(int Index) const { return Editor.AnchorRects()[Index].center(); }

    TAnchorEditor Editor;
    int Changes = 0;
};

TEST_F(AnchorEditorTest, Geometry)
{
    // 90 / 2 = 45; inner box 30 x 30 at 45 - 15 - 1 = 29.
    EXPECT_EQ(Editor.InnerBoxRect(), QRect(29, 29, 30, 30));
    EXPECT_EQ(Editor.OuterBoxRect(), QRect(0, 0, 90, 90));
    // Selectors: 5 pixels from the boxes, 10 thick, top at 45 - 5 - 1.
    EXPECT_EQ(Editor.AnchorRects()[0], QRect(5, 39, 19, 10)); // 5 .. 24
    // The inner box spans 29 to 59, one pixel off the middle of 90. That leaves 29 - 5 - 5 = 19
    // pixels for the left and top selectors, but 85 - 64 = 21 for the right and bottom ones.
    EXPECT_EQ(Editor.AnchorRects()[1], QRect(39, 5, 10, 19));
    EXPECT_EQ(Editor.AnchorRects()[2], QRect(64, 39, 21, 10)); // 59 + 5 .. 85
    EXPECT_EQ(Editor.AnchorRects()[3], QRect(39, 64, 10, 21));
    Editor.SetSelectorSize(6);
    // A thickness of 6 moves the top to 45 - 3 - 1 = 41, while the length of 19 stays.
    EXPECT_EQ(Editor.AnchorRects()[0], QRect(5, 41, 19, 6));
}

TEST_F(AnchorEditorTest, ClicksToggleTheSelectorsAnchor)
{
    Editor.show();
    EXPECT_EQ(Editor.AnchorsData(), akLeft | akTop);
    QTest::mouseClick(&Editor, Qt::LeftButton, {}, SelectorCentre(0));
    EXPECT_EQ(Editor.AnchorsData(), TAnchors(akTop));
    EXPECT_EQ(Changes, 1);
    // Between selectors (a corner of the frame) nothing changes.
    QTest::mouseClick(&Editor, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Changes, 1);
    // The right button toggles as well, so this click sets the bottom anchor and brings Changes to
    // 2.
    QTest::mouseClick(&Editor, Qt::RightButton, {}, SelectorCentre(3));
    EXPECT_EQ(Editor.AnchorsData(), akTop | akBottom);
    // Assigning the set that is already there is no change, so the counter stays at 2.
    Editor.SetAnchorsData(akTop | akBottom);
    EXPECT_EQ(Changes, 2);
}

TEST_F(AnchorEditorTest, DisabledSelectorsAreDrawnUnset)
{
    const QRect left = Editor.AnchorRects()[0];
    // For the left selector at (5, 39), 19 x 10, this is the point (7, 44), on the line between
    // the end ticks.
    const QPoint onLine(left.left() + 2, left.top() + left.height() / 2);
    const QRgb text = VclToQColor(clBtnText).rgb();
    const QRgb shadow = VclToQColor(clBtnShadow).rgb();
    // If a palette gave both roles the same colour, the pixel checks below could not tell a set
    // anchor from an unset one.
    ASSERT_NE(text, shadow);
    EXPECT_EQ(Editor.Render().pixel(onLine), text);
    // The right anchor is unset: its solid end tick is in the shadow colour.
    EXPECT_EQ(Editor.Render().pixel(Editor.AnchorRects()[2].topLeft()), shadow);

    Editor.setEnabled(false);
    const QImage disabled = Editor.Render();
    EXPECT_EQ(disabled.pixel(left.topLeft()), shadow);
    EXPECT_EQ(disabled.pixel(40, 2), VclToQColor(clBtnFace).rgb()); // background
    // The dotted line leaves gaps.
    std::set<QRgb> seen;
    // The scan leaves out the end ticks and covers x from 6 to 22. Exactly two colours must turn
    // up, the dots and what shows between them.
    for (int x = left.left() + 1; x < left.right(); ++x)
        seen.insert(disabled.pixel(x, onLine.y()));
    EXPECT_EQ(seen.size(), 2u);

    Editor.setEnabled(true);
    EXPECT_EQ(Editor.Render().pixel(onLine), text);
}

TEST(FormHeadingTest, CaptionIsBoldAndPlacedFromTheFontMetrics)
{
    TFormHeading heading(QStringLiteral("Select a color"));
    heading.resize(300, 40);
    EXPECT_EQ(heading.height(), 40);
    const QFont f = heading.CaptionFont();
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(f.pointSize(), 10);
    // The fallback to the control's own family is checked just where the wanted font is not
    // installed.
    if (!QFontDatabase::families().contains(QStringLiteral("Trebuchet MS"))) {
        EXPECT_EQ(f.family(), heading.font().family());
    }

    const QFontMetrics fm(f);
    const QPoint pos = heading.CaptionPos();
    EXPECT_EQ(pos.x(), 12);
    // Half a pixel of tolerance accepts either rounding when the font height is odd.
    EXPECT_NEAR(pos.y(), 20 - fm.height() / 2.0 - 1, 0.5);

    heading.SetColor2(ColorFromRGB(0, 0xC0, 0));
    heading.SetTextColor(clBlack);
    const QImage image = heading.Render();
    const QRect box(pos, QSize(fm.horizontalAdvance(QStringLiteral("Select a color")), fm.height()));
    bool ink = false;
    int background = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Black text over a green of 0xC0 gives blends with no red. Taking any green below
            // 0x60 as ink also counts smoothed letter edges that are at least half covered.
            ink |= qRed(px) == 0 && qGreen(px) < 0x60;
            background += px == 0xFF00C000u;
        }
    EXPECT_TRUE(ink);
    EXPECT_GT(background, box.width() * box.height() / 2);
    // Outside the caption the strip keeps the control's own colour.
    EXPECT_EQ(image.pixel(4, 4), heading.palette().color(heading.backgroundRole()).rgb());
    EXPECT_EQ(image.pixel(box.right() + 5, 20), image.pixel(4, 4));
}

TEST(FormHeadingTest, ClicksReachTheHost)
{
    TFormHeading heading;
    EXPECT_EQ(heading.Caption(), QStringLiteral("Enter Form Title"));
    EXPECT_EQ(heading.size(), QSize(100, 40));
    int clicks = 0, doubles = 0;
    heading.OnClick = [&](void*) { ++clicks; };
    heading.OnDblClick = [&](void*) { ++doubles; };
    heading.show();
    // A double click must report one click and one double click, not two clicks.
    trwtest::DoubleClick(&heading, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
}

} // namespace
