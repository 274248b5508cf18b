/*
 * Exercises a section label, a loading animation, radio buttons that paint themselves, a details
 * list and a container that shows one of several panels. Most checks need no running event loop:
 * frames are stepped by direct calls, painting goes into an image, and deferred deletions are
 * delivered by hand. The container tests share a fixture with an exposed window, and follow one
 * path from a heading label or Activate() to the active item, the visible panel and the label
 * colours. They also pin down who owns an item once it is extracted or removed.
 */
#include "trvCustomPaintRadioButton.h"
#include "trvDetailsListView.h"
#include "trvLoadingAnimation.h"
#include "trvMultiPanelContainer.h"
#include "trvSectionLabel.h"

#include "TestSupport.h"
#include "trvColor.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace trw;
using trwtest::Grab;

TEST(SectionLabelTest, RuleIsInterruptedBehindTheCaption)
{
    // The empty caption is tested too, because the rule is interrupted even when there is no text.
    for (const QString& Caption : {QString(), QStringLiteral("Options")}) {
        TSectionLabel Label;
        Label.resize(300, 23);
        EXPECT_EQ(Label.height(), 23);
        Label.SetCaption(Caption);
        Label.SetLineColor(trv::clRed);
        const QImage Image = Grab(Label);
        const int Middle = 23 / 2;
        // The gap starts at x = 8 and has 4 pixels of padding on either side of the text. With an
        // empty caption it covers 8 to 15, and the rule goes on at 16.
        const int GapEnd = 8 + QFontMetrics(Label.font()).horizontalAdvance(Caption) + 2 * 4;
        const QRgb Red = qRgb(255, 0, 0);
        SCOPED_TRACE(Caption.toStdString());
        EXPECT_EQ(Image.pixel(7, Middle), Red);
        EXPECT_EQ(Image.pixel(GapEnd, Middle), Red);
        EXPECT_EQ(Image.pixel(299, Middle), Red);
        // The gap before and after the caption's own letters.
        EXPECT_NE(Image.pixel(8, Middle), Red);
        EXPECT_NE(Image.pixel(GapEnd - 1, Middle), Red);
        EXPECT_EQ(Image.pixel(8, Middle), VclToQColor(trv::clBtnFace).rgb());
        EXPECT_EQ(Image.pixel(50, 2), VclToQColor(trv::clBtnFace).rgb());
    }
}

TEST(LoadingAnimationTest, StepsThroughTheDotsAndRestartsAtTheFirst)
{
    TLoadingAnimation Animation;
    EXPECT_EQ(Animation.size(), QSize(80, 10));
    EXPECT_EQ(Animation.Timer()->interval(), 400);
    EXPECT_FALSE(Animation.Timer()->isActive());
    Animation.SetAnimating(true);
    EXPECT_TRUE(Animation.Timer()->isActive());
    std::vector<int> Frames;
    // Calling NextFrame() directly avoids waiting for the 400 ms timer. From frame 0 the three
    // dots give 1, 2, then 0 again.
    for (int i = 0; i < 4; ++i) {
        Animation.NextFrame();
        Frames.push_back(Animation.FrameNum());
    }
    EXPECT_EQ(Frames, (std::vector<int>{1, 2, 0, 1}));
    Animation.SetAnimating(false);
    EXPECT_FALSE(Animation.Timer()->isActive());
    EXPECT_EQ(Animation.FrameNum(), 1); // the last frame stays
    Animation.SetAnimating(true);
    // Starting resets the frame to 0, whereas stopping left it at 1.
    EXPECT_EQ(Animation.FrameNum(), 0);
}

TEST(LoadingAnimationTest, PaintsTheCurrentDotDark)
{
    TLoadingAnimation Animation;
    const QRgb Dark = VclToQColor(trv::clBtnText).rgb();
    const QRgb Light = VclToQColor(trv::clBtnShadow).rgb();
    const int D = 9;
    // The dots are 9 pixels wide in an 80 x 10 area, which puts the sampled centres at x = 4, 40
    // and 74, all at y = 4.
    const QPoint Centres[] = {{D / 2, D / 2}, {40 - D / 2 + D / 2, D / 2}, {80 - D - 1 + D / 2, D / 2}};
    for (int Frame = 0; Frame < 3; ++Frame) {
        QImage Image(80, 10, QImage::Format_ARGB32);
        // Starting from a cleared image means that a dot which was not painted reads as 0 and
        // matches neither colour.
        Image.fill(0);
        QPainter Canvas(&Image);
        Animation.PaintFrame(Canvas, Frame);
        Canvas.end();
        for (int Dot = 0; Dot < 3; ++Dot)
            EXPECT_EQ(Image.pixel(Centres[Dot]), Dot == Frame ? Dark : Light) << Frame << "/" << Dot;
    }
    QImage Image(80, 10, QImage::Format_ARGB32);
    QPainter Canvas(&Image);
    try {
        // Frames 0 to 2 are valid, so 3 is the first index past the end. ADD_FAILURE is reached
        // just when nothing is thrown.
        Animation.PaintFrame(Canvas, 3);
        ADD_FAILURE() << "no exception";
    } catch (const trv::Exception& E) {
        EXPECT_EQ(E.Message(), "Invalid frame index");
    }
}

