/*
 * Drives the gradient editor frame with simulated mouse and keyboard input and checks that its
 * parts stay in step. The fixture sets up three stops over the values 0 to 50; selecting one fills
 * the location box, value box and colour swatch, and edits made there go back to the selected
 * stop. Other tests cover the buttons, the colour chooser, answered by a script, and the exchange
 * of gradients through the clipboard.
 */
#include "gpnGradientEditorFrame.h"

#include "DialogScript.h"
#include "TestValues.h"
#include "trvClipboardEnvelope.h"
#include "trvColor32Button.h"
#include "trvGradientEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace gpn;
using namespace trw;
using trv::TColor32;

namespace {

using trvtest::kBlue;
using trvtest::kGreen;
using trvtest::kRed;
class GradientEditorFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Over 0 to 50, a stop at location 0.25 has the value 12.5, so the two boxes show
        // different numbers and cannot be mixed up unnoticed.
        Frame.GradEdit()->SetValueRange(trv::TValueRange::Create(0, 50));
        First = Frame.GradEdit()->Add(kRed, 0);
        Quarter = Frame.GradEdit()->Add(kGreen, 0.25);
        Last = Frame.GradEdit()->Add(kBlue, 1);
        Frame.show();
    }

    // Selected and unselected stops have separate rectangles, so the centre has to be taken for
    // the state the stop is in just before the click.
    QPoint HandleCentre(const TGrabber* G) const
    {
        return (G->IsSelected() ? G->GetSelectedRect() : G->GetUnselectedRect()).center();
    }

    void ClickGrabber(TGrabber* G)
    {
        const QPoint pt = HandleCentre(G);
        QTest::mousePress(Frame.GradEdit(), Qt::LeftButton, {}, pt);
        QTest::mouseRelease(Frame.GradEdit(), Qt::LeftButton, {}, pt);
    }

    // Sends the events of a real double click in their order: press, release, double click,
    // release. The editor therefore also sees the plain click that comes first.
    void DoubleClickEditor(const QPoint& Pt)
    {
        QWidget* w = Frame.GradEdit();
        QTest::mousePress(w, Qt::LeftButton, {}, Pt);
        QTest::mouseRelease(w, Qt::LeftButton, {}, Pt);
        QTest::mouseDClick(w, Qt::LeftButton, {}, Pt);
        QTest::mouseRelease(w, Qt::LeftButton, {}, Pt);
    }

    TGradientEditorFrame Frame;
    // Plain pointers to stops held by the editor; they must not be dereferenced once their stop is
    // deleted or cleared.
    TGrabber* First = nullptr;
    TGrabber* Quarter = nullptr;
    TGrabber* Last = nullptr;
};

TEST_F(GradientEditorFrameTest, SelectingAStopShowsItsColourLocationAndValue)
{
    // With no stop selected there is nothing to edit, so both boxes start disabled.
    EXPECT_FALSE(Frame.LocationEdit()->isEnabled());
    EXPECT_FALSE(Frame.ValueEdit()->isEnabled());
    ClickGrabber(Quarter);
    ASSERT_EQ(Frame.GradEdit()->SelectedGrabber(), Quarter);
    EXPECT_TRUE(Frame.LocationEdit()->isEnabled());
    EXPECT_TRUE(Frame.ValueEdit()->isEnabled());
    // The location is shown as a percentage with two decimals, the value with four: 0.25 gives
    // 25.00 and 0.25 * 50 gives 12.5000.
    EXPECT_EQ(Frame.LocationEdit()->text(), QStringLiteral("25.00"));
    EXPECT_EQ(Frame.ValueEdit()->text(), QStringLiteral("12.5000"));
    EXPECT_EQ(Frame.ColorSwatch()->SelectedColor(), kGreen);
}

