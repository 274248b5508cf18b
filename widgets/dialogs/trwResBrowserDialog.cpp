/*
 * Lets the user browse sources and folders in a tree and pick an item from a list, or type a name
 * when saving. Init sets the mode, then SetSources filters the sources and fills the tree.
 * Choosing a node sets the current folder and source and rebuilds the list; choosing a row sets
 * the current item. The buttons, OK and GetResult all work from these three pointers. The model
 * objects are not owned here, so the tree nodes, the row map and the pointers must be kept in step
 * with them.
 */
#include "trwResBrowserDialog.h"

#include "trvAppExceptionHandler.h"
#include "trvExceptions.h"
#include "trvFormHeading.h"
#include "trvMessageBox.h"
#include "trwDialogFrame.h"
#include "trwResBrowser.h"
#include "trwResBrowserNewFolderDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace trw {

using namespace trv;

namespace {

const int kSourceIcon = 0;
const int kFolderIcon = 1;

QIcon NodeIcon(int Index)
{
    return QApplication::style()->standardIcon(Index == kSourceIcon ? QStyle::SP_DriveHDIcon
                                                                    : QStyle::SP_DirIcon);
}

// The void pointer must be cast back to exactly the type MakeNode stored, TResBrowserFolder. A
// null node gives a null folder, which callers treat as nothing chosen.
TResBrowserFolder* NodeFolder(const QTreeWidgetItem* Node)
{
    return Node ? static_cast<TResBrowserFolder*>(Node->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// A source is also passed in as a folder, so the conversion to TResBrowserFolder happens before
// the address becomes a void pointer; storing a source pointer directly could break NodeFolder.
// The node has no parent yet, so the caller must add it to a tree. Its text is copied and does not
// follow later changes in the folder.
QTreeWidgetItem* MakeNode(TResBrowserFolder* Folder, int Icon)
{
    auto* node = new QTreeWidgetItem(QStringList{Folder->GetText()});
    node->setIcon(0, NodeIcon(Icon));
    node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(Folder)));
    return node;
}

} // namespace

// Draws the item list's cells: texts from the items, rendered columns by the
// items themselves.
class TResBrowserItemDelegate : public QStyledItemDelegate
{
public:
    // The dialog is the delegate's parent and so deletes it; setItemDelegate does not take
    // ownership.
    TResBrowserItemDelegate(TResBrowserDialog* Dialog) : QStyledItemDelegate(Dialog), FDialog(Dialog) {}

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        trv::GuardHandler(FDialog, [&] {
            const QTreeWidgetItem* row = FDialog->lvItems->itemFromIndex(Index.siblingAtColumn(0));
            TResBrowserItem* item = FDialog->ItemAt(row);
            const bool selected = Option.state & QStyle::State_Selected;
            P->save();
            P->fillRect(Option.rect, Option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
            P->setPen(Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            if (item) {
                const TResBrowserItemColumn* column = FDialog->ColumnAt(Index.column());
                QString text;
                // ColumnAt returns null for column 0, the name column. A dtRender column leaves
                // the text empty and is drawn by the item itself below.
                if (!column)
                    text = item->GetText();
                else if (column->DisplayType() == dtText)
                    text = item->GetColumnText(*column);
                if (column && column->DisplayType() == dtRender) {
                    item->RenderColumn(*column, *P, Option.rect);
                } else {
                    const QRect textRect = Option.rect.adjusted(5, 0, 3, 0);
                    P->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
                }
            }
            P->restore();
        });
    }

private:
    TResBrowserDialog* FDialog;
};

TResBrowserDialog::TResBrowserDialog(QWidget* Parent) : QDialog(Parent)
{
    BuildForm();
}

// Creates the controls and connects them, but leaves everything that depends on the mode to Init.
void TResBrowserDialog::BuildForm()
{
    const TDialogFrame frame =
        BuildDialogFrame(this, QStringLiteral("Browse"), QStringLiteral("Open"), [this] { OKClick(); });
    FHeading = frame.Heading;
    FOKButton = frame.OKButton;
    FCancelButton = frame.CancelButton;

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    frame.Content->addWidget(splitter, 1);
    tvSources = new QTreeWidget(splitter);
    tvSources->setHeaderHidden(true);
    tvSources->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout();
    btnNewFolder = new QPushButton(QStringLiteral("New &folder..."), right);
    btnDelete = new QPushButton(QStringLiteral("&Delete"), right);
    btnProperties = new QPushButton(QStringLiteral("&Properties"), right);
    // Nothing is selected yet, so all three start disabled; UpdateButtons turns them on later.
    // Switching off auto-default keeps them from taking over OK's role as default button when
    // focused.
    for (QPushButton* b : {btnNewFolder, btnDelete, btnProperties}) {
        b->setEnabled(false);
        b->setAutoDefault(false);
    }
    buttons->addWidget(btnNewFolder);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnProperties);
    rightLayout->addLayout(buttons);