TEST(LoadingAnimationTest, CentresInItsParent)
{
    QWidget Host;
    Host.resize(301, 200);
    auto* Animation = new TLoadingAnimation(&Host);
    Animation->CenterInParent();
    // Integer division makes the middle of 301 equal 150, so an 80 x 10 control lands at (110,
    // 95).
    EXPECT_EQ(Animation->pos(), QPoint(150 - 40, 100 - 5));
}

TEST(CustomPaintRadioButtonTest, CheckingOneUnchecksItsSiblingsOnly)
{
    QWidget Window;
    // Buttons exclude each other within one parent, so two parents make two independent groups.
    // Both are declared after Window and are therefore destroyed before it, which keeps the parent
    // from deleting objects on the stack.
    QWidget GroupA(&Window), GroupB(&Window);
    TCustomPaintRadioButton* A[3];
    for (auto*& Button : A) {
        Button = new TCustomPaintRadioButton(&GroupA);
        Button->resize(20, 20);
    }
    auto* Other = new TCustomPaintRadioButton(&GroupB);
    // The button in the other group is checked first, so it would show if checking in GroupA
    // reached beyond its own parent.
    Other->SetChecked(true);
    A[0]->SetChecked(true);
    A[1]->SetChecked(true);
    EXPECT_FALSE(A[0]->Checked());
    EXPECT_TRUE(A[1]->Checked());
    EXPECT_FALSE(A[2]->Checked());
    EXPECT_TRUE(Other->Checked());

    QStringList Order;
    // The handler records the state it sees while it runs, which is how the order of callback and
    // check becomes visible.
    A[2]->OnClick = [&] { Order << (A[2]->Checked() ? "checked" : "unchecked"); };
    QTest::mouseClick(A[2], Qt::LeftButton);
    EXPECT_EQ(Order, QStringList({"unchecked"})); // OnClick runs before the check
    EXPECT_TRUE(A[2]->Checked());
    EXPECT_FALSE(A[1]->Checked());
    QTest::keyClick(A[0], Qt::Key_Space);
    EXPECT_TRUE(A[0]->Checked());
    EXPECT_FALSE(A[2]->Checked());
}

namespace {
// Fills the top left quarter of a 20 x 20 button with green, so a test can tell the subclass's
// painting from the host's.
class TGreenRadio : public TCustomPaintRadioButton
{
protected:
    void PaintHandler(QPainter& Canvas) override { Canvas.fillRect(0, 0, 10, 10, Qt::green); }
};
} // namespace

TEST(CustomPaintRadioButtonTest, SubclassThenHostPaint)
{
    TGreenRadio Button;
    Button.resize(20, 20);
    // The blue square starts at (5, 5) and overlaps the green one up to 9. Pixel (2, 2) is green
    // alone, while (7, 7) lies in both and shows which was painted last.
    Button.OnPaint = [&](TCustomPaintRadioButton* Sender, QPainter& Canvas) {
        EXPECT_EQ(Sender, &Button);
        Canvas.fillRect(5, 5, 15, 15, Qt::blue);
    };
    const QImage Image = Grab(Button);
    EXPECT_EQ(Image.pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(Image.pixel(7, 7), qRgb(0, 0, 255)); // the host paints last
}

TEST(DetailsListViewTest, IsAReadOnlyRowSelectingReport)
{
    TDetailsListView List;
    EXPECT_EQ(List.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(List.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(List.rootIsDecorated());
    EXPECT_FALSE(List.isHeaderHidden());
    // With equal colours a selected row looks the same after the window loses activation.
    EXPECT_EQ(List.palette().color(QPalette::Inactive, QPalette::Highlight),
              List.palette().color(QPalette::Active, QPalette::Highlight));
}

namespace {
class MultiPanelContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Container = new TMultiPanelContainer(&Window);
        Container->resize(400, 300);
        Window.resize(400, 300);
        Window.show();
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on with a
        // window that never appeared.
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&Window));
    }
    QWidget Window;
    TMultiPanelContainer* Container = nullptr;
};
} // namespace

