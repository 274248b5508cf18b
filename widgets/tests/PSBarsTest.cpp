/*
 * Checks the preview toolbar, scale box, status bar, label and preview window against a real
 * preview and print job. Tests of linked controls call SetPreview, then either act on the control
 * and read the preview, or change the preview and read the control, so the link is covered in both
 * directions. Message boxes and modal dialogs are caught by scope objects holding a lambda, since
 * a real one would wait for a user. The window tests set properties before Show, because the
 * window object holds them while it has no form, and then follow the form through showing, closing
 * and the loss of its job.
 */
#include "PSCombo.h"
#include "PSLabel.h"
#include "PSStatusBar.h"
#include "PSToolbar.h"
#include "PSWindow.h"

#include "PreviewFixture.h"
#include "TestSupport.h"
#include "trvMessageBox.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace trw;

namespace {

// The bars are linked to the fixture's preview.
using BarsTest = trwtest::PreviewFixture;

// Names the controls by tooltip, ordered by their real x position and not by kind, so a wrong
// layout gives a different list. The scale box is no button kind and goes in as "[scale]".
QStringList ShownKinds(TCustomPreviewToolbar& Bar)
{
    // Left to right: the shown buttons and the scale box.
    std::vector<std::pair<int, QString>> Items;
    // isHidden is asked instead of isVisible because the bar itself may not be shown: isVisible is
    // false for every child of an unshown parent, while isHidden tells whether the button would
    // appear with it.
    for (int i = 0; i < TCustomPreviewToolbar::ButtonCount; ++i)
        if (!Bar.Button(TButtonKind(i))->isHidden())
            Items.push_back({Bar.Button(TButtonKind(i))->x(), Bar.Button(TButtonKind(i))->toolTip()});
    if (!Bar.ScaleBoxControl()->isHidden())
        Items.push_back({Bar.ScaleBoxControl()->x(), "[scale]"});
    std::sort(Items.begin(), Items.end());
    QStringList Names;
    for (const auto& Item : Items)
        Names << Item.second;
    return Names;
}

} // namespace

TEST(PreviewToolbarTest, DefaultButtonsAndScaleBoxLayOutInKindOrder)
{
    TPreviewToolbar Bar;
    // 1661 is 1024 + 512 + 64 + 32 + 16 + 8 + 4 + 1: eight bits set, as many as the buttons named
    // below.
    EXPECT_EQ(Bar.Buttons().Bits(), 1661u);
    EXPECT_EQ(Bar.height(), 26);
    EXPECT_EQ(ShownKinds(Bar), QStringList({"Print", "Printer setup dialog", "First page", "Previous page",
                                            "Next page", "Last page", "[scale]", "Zoom out", "Zoom in"}));
    // The width of the box is read from the control, so the positions after it are checked
    // relative to it.
    const int Box = Bar.ScaleBoxControl()->width();
    EXPECT_EQ(Bar.Button(btnPrint)->pos(), QPoint(1, 1));
    EXPECT_EQ(Bar.Button(btnLastPage)->pos(), QPoint(24 * 5 + 1, 1));
    // Buttons stand 24 pixels apart from x = 1. Six of them come before the box, which then starts
    // at 144 + 1 + 2 = 147; zoom out follows 2 pixels after its right edge, at 149 + Box.
    EXPECT_EQ(Bar.ScaleBoxControl()->x(), 24 * 6 + 1 + 2);
    EXPECT_EQ(Bar.Button(btnZoomOut)->pos(), QPoint(24 * 6 + 1 + Box + 4, 1));
    EXPECT_EQ(Bar.Button(btnZoomIn)->pos(), QPoint(24 * 7 + 1 + Box + 4, 1));
    EXPECT_EQ(Bar.ScaleBoxControl()->toolTip(), "View mode and scale");
    EXPECT_EQ(Bar.ScaleBoxControl()->currentText(), "not linked");

    Bar.SetScaleBox(false);
    // Given out of order on purpose: the set keeps no order, and Print still comes before Close.
    // With the scale box off, its space closes up too, so the third button sits at 24 * 2 + 1 =
    // 49.
    Bar.SetButtons({btnClose, btnPrint, btnUser});
    EXPECT_EQ(ShownKinds(Bar), QStringList({"Print", "Close", ""}));
    EXPECT_EQ(Bar.Button(btnUser)->pos(), QPoint(24 * 2 + 1, 1));
}

