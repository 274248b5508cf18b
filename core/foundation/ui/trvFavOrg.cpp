/*
 * Shows a favourites list as one row per favourite, each row carrying a plain pointer to its
 * favourite. The rows are rebuilt on each show event. Deleting and renaming go from the selected
 * row through that pointer to the favourite, then bring the row into line and save the list. A row
 * does not own its favourite, so its pointer must not be used once the favourite is gone.
 */
#include "trvFavOrg.h"

#include "trvFavAdd.h"
#include "trvFavourites.h"
#include "trvMessageBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

namespace trv {

namespace {

// A favourite is attached to its row as a pointer.
constexpr int FavouriteRole = Qt::UserRole;

// Keeps the controls anchored as the stored layout says while the dialog is
// resized.
class TAnchorLayout : public QObject
{
public:
    // As a child of the dialog, the filter is destroyed with it and needs no delete of its own.
    TAnchorLayout(TFavOrg* Dialog) : QObject(Dialog), FDialog(Dialog) { Dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == FDialog && Event->type() == QEvent::Resize) {
            const QSize Size = FDialog->size();
            // These offsets reproduce the constructor's positions at the starting size: 412 by 379
            // gives a list of 386 by 299, buttons at y 349 and Close at x 323. Change both places
            // together, or the controls jump on the first resize.
            FDialog->lvFavs->setGeometry(12, 40, Size.width() - 26, Size.height() - 80);
            FDialog->Button1->move(12, Size.height() - 30);
            FDialog->Button2->move(92, Size.height() - 30);
            FDialog->Button3->move(Size.width() - 89, Size.height() - 30);
        }
        // The event is only observed; returning true would keep it from the dialog's own handling.
        return false;
    }

private:
    TFavOrg* FDialog;
};

} // namespace

TFavOrg::TFavOrg(TFavouriteData* FavData) : QDialog(nullptr), FFavData(FavData)
{
    setWindowTitle(QStringLiteral("Organize Favourites"));
    resize(412, 379);

    Label1 = new QLabel(QStringLiteral("Organize your favourites below:"), this);
    QFont Bold = font();
    Bold.setBold(true);
    Bold.setPointSize(10);
    Label1->setFont(Bold);
    Label1->move(12, 12);

    lvFavs = new QTreeWidget(this);
    lvFavs->setGeometry(12, 40, 386, 299);
    lvFavs->setRootIsDecorated(false);
    lvFavs->setHeaderLabels({QStringLiteral("Favourites")});
    lvFavs->setColumnWidth(0, 350);
    lvFavs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFavs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFavs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(lvFavs, &QTreeWidget::itemDoubleClicked, this, [this] { RenameSelected(); });

    Button1 = new QPushButton(QStringLiteral("&Delete"), this);
    Button1->move(12, 349);
    connect(Button1, &QPushButton::clicked, this, &TFavOrg::DeleteSelected);

    Button2 = new QPushButton(QStringLiteral("&Rename"), this);
    Button2->move(92, 349);
    connect(Button2, &QPushButton::clicked, this, &TFavOrg::RenameSelected);

    Button3 = new QPushButton(QStringLiteral("&Close"), this);
    Button3->move(323, 349);
    Button3->setDefault(true);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);

    // Created after the controls, because the filter uses their pointers on each resize it sees.
    new TAnchorLayout(this);
}

void TFavOrg::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A dialog can be shown more than once; without clearing, each show would append the whole
    // list again. The selection is lost with the old rows.
    lvFavs->clear();
    for (int32_t I = 0; I < FFavData->Count(); ++I) {
        TBaseFavourite* Fav = FFavData->GetFav(I);
        auto* Item = new QTreeWidgetItem(lvFavs, {Fav->Name()});
        // Stored as void*, so FavouriteOf has to read it back as void* before casting; asking the
        // variant for another pointer type would give null.
        Item->setData(0, FavouriteRole, QVariant::fromValue(static_cast<void*>(Fav)));
    }
}

void TFavOrg::keyPressEvent(QKeyEvent* Event)
{
    // Caught before QDialog sees it, since its own Escape handling would reject. Escape with a
    // modifier goes on to the base class.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Button3->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

TBaseFavourite* TFavOrg::FavouriteOf(const QTreeWidgetItem* Item)
{
    return Item ? static_cast<TBaseFavourite*>(Item->data(0, FavouriteRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TFavOrg::Selected() const
{
    const QList<QTreeWidgetItem*> Items = lvFavs->selectedItems();
    return Items.isEmpty() ? nullptr : Items.first();
}

void TFavOrg::DeleteSelected()
{
    QTreeWidgetItem* Item = Selected();
    if (!Item ||
        !ClickedYes(TMsgBox::YesNo(QStringLiteral("Delete selected favourite?"), QStringLiteral("Delete?"))))
        return;
    // The favourite is reached through the row, so it goes first. Deleting the item also removes
    // it from lvFavs.
    FavouriteOf(Item)->Delete();
    delete Item;
    FFavData->Save();
}

void TFavOrg::RenameSelected()
{
    QTreeWidgetItem* Item = Selected();
    if (!Item)
        return;
    TBaseFavourite* Fav = FavouriteOf(Item);
    TFavAddDlg Dialog(FFavData, amRename, Fav);
    if (TModalDialog::Exec(Dialog) != QDialog::Accepted)
        return;
    // The accepted dialog is closed but still in scope, so its edit box can be read. The row then
    // takes its text from the favourite, not from the box.
    Fav->SetName(Dialog.edName->text());
    Item->setText(0, Fav->Name());
    FFavData->Save();
}

} // namespace trv
