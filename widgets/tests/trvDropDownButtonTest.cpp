/*
 * Shows the drop-down button in real windows on the primary screen, clicks it, and compares the
 * popup form's place, mask and copied button with the button's own position. A fixture holds the
 * window and a recording button. The frame, the button subclass and the host's events each write
 * to a string list of their own, so a test can tell who was notified, and that an exception from
 * the frame or the subclass does not keep the host's event from firing. Window positions are
 * computed from the available screen area, because the room around the button decides to which
 * side the form opens.
 */
#include "trvDropDownButton.h"

#include "TestSupport.h"
#include "trvColor.h"
#include "trwPaintHelpers.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace trw;
using trwtest::Grab;

namespace {

class TNotifyingFrame : public QWidget, public IDropDownButtonNotify
{
public:
    void DropDownDisplayed() override
    {
        // The call is recorded before the throw, so the list shows that the frame was notified
        // even when it then fails.
        Calls << "displayed";
        if (Throw)
            throw std::runtime_error("frame trouble");
    }
    void DropDownClosed() override { Calls << "closed"; }

    QStringList Calls;
    bool Throw = false;
};

class TRecordingDropDownButton : public TDropDownButton
{
public:
    using TDropDownButton::TDropDownButton;
    QStringList Calls;

protected:
    void FrameDisplayed(QWidget*) override { Calls << "FrameDisplayed"; }
    // Throws on every close, so a test that still sees OnFrameClosed afterwards proves that a
    // failing override does not cut the sequence short.
    void FrameClosed(QWidget*) override
    {
        Calls << "FrameClosed";
        throw std::runtime_error("subclass trouble");
    }
};

// A top-level window holding a button at a place on the screen.
struct TButtonOnScreen
{
    QWidget Window;
    // A child of Window, which deletes it; nothing here may delete it as well.
    TRecordingDropDownButton* Button;

