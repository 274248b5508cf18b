/*
 * Lists the shapefiles of the open package by base name and keeps their full names in FFiles, row
 * for row. Selecting a row starts the reading of its ".prj" in FPrj; CheckData asks for the same
 * reading and holds back while it is under way. The end of a reading goes out through OnPrjRead,
 * on which the dialog repeats a waiting check.
 */
#include "skvAddShapeFromLibLayout.h"

#include "gpnRulerDialog.h"
#include "skvAddShapeLayout.h"
#include "skvAppController.h"
#include "skvBasePkg.h"
#include "skvPackageSource.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace skv {

namespace {

constexpr int LibListColumnWidth = 300;
// The swatch at the bottom, its caption LibSwatchCaptionGap above it and the
// list LibListGap above the caption.
constexpr int LibSwatchCaptionGap = 5;
constexpr int LibListGap = 10;

} // namespace

TAddShapeFromLibLayout::TAddShapeFromLibLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller), FPrj([this] {
          // Looked up when a reading ends, so the dialog can set OnPrjRead after construction.
          if (OnPrjRead)
              trv::GuardHandler(this, [&] { OnPrjRead(); });
      })
{
    SetColor(Theme().DocBackground);
    FList = new QTreeWidget(this);
    FList->setColumnCount(1);
    FList->setHeaderLabels({QStringLiteral("Shape files")});
    FList->setColumnWidth(0, LibListColumnWidth);
    FList->setRootIsDecorated(false);
    FList->setFrameShape(QFrame::NoFrame);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (FList->selectedItems().size() == 1)
            trv::GuardHandler(this, [&] { FPrj.ReadFor(SelectedFileName()); });
    });
    FColorLabel = new QLabel(QStringLiteral("Color:"), this);
    QPalette pal = FColorLabel->palette();
    pal.setColor(QPalette::WindowText, trw::VclToQColor(Theme().GeneralText));
    FColorLabel->setPalette(pal);
    FColorLabel->adjustSize();
    FColorShape = new gpn::TRulerColorShape(this);
    FColorShape->setFixedSize(AddShapeSwatchWidth, AddShapeSwatchHeight);
    FColorShape->SetBrushColor(qRgb(0, 0, 0x80)); // navy
    FColorShape->setCursor(Qt::PointingHandCursor);
    FColorShape->OnMouseDown = [this] { ChooseSwatchColor(*FColorShape); };
}

trv::TColor TAddShapeFromLibLayout::ShapeColor() const
{
    return SwatchColor(*FColorShape);
}

QString TAddShapeFromLibLayout::Projection() const
{
    // While a reading is under way PrjSystem() is empty, so the answer is "WGS84" until it ends.
    const QString projection = ProjectionOfPrj(PrjSystem());
    return projection.isEmpty() ? QStringLiteral("WGS84") : projection;
}

QString TAddShapeFromLibLayout::SelectedFileName() const
{
    const QList<QTreeWidgetItem*> rows = FList->selectedItems();
    // No single selection becomes -1 and meets the same range check that protects FFiles.at.
    const int row = rows.size() == 1 ? FList->indexOfTopLevelItem(rows.first()) : -1;
    if (row < 0 || row >= FFiles.size())
        throw trv::Exception(QStringLiteral("No file has been selected"));
    return FFiles.at(row);
}

bool TAddShapeFromLibLayout::CheckData()
{
    FWaitsForPrj = false;
    if (FList->selectedItems().size() != 1) {
        trv::TMsgBox::Info(QStringLiteral("Please select a shape file."), QStringLiteral("Shape file"));
        return false;
    }
    // Usually starts nothing, as selecting the row has already asked for this name.
    FPrj.ReadFor(SelectedFileName());
    FWaitsForPrj = FPrj.Reading();
    // The wait is tested first: AcceptsPrjOf takes an empty system for a file without ".prj" and
    // would let it pass before the result is there.
    return !FWaitsForPrj && AcceptsPrjOf(SelectedFileName(), PrjSystem(), Projection());
}

void TAddShapeFromLibLayout::UpdateList()
{
    // Rows and FFiles are filled together and must keep the same order, since SelectedFileName
    // uses the row's index in FFiles; sorting the list alone would return the wrong file. Without
    // an open package both are empty.
    FList->clear();
    const TPackageSource* source = Controller()->GetPackageSource();
    const sk::TBasePkg* base = source ? source->BasePkg() : nullptr;
    FFiles = base ? base->ShapeFiles() : QStringList();
    for (const QString& file : FFiles)
        new QTreeWidgetItem(FList, {QFileInfo(file).completeBaseName()});
}

void TAddShapeFromLibLayout::DoLayout()
{
    // Placed from the bottom up. At height 400 the swatch is at 400 - 23 - 1 = 376, a caption 16
    // high at 376 - 5 - 16 = 355, and the list gets 345; a page too low for that gives a list of
    // height 0, not a negative one.
    FColorShape->move(0, height() - AddShapeSwatchHeight - 1);
    FColorLabel->move(0, FColorShape->y() - LibSwatchCaptionGap - FColorLabel->height());
    FList->setGeometry(0, 0, width(), std::max(0, FColorLabel->y() - LibListGap));
}

} // namespace skv
