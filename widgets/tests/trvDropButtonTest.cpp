/*
 * Tests a button that opens a drop form, from the click through the form's placement to its
 * closing, and the data value a form can send back. The form is created by a callback, keeps a
 * pointer to the button's interface, and uses it to report its closing or to send data and text. A
 * hand-set clock drives the rule that ignores clicks shortly after a closing, so tests advance the
 * time before opening a form. The last two tests cover the data value alone.
 */
#include "trvDropButton.h"

#include "TestSupport.h"
#include "trvColor.h"
#include "trwPaintHelpers.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace trw;
using trwtest::Grab;

namespace {

// A drop form of the usual kind: it reports its closing and is released.
class TTestDropForm : public QWidget, public IDropFormInterface
{
public:
    // The size matters: the placement test relies on 160 by 90 for its expected positions.
    TTestDropForm()
    {
        DropForm_CreateParams(*this);
        resize(160, 90);
    }
    void SetDropButton(IDropButtonInterface* button) override { Button = button; }

    // Not owned. One test clears it so that the form goes away without reporting.
    IDropButtonInterface* Button = nullptr;

protected:
    // The report goes out while the form still exists, because the button passes its pointer on to
    // the closed handler. deleteLater then frees it from the event loop, after the close call has
    // returned.
    void closeEvent(QCloseEvent* Event) override
    {
        QWidget::closeEvent(Event);
        if (Button)
            Button->DropFormClosed(this);
        deleteLater();
    }
};

// Kept apart from the fixture so that a test can create several, each with its own window, clock
// and lists.
struct TDropButtonHarness
{
    void Place(QPoint ScreenPos)
    {
        // Without a frame, the window's position is also the position of the button in its corner,
        // so the screen coordinates are exact.
        Window.setWindowFlags(Qt::FramelessWindowHint);
        Window.resize(80, 23);
        Window.move(ScreenPos);
        Button = new TDropButton(&Window);
        // Reads the member on each call, so changing Now moves the button's time at once.
        Button->SetClock([this] { return Now; });
        Window.show();
        ASSERT_TRUE(trvtest::WaitForWindowExposed(&Window));
        Button->OnCreateDropForm = [this](QWidget*& Form) {
            auto* Created = new TTestDropForm;
            Forms << Created;
            Form = Created;
        };
        Button->OnDropFormClosed = [this](QWidget* Form) { Closed << Form; };
    }
    void Init() { Now = 1000; }