TEST_F(BarsTest, ButtonsPageZoomAndFollowThePreview)
{
    // A child of Window on the stack is destroyed before the fixture's window and takes itself off
    // its parent, so it is not deleted twice.
    TPreviewToolbar Bar(&Window);
    Bar.SetPreview(Preview);
    // The preview starts on page 1 of 3, so there is nothing before it and two pages after it.
    EXPECT_FALSE(Bar.Button(btnFirstPage)->isEnabled());
    EXPECT_TRUE(Bar.Button(btnNextPage)->isEnabled());
    QTest::mouseClick(Bar.Button(btnNextPage), Qt::LeftButton);
    EXPECT_EQ(Preview->PageIndex(), 2);
    QTest::mouseClick(Bar.Button(btnLastPage), Qt::LeftButton);
    EXPECT_EQ(Preview->PageIndex(), 3);
    EXPECT_FALSE(Bar.Button(btnNextPage)->isEnabled());
    EXPECT_TRUE(Bar.Button(btnPrevPage)->isEnabled());

    Preview->SetViewMode(vmCustom);
    // 700 is the last step below 1000 in the scale list, so one click reaches the top and must
    // disable the button.
    Preview->SetViewScale(700);
    QTest::mouseClick(Bar.Button(btnZoomIn), Qt::LeftButton);
    EXPECT_EQ(Preview->ViewScale(), 1000);
    EXPECT_FALSE(Bar.Button(btnZoomIn)->isEnabled());
    EXPECT_EQ(Bar.ScaleBoxControl()->currentText(), "1000%");

    // A host may keep a button from doing its work.
    QList<TButtonKind> Clicked;
    Bar.OnButtonClick = [&](void*, TButtonKind Kind, bool& Allow) {
        Clicked << Kind;
        // Allow is passed by reference and read after the handler returns. Refusing btnFirstPage
        // keeps the preview on page 3, though the click itself is still reported.
        Allow = Kind != btnFirstPage;
    };
    QTest::mouseClick(Bar.Button(btnFirstPage), Qt::LeftButton);
    EXPECT_EQ(Preview->PageIndex(), 3);
    EXPECT_EQ(Clicked, QList<TButtonKind>({btnFirstPage}));

    int User = 0;
    Bar.OnUserButtonClick = [&](TCustomPreviewToolbar*) { ++User; };
    // OnButtonClick is still set here and allows btnUser, so the click goes on to the user
    // handler.
    Bar.SetButtons({btnUser});
    QTest::mouseClick(Bar.Button(btnUser), Qt::LeftButton);
    EXPECT_EQ(User, 1);
}

TEST_F(BarsTest, TheScaleBoxOffersStepsAndTakesTypedScales)
{
    TPreviewComboBox Box(&Window);
    Box.SetPreview(Preview);
    // The edit field shows the mode with its scale in brackets, while the entry in the list below
    // is the bare "Whole page".
    EXPECT_TRUE(Box.currentText().startsWith("Whole page ("));
    Box.showPopup();
    QStringList Items;
    for (int i = 0; i < Box.count(); ++i)
        Items << Box.itemText(i);
    Box.hidePopup();
    EXPECT_EQ(Items, QStringList({"Whole page", "Page width", "10%", "25%", "50%", "75%", "100%", "150%",
                                  "200%", "300%", "500%", "700%", "1000%"}));
    Box.ChooseItem(1);
    EXPECT_EQ(Preview->ViewMode(), vmPageWidth);
    // The two named modes take indexes 0 and 1 and the scales start at 2, so index 8 is the
    // seventh scale: 10, 25, 50, 75, 100, 150, 200.
    Box.ChooseItem(8); // 200%
    EXPECT_EQ(Preview->ViewMode(), vmCustom);
    EXPECT_EQ(Preview->ViewScale(), 200);

    // Typing: letters do not reach the box; 250 and Enter is a custom scale.
    Box.lineEdit()->clear();
    QTest::keyClicks(Box.lineEdit(), "2x5a0");
    EXPECT_EQ(Box.lineEdit()->text(), "250");
    QTest::keyClick(Box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Preview->ViewScale(), 250);
    EXPECT_EQ(Box.currentText(), "250%");

    // Escape puts the scale text back.
    Box.lineEdit()->clear();
    QTest::keyClicks(Box.lineEdit(), "7");
    QTest::keyClick(Box.lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(Box.currentText(), "250%");

    QStringList Boxes;
    // Answers the message box at once and keeps its text; it must be in place before ApplyText
    // runs.
    trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& R) {
        Boxes << R.Text;
        return trv::IDOK;
    });
    // setText puts the text in directly, past the filter on typed keys, so ApplyText meets a
    // number with two points. It reports it and leaves the scale at 250.
    Box.lineEdit()->setText("1.2.3");
    Box.ApplyText();
    EXPECT_EQ(Boxes, QStringList({"Invalid scale value"}));
    EXPECT_EQ(Preview->ViewScale(), 250);
}