    lvItems = new QTreeWidget(right);
    lvItems->setRootIsDecorated(false);
    lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvItems->setItemDelegate(new TResBrowserItemDelegate(this));
    rightLayout->addWidget(lvItems, 1);

    FSavePanel = new QWidget(right);
    auto* save = new QHBoxLayout(FSavePanel);
    save->setContentsMargins(0, 0, 0, 0);
    save->addWidget(new QLabel(QStringLiteral("Save as:"), FSavePanel));
    edSaveName = new QLineEdit(FSavePanel);
    save->addWidget(edSaveName, 1);
    rightLayout->addWidget(FSavePanel);
    // Pane 1, the right side, takes the extra width when the dialog grows, while the tree keeps
    // its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 500});

    connect(tvSources, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { trv::GuardHandler(this, [&] { NodeChosen(node); }); });
    connect(lvItems, &QTreeWidget::itemSelectionChanged, this,
            [this] { trv::GuardHandler(this, [&] { RowSelectionChanged(); }); });
    // A double click goes through the same checks as the OK button, so it cannot accept an
    // incomplete choice.
    connect(lvItems, &QTreeWidget::itemDoubleClicked, this,
            [this] { trv::GuardHandler(this, [&] { OKClick(); }); });
    connect(btnNewFolder, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { NewFolderClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { DeleteClick(); }); });
    connect(btnProperties, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { PropertiesClick(); }); });

    resize(752, 613);
}

// Must run before SetSources, which depends on the mode set here. Properties stays visible in both
// modes, while the save panel, New folder and Delete show only when saving.
void TResBrowserDialog::Init(TResBrowserMode Mode)
{
    FMode = Mode;
    const bool saving = Mode == mdSave;
    FSavePanel->setVisible(saving);
    btnNewFolder->setVisible(saving);
    btnDelete->setVisible(saving);
    FHeading->SetCaption(saving ? QStringLiteral("Save") : QStringLiteral("Open"));
    FIsInit = true;
}

// Copies the pointers, so the caller's vector may go away afterwards, but the sources themselves
// must outlive the dialog.
void TResBrowserDialog::SetSources(const std::vector<TResBrowserSource*>* Sources)
{
    if (!Sources)
        throw EExArgumentNilException(QStringLiteral("TResBrowserDialog.SetSources"),
                                      QStringLiteral("Sources"));
    if (!FIsInit)
        throw EInvalidOperation(QStringLiteral("Dialog not initialized"));
    FSources.clear();
    // Null entries are dropped in both modes. Saving also needs roSave: given a null, a source
    // without roSave and one with it, save mode keeps one source and open mode keeps two.
    for (TResBrowserSource* source : *Sources)
        if (source && (FMode == mdOpen || source->Options().Contains(roSave)))
            FSources.push_back(source);
    FillTree();
}