    explicit TButtonOnScreen(QPoint ScreenPos)
    {
        // Without a title bar and borders the window's position is also the button's position on
        // the screen, which the geometry checks rely on.
        Window.setWindowFlags(Qt::FramelessWindowHint);
        Window.resize(75, 23);
        Window.move(ScreenPos);
        Button = new TRecordingDropDownButton(&Window);
        Button->SetText("Layers");
        Window.show();
        // ASSERT_TRUE cannot be used in a constructor because it returns a value-less result from
        // the function, so an unexposed window is recorded as a failure and the test runs on.
        EXPECT_TRUE(trvtest::WaitForWindowExposed(&Window));
        // The handlers capture this, so the fixture must stay where it was built. A null frame
        // gives a different text, so comparing with the plain name also checks that a frame was
        // passed.
        Button->OnFrameDisplayed = [this](void* Sender, QWidget* Frame) {
            EXPECT_EQ(Sender, Button);
            Events << (Frame ? "OnFrameDisplayed" : "OnFrameDisplayed without frame");
        };
        Button->OnFrameClosed = [this](void* Sender, QWidget*) {
            EXPECT_EQ(Sender, Button);
            Events << "OnFrameClosed";
        };
    }
    QStringList Events;
};

QRect DropDownWorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(DropDownButtonTest, PaintsBorderCaptionAreaAndArrow)
{
    struct Case
    {
        TBorderEdges Edges;
        bool Top, Bottom;
    } Cases[] = {{beAll, true, true}, {beNoTop, false, true}, {beNoBottom, true, false}};
    const QRgb Shadow = VclToQColor(trv::clBtnShadow).rgb();
    const QRgb Window = VclToQColor(trv::clWindow).rgb();
    for (const Case& C : Cases) {
        TBaseDropDownButton Button;
        EXPECT_EQ(Button.size(), QSize(75, 23));
        Button.SetBorderEdges(C.Edges);
        const QImage Image = Grab(Button);
        // The side edges are expected with all three edge sets; the sets differ in the top and
        // bottom rows alone. Column 74 and row 22 are the last ones of a 75 by 23 button.
        EXPECT_EQ(Image.pixel(0, 11), Shadow);
        EXPECT_EQ(Image.pixel(74, 11), Shadow);
        EXPECT_EQ(Image.pixel(30, 0) == Shadow, C.Top) << C.Edges;
        EXPECT_EQ(Image.pixel(30, 22) == Shadow, C.Bottom) << C.Edges;
        EXPECT_EQ(Image.pixel(30, 11), Window);
        // The V of the arrow: both arms and its tip, in the square of the
        // height at the right end.
        const double Q = (23 - 4) / 4.0;
        // Q is 4.75, X0 is 58.75 and Y0 is 6.25. The points below are then (61.125, 9.5), (63.5,
        // 12.25) and (65.875, 9.5), which toPoint rounds to pixels (61, 10), (64, 12) and (66,
        // 10).
        const double X0 = Q + 75 - 23 + 2, Y0 = (23 - 10) / 4.0 + 3;
        for (const QPointF P :
             {QPointF(X0 + Q / 2, Y0 + 3.25), QPointF(X0 + Q, Y0 + 6), QPointF(X0 + 1.5 * Q, Y0 + 3.25)})
            EXPECT_NE(Image.pixel(P.toPoint()), Window) << P.x() << "," << P.y();
        // Pixel (63, 7) lies between the arms above the tip and must keep the background, so a
        // filled triangle would fail here.
        EXPECT_EQ(Image.pixel(int(X0 + Q), int(Y0 + 1)), Window);
    }
}

TEST(DropDownButtonTest, WithoutAFrameAClickOnlyFiresOnClick)
{
    TButtonOnScreen Screen(DropDownWorkArea().topLeft() + QPoint(50, 50));
    int Clicks = 0;
    Screen.Button->OnClick = [&] { ++Clicks; };
    QTest::mouseClick(Screen.Button, Qt::LeftButton);
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(Screen.Button->Container().Form()->isVisible());
    EXPECT_TRUE(Screen.Events.isEmpty());
}

TEST(DropDownButtonTest, OpensBelowTheButtonAndClosesOnAClickOutside)
{
    TButtonOnScreen Screen(DropDownWorkArea().topLeft() + QPoint(50, 40));
    auto* Frame = new TNotifyingFrame;
    Frame->resize(200, 100);
    Screen.Button->SetFrame(Frame);
    int Clicks = 0;
    Screen.Button->OnClick = [&] { ++Clicks; };
    QTest::mouseClick(Screen.Button, Qt::LeftButton);

    QWidget* Form = Screen.Button->Container().Form();
    ASSERT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->windowFlags() & Qt::Popup);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Screen.Button->Container().ButtonPosition(), bpTopLeft);
    // The form starts at the button's own corner, so the copy covers the button. The 200 by 100
    // frame gets 2 pixels on each side, and the copy adds 23 to the height: 200 + 4 = 204 and 100
    // + 23 + 4 = 127. The frame therefore sits at y = 23 + 2 = 25.
    EXPECT_EQ(Form->geometry(), QRect(Screen.Button->mapToGlobal(QPoint(0, 0)), QSize(204, 127)));
    EXPECT_EQ(Frame->parentWidget(), Form);
    EXPECT_EQ(Frame->pos(), QPoint(2, 25));
    TBaseDropDownButton* Copy = Screen.Button->Container().CloseButton();
    EXPECT_EQ(Copy->geometry(), QRect(0, 0, 75, 23));
    EXPECT_EQ(Copy->Text(), "Layers");
    EXPECT_EQ(Copy->BorderEdges(), beNoBottom);
    EXPECT_EQ(Copy->State(), bsActive);
    // The tab shape: the copy's column and the body, nothing right of the
    // copy above the body.
    const QRegion Mask = Form->mask();
    EXPECT_TRUE(Mask.contains(QPoint(10, 5)));
    EXPECT_TRUE(Mask.contains(QPoint(150, 60)));
    EXPECT_FALSE(Mask.contains(QPoint(150, 5)));
    EXPECT_EQ(Frame->Calls, QStringList({"displayed"}));
    EXPECT_EQ(Screen.Button->Calls, QStringList({"FrameDisplayed"}));
    EXPECT_EQ(Screen.Events, QStringList({"OnFrameDisplayed"}));

    // Body outline in the shadow colour.
    const QImage Image = Grab(*Form);
    EXPECT_EQ(Image.pixel(0, 60), VclToQColor(trv::clBtnShadow).rgb());
    EXPECT_EQ(Image.pixel(203, 60), VclToQColor(trv::clBtnShadow).rgb());
    EXPECT_EQ(Image.pixel(100, 126), VclToQColor(trv::clBtnShadow).rgb());

    // The point lies outside the 204 by 127 form. An open Qt popup receives such presses itself,
    // so the click is sent to the form.
    QTest::mouseClick(Form, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Frame->Calls, QStringList({"displayed", "closed"}));
    // The subclass's exception does not stop the host's event.
    EXPECT_EQ(Screen.Button->Calls, QStringList({"FrameDisplayed", "FrameClosed"}));
    EXPECT_EQ(Screen.Events, QStringList({"OnFrameDisplayed", "OnFrameClosed"}));
}