TEST_F(BarsTest, StatusBarPartsFollowThePanels)
{
    TPreviewStatusBar Status(&Window);
    EXPECT_EQ(Status.height(), 19);
    Status.SetUserText("Draft");
    Status.SetPreview(Preview);
    // The user text comes after the panels and has no entry in PartWidths: three texts, but two
    // widths.
    EXPECT_EQ(Status.PartTexts(), QStringList({"Page 1 of 3", Preview->ScaleText(), "Draft"}));
    EXPECT_EQ(Status.PartWidths(), QList<int>({100, 100}));
    Status.SetPanels({pnScale});
    Status.SetScalePanelWidth(140);
    EXPECT_EQ(Status.PartTexts(), QStringList({Preview->ScaleText(), "Draft"}));
    EXPECT_EQ(Status.PartWidths(), QList<int>({140}));
    // The page changes while the page panel is off; turning the panel on must show the current
    // page, not the one it last displayed.
    Preview->SetPageIndex(2);
    Status.SetPanels({pnPage});
    EXPECT_EQ(Status.PartTexts(), QStringList({"Page 2 of 3", "Draft"}));
}

TEST_F(BarsTest, LabelsShowPageOrScaleAndUnlink)
{
    TPreviewLabel Label(&Window);
    EXPECT_EQ(Label.text(), "not linked");
    Label.SetPreview(Preview);
    EXPECT_EQ(Label.text(), "Page 1 of 3");
    Label.SetMode(lmScale);
    EXPECT_EQ(Label.text(), Preview->ScaleText());
    Label.SetPreview(nullptr);
    EXPECT_EQ(Label.text(), "not linked");
    Label.SetPreview(Preview);
    // Destroying the preview must clear the label's pointer by itself. Preview dangles from here
    // on and may not be used again in this test.
    delete Preview;
    EXPECT_EQ(Label.Preview(), nullptr);
    EXPECT_EQ(Label.text(), "not linked");
}

TEST_F(BarsTest, PreviewWindowBuildsItsFormAndClosesOnce)
{
    TPreviewWindow Win;
    QStringList Events;
    Win.OnShow = [&](TCustomPreviewWindow*) { Events << "show"; };
    Win.OnClose = [&](TCustomPreviewWindow*) { Events << "close"; };
    Win.OnPageChanged = [&](TCustomPreviewWindow*) { Events << "page"; };
    Win.SetPrintJob(&Job);
    Win.SetCaption("Forecast preview");
    Win.SetUserText("Draft");
    Win.SetViewMode(vmPageWidth);
    Win.SetButtons({btnPrint, btnNextPage, btnClose});
    // No form exists yet, so these answers come from the window object's own values.
    EXPECT_EQ(Win.PageIndex(), 1);
    EXPECT_EQ(Win.WindowGeometry().size(), QSize(400, 500));

    Win.Show();
    TPreviewForm* Form = Win.Form();
    ASSERT_NE(Form, nullptr);
    // An assertion, since the visibility checks below mean nothing until the form is on screen.
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Form));
    EXPECT_EQ(Form->windowTitle(), "Forecast preview");
    EXPECT_EQ(Form->Preview()->PrintJob(), &Job);
    EXPECT_EQ(Form->Preview()->ViewMode(), vmPageWidth);
    EXPECT_TRUE(Form->Preview()->DragScroll());
    EXPECT_EQ(Form->Toolbar()->Preview(), Form->Preview());
    EXPECT_EQ(Form->StatusBar()->PartTexts().last(), "Draft");
    EXPECT_TRUE(Form->Toolbar()->Button(btnNextPage)->isVisible());
    // isVisible works here because the form is shown, unlike in ShownKinds.
    EXPECT_FALSE(Form->Toolbar()->Button(btnZoomIn)->isVisible());

    Win.SetPageIndex(2);
    EXPECT_EQ(Win.PageIndex(), 2);
    // Resizing the form by hand is copied back to the window object, which can then outlive the
    // form and still know the size.
    Form->resize(450, 520);
    EXPECT_EQ(Win.WindowGeometry().size(), QSize(450, 520));

    // The close button of the bar closes the form: OnClose once, the form
    // released and forgotten.
    QPointer<TPreviewForm> Watch = Form;
    QTest::mouseClick(Form->Toolbar()->Button(btnClose), Qt::LeftButton);
    EXPECT_EQ(Win.Form(), nullptr);
    // The form is released through a deferred delete, and no event loop runs here to carry it out,
    // so the event is sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Watch.isNull());
    // One "page" comes from SetPageIndex(2); showing the form raises none. After the close the
    // page index is back at 1.
    EXPECT_EQ(Events, QStringList({"show", "page", "close"}));
    EXPECT_EQ(Win.PageIndex(), 1);

    // Escape, and Close, each raise it once too.
    Events.clear();
    Win.Show();
    QTest::keyClick(Win.Form(), Qt::Key_Escape);
    EXPECT_EQ(Win.Form(), nullptr);
    Win.Show();
    Win.Close();
    EXPECT_EQ(Events.count("close"), 2);
    EXPECT_EQ(Win.Form(), nullptr);
}