TEST_F(GradientEditorFrameTest, TypedLocationAndValueMoveTheSelectedStop)
{
    ClickGrabber(Quarter);
    struct Case
    {
        QLineEdit* Edit;
        const char* Typed;
        double Location;
        const char* OtherText;
    };
    // The cases build on each other, so their order matters. "50" percent moves the stop to 0.5,
    // value 25; "abc" cannot be read and leaves it there; the value 40 gives 40 / 50 = 0.8; "x4"
    // leaves that in turn.
    const Case cases[] = {
        {Frame.LocationEdit(), "50", 0.5, "25.0000"},
        {Frame.LocationEdit(), "abc", 0.5, "25.0000"},
        {Frame.ValueEdit(), "40", 0.8, "80.00"},
        {Frame.ValueEdit(), "x4", 0.8, "80.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        c.Edit->selectAll();
        // Keys arrive one by one and the first replaces the selected text, so "50" passes through
        // "5"; the checks see the final state.
        QTest::keyClicks(c.Edit, QString::fromLatin1(c.Typed));
        EXPECT_DOUBLE_EQ(Quarter->Location(), c.Location);
        EXPECT_EQ(c.Edit->text(), QString::fromLatin1(c.Typed)) << "the typed box is not rewritten";
        QLineEdit* other = c.Edit == Frame.LocationEdit() ? Frame.ValueEdit() : Frame.LocationEdit();
        EXPECT_EQ(other->text(), QString::fromLatin1(c.OtherText));
    }
}

TEST_F(GradientEditorFrameTest, NavigationAndDeletionButtons)
{
    ClickGrabber(Quarter);
    QTest::mouseClick(Frame.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Frame.GradEdit()->SelectedGrabber(), Last);
    EXPECT_EQ(Frame.LocationEdit()->text(), QStringLiteral("100.00"));
    QTest::mouseClick(Frame.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(Frame.GradEdit()->SelectedGrabber(), Quarter);
    QTest::mouseClick(Frame.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(Frame.GradEdit()->GrabberCount(), 2);
    // The old pointer serves here just as a key for the lookup; -1 means the editor no longer
    // holds that stop.
    EXPECT_EQ(Frame.GradEdit()->IndexOf(Quarter), -1);
    QTest::mouseClick(Frame.ClearButton(), Qt::LeftButton);
    EXPECT_EQ(Frame.GradEdit()->GrabberCount(), 0);
    EXPECT_EQ(Frame.GradEdit()->SelectedGrabber(), nullptr);
    EXPECT_FALSE(Frame.LocationEdit()->isEnabled());
}

TEST_F(GradientEditorFrameTest, SwatchChoiceColoursTheSwatchAndTheSelectedStop)
{
    // The script has to exist before the click, because the chooser is opened and answered while
    // the click is being handled.
    gpntest::TDialogScript script;
    // An alpha other than 255 shows that transparency also reaches the swatch and the stop.
    script.ChooseColor(0x80102030);
    ClickGrabber(Last);
    QTest::mouseClick(Frame.ColorSwatch(), Qt::LeftButton);
    EXPECT_EQ(script.Runs, 1);
    EXPECT_EQ(Frame.ColorSwatch()->SelectedColor(), 0x80102030u);
    EXPECT_EQ(Last->Color(), 0x80102030u);
    EXPECT_EQ(First->Color(), kRed);
}

TEST_F(GradientEditorFrameTest, FirstNewStopTakesTheSwatchColourAndDoubleClickedStopsAskTheChooser)
{
    gpntest::TDialogScript script;
    script.ChooseColor(0x40FFFF00);
    DoubleClickEditor(HandleCentre(First));
    EXPECT_EQ(script.Runs, 1);
    EXPECT_EQ(First->Color(), 0x40FFFF00u);

    QTest::mouseClick(Frame.ClearButton(), Qt::LeftButton);
    // With the gradient cleared there are no neighbouring stops to take a colour from, so the new
    // stop must use the swatch's.
    Frame.ColorSwatch()->SetSelectedColor(0xFF123456);
    const auto& bar = Frame.GradEdit()->GradientDisplay().Rect();
    DoubleClickEditor(QPoint(bar.left() + bar.width() * 3 / 4, bar.center().y()));
    // Exactly one stop shows that the click and the double click together do not add two.
    ASSERT_EQ(Frame.GradEdit()->GrabberCount(), 1);
    EXPECT_EQ(Frame.GradEdit()->Grabber(0)->Color(), 0xFF123456u);
}

TEST_F(GradientEditorFrameTest, CopyAndPasteTheGradientThroughTheClipboard)
{
    QTest::mouseClick(Frame.CopyButton(), Qt::LeftButton);
    ASSERT_TRUE(trv::TClipboardEnvelope::Contains(QStringLiteral("GRADIENT")));
    // Clearing first makes sure that the three stops found afterwards came from the clipboard.
    QTest::mouseClick(Frame.ClearButton(), Qt::LeftButton);
    QTest::mouseClick(Frame.PasteButton(), Qt::LeftButton);
    ASSERT_EQ(Frame.GradEdit()->GrabberCount(), 3);
    EXPECT_EQ(Frame.GradEdit()->Grabber(1)->Color(), kGreen);
    EXPECT_NEAR(Frame.GradEdit()->Grabber(1)->Location(), 0.25, 1e-6);

    // Anything else on the clipboard leaves the gradient alone.
    Frame.GradEdit()->Delete(0);
    for (const QString& other : {QStringLiteral("plain text"),
                                 trv::TClipboardEnvelope::FormatEenvelope(QStringLiteral("COLORKEY"), "x")}) {
        QApplication::clipboard()->setText(other);
        QTest::mouseClick(Frame.PasteButton(), Qt::LeftButton);
        EXPECT_EQ(Frame.GradEdit()->GrabberCount(), 2);
    }
}

} // namespace
