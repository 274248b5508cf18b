/*
 * Lists a layer's attributes and lets the user add, edit and delete them without touching the
 * layer itself. Every action changes the FWorking copy and then rebuilds the whole list from it,
 * so the list never holds data of its own. The layer's dictionary is written only when the option
 * frame's Apply copies FWorking back.
 */
#include "gpnLayerPropertiesAttributesFrame.h"

#include "gpnLayerAttributeDialog.h"
#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gpn {

namespace {

// Indexed by the numeric value of TAttributeDataType, so the order must match the enum and the
// type list in TLayerAttributeDialog. An index out of range gives an empty label.
const QStringList kTypeLabels = {QStringLiteral("String"), QStringLiteral("Float"),
                                 QStringLiteral("Integer")};

} // namespace

TLayerPropertiesAttributesFrame::TLayerPropertiesAttributesFrame(const TAttributes& Source, QWidget* Parent)
    : QWidget(Parent), FWorking(Source)
{
    auto* outer = new QVBoxLayout(this);
    lvAttrListView = new QTreeWidget(this);
    lvAttrListView->setRootIsDecorated(false);
    lvAttrListView->setHeaderLabels(
        {QStringLiteral("Property"), QStringLiteral("Type"), QStringLiteral("Value")});
    lvAttrListView->setColumnWidth(0, 150);
    lvAttrListView->setColumnWidth(1, 100);
    lvAttrListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvAttrListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(lvAttrListView, 1);
    auto* buttons = new QHBoxLayout();
    btnAdd = new QPushButton(QStringLiteral("&Add..."), this);
    btnEdit = new QPushButton(QStringLiteral("&Edit..."), this);
    btnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    RebuildList();

    connect(btnAdd, &QPushButton::clicked, this, [this] { trv::GuardHandler(this, [&] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { trv::GuardHandler(this, [&] { EditClick(); }); });
    connect(lvAttrListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { trv::GuardHandler(this, [&] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { DeleteClick(); }); });
}

void TLayerPropertiesAttributesFrame::RebuildList()
{
    // Clearing deletes the items and with them the selection. Each new item adds itself to the
    // tree passed as its parent, which then owns it.
    lvAttrListView->clear();
    for (auto it = FWorking.cbegin(); it != FWorking.cend(); ++it)
        new QTreeWidgetItem(
            lvAttrListView,
            {it.key(), kTypeLabels.value(static_cast<int>(it.value().DataType)), it.value().Value});
}

QString TLayerPropertiesAttributesFrame::SelectedName() const
{
    const QTreeWidgetItem* item = lvAttrListView->currentItem();
    // An item can remain current after it is deselected, so both conditions are needed. An empty
    // result means that nothing is selected.
    return item && item->isSelected() ? item->text(0) : QString();
}

bool TLayerPropertiesAttributesFrame::AskAttribute(const QString& OwnName, QString& Name,
                                                   TAttributeData& Data)
{
    // Each round opens a new dialog filled with the last entries, so a rejected name can be
    // corrected without retyping the value. Name and Data may therefore have changed even when a
    // later cancel returns false; callers use them only on true.
    for (;;) {
        TLayerAttributeDialog dialog(this);
        dialog.SetAttribute(Name, Data);
        if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
            return false;
        dialog.GetAttribute(Name, Data);
        // When "Height" is edited, keeping "Height" passes although the key exists, while renaming
        // it to an existing "Width" asks again.
        if (Name == OwnName || !FWorking.contains(Name))
            return true;
        trv::TMsgBox::Info(QStringLiteral("Please specify an attribute name that does not already exist."),
                           QStringLiteral("Name"));
    }
}

void TLayerPropertiesAttributesFrame::AddClick()
{
    QString name = QStringLiteral("Name");
    TAttributeData data = TAttributeData::Empty();
    // A new attribute has no name of its own to keep.
    if (!AskAttribute(QString(), name, data))
        return;
    FWorking.insert(name, data);
    RebuildList();
}

void TLayerPropertiesAttributesFrame::EditClick()
{
    const QString old = SelectedName();
    // Double-clicks arrive here too, and without a selected attribute there is nothing to edit.
    if (old.isEmpty() || !FWorking.contains(old))
        return;
    // The dialog works on copies, so cancelling leaves FWorking as it was.
    QString name = old;
    TAttributeData data = FWorking.value(old);
    if (!AskAttribute(old, name, data))
        return;
    // The old key goes first: after a rename it would otherwise remain as a second entry beside
    // the new one. With an unchanged name the pair simply replaces the data.
    FWorking.remove(old);
    FWorking.insert(name, data);
    RebuildList();
}

void TLayerPropertiesAttributesFrame::DeleteClick()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // The name is fetched before the question, and any answer but yes leaves the entry in place.
    if (!trv::ClickedYes(trv::TMsgBox::YesNo(QStringLiteral("Delete attribute?"), QStringLiteral("Delete"))))
        return;
    FWorking.remove(name);
    RebuildList();
}

void TLayerPropertiesAttributesOptionFrame::Apply()
{
    // Emptying the dictionary first makes attributes that were deleted or renamed on the page
    // disappear from the layer; inserting alone would leave their old keys behind. The working
    // entries are a separate copy made when the page was built, so the clear does not affect them.
    FSource.clear();
    const TAttributes& working = TypedFrame()->Working();
    for (auto it = working.cbegin(); it != working.cend(); ++it)
        FSource.insert(it.key(), it.value());
}

} // namespace gpn