TEST(DropDownButtonTest, NearTheBottomRightCornerOpensUpwardsAndLeft)
{
    const QRect Area = DropDownWorkArea();
    // Leaves 80 - 75 = 5 pixels to the right of the button and 30 - 23 = 7 below it, too few for
    // the form in both directions.
    TButtonOnScreen Screen(QPoint(Area.x() + Area.width() - 80, Area.y() + Area.height() - 30));
    QWidget* Frame = new QWidget; // no notification interface
    Frame->resize(150, 80);
    Screen.Button->SetFrame(Frame);
    QTest::mouseClick(Screen.Button, Qt::LeftButton);
    QWidget* Form = Screen.Button->Container().Form();
    ASSERT_TRUE(Form->isVisible());
    EXPECT_EQ(Screen.Button->Container().ButtonPosition(), bpBottomRight);
    const QPoint ButtonPos = Screen.Button->mapToGlobal(QPoint(0, 0));
    const int CW = 154, CH = 80 + 23 + 4;
    // Here the bottom right corners of form and button coincide, so the form's corner is the
    // button's far corner less the form's size. The copy sits at (154 - 75, 107 - 23) = (79, 84).
    EXPECT_EQ(Form->geometry(), QRect(ButtonPos.x() + 75 - CW, ButtonPos.y() + 23 - CH, CW, CH));
    TBaseDropDownButton* Copy = Screen.Button->Container().CloseButton();
    EXPECT_EQ(Copy->pos(), QPoint(CW - 75, CH - 23));
    EXPECT_EQ(Copy->BorderEdges(), beNoTop);
    EXPECT_EQ(Frame->pos(), QPoint(2, 2));
    EXPECT_FALSE(Form->mask().contains(QPoint(10, CH - 5)));
    EXPECT_TRUE(Form->mask().contains(QPoint(CW - 10, CH - 5)));

    Form->close();
    EXPECT_EQ(Screen.Events, QStringList({"OnFrameDisplayed", "OnFrameClosed"}));
}

TEST(DropDownButtonTest, PositionFollowsTheEdgesOfTheWorkArea)
{
    const QRect Area = DropDownWorkArea();
    struct Case
    {
        QPoint Offset; // from the work area's top-left, or negative from its bottom-right
        TButtonPosition Expected;
    } Cases[] = {
        {QPoint(20, 20), bpTopLeft},
        {QPoint(20, -30), bpBottomLeft},
        {QPoint(-80, 20), bpTopRight},
        {QPoint(-80, -30), bpBottomRight},
    };
    for (const Case& C : Cases) {
        // Adds the width instead of using QRect::right(), which is one less. With an area 1000
        // wide starting at 0, an offset of -80 gives x = 920.
        const QPoint Pos(C.Offset.x() >= 0 ? Area.x() + C.Offset.x() : Area.x() + Area.width() + C.Offset.x(),
                         C.Offset.y() >= 0 ? Area.y() + C.Offset.y()
                                           : Area.y() + Area.height() + C.Offset.y());
        TButtonOnScreen Screen(Pos);
        auto* Frame = new QWidget;
        Frame->resize(150, 80);
        Screen.Button->SetFrame(Frame);
        Screen.Button->Click();
        EXPECT_EQ(Screen.Button->Container().ButtonPosition(), C.Expected)
            << C.Offset.x() << "," << C.Offset.y();
        Screen.Button->Container().Form()->close();
    }
}

TEST(DropDownButtonTest, ClickingTheCopyClosesWithoutNotifications)
{
    TButtonOnScreen Screen(DropDownWorkArea().topLeft() + QPoint(50, 40));
    auto* Frame = new TNotifyingFrame;
    Frame->resize(120, 60);
    Frame->Throw = true; // the frame's exception does not stop the opening
    Screen.Button->SetFrame(Frame);
    Screen.Button->Click();
    QWidget* Form = Screen.Button->Container().Form();
    ASSERT_TRUE(Form->isVisible());
    EXPECT_EQ(Screen.Events, QStringList({"OnFrameDisplayed"}));
    // Clicking the copy hides the form, but neither the frame nor the host hears of a close.
    QTest::mouseClick(Screen.Button->Container().CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Frame->Calls, QStringList({"displayed"}));
    EXPECT_EQ(Screen.Events, QStringList({"OnFrameDisplayed"}));

    // The next outside close notifies again.
    Screen.Button->Click();
    Form->close();
    EXPECT_EQ(Screen.Events, QStringList({"OnFrameDisplayed", "OnFrameDisplayed", "OnFrameClosed"}));
    // Fires the host's event directly although the form is already closed, which makes it the
    // fourth entry.
    Screen.Button->RaiseFrameClosedEvent();
    EXPECT_EQ(Screen.Events.last(), "OnFrameClosed");
    EXPECT_EQ(Screen.Events.size(), 4);
}