    QWidget Window;
    TDropButton* Button = nullptr;
    int64_t Now = 0;
    // Entries turn null when their form is freed, but the list keeps its length and so counts the
    // forms created.
    QList<QPointer<TTestDropForm>> Forms;
    // Plain pointers, used here just for counting; the forms behind them may already be gone.
    QList<QWidget*> Closed;
};

class DropButtonFixture : public ::testing::Test, public TDropButtonHarness
{
protected:
    void SetUp() override { Init(); }
};

QRect DropWorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST_F(DropButtonFixture, ClicksWithin300msOfAClosingOpenNothing)
{
    Place(DropWorkArea().topLeft() + QPoint(40, 40));
    Now += 301; // since creation
    QTest::mouseClick(Button, Qt::LeftButton);
    ASSERT_EQ(Forms.size(), 1);
    EXPECT_TRUE(Button->Droppped());
    EXPECT_EQ(Button->DropForm(), Forms[0].data());
    EXPECT_EQ(Forms[0]->Button, Button);
    EXPECT_TRUE(Forms[0]->isVisible());
    EXPECT_EQ(Forms[0]->pos(), Button->mapToGlobal(QPoint(0, 23)));

    Forms[0]->close();
    EXPECT_FALSE(Button->Droppped());
    EXPECT_EQ(Closed.size(), 1);
    EXPECT_EQ(Button->DropForm(), nullptr);

    Now += 100;
    QTest::mouseClick(Button, Qt::LeftButton);
    // This makes exactly 300 ms since the closing, which is still refused; one more opens the
    // form. The refused clicks do not restart the wait, and the space key obeys the same rule as
    // the mouse.
    Now += 200;
    QTest::keyClick(Button, Qt::Key_Space);
    EXPECT_EQ(Forms.size(), 1);
    Now += 1;
    QTest::keyClick(Button, Qt::Key_Space);
    EXPECT_EQ(Forms.size(), 2);
    EXPECT_TRUE(Button->Droppped());
}

TEST_F(DropButtonFixture, FormsThatDoNotFitGoAboveOrRightAligned)
{
    const QRect Area = DropWorkArea();
    struct Case
    {
        QPoint Offset; // negative: from the work area's right or bottom edge
        bool Above, RightAligned;
    } Cases[] = {
        {QPoint(40, 40), false, false},
        {QPoint(40, -40), true, false},
        {QPoint(-100, 40), false, true},
        {QPoint(-100, -40), true, true},
    };
    for (const Case& C : Cases) {
        // A fresh harness per case, so that windows and forms from the previous position are gone.
        TDropButtonHarness F;
        F.Init();
        F.Place(
            QPoint(C.Offset.x() >= 0 ? Area.x() + C.Offset.x() : Area.x() + Area.width() + C.Offset.x(),
                   C.Offset.y() >= 0 ? Area.y() + C.Offset.y() : Area.y() + Area.height() + C.Offset.y()));
        F.Now += 1000;
        F.Button->SetDroppped(true);
        ASSERT_EQ(F.Forms.size(), 1);
        const QPoint B = F.Button->mapToGlobal(QPoint(0, 0));
        // At 100 from the right edge a form 160 wide would stick out, so its right edge lines up
        // with the button's: x + 80 - 160. At 40 from the bottom just 17 pixels remain below the
        // button, so the form of height 90 goes above it.
        const QPoint Expected(C.RightAligned ? B.x() + 80 - 160 : B.x(), C.Above ? B.y() - 90 : B.y() + 23);
        EXPECT_EQ(F.Forms[0]->pos(), Expected) << C.Offset.x() << "," << C.Offset.y();
        F.Button->SetDroppped(false);
        EXPECT_FALSE(F.Button->Droppped());
    }
}

TEST_F(DropButtonFixture, DropppedWithoutAHandlerDoesNothing)
{
    Place(DropWorkArea().topLeft() + QPoint(40, 40));
    // Cleared after Place, which installs the handler.
    Button->OnCreateDropForm = nullptr;
    Now += 1000;
    Button->SetDroppped(true);
    EXPECT_FALSE(Button->Droppped());
    Button->SetDroppped(false); // not dropped: nothing to close
    EXPECT_TRUE(Closed.isEmpty());
}

TEST_F(DropButtonFixture, AFreedFormIsNeverKept)
{
    Place(DropWorkArea().topLeft() + QPoint(40, 40));
    Now += 1000;
    Button->Click();
    ASSERT_EQ(Forms.size(), 1);
    // The host frees the form without it reporting.
    Forms[0]->Button = nullptr;
    delete Forms[0].data();
    EXPECT_EQ(Button->DropForm(), nullptr);
    EXPECT_FALSE(Button->Droppped());
    Button->SetDroppped(false); // must not reach the freed form
    // The freeing counts as a closing for the 300 ms rule.
    Now += 100;
    Button->Click();
    EXPECT_EQ(Forms.size(), 1);
    // Now 400 ms after the form was freed, so the click is accepted.
    Now += 300;
    Button->Click();
    EXPECT_EQ(Forms.size(), 2);
}

TEST_F(DropButtonFixture, TheFormSendsDataAndText)
{
    Place(DropWorkArea().topLeft() + QPoint(40, 40));
    QStringList Received;
    Button->OnDropDataRecieved = [&](TDropData& Data) {
        Received << Data.Info + "=" + QString::number(Data.AsInteger);
    };
    Now += 1000;
    Button->Click();
    ASSERT_EQ(Forms.size(), 1);
    TDropData Data("month", 7);
    // The form talks to the button through the interface pointer it was given, as a real drop form
    // would.
    Forms[0]->Button->SendData(Data);
    Forms[0]->Button->SetText("July");
    EXPECT_EQ(Received, QStringList({"month=7"}));
    EXPECT_EQ(Button->Text(), "July");
}

TEST_F(DropButtonFixture, PaintsTextAreaFrameAndChevron)
{
    Place(DropWorkArea().topLeft() + QPoint(40, 40));
    EXPECT_EQ(Button->size(), QSize(80, 23));
    EXPECT_EQ(Button->Text(), "Nothing");
    const QRgb Shadow = VclToQColor(trv::clBtnShadow).rgb();
    // This local colour hides the harness's window widget of the same name for the rest of the
    // test.
    const QRgb Window = VclToQColor(trv::clWindow).rgb();
    QImage Image = Grab(*Button);
    EXPECT_EQ(Image.pixel(0, 10), Shadow);
    EXPECT_EQ(Image.pixel(79, 10), Shadow);
    EXPECT_EQ(Image.pixel(40, 0), Shadow);
    EXPECT_EQ(Image.pixel(70, 2), Window);
    // The chevron's tip at (w - 10, h/2 + 3), drawn two pixels wide.
    EXPECT_NE(Image.pixel(70, 14), Window);
    Now += 1000;
    Button->Click();
    Image = Grab(*Button);
    // With the form open, the arrow area is filled with the shadow colour; the two points lie near
    // its opposite corners.
    EXPECT_EQ(Image.pixel(62, 2), Shadow);
    EXPECT_EQ(Image.pixel(78, 20), Shadow);
    // Drawn in the highlight colour over the shadow.
    EXPECT_NE(Image.pixel(70, 14), Shadow);
    Button->SetDroppped(false);
}

TEST(DropDataTest, ValuesKeepTheirKind)
{
    QObject Object;
    int Target = 0;
    EXPECT_EQ(TDropData("a", QString("x")).DataType, dtString);
    // A plain literal must be taken as a string and not decay into the pointer kind.
    EXPECT_EQ(TDropData("a", "x").AsString, "x");
    EXPECT_EQ(TDropData("a", &Object).AsObject, &Object);
    // The cast selects the untyped pointer kind; the object above is kept as an object instead.
    EXPECT_EQ(TDropData("a", static_cast<void*>(&Target)).DataType, dtPointer);
    EXPECT_EQ(TDropData("a", int32_t(5)).DataType, dtInteger);
    EXPECT_EQ(TDropData("a", 2.5).DataType, dtDouble);
    EXPECT_EQ(TDropData("a", 2.5f).DataType, dtSingle);
    EXPECT_TRUE(TDropData("a", 1).TypeDesc.isEmpty());
    EXPECT_EQ(TDropData("a", QStringList({"x", "y"})).Count(), 2);
    EXPECT_EQ(TDropData("a", QVariantList({1, 2, 3})).Count(), 3);
}

TEST(DropDataTest, CountOfANonListRaisesWithTheActualKind)
{
    struct Case
    {
        TDropData Data;
        TDropDataType Kind;
    } Cases[] = {
        {TDropData("t", "text"), dtString}, {TDropData("i", 3), dtInteger}, {TDropData("s", 1.5f), dtSingle}};
    for (const Case& C : Cases) {
        // Caught by hand because the kind and the message carried by the exception are checked
        // too; reaching the failure line means nothing was raised.
        try {
            (void)C.Data.Count();
            ADD_FAILURE() << "no exception for kind " << C.Kind;
        } catch (const ENotListType& E) {
            EXPECT_EQ(E.ActualType(), C.Kind);
            EXPECT_EQ(E.Message(), "Data is not a List object");
        }
    }
}
