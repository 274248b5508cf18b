/*
 * Exercises two numeric entry controls through synthetic key, mouse and focus events. The float
 * edit keeps a stored value apart from its text: typing updates the value and a warning marker at
 * once, while the text is rewritten only when focus leaves or a setter runs. The number picker
 * joins a text field, two arrow buttons and a thin position bar around one limited value, and the
 * tests change that value through each part and read it back from the others.
 */
#include "trvFlEdit.h"
#include "trvNumberPicker.h"

#include "TestSupport.h"
#include "trvColor.h"
#include "trvUIBookmark.h"
#include "trwPaintHelpers.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace trw;
using trwtest::Grab;

namespace {

// Backspace on the selection empties the field first, so an empty Text leaves it empty, a case the
// range table needs. The keys arrive one by one, so the control also sees the unfinished entries:
// "12" passes through "1".
void TypeInto(QLineEdit& Edit, const QString& Text)
{
    Edit.selectAll();
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    QTest::keyClicks(&Edit, Text);
}

// Sends the focus event straight to the control, so its handler runs without a visible window or
// real keyboard focus.
void LeaveControl(QWidget& Control)
{
    QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&Control, &Out);
}

} // namespace

TEST(FloatEditTest, TypedTextIsValidatedAgainstTheRange)
{
    // Value is what must be stored after typing: a number outside the range becomes the nearer
    // limit, and text that is no number leaves Start in place.
    struct Case
    {
        double Min, Max, Start;
        QString Typed;
        double Value;
        QString Message; // empty: no marker
    } Cases[] = {
        {0, 10, 3, "12", 10, "You must enter a value between 0.000 and 10.000"},
        {0, 10, 3, "-1", 0, "You must enter a value between 0.000 and 10.000"},
        {0, 10, 3, "7.5", 7.5, ""},
        {0, 10, 3, "abc", 3, "The specified value is not a number."},
        {0, 10, 3, "", 3, "The specified value is not a number."},
        {5, 5, 3, "12345.5", 12345.5, ""}, // Min = Max: no range
        {-2.5, 2.5, 0, "9", 2.5, "You must enter a value between -2.500 and 2.500"},
    };
    for (const Case& C : Cases) {
        TFloatEdit Edit;
        Edit.resize(120, 24);
        Edit.SetMin(C.Min);
        Edit.SetMax(C.Max);
        Edit.SetValue(C.Start);
        TypeInto(Edit, C.Typed);
        SCOPED_TRACE(C.Typed.toStdString());
        EXPECT_EQ(static_cast<double>(Edit.Value()), C.Value);
        EXPECT_EQ(Edit.text(), C.Typed); // the text stays as typed
        // Edit is never shown, so isVisible() would be false in every case; isHidden() tells
        // whether the marker itself was switched off.
        EXPECT_EQ(!Edit.ValidationHelper()->isHidden(), !C.Message.isEmpty());
        if (!C.Message.isEmpty()) {
            EXPECT_EQ(Edit.ValidationHelper()->ErrorMessage(), C.Message);
            EXPECT_EQ(Edit.ValidationHelper()->toolTip(), C.Message);
            // The text gives way to the marker plus a gap of 2 pixels, so the two don't overlap.
            EXPECT_EQ(Edit.textMargins().right(), Edit.ValidationHelper()->width() + 2);
        } else
            EXPECT_EQ(Edit.textMargins(), QMargins());
    }
}

TEST(FloatEditTest, LeavingWritesTheStoredValueBackAndHidesNothingElse)
{
    TFloatEdit Edit;
    Edit.resize(120, 24);
    Edit.SetMax(10);
    Edit.SetDigits(2);
    TypeInto(Edit, "12");
    // Until now the field still reads "12" while 10 is stored; losing focus replaces the text with
    // the stored value in two digits.
    LeaveControl(Edit);
    EXPECT_EQ(Edit.text(), "10.00");
    // A correct entry clears the marker and its margin again.
    TypeInto(Edit, "4");
    EXPECT_TRUE(Edit.ValidationHelper()->isHidden());
    EXPECT_EQ(Edit.textMargins(), QMargins());
}