// Each source becomes a top-level node that also stands for its root folder. A source without
// roFolders gets no child nodes, so only its own items can be reached.
void TResBrowserDialog::FillTree()
{
    tvSources->clear();
    for (TResBrowserSource* source : FSources) {
        QTreeWidgetItem* node = MakeNode(source, kSourceIcon);
        tvSources->addTopLevelItem(node);
        if (source->Options().Contains(roFolders))
            AddFolderNodes(node, source);
    }
}

// Calls itself for each subfolder, so the whole folder tree is read up front rather than when a
// node is expanded.
void TResBrowserDialog::AddFolderNodes(QTreeWidgetItem* Parent, TResBrowserFolder* Folder)
{
    for (const auto& sub : Folder->Folders()) {
        QTreeWidgetItem* node = MakeNode(sub.get(), kFolderIcon);
        Parent->addChild(node);
        AddFolderNodes(node, sub.get());
    }
}

// Node is null when the tree has no current item; folder and source then become null and the list
// is emptied. If neither has changed, the list is left alone and the current item survives.
void TResBrowserDialog::NodeChosen(QTreeWidgetItem* Node)
{
    TResBrowserFolder* folder = NodeFolder(Node);
    TResBrowserSource* source = folder ? folder->GetSource() : nullptr;
    if (folder != FCurrentFolder || source != FCurrentSource) {
        FCurrentFolder = folder;
        FCurrentSource = source;
        // An item of the previous folder must not stay current.
        FCurrentItem = nullptr;
        RebuildItemList();
    }
    UpdateButtons();
}

void TResBrowserDialog::RebuildItemList()
{
    // Clearing a list with a selected row would signal RowSelectionChanged while the rows and
    // their map are out of step. Only the widget's own signals are blocked; its model still
    // updates the view. With no signal to do it, FCurrentItem is reset by hand below.
    const QSignalBlocker block(lvItems);
    lvItems->clear();
    FColumns.clear();
    // The keys are the rows just deleted by clear(), so the map must be emptied with them.
    FRowItems.clear();
    FCurrentItem = nullptr;
    if (!FCurrentSource) {
        lvItems->setColumnCount(0);
        return;
    }
    QStringList headers{QStringLiteral("Name")};
    const auto& columns = FCurrentSource->SubColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        headers << columns[i]->Text();
        // Column 0 is the name, so the source's columns are shifted by one. With two of them there
        // are three headers, and FColumns holds keys 1 and 2.
        FColumns[int(i) + 1] = columns[i].get();
    }
    lvItems->setColumnCount(headers.size());
    lvItems->setHeaderLabels(headers);
    lvItems->setColumnWidth(0, 120);
    // Widths are set after the column count, since a column must exist before it can be sized.
    for (size_t i = 0; i < columns.size(); ++i)
        lvItems->setColumnWidth(int(i) + 1, columns[i]->DefaultWidth());
    if (!FCurrentFolder)
        return;
    for (const auto& item : FCurrentFolder->Items()) {
        QStringList texts{item->GetText()};
        // A rendered column still adds an empty text, which keeps later texts under their own
        // headers.
        for (const auto& column : columns)
            texts << (column->DisplayType() == dtText ? item->GetColumnText(*column) : QString());
        auto* row = new QTreeWidgetItem(texts);
        lvItems->addTopLevelItem(row);
        // Links the row to its model item, so that a selected row can be turned back into an item
        // and DeleteClick can find the row of an item.
        FRowItems.insert(row, item.get());
    }
}

// Null means there is no source column at this position, as with 0, the name column; the delegate
// then draws the item's name.
const TResBrowserItemColumn* TResBrowserDialog::ColumnAt(int Column) const
{
    const auto it = FColumns.find(Column);
    return it == FColumns.end() ? nullptr : it->second;
}

void TResBrowserDialog::RowSelectionChanged()
{
    const QList<QTreeWidgetItem*> rows = lvItems->selectedItems();
    FCurrentItem = rows.isEmpty() ? nullptr : ItemAt(rows.front());
    UpdateButtons();
}

