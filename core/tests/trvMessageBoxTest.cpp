/*
 * Tests message boxes from two sides. Calls to TMsgBox run against a presenter installed by a
 * TMsgBoxPresenterScope, which records the request and returns a chosen answer, so text, title,
 * flags, captions, owner and focus are checked with no window. Calls that get no box shown,
 * because the presenter throws or the platform is offscreen, must answer 0 and log the text. The
 * other tests build a TMessageBoxForm straight from a TMsgBoxRequest, show it without blocking,
 * press a button or key, and read Pressed(); some of them also measure its layout.
 */
#include "trvMessageBox.h"

#include "TestScreens.h"
#include "TestSupport.h"
#include "trvMessageBoxForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <vector>

using namespace trv;

namespace {

// Records every box asked for and answers with a fixed button.
struct RecordingPresenter
{
    // Copies of the requests in the order they came, so a test can count the boxes as well as read
    // them.
    std::vector<TMsgBoxRequest> Requests;
    // Read when a box is asked for, not when the hook is made, so a test may change it while the
    // scope is already installed.
    uint32_t Answer = IDOK;

    // The hook holds a pointer to this recorder, so the recorder must outlive the scope it is
    // installed in and must not be moved. Declaring the recorder before the scope is enough, since
    // locals are destroyed in reverse order.
    TMsgBoxPresenter Hook()
    {
        return [this](const TMsgBoxRequest& r) {
            Requests.push_back(r);
            return Answer;
        };
    }
};

// One call of the TMsgBox interface and the request it must produce. Call returns a number for
// every case so that one type fits all, including the functions whose result is not used.
struct BoxCase
{
    const char* Name;
    std::function<uint32_t()> Call;
    // Given as a plain number in the table, so the expectation does not move along if a flag
    // constant is changed.
    uint32_t ExpectedFlags;
    QString ExpectedText;
    QString ExpectedTitle;
};

// Empty because it only ties the parameter type to the suite; the other fixtures below are empty
// for the same reason.
class MsgBoxFlags : public ::testing::TestWithParam<BoxCase>
{
};

} // namespace

TEST_P(MsgBoxFlags, PassesTextTitleAndFlagsToThePresenter)
{
    RecordingPresenter rec;
    rec.Answer = IDNO;
    TMsgBoxPresenterScope scope(rec.Hook());
    GetParam().Call();
    // An ASSERT, since the lines below index the first request. The exact count also catches a
    // call that asks twice.
    ASSERT_EQ(rec.Requests.size(), 1u);
    EXPECT_EQ(rec.Requests[0].Flags, GetParam().ExpectedFlags);
    EXPECT_EQ(rec.Requests[0].Text, GetParam().ExpectedText);
    EXPECT_EQ(rec.Requests[0].Title, GetParam().ExpectedTitle);
}

