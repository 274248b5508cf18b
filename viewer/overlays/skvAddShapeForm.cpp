/*
 * Runs the source buttons and the two pages as one dialog, in which only the page of the selected
 * source is shown, checked and read. A change of source comes in through OnChanged and swaps the
 * pages. Validate asks the shown page's CheckData; if that page is still reading a ".prj", the
 * press of OK is kept in FValidateWhenRead and repeated from OnPrjRead.
 */
#include "skvAddShapeForm.h"

#include "skvAddShapeFromLibLayout.h"
#include "skvAddShapeLayout.h"
#include "skvAddShapeSourceListLayout.h"
#include "skvAppController.h"
#include "skvDialogParts.h"

#include <QFileInfo>

namespace skv {

TAddShapeForm::TAddShapeForm(QWidget* Owner, const QString& Title, TAppController* Controller)
    : TAppDialog(Owner, QStringLiteral("Add Shape file"), Title, Controller)
{
    resize(600, 468);
    FSourceList = new TAddShapeSourceListLayout(this, Controller);
    FSourceList->OnChanged = [this] { ShowSourcePage(); };
    FLibraryPage = new TAddShapeFromLibLayout(this, Controller);
    FBrowsePage = new TAddShapeLayout(this, Controller);
    FBrowsePage->InitData();
    // OnChanged runs only on a change of source, so the page not shown at the start is hidden
    // here.
    FBrowsePage->hide();
    // OK pressed while the ".prj" was read is pressed again once it has been.
    const auto validateWhenRead = [this] {
        if (FValidateWhenRead)
            Validate();
    };
    FLibraryPage->OnPrjRead = validateWhenRead;
    FBrowsePage->OnPrjRead = validateWhenRead;
    AddOkCancel();

    // The width comes first: UpdateSize keeps it and takes only the height from the children.
    FSourceList->resize(85, FSourceList->height());
    FSourceList->UpdateSize();
    FBrowsePage->UpdateSize();
    FinishCreate();
    FLibraryPage->UpdateList();
}

void TAddShapeForm::ShowSourcePage()
{
    FBrowsePage->setVisible(FSourceList->SourceListType() == srcFile);
    FLibraryPage->setVisible(FSourceList->SourceListType() == srcLib);
}

void TAddShapeForm::Validate()
{
    // Cleared before the check, because a reading can end inside CheckData and would otherwise
    // enter Validate again. It also stays off after a refusal such as a blank label, so that the
    // end of a reading does not press OK by itself.
    FValidateWhenRead = false;
    const bool file = FSourceList->SourceListType() == srcFile;
    if (file ? FBrowsePage->CheckData() : FLibraryPage->CheckData())
        accept();
    else
        FValidateWhenRead = file ? FBrowsePage->WaitsForPrj() : FLibraryPage->WaitsForPrj();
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
        // Raises unless one row is selected, which a passed CheckData has made sure of.
        ShpFileName = FLibraryPage->SelectedFileName();
        ShpLabel = QFileInfo(ShpFileName).completeBaseName();
        Projection = FLibraryPage->Projection();
        ShpColor = FLibraryPage->ShapeColor();
    }
}

std::optional<trv::TPrjSystem> TAddShapeForm::PrjSystem() const
{
    return FSourceList->SourceListType() == srcFile ? FBrowsePage->PrjSystem() : FLibraryPage->PrjSystem();
}

void TAddShapeForm::Layout()
{
    // The source buttons on the left of the content, both pages 40 pixels
    // right of them; the Browse page keeps the height of its fields.
    const QRect content = LayoutDialogBars(this, Titlebar(), Buttons(), 16);
    FSourceList->move(content.topLeft());
    // QRect::right() is the last pixel inside, hence the 1: with the 85 pixel column the pages
    // start 85 + 40 = 125 pixels from the content's left edge.
    const QRect page(QPoint(FSourceList->geometry().right() + 1 + 40, content.top()), content.bottomRight());
    FLibraryPage->setGeometry(page);
    FBrowsePage->setGeometry(page.x(), page.y(), page.width(), FBrowsePage->height());
}

} // namespace skv