// Derives the enabled states from the current pointers alone, so it must be called after any
// change to them. The null tests come first because each later test uses the pointer.
void TResBrowserDialog::UpdateButtons()
{
    btnNewFolder->setEnabled(FCurrentFolder && FCurrentSource &&
                             FCurrentSource->Options().Contains(roFolders));
    btnDelete->setEnabled(FCurrentItem && FCurrentSource && FCurrentSource->Options().Contains(roDelete));
    btnProperties->setEnabled(FCurrentItem && FCurrentItem->GetHasProperties());
}

void TResBrowserDialog::NewFolderClick()
{
    if (!FCurrentFolder)
        return;
    TResBrowserNewFolderDialog dialog(this);
    dialog.SetCurrentFolder(FCurrentFolder);
    if (TModalDialog::Exec(dialog) != QDialog::Accepted)
        return;
    // The folder is created before the tree is touched, so if this throws, no node appears for it.
    // Adding one node rather than refilling the tree keeps the selection and the open branches.
    TResBrowserFolder* folder = FCurrentFolder->CreateNewFolder(dialog.NewFolderName());
    if (QTreeWidgetItem* selected = tvSources->currentItem())
        selected->addChild(MakeNode(folder, kFolderIcon));
}

void TResBrowserDialog::DeleteClick()
{
    if (!FCurrentItem || !FCurrentFolder)
        return;
    if (!ClickedYes(TMsgBox::YesNoFmt("Delete '%s'?", QStringLiteral("Delete?"), FCurrentItem->GetText())))
        return;
    // The pointer is kept in a local and the row is looked up while the item still exists. The map
    // runs from row to item, so key() searches it by value.
    TResBrowserItem* item = FCurrentItem;
    const QTreeWidgetItem* row = FRowItems.key(item, nullptr);
    // Comes before the changes to the list, so if deletion throws, the row and the current item
    // stay as they were.
    FCurrentFolder->DeleteItem(item);
    FCurrentItem = nullptr;
    {
        // Deleting the selected row would otherwise signal a selection change in the middle of the
        // removal. The row leaves the map first, so no key refers to a deleted row; deleting a
        // QTreeWidgetItem also takes it out of its list.
        const QSignalBlocker block(lvItems);
        FRowItems.remove(row);
        delete row;
    }
    UpdateButtons();
}

void TResBrowserDialog::PropertiesClick()
{
    if (FCurrentSource && FCurrentItem)
        FCurrentSource->ShowProperties(FCurrentItem);
}

// An incomplete choice returns silently and leaves the dialog open. The conditions match those in
// GetResult, so keep the two in step or an accepted dialog could throw when its result is read.
void TResBrowserDialog::OKClick()
{
    if (!FCurrentSource || !FCurrentFolder)
        return;
    if (FMode == mdOpen && !FCurrentItem)
        return;
    if (FMode == mdSave && edSaveName->text().isEmpty())
        return;
    accept();
}

// Meant to be called after acceptance; an incomplete choice throws here instead of being ignored.
// Saving needs a name but no item, so the item may be null. When opening, the name edit is hidden
// and its text is passed on as it stands.
std::shared_ptr<IResBrowserResult> TResBrowserDialog::GetResult() const
{
    if (!FCurrentSource || !FCurrentFolder)
        throw EInvalidOperation(QStringLiteral("Source or folder not set"));
    if (FMode == mdOpen && !FCurrentItem)
        throw EInvalidOperation(QStringLiteral("Item not set"));
    if (FMode == mdSave && edSaveName->text().isEmpty())
        throw EInvalidOperation(QStringLiteral("No name has been specified"));
    return TResBrowserResultFactory::GetObject(FCurrentSource, FCurrentFolder, FCurrentItem,
                                               edSaveName->text());
}

} // namespace trw