// In the formatted variants the title stands between the format and its arguments: "Delete %d
// places from %s?" with 3 and "Home" becomes "Delete 3 places from Home?". The last lambda turns
// each Name into the test's name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Variants, MsgBoxFlags,
    ::testing::Values(
        BoxCase{"YesNo", [] { return TMsgBox::YesNo("Delete?", "Places"); }, 0x24, "Delete?", "Places"},
        BoxCase{"YesNoCancel", [] { return TMsgBox::YesNoCancel("Save?", "Map"); }, 0x23, "Save?", "Map"},
        BoxCase{"Error",
                [] {
                    TMsgBox::Error("Bad file", "Error");
                    return 0u;
                },
                0x10, "Bad file", "Error"},
        BoxCase{"Info",
                [] {
                    TMsgBox::Info("Done", "Export");
                    return 0u;
                },
                0x40, "Done", "Export"},
        BoxCase{"YesNoFmt",
                [] { return TMsgBox::YesNoFmt("Delete %d places from %s?", "Places", 3, QString("Home")); },
                0x24, "Delete 3 places from Home?", "Places"},
        BoxCase{"ErrorFmt",
                [] {
                    // The percent sign inside the argument must come out as it went in: formatted
                    // text may not be run through the formatter a second time. The Show case at
                    // the end checks the same for text and title that were never meant as formats.
                    TMsgBox::ErrorFmt("Line %d: %s", "Import", 7, QString("100% wrong"));
                    return 0u;
                },
                0x10, "Line 7: 100% wrong", "Import"},
        BoxCase{"ShowPassesFlagsUnchanged", [] { return TMsgBox::Show("x%s", "t%d", 0x31, nullptr); }, 0x31,
                "x%s", "t%d"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MsgBox, ReturnsTheButtonThePresenterReports)
{
    RecordingPresenter rec;
    TMsgBoxPresenterScope scope(rec.Hook());
    // 0 is among the answers although it is no button: it must pass through unchanged too, as
    // callers get it when no box was shown.
    for (uint32_t answer : {uint32_t(IDYES), uint32_t(IDNO), uint32_t(IDCANCEL), 0u}) {
        rec.Answer = answer;
        EXPECT_EQ(TMsgBox::YesNoCancel("q", "t"), answer);
    }
}

TEST(MsgBox, PresenterThatThrowsCountsAsNotShownAndIsLogged)
{
    TMsgBoxPresenterScope scope(
        [](const TMsgBoxRequest&) -> uint32_t { throw std::runtime_error("no display"); });
    // Installed before the call, because the warning is logged while YesNo runs.
    trvtest::TWarningCapture warnings;
    EXPECT_EQ(TMsgBox::YesNo("Save the map?", "Closing"), 0u);
    // Comparing the whole list also proves that nothing else was logged. The message carries
    // title, reason and text, so the words meant for the user are not lost with the box.
    EXPECT_EQ(
        warnings.Messages(),
        QStringList{"The message box Closing could not be shown: no display | its text: Save the map?"});
}

TEST(MsgBox, ErrorDetailTravelsBelowTheText)
{
    RecordingPresenter rec;
    TMsgBoxPresenterScope scope(rec.Hook());
    TMsgBox::ErrorWithDetail("Unable to load info", "Error", "the attribute \"level\" is missing");
    ASSERT_EQ(rec.Requests.size(), 1u);
    EXPECT_EQ(rec.Requests[0].Text, "Unable to load info");
    EXPECT_EQ(rec.Requests[0].Detail, "the attribute \"level\" is missing");
    EXPECT_EQ(rec.Requests[0].Flags, uint32_t(MB_ICONERROR | MB_OK));
    TMsgBox::Error("plain", "Error");
    // The second request must not inherit the detail of the first.
    EXPECT_EQ(rec.Requests[1].Detail, QString());
}

TEST(MsgBox, ScopeRestoresThePreviousPresenter)
{
    RecordingPresenter outer, inner;
    TMsgBoxPresenterScope outerScope(outer.Hook());
    {
        // While both scopes live the inner presenter alone gets the request; "a" must not reach
        // the outer one, which is why its count below is 1 and its first text is "c".
        TMsgBoxPresenterScope innerScope(inner.Hook());
        TMsgBox::Info("a", "b");
    }
    TMsgBox::Info("c", "d");
    ASSERT_EQ(inner.Requests.size(), 1u);
    ASSERT_EQ(outer.Requests.size(), 1u);
    EXPECT_EQ(outer.Requests[0].Text, "c");
}

TEST(MsgBox, FocusGoesToTheFocusControlAfterTheBox)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    window.show();
    // A widget has focus only inside the active window, so without this the focus check below
    // could not hold.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    RecordingPresenter rec;
    TMsgBoxPresenterScope scope(rec.Hook());
    TMsgBox::Error("wrong value", "Error", second);
    // Focus started on the first field, so it must have been moved by the call itself.
    EXPECT_TRUE(second->hasFocus());
    ASSERT_EQ(rec.Requests.size(), 1u);
    // Only the control was passed; the owner is the window that holds it.
    EXPECT_EQ(rec.Requests[0].Owner, &window);
}