TEST(FloatEditTest, MarkerIsAShadowSquareAtTheRightEnd)
{
    QWidget Window;
    auto* Edit = new TFloatEdit(&Window);
    Edit->setGeometry(0, 0, 150, 26);
    Edit->SetMax(1);
    TypeInto(*Edit, "5");
    const QRect Marker = Edit->ValidationHelper()->geometry();
    // The marker is as high as the field less 2 pixels above and below, 26 - 4 = 22, and as wide.
    // Its left edge is therefore at 150 - 2 - 22 = 126.
    EXPECT_EQ(Marker, QRect(150 - 2 - 22, 2, 22, 22));
    const QImage Image = Grab(*Edit);
    // Sampled one pixel inside two opposite corners, which shows that the colour fills the square.
    EXPECT_EQ(Image.pixel(Marker.left() + 1, Marker.top() + 1), VclToQColor(trv::clBtnShadow).rgb());
    EXPECT_EQ(Image.pixel(Marker.right() - 1, Marker.bottom() - 1), VclToQColor(trv::clBtnShadow).rgb());
}

TEST(FloatEditTest, RangeDigitsAndSeparatorShapeTheText)
{
    trv::TFormatSettingsGuard Guard;
    TFloatEdit Edit;
    EXPECT_EQ(Edit.text(), "0");
    Edit.SetValue(3.14159L);
    // No digits are shown by default, but the value isn't rounded with the text: three digits
    // bring back 3.142 below.
    EXPECT_EQ(Edit.text(), "3");
    Edit.SetDigits(3);
    EXPECT_EQ(Edit.text(), "3.142");
    trv::FormatSettings().DecimalSeparator = ',';
    // SetDigits formats the text anew, and that is where the changed separator shows.
    Edit.SetDigits(2);
    EXPECT_EQ(Edit.text(), "3,14");
    TypeInto(Edit, "2,5");
    EXPECT_EQ(static_cast<double>(Edit.Value()), 2.5);
    // Raising the minimum above the value raises the value; likewise the
    // maximum below it.
    Edit.SetMin(4);
    EXPECT_EQ(static_cast<double>(Edit.Value()), 4);
    // This maximum is below the minimum of 4 just set; the limit set last decides the value.
    Edit.SetMax(3);
    EXPECT_EQ(static_cast<double>(Edit.Value()), 3);
}

TEST(FloatEditTest, ContextMenuOffersClipboardCommandsAndDigits)
{
    TFloatEdit Edit;
    QStringList Texts;
    // Separators are listed as "-" so that their places are checked too; they count in the action
    // indexes used below.
    for (QAction* Action : Edit.ContextMenu()->actions())
        Texts << (Action->isSeparator() ? QStringLiteral("-") : Action->text());
    EXPECT_EQ(Texts, QStringList({"Copy", "Cut", "-", "Paste", "-", "Select all", "-", "Copy (Raw Value)",
                                  "-", "Digits"}));
    QMenu* DigitsMenu = Edit.ContextMenu()->actions().last()->menu();
    // Fatal, because the menu is dereferenced next.
    ASSERT_NE(DigitsMenu, nullptr);
    QStringList DigitTexts;
    for (QAction* Action : DigitsMenu->actions())
        DigitTexts << Action->text();
    EXPECT_EQ(DigitTexts, QStringList({"2", "3", "4", "5", "6", "7", "8"}));

    Edit.SetValue(1.0L / 3);
    // Index 3 is the entry "5", as the list starts at 2.
    DigitsMenu->actions()[3]->trigger();
    EXPECT_EQ(Edit.Digits(), 5);
    EXPECT_EQ(Edit.text(), "0.33333");
    Edit.ContextMenu()->actions()[7]->trigger();
    // The raw copy carries the stored value in full, not the five decimals on display.
    EXPECT_EQ(QApplication::clipboard()->text(), trv::FloatToStr(1.0L / 3));
}