TEST_F(MultiPanelContainerTest, HeadingLabelsSwitchThePanels)
{
    TMultiPanelItem* General = Container->AddItem("General");
    TMultiPanelItem* Colours = Container->AddItem("Colours ä");
    EXPECT_EQ(Container->Items().size(), 2u);
    // Adding items activates none of them, so both panels start hidden.
    EXPECT_EQ(Container->ActiveItem(), nullptr);
    EXPECT_FALSE(General->isVisible());
    EXPECT_EQ(Container->Heading()->geometry(), QRect(0, 0, 400, 20));

    QLabel* GeneralLabel = Container->Heading()->LabelOf(General);
    QLabel* ColoursLabel = Container->Heading()->LabelOf(Colours);
    ASSERT_TRUE(GeneralLabel && ColoursLabel);
    EXPECT_EQ(GeneralLabel->text(), "GENERAL");
    EXPECT_EQ(ColoursLabel->text(), "COLOURS ä"); // only a to z fold
    EXPECT_TRUE(GeneralLabel->font().bold());
    EXPECT_EQ(GeneralLabel->cursor().shape(), Qt::PointingHandCursor);
    // Laid out from the margin, 2 * margin apart, centred in the heading.
    EXPECT_EQ(GeneralLabel->x(), 5);
    EXPECT_EQ(ColoursLabel->x(), 5 + GeneralLabel->width() + 10);
    // std::nearbyint rounds halves to the even number in the default mode: a label 15 high gives
    // 10 - 7.5 = 2.5, hence 2.
    EXPECT_EQ(GeneralLabel->y(), static_cast<int>(std::nearbyint(10 - GeneralLabel->height() / 2.0)));
    Container->Heading()->SetMargin(8);
    // A new margin lays the labels out again at once: the first starts at 8 and the gap becomes
    // 16.
    EXPECT_EQ(ColoursLabel->x(), 8 + GeneralLabel->width() + 16);

    auto* Content = new QWidget;
    // The control is handed over while its panel is still hidden, and must fill the panel once
    // that is shown.
    Colours->SetControl(Content);
    QTest::mouseClick(ColoursLabel, Qt::LeftButton);
    EXPECT_EQ(Container->ActiveItem(), Colours);
    EXPECT_TRUE(Colours->isVisible());
    EXPECT_EQ(Colours->geometry(), Container->Host()->rect());
    EXPECT_EQ(Content->geometry(), Colours->rect());
    EXPECT_EQ(ColoursLabel->palette().color(QPalette::WindowText), QColor(0x00, 0x40, 0x80));
    EXPECT_EQ(GeneralLabel->palette().color(QPalette::WindowText), VclToQColor(trv::clBtnShadow));

    General->Activate();
    EXPECT_FALSE(Colours->isVisible());
    EXPECT_TRUE(General->isVisible());
    EXPECT_EQ(ColoursLabel->palette().color(QPalette::WindowText), VclToQColor(trv::clBtnShadow));

    // Null is a valid argument and means that no panel is active. The heading follows and its
    // labels go back to the inactive colour.
    Container->SetActiveItem(nullptr);
    EXPECT_FALSE(General->isVisible());
    EXPECT_EQ(Container->Heading()->Current(), nullptr);
    EXPECT_EQ(GeneralLabel->palette().color(QPalette::WindowText), VclToQColor(trv::clBtnShadow));

    // A later heading change keeps the label's text.
    General->SetHeading("Other");
    EXPECT_EQ(GeneralLabel->text(), "GENERAL");
}

TEST_F(MultiPanelContainerTest, RemovedItemsLoseTheirLabelAndCannotActivate)
{
    TMultiPanelItem* First = Container->AddItem("First");
    TMultiPanelItem* Second = Container->AddItem("Second");
    TMultiPanelItem* Third = Container->AddItem("Third");
    Second->Activate();

    // Taken out while active: hidden, no longer active, its label gone and
    // the others closed up.
    QPointer<QLabel> SecondLabel = Container->Heading()->LabelOf(Second);
    // Extraction passes ownership to Taken, which keeps Second alive, so the later calls on it are
    // valid.
    std::unique_ptr<TMultiPanelItem> Taken = Container->ExtractItem(Second);
    ASSERT_EQ(Taken.get(), Second);
    EXPECT_EQ(Container->ActiveItem(), nullptr);
    EXPECT_FALSE(Second->isVisible());
    EXPECT_EQ(Container->Heading()->LabelOf(Second), nullptr);
    // An object given to deleteLater() dies when its DeferredDelete event is delivered. No event
    // loop runs here, so the test delivers it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(SecondLabel.isNull());
    QLabel* FirstLabel = Container->Heading()->LabelOf(First);
    EXPECT_EQ(Container->Heading()->LabelOf(Third)->x(), 5 + FirstLabel->width() + 10);
    // An extracted item no longer belongs to the container, so activating it must leave the active
    // item null.
    Second->Activate();
    EXPECT_EQ(Container->ActiveItem(), nullptr);

    // Freed: a click where its label stood reaches nothing that is gone.
    QPointer<TMultiPanelItem> Watch = Third;
    // The position is read before the removal, since the label cannot be asked afterwards.
    const QPoint ThirdLabelPos = Container->Heading()->LabelOf(Third)->geometry().center();
    Container->RemoveItem(Third);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Watch.isNull());
    QTest::mouseClick(Container->Heading(), Qt::LeftButton, Qt::NoModifier, ThirdLabelPos);
    EXPECT_EQ(Container->ActiveItem(), nullptr);
    // First is the sole item left: Second was extracted and Third destroyed.
    EXPECT_EQ(Container->Items(), std::vector<TMultiPanelItem*>{First});
}