TEST(MsgBox, DefaultPresenterDoesNotBlockOffscreen)
{
    // No presenter installed: on the offscreen platform the box is not shown,
    // and its words are logged.
    trvtest::TWarningCapture log;
    EXPECT_EQ(TMsgBox::YesNo("Really?", "Test"), 0u);
    // Looks for the message among all that were logged, so other messages do not fail the test; on
    // failure the whole log is printed.
    EXPECT_TRUE(log.Messages().contains(
        QStringLiteral("The message box Test is not shown on the offscreen platform | its text: Really?")))
        << log.Text().toStdString();
}

TEST(MsgBox, ButtonTests)
{
    // Plain numbers rather than the constants pin the values themselves. 0, the answer when no box
    // was shown, must not count as OK.
    EXPECT_TRUE(ClickedOK(1));
    EXPECT_TRUE(ClickedCancel(2));
    EXPECT_TRUE(ClickedYes(6));
    EXPECT_TRUE(ClickedNo(7));
    EXPECT_FALSE(ClickedYes(7));
    EXPECT_FALSE(ClickedOK(0));
}

namespace {

// The button of the box that a standard button stands for.
QPushButton* BoxButton(const TMessageBoxForm& Box, QDialogButtonBox::StandardButton Which)
{
    // Null when the box was built without that button.
    return Box.Buttons()->button(Which);
}

// A set of buttons, the one to click and the identifier the box must then report.
struct PressCase
{
    const char* Name;
    uint32_t Flags;
    QDialogButtonBox::StandardButton Click;
    uint32_t Expected;
};

class MsgBoxPress : public ::testing::TestWithParam<PressCase>
{
};

TEST_P(MsgBoxPress, TheDefaultBoxAnswersWithTheButtonPressed)
{
    const PressCase& c = GetParam();
    TMessageBoxForm box(TMsgBoxRequest{"Go on?", "Question", c.Flags});
    box.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&box));
    QPushButton* button = BoxButton(box, c.Click);
    ASSERT_NE(button, nullptr);
    // The box was opened with show(), which returns at once, so the test can click and then look
    // at the result in the same thread.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.Pressed(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MsgBoxPress,
    ::testing::Values(PressCase{"Ok", MB_OK, QDialogButtonBox::Ok, IDOK},
                      PressCase{"Yes", MB_YESNO, QDialogButtonBox::Yes, IDYES},
                      PressCase{"No", MB_YESNO | MB_ICONQUESTION, QDialogButtonBox::No, IDNO},
                      PressCase{"CancelOfThree", MB_YESNOCANCEL, QDialogButtonBox::Cancel, IDCANCEL},
                      PressCase{"Ignore", MB_ABORTRETRYIGNORE, QDialogButtonBox::Ignore, IDIGNORE},
                      PressCase{"Retry", MB_RETRYCANCEL | MB_ICONWARNING, QDialogButtonBox::Retry, IDRETRY}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A box whose choices "Yes" and "No" would not name says what each does: the
// captions asked for replace those buttons' words, the others keep theirs,
// and a renamed button still answers with its own identifier. The request
// reaches a presenter with its captions.
TEST(MsgBox, CaptionsAskedForNameTheirButtonsAndTheAnswerStays)
{
    // Cancel is left out of the captions on purpose, to show that a button without one keeps its
    // standard word.
    const TMsgBoxRequest request{
        "Save again?", "Closing", MB_YESNOCANCEL | MB_ICONWARNING,
        nullptr,       QString(), {{IDYES, "Try Again"}, {IDNO, "Close Without Saving"}}};
    TMessageBoxForm box(request);
    EXPECT_EQ(BoxButton(box, QDialogButtonBox::Yes)->text(), "Try Again");
    EXPECT_EQ(BoxButton(box, QDialogButtonBox::No)->text(), "Close Without Saving");
    // The expected word is taken from a fresh button box, so the check holds whatever the style or
    // language calls Cancel.
    EXPECT_EQ(BoxButton(box, QDialogButtonBox::Cancel)->text(),
              QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text());
    box.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&box));
    QTest::mouseClick(BoxButton(box, QDialogButtonBox::No), Qt::LeftButton);
    EXPECT_EQ(box.Pressed(), IDNO);

    RecordingPresenter rec;
    rec.Answer = IDYES;
    TMsgBoxPresenterScope scope(rec.Hook());
    // The request is handed over whole here, and the captions must arrive equal to those given.
    EXPECT_EQ(TMsgBox::Show(request), IDYES);
    ASSERT_EQ(rec.Requests.size(), 1u);
    EXPECT_EQ(rec.Requests[0].Captions, request.Captions);
    EXPECT_EQ(rec.Requests[0].Text, "Save again?");
}

