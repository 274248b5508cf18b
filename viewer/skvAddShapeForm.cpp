/*
 * Lets the user pick a shapefile from a library page or a browse page, one of which is shown at a
 * time. The source list's current type decides which page is visible, whose CheckData must pass
 * before the dialog accepts, and which page GetData reads. OK and Return both go through Validate,
 * while Cancel and Escape reject. GetData checks nothing itself, so callers read it after the
 * dialog was accepted.
 */
#include "skvAddShapeForm.h"

#include "skvAddShapeFromLibLayout.h"
#include "skvAddShapeLayout.h"
#include "skvAddShapeSourceListLayout.h"
#include "skvAppController.h"
#include "skvDialogLayouts.h"
#include "skvDialogParts.h"
#include "trvAppExceptionHandler.h"
#include "trvSysUtils.h"
#include "trvWindowUtils.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace skv {

TAddShapeForm::TAddShapeForm(QWidget* Owner, const QString& Title, TAppController* Controller)
    : QDialog(Owner), FController(Controller)
{
    // Must come before the theme is read through the pointer below.
    if (!Controller)
        throw trv::EArgumentNilException(QStringLiteral("Controller"));
    setWindowTitle(QStringLiteral("Add Shape file"));
    ApplyDialogTheme(this, *Controller->Theme());
    resize(600, 468);

    FTitlebar = new TDialogTitlebarLayout(this, Controller);
    FTitlebar->SetTitleText(Title);
    FSourceList = new TAddShapeSourceListLayout(this, Controller);
    FSourceList->OnChanged = [this] { ShowSourcePage(); };
    FLibraryPage = new TAddShapeFromLibLayout(this, Controller);
    FBrowsePage = new TAddShapeLayout(this, Controller);
    FBrowsePage->InitData();
    // The library page is the one shown at first; ShowSourcePage runs only once the source list
    // reports a change.
    FBrowsePage->hide();
    FButtons = new TDialogButtonBarLayout(this, Controller);
    FButtons->AddRightButton(QStringLiteral("OK"), [this](void*) { Validate(); });
    FButtons->AddRightButton(QStringLiteral("Cancel"), [this](void*) { reject(); });

    FSourceList->resize(85, FSourceList->height());
    FSourceList->UpdateSize();
    FBrowsePage->UpdateSize();

    FKeyboardHandler = new TDialogKeyboardHandler();
    FKeyboardHandler->Init(this);
    FKeyboardHandler->OnReturn = [this](void*) { Validate(); };
    FKeyboardHandler->OnEscape = [this](void*) { reject(); };

    trv::CentreOnScreen(*this);
    Layout();
    FLibraryPage->UpdateList();
}

TAddShapeForm::~TAddShapeForm()
{
    // Created without a parent, so Qt's parent ownership does not delete it.
    delete FKeyboardHandler;
}

void TAddShapeForm::ShowSourcePage()
{
    FBrowsePage->setVisible(FSourceList->SourceListType() == srcFile);
    FLibraryPage->setVisible(FSourceList->SourceListType() == srcLib);
}

void TAddShapeForm::Validate()
{
    const bool ok =
        FSourceList->SourceListType() == srcFile ? FBrowsePage->CheckData() : FLibraryPage->CheckData();
    if (ok)
        accept();
}

void TAddShapeForm::GetData(QString& ShpFileName, QString& ShpLabel, QString& Projection,
                            trv::TColor& ShpColor) const
{
    if (FSourceList->SourceListType() == srcFile) {
        ShpFileName = FBrowsePage->ShapeFileName();
        ShpLabel = FBrowsePage->ShapeName();
        Projection = FBrowsePage->Projection();
        ShpColor = FBrowsePage->ShapeColor();
    } else {
        ShpFileName = FLibraryPage->SelectedFileName();
        // The label is the file name without its folder and last extension: "a/roads.v2.shp" gives
        // "roads.v2".
        ShpLabel = QFileInfo(ShpFileName).completeBaseName();
        Projection = FLibraryPage->Projection();
        ShpColor = FLibraryPage->ShapeColor();
    }
}

void TAddShapeForm::keyPressEvent(QKeyEvent* Event)
{
    // Return and Escape act on release (the keyboard handler), not here.
    if (IsDialogHandlerKey(Event)) {
        // Accepting the press here keeps it from QDialog, which would close the dialog as soon as
        // Escape goes down.
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TAddShapeForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    trv::GuardHandler(this, [&] { Layout(); });
}

void TAddShapeForm::Layout()
{
    // FButtons is the last part built of those used here, so this one test covers a call made
    // before the others exist.
    if (!FButtons)
        return;
    // The source buttons on the left of the content, both pages 40 pixels
    // right of them; the Browse page keeps the height of its fields.
    const QRect content = LayoutDialogBars(this, FTitlebar, FButtons, 16);
    FSourceList->move(content.topLeft());
    // QRect::right() is the last pixel inside, hence the + 1: a list 85 wide at x = 30 has right()
    // 114, so the pages start at 155.
    const QRect page(QPoint(FSourceList->geometry().right() + 1 + 40, content.top()), content.bottomRight());
    FLibraryPage->setGeometry(page);
    FBrowsePage->setGeometry(page.x(), page.y(), page.width(), FBrowsePage->height());
}

} // namespace skv