TEST(FloatEditTest, BookmarksKeepAndRestoreTheValue)
{
    QWidget Window;
    auto* Edit = new TFloatEdit(&Window);
    // The object name is the key under which the bookmark keeps the value.
    Edit->setObjectName("rate");
    auto Adapters = trv::TUIBookmarkValueAdapters::Create();
    Adapters->Add(std::make_shared<TFloatEditUIBookmarkValueAdapter>());
    auto Binder = trv::TUIBookmarkBinderFactory::GetObject();
    Binder->SetAdapters(Adapters);
    Binder->Add(Edit);
    EXPECT_EQ(Adapters->GetAdapter(Edit)->GetControlTypeName(), "TFloatEdit");

    Edit->SetValue(2.75L);
    auto Bookmark = trv::TUIBookmarkFactory::GetObject();
    Binder->UpdateBookmark(Bookmark);
    EXPECT_EQ(Bookmark->GetValues().value("rate"), "2.75");

    int Changes = 0;
    QObject::connect(Edit, &QLineEdit::textChanged, [&] { ++Changes; });
    // With one decimal the text can only say 2.8, so a restore that went through the displayed
    // text would lose the 2.75.
    Edit->SetDigits(1);
    Changes = 0;
    Edit->SetValue(0);
    // Clears the change made by SetValue(0), so that only the restore is counted.
    Changes = 0;
    Binder->UpdateControls(Bookmark);
    // The full value comes back, though one decimal is shown.
    EXPECT_EQ(static_cast<double>(Edit->Value()), 2.75);
    EXPECT_EQ(Edit->text(), "2.8");
    EXPECT_EQ(Changes, 1);

    // A bookmark text that is no number is passed over and the control keeps its value.
    Bookmark->SetValue("rate", "not a number");
    Binder->UpdateControls(Bookmark);
    EXPECT_EQ(static_cast<double>(Edit->Value()), 2.75);
}

TEST(NumberPickerTest, StepsByKeysAndArrowsWithinTheRange)
{
    struct Case
    {
        // The step is added to or taken from the value and the result is held within Min and Max:
        // 1 - 2.5 gives -1.50 with two decimals, while 100 + 1 stays 100.
        float Min, Max, Step;
        int Decimals;
        QString Start;
        int Key; // Qt::Key_Up or Qt::Key_Down
        QString Expected;
    } Cases[] = {
        {0, 100, 1, 0, "100", Qt::Key_Up, "100"},  {0, 100, 0.5f, 1, "2", Qt::Key_Up, "2.5"},
        {0, 100, 1, 0, "abc", Qt::Key_Up, "1"},    // unreadable text reads as Minimum
        {10, 20, 3, 0, "abc", Qt::Key_Down, "10"}, // and stays at it going down
        {0, 100, 1, 0, "0", Qt::Key_Down, "0"},    {-5, 5, 2.5f, 2, "1", Qt::Key_Down, "-1.50"},
    };
    // The text goes in last because the range setters can rewrite it when the value falls outside
    // the new limits.
    auto Setup = [](TNumberPicker& Picker, const Case& C) {
        Picker.SetMinimum(C.Min);
        Picker.SetMaximum(C.Max);
        Picker.SetChangeValue(C.Step);
        Picker.SetDecimalPlaces(C.Decimals);
        Picker.Edit()->setText(C.Start);
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Start.toStdString());
        TNumberPicker Picker;
        Setup(Picker, C);
        QTest::keyClick(Picker.Edit(), static_cast<Qt::Key>(C.Key));
        EXPECT_EQ(Picker.Edit()->text(), C.Expected);

        // The arrow buttons step the same way.
        TNumberPicker ByButton;
        Setup(ByButton, C);
        QTest::mouseClick(C.Key == Qt::Key_Up ? ByButton.UpButton() : ByButton.DownButton(), Qt::LeftButton);
        EXPECT_EQ(ByButton.Edit()->text(), C.Expected);
    }
}