// Every set of buttons a box offers, answered from the keyboard: Escape
// answers Cancel where the box has it, else No, else Abort; Return presses
// the button that goes on. The title bar's close answers as Escape does.
struct KeyCase
{
    const char* Name;
    uint32_t Flags;
    uint32_t Escape;
    uint32_t Return;
};

class MsgBoxKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(MsgBoxKeys, EscapeAndReturnAnswerAsTheyAlwaysDid)
{
    const KeyCase& c = GetParam();
    // Each way to answer with the result it must give; closing the window shares the expectation
    // of Escape.
    const struct
    {
        const char* How;
        std::function<void(TMessageBoxForm&)> Answer;
        uint32_t Expected;
    } ways[] = {
        {"Escape", [](TMessageBoxForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         c.Escape},
        {"Return", [](TMessageBoxForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
         c.Return},
        {"title bar close", [](TMessageBoxForm& Box) { Box.close(); }, c.Escape},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.How);
        // A new box for every way, since each answer closes its box.
        TMessageBoxForm box(TMsgBoxRequest{"Go on?", "Question", c.Flags | MB_ICONQUESTION});
        box.show();
        // Active, not merely exposed: the keys go to the application's focus widget, and there is
        // one only in an active window.
        ASSERT_TRUE(trvtest::WaitForWindowActive(&box));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Otherwise the key would go to some other window and say nothing about this box.
        ASSERT_TRUE(box.isAncestorOf(QApplication::focusWidget()));
        way.Answer(box);
        EXPECT_FALSE(box.isVisible()) << "the box answers";
        EXPECT_EQ(box.Pressed(), way.Expected);
    }
}

// AbortRetryIgnore has neither Cancel nor No, so Escape falls through to Abort, while Return gives
// Retry, not the first button.
INSTANTIATE_TEST_SUITE_P(Boxes, MsgBoxKeys,
                         ::testing::Values(KeyCase{"Ok", MB_OK, IDOK, IDOK},
                                           KeyCase{"OkCancel", MB_OKCANCEL, IDCANCEL, IDOK},
                                           KeyCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE, IDABORT, IDRETRY},
                                           KeyCase{"YesNoCancel", MB_YESNOCANCEL, IDCANCEL, IDYES},
                                           KeyCase{"YesNo", MB_YESNO, IDNO, IDYES},
                                           KeyCase{"RetryCancel", MB_RETRYCANCEL, IDCANCEL, IDRETRY}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MsgBox, TheDefaultBoxShowsTextAndDetailAsGivenAndReturnPressesOK)
{
    // The tags would turn bold if the label guessed its format; as plain text they must show
    // literally.
    const QString text = "Line <b>one</b>\nline two";
    TMessageBoxForm box(TMsgBoxRequest{text, "Error", MB_OKCANCEL | MB_ICONERROR, nullptr, "the cause"});
    EXPECT_EQ(box.windowTitle(), "Error");
    EXPECT_EQ(box.TextLabel()->text(), text);
    EXPECT_EQ(box.TextLabel()->textFormat(), Qt::PlainText);
    // Collects every label in the scrolled area, so an extra one, or the detail above the text,
    // fails the comparison.
    QStringList shown;
    for (const QLabel* l : box.TextArea()->widget()->findChildren<QLabel*>())
        shown << l->text();
    EXPECT_EQ(shown, QStringList({text, "the cause"}));
    box.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&box));
    EXPECT_FALSE(box.TextArea()->verticalScrollBar()->isVisible()) << "a short text needs no scrolling";
    // Sent to the box itself, not to the control with focus as in the key cases above.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.Pressed(), IDOK);
}