TEST_F(BarsTest, PreviewWindowForgetsAJobThatGoes)
{
    TPreviewWindow Win;
    auto Temporary = std::make_unique<TPrintJob>();
    Temporary->SetPrinter(trwtest::A4PdfPrinter(Folder.filePath("t.pdf")));
    Win.SetPrintJob(Temporary.get());
    Win.Show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Win.Form()));
    Win.Close();

    // Freed while no form shows: the next showing has no job to register
    // with.
    Temporary.reset();
    EXPECT_EQ(Win.PrintJob(), nullptr);
    Win.Show();
    ASSERT_NE(Win.Form(), nullptr);
    EXPECT_EQ(Win.Form()->Preview()->PrintJob(), nullptr);
    Win.Close();

    // Freed while the form shows, and a job that goes after the window.
    Temporary = std::make_unique<TPrintJob>();
    // This job replaces one that is already destroyed, so setting it must not touch the old one.
    Win.SetPrintJob(Temporary.get());
    Win.Show();
    Temporary.reset();
    EXPECT_EQ(Win.PrintJob(), nullptr);
    EXPECT_EQ(Win.Form()->Preview()->PrintJob(), nullptr);
    Win.Close();
    {
        // Other goes at the end of the block while Job lives on, so it must take its registration
        // along; otherwise the Update below would call into a destroyed window.
        TPreviewWindow Other;
        Other.SetPrintJob(&Job);
        Win.SetPrintJob(&Job);
    }
    Job.Update(); // reaches neither window
    EXPECT_EQ(Win.PrintJob(), &Job);
}

TEST_F(BarsTest, PreviewWindowKeepsItsMaximisedStateAndNormalPlace)
{
    TPreviewWindow Win;
    Win.SetPrintJob(&Job);
    Win.SetWindowGeometry(QRect(40, 30, 420, 480));
    Win.Show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Win.Form()));
    // Taken from the form and not from the rectangle asked for, since the window system may place
    // the window a little differently.
    const QRect Normal = Win.Form()->geometry();
    Win.Form()->showMaximized();
    // The window system changes the state in its own time, so events are pumped until it has
    // happened.
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Win.Form()->isMaximized(); }));
    EXPECT_TRUE(Win.WindowState() & Qt::WindowMaximized);
    EXPECT_EQ(Win.WindowGeometry(), Normal);
    Win.Close();

    // Shown again: maximised over the same normal place; restoring it is
    // copied back too.
    Win.Show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Win.Form()));
    EXPECT_TRUE(Win.Form()->isMaximized());
    EXPECT_EQ(Win.Form()->normalGeometry(), Normal);
    EXPECT_EQ(Win.WindowGeometry(), Normal);
    Win.Form()->showNormal();
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !Win.Form()->isMaximized(); }));
    EXPECT_EQ(Win.WindowState(), Qt::WindowNoState);
    Win.Close();
}

TEST_F(BarsTest, ModalShowingGoesThroughTheDialogRunner)
{
    TPreviewWindow Win;
    Win.SetPrintJob(&Job);
    int Closes = 0;
    Win.OnClose = [&](TCustomPreviewWindow*) { ++Closes; };
    trv::TModalDialogRunnerScope Runner([&](QDialog& Dialog) {
        // The cast to a reference throws if the runner is handed another kind of dialog.
        auto& Form = dynamic_cast<TPreviewForm&>(Dialog);
        EXPECT_EQ(Form.Preview()->PrintJob(), &Job);
        // Stands in for the user cancelling: reject sets the result that ShowModal must return,
        // and closing this way must raise OnClose once, as for a window shown normally.
        Dialog.reject();
        return Dialog.result();
    });
    EXPECT_EQ(Win.ShowModal(), QDialog::Rejected);
    EXPECT_EQ(Closes, 1);
    EXPECT_EQ(Win.Form(), nullptr);
}