TEST(NumberPickerTest, ValueLimitsAndNotifies)
{
    TNumberPicker Picker;
    int Changes = 0;
    Picker.OnChange = [&](void* Sender) {
        EXPECT_EQ(Sender, &Picker);
        ++Changes;
    };
    Picker.SetValue(150);
    // The default maximum is 100, so 150 is cut to it.
    EXPECT_EQ(Picker.Value(), 100);
    EXPECT_EQ(Changes, 1);
    Picker.SetDecimalPlaces(2);
    EXPECT_EQ(Picker.Edit()->text(), "100"); // changes at the next SetValue
    Picker.SetValue(2.5f);
    EXPECT_EQ(Picker.Edit()->text(), "2.50");
    EXPECT_EQ(Picker.IntValue(), 2); // halves go to the even neighbour
    Picker.SetMaximum(1);
    EXPECT_EQ(Picker.Edit()->text(), "1.00");
    // The minimum now exceeds the maximum of 1, and again the later limit wins.
    Picker.SetMinimum(5);
    EXPECT_EQ(Picker.Edit()->text(), "5.00");
    QTest::keyClicks(Picker.Edit(), "1");
    // The first SetValue made one; the second, the two limits that moved the value and the typed
    // character add four. SetDecimalPlaces left the text alone and adds none.
    EXPECT_EQ(Changes, 5);
}

TEST(NumberPickerTest, LaysOutTheFieldArrowsAndBar)
{
    TNumberPicker Picker;
    Picker.resize(200, 50);
    Picker.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&Picker));
    const int EditHeight = Picker.Edit()->height();
    // The requested height of 50 is not kept: the picker takes the field's height plus 2 for the
    // bar.
    EXPECT_EQ(Picker.height(), EditHeight + 2);
    // The arrows take 14 of the 200 pixels, which leaves 186 for the field; the bar runs below
    // both at full width.
    EXPECT_EQ(Picker.Edit()->geometry(), QRect(0, 0, 186, EditHeight));
    EXPECT_EQ(Picker.UpButton()->geometry().left(), 186);
    EXPECT_EQ(Picker.UpButton()->width(), 14);
    EXPECT_EQ(Picker.Indicator()->geometry(), QRect(0, EditHeight, 200, 2));
}

TEST(NumberPickerTest, BarShowsAndSetsThePosition)
{
    QWidget Window;
    auto* Picker = new TNumberPicker(&Window);
    Picker->resize(200, 30);
    Window.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&Window));
    TNumberPickerPosIndicator* Bar = Picker->Indicator();
    // Counts the pixels of the given colour from the left end of the top row, stopping at the
    // first other one.
    auto BarLength = [&](QRgb Colour) {
        const QImage Image = Grab(*Bar);
        int Length = 0;
        while (Length < Image.width() && Image.pixel(Length, 0) == Colour)
            ++Length;
        return Length;
    };
    const QRgb Highlight = VclToQColor(trv::clHighlight).rgb();
    Picker->SetValue(25);
    // The range 0 to 100 is spread over 200 pixels, so each unit is 2 pixels long.
    EXPECT_EQ(BarLength(Highlight), 50);

    QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 1));
    // Pressing at 150 of 200 pixels sets three quarters of the range.
    EXPECT_EQ(Picker->Value(), 75);
    QTest::mouseMove(Bar, QPoint(20, 1));
    // Built by hand to state that the left button is held during the move, which makes it a drag;
    // 20 pixels then mean 10.
    QMouseEvent Move(QEvent::MouseMove, QPointF(20, 1), Bar->mapToGlobal(QPointF(20, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Move);
    EXPECT_EQ(Picker->Value(), 10);
    QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 1));
    // The same kind of move with no button held. At 180 it would set 90 if it still counted as a
    // drag.
    QMouseEvent After(QEvent::MouseMove, QPointF(180, 1), Bar->mapToGlobal(QPointF(180, 1)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &After);
    EXPECT_EQ(Picker->Value(), 10);
    EXPECT_EQ(BarLength(Highlight), 20);

    Picker->setEnabled(false);
    // A disabled picker keeps the bar's length and changes only its colour.
    EXPECT_EQ(BarLength(VclToQColor(trv::clBtnShadow).rgb()), 20);

    // Without a range the bar is full.
    Picker->setEnabled(true);
    Picker->SetMaximum(0);
    EXPECT_EQ(BarLength(Highlight), 200);
}