// A paragraph of a few hundred characters, as the start's notes are, shows
// whole: the box grows to it instead of scrolling it in a few lines.
TEST(MsgBox, TheDefaultBoxShowsAParagraphWhole)
{
    const QString text =
        QStringLiteral("Your places could not all be read from \"%1\" (the file is not read: "
                       "its document type declaration has an internal subset, whose "
                       "declarations could make it any size). The file is left as it is, and "
                       "a copy of it is kept beside it before it is next saved.")
            .arg("/home/forecaster/.local/share/Trevalonics/Skyrandel Viewer/MyPlaces.xml");
    TMessageBoxForm box(TMsgBoxRequest{text, "Warning", MB_OK | MB_ICONWARNING, nullptr, QString()});
    box.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&box));
    EXPECT_FALSE(box.TextArea()->verticalScrollBar()->isVisible());
    // Together with the hidden scroll bar this shows that no line is cut off: the label is no
    // taller than the area it is seen through.
    EXPECT_LE(box.TextLabel()->height(), box.TextArea()->viewport()->height());
}

class MsgBoxScreen : public ::testing::TestWithParam<trvtest::TScreenSetup>
{
};

// A box listing hundreds of refused files keeps its OK on the screen and
// its list scrolls.
TEST_P(MsgBoxScreen, ALongListScrollsAndOKStaysInReach)
{
    if (trvtest::RanOnScreen(GetParam()))
        return;
    QStringList lines;
    // Enough lines to be far taller than a small screen, so the box cannot simply grow to fit.
    for (int i = 1; i <= 256; ++i)
        lines << QString("The legend of var%1 in the package \"many.skpkg\" cannot be used, so the program's "
                         "own legend is shown. The stops do not rise.")
                     .arg(i);
    const QString text = lines.join('\n');
    TMessageBoxForm box(TMsgBoxRequest{text, "Legend", MB_OK | MB_ICONERROR});
    box.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&box));
    trvtest::ExpectFitsScreen(box);
    EXPECT_EQ(box.TextLabel()->text(), text);
    QPushButton* ok = BoxButton(box, QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    trvtest::ExpectReachable(*ok);

    ASSERT_NE(box.TextArea(), nullptr);
    QScrollBar* bar = box.TextArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    // The label's bottom row in the viewport's coordinates; rows count from 0, hence the 1 taken
    // off. If a label 5000 high filled the scrolled area and the viewport were 400 high, the bar
    // would end at 4600 and row 4999 would land on 399, just inside.
    const QPoint last =
        box.TextLabel()->mapTo(box.TextArea()->viewport(), QPoint(0, box.TextLabel()->height() - 1));
    EXPECT_TRUE(box.TextArea()->viewport()->rect().contains(last)) << "the last line scrolls into view";

    // Clicked with the list at its end, so scrolling must not have moved OK away or disabled it.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.Pressed(), IDOK);
}

INSTANTIATE_TEST_SUITE_P(Screens, MsgBoxScreen, ::testing::ValuesIn(trvtest::SmallScreens));

} // namespace
