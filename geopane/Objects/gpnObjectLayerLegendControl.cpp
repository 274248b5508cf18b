/*
 * Keeps a list of an object layer's items in step with the layer and turns button, menu and list
 * actions into changes of those items. The layer's added and removed events rebuild the whole
 * list, while its selected event and the list's own selection signal mirror the selection in both
 * directions, with tests on each side that stop the echo. Rows carry item addresses, which are
 * checked against the layer before use. Adding and editing run modal dialogs, and results are
 * written only after acceptance.
 */
#include "gpnObjectLayerLegendControl.h"

#include "gpnCompassRoseObject.h"
#include "gpnCompassRoseObjectDialog.h"
#include "gpnGeneralOptionsObjectDialog.h"
#include "gpnLegendObject.h"
#include "gpnLegendObjectDialog.h"
#include "gpnObjectMapLayer.h"
#include "gpnRectangleObject.h"
#include "gpnShapeLegend.h"
#include "gpnTextBoxObject.h"
#include "gpnTextObjectDialog.h"

#include "trvAnchorEditor.h"
#include "trvAppExceptionHandler.h"
#include "trvBaseToggleButton.h"
#include "trvExceptions.h"
#include "trvExternalResources.h"
#include "trvMessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gpn {

using namespace trv;
using namespace trw;

namespace {

// The image must already be registered when the panel is built, because its size is read here to
// give the button the same size.
TPngButton* MakeButton(QWidget* Parent, const QString& Image, const QString& Hint)
{
    const QImage* image = TExternalResources::Instance().GetObject(Image);
    auto* button = new TPngButton(Parent);
    button->SetImage(image);
    button->resize(image->size());
    button->setToolTip(Hint);
    return button;
}

// Runs the changes between BeginUpdate and EndUpdate of the item, so that
// one change is reported, even when a change fails.
template <typename F> void Updating(TBaseObjectLayerItem& Item, F&& Changes)
{
    Item.BeginUpdate();
    try {
        Changes();
    } catch (...) {
        // EndUpdate has to run on this path too, otherwise the item would keep its update flag set
        // and its later changes would not reach the layer's subscribers.
        Item.EndUpdate();
        throw;
    }
    Item.EndUpdate();
}

} // namespace

TObjectLayerLegendControl::TObjectLayerLegendControl(QWidget* Parent) : TBaseLegendControl(Parent)
{
    SetInstanceName("TObjectLayerLegendControl");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    FButtonBar = new TToggleButtonBar(this);
    FAddButton =
        MakeButton(FButtonBar, QStringLiteral("MapWindowFactory.AddLayer"), QStringLiteral("Add Object"));
    FDelButton = MakeButton(FButtonBar, QStringLiteral("MapWindowFactory.DeleteLayer"),
                            QStringLiteral("Delete Object"));
    FEditButton =
        MakeButton(FButtonBar, QStringLiteral("MapWindowFactory.Edit"), QStringLiteral("Edit Object"));
    for (TPngButton* button : {FAddButton, FDelButton, FEditButton})
        FButtonBar->Buttons().Add(button);
    outer->addWidget(FButtonBar);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    FLayerList = new QTreeWidget(this);
    FLayerList->setColumnCount(1);
    FLayerList->setHeaderLabels({QStringLiteral("Object")});
    FLayerList->setColumnWidth(0, 100);
    FLayerList->header()->setStretchLastSection(true);
    FLayerList->setRootIsDecorated(false);
    FLayerList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLayerList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FLayerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    body->addWidget(FLayerList, 1);
    FAnchorsPanel = new QWidget(this);
    FAnchorsPanel->setFixedWidth(100);
    FAnchorsEditor = new TAnchorEditor(FAnchorsPanel);
    FAnchorsEditor->setGeometry(0, 0, 100, 100);
    // Nothing is selected yet. SelectionChanged enables the editor once exactly one row is
    // selected.
    FAnchorsEditor->setEnabled(false);
    body->addWidget(FAnchorsPanel);
    outer->addLayout(body, 1);

    FAddMenu = new QMenu(this);
    FAddMenu->addAction(QStringLiteral("Compass rose"), this,
                        [this] { GuardHandler(this, [this] { AddCompassRose(); }); });
    FAddMenu->addAction(QStringLiteral("Text box"), this,
                        [this] { GuardHandler(this, [this] { AddTextBox(); }); });
    FAddMenu->addAction(QStringLiteral("Legend"), this,
                        [this] { GuardHandler(this, [this] { AddLegend(); }); });
    FAddMenu->addAction(QStringLiteral("Shape key"), this,
                        [this] { GuardHandler(this, [this] { AddShapeKey(); }); });
    FAddMenu->addAction(QStringLiteral("Rectangle"), this,
                        [this] { GuardHandler(this, [this] { AddRectangle(); }); });

    // The menu opens with its top left corner at the button's bottom left corner. popup() returns
    // at once, so the chosen action runs later and needs the guard of its own that it was given
    // above.
    FAddButton->OnClick = [this](void*) {
        FAddMenu->popup(FAddButton->mapToGlobal(QPoint(0, FAddButton->height())));
    };
    FDelButton->OnClick = [this](void*) { GuardHandler(this, [this] { DeleteSelected(); }); };
    // Without exactly one selected row there is no item, and the click does nothing. A double
    // click on the list follows the same path.
    FEditButton->OnClick = [this](void*) {
        GuardHandler(this, [this] {
            if (TBaseObjectLayerItem* item = SelectedObjectItem())
                EditItem(item);
        });
    };
    connect(FLayerList, &QTreeWidget::itemDoubleClicked, this, [this] {
        GuardHandler(this, [this] {
            if (TBaseObjectLayerItem* item = SelectedObjectItem())
                EditItem(item);
        });
    });
    connect(FLayerList, &QTreeWidget::itemSelectionChanged, this,
            [this] { GuardHandler(this, [this] { SelectionChanged(); }); });
    FAnchorsEditor->OnChanged = [this](void*) { GuardHandler(this, [this] { AnchorsChanged(); }); };
}

TObjectLayerLegendControl* TObjectLayerLegendControl::CreateComp(QWidget* Owner, TObjectMapLayer* Layer)
{
    auto* control = new TObjectLayerLegendControl(Owner);
    control->SetLayer(Layer);
    return control;
}

void TObjectLayerLegendControl::SetLayer(TObjectMapLayer* Value)
{
    // FLayer becomes null by itself when the layer is destroyed. A null Value then equals it, yet
    // the call must go on while a subscription is still held, so that the tokens are dropped and
    // the stale rows are cleared.
    if (Value == FLayer.data() && (Value != nullptr || FAddedToken.IsEmpty()))
        return;
    // The old subscriptions go before FLayer changes, so that events of the previous layer cannot
    // rebuild or select in a list that now shows another one.
    FAddedToken.Reset();
    FRemovedToken.Reset();
    FSelectedToken.Reset();
    FLayer = Value;
    if (Value == nullptr) {
        // With FLayer null the rebuild only empties the list and disables the anchor editor.
        RebuildList();
        return;
    }
    FAddedToken =
        Value->OnObjectAdded().Add([this](TObjectMapLayer*, TBaseObjectLayerItem*) { RebuildList(); });
    // The removed item is already out of the list: the rebuild leaves it out.
    FRemovedToken =
        Value->OnObjectRemoved().Add([this](TObjectMapLayer*, TBaseObjectLayerItem*) { RebuildList(); });
    FSelectedToken = Value->OnObjectSelected().Add(
        [this](TObjectMapLayer*, TBaseObjectLayerItem* Item) { LayerSelected(Item); });
    RebuildList();
}

void TObjectLayerLegendControl::RebuildList()
{
    // clear() can emit selection signals while the rows are being replaced. The flag makes
    // SelectionChanged ignore them until the list is complete.
    FRebuilding = true;
    try {
        FLayerList->clear();
        if (FLayer) {
            for (TBaseObjectLayerItem* item : FLayer->Objects().ToVector()) {
                auto* row = new QTreeWidgetItem(FLayerList, {item->GetObjectType()});
                // The row keeps the item's address as an integer and owns nothing. It may outlive
                // the item, so it must not be dereferenced before the layer's list has confirmed
                // it.
                row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
            }
        }
    } catch (...) {
        // A list that cannot be filled stays as far as it got.
    }
    FRebuilding = false;
    // The new rows start unselected, so this call disables the anchor editor until a row is
    // picked.
    SelectionChanged();
}

TBaseObjectLayerItem* TObjectLayerLegendControl::SelectedObjectItem() const
{
    const QList<QTreeWidgetItem*> selected = FLayerList->selectedItems();
    // Several selected rows count as no item, so editing, deleting and anchor changes act on
    // single selections only.
    if (selected.size() != 1 || !FLayer)
        return nullptr;
    auto* item =
        reinterpret_cast<TBaseObjectLayerItem*>(selected.first()->data(0, Qt::UserRole).value<quintptr>());
    // Only an item the layer still holds.
    return FLayer->Objects().Contains(item) ? item : nullptr;
}

// Brings the list in line with a selection made in the layer. The stored address is only compared
// here, not followed, and an item without a row leaves the list as it is.
void TObjectLayerLegendControl::LayerSelected(TBaseObjectLayerItem* Item)
{
    for (int i = 0; i < FLayerList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = FLayerList->topLevelItem(i);
        if (reinterpret_cast<TBaseObjectLayerItem*>(row->data(0, Qt::UserRole).value<quintptr>()) == Item) {
            // A row that is already selected is left alone, which ends the round trip when the
            // selection started in the list. Otherwise clearing first reduces an extended
            // selection to this one row.
            if (!row->isSelected()) {
                FLayerList->clearSelection();
                row->setSelected(true);
            }
            return;
        }
    }
}

void TObjectLayerLegendControl::SelectionChanged()
{
    if (FRebuilding)
        return;
    TBaseObjectLayerItem* item = SelectedObjectItem();
    FAnchorsEditor->setEnabled(item != nullptr);
    // Losing the single selection only disables the editor. The item selected in the layer stays
    // selected there.
    if (item == nullptr)
        return;
    FAnchorsEditor->SetAnchorsData(item->Anchors());
    // A press on the map has already selected the item in the layer, so the test fails and nothing
    // is sent back. A click in the list passes it, and the layer's event then reaches
    // LayerSelected, which finds the row already selected and returns.
    if (FLayer && FLayer->SelectedObject() != item)
        FLayer->SetSelectedObject(item);
}

void TObjectLayerLegendControl::AnchorsChanged()
{
    // SetAnchors also measures the item's edge distances anew from where it stands now, so
    // changing anchors does not move it.
    if (TBaseObjectLayerItem* item = SelectedObjectItem())
        item->SetAnchors(FAnchorsEditor->AnchorsData());
}

void TObjectLayerLegendControl::DeleteSelected()
{
    // A non-null item implies a live layer, so FLayer needs no test here. The list row is not
    // touched directly: it goes when the layer reports the removal and the list is rebuilt.
    if (TBaseObjectLayerItem* item = SelectedObjectItem())
        FLayer->Objects().Remove(item);
}

void TObjectLayerLegendControl::AddCompassRose()
{
    // The layer's list takes ownership of the new item. Its row appears through the added event,
    // as it does for the other kinds.
    if (FLayer)
        FLayer->Objects().Add(std::make_unique<TCompassRoseObjectLayerItem>(FLayer));
}

void TObjectLayerLegendControl::AddShapeKey()
{
    if (FLayer)
        FLayer->Objects().Add(std::make_unique<TShapeLegendObjectLayerItem>(FLayer));
}

void TObjectLayerLegendControl::AddRectangle()
{
    if (FLayer)
        FLayer->Objects().Add(std::make_unique<TRectangleObjectTypeItem>(FLayer));
}

void TObjectLayerLegendControl::AddTextBox()
{
    if (!FLayer)
        return;
    TTextObjectDialog dialog;
    // The defaults for this item kind are loaded before the dialog opens, so that the user starts
    // from them and an untouched dialog applies them as they are.
    TTextBoxObjectLayerItem::SetDefaultGeneralOptions(dialog.GeneralOptions());
    // The layer can be destroyed while the modal dialog runs, so the guarded pointer is tested
    // again before it is used.
    if (TModalDialog::Exec(dialog) != QDialog::Accepted || !FLayer)
        return;
    // Ownership moves into the layer's list, and Add returns the plain pointer through which the
    // general options are applied afterwards.
    auto* item = FLayer->Objects().Add(std::make_unique<TTextBoxObjectLayerItem>(
        FLayer, dialog.Text(), dialog.FontName(), dialog.FontSize(), dialog.FontColor(), dialog.FontStyles(),
        dialog.TextAlign()));
    dialog.GeneralOptions().UpdateObject(*item);
}

void TObjectLayerLegendControl::AddLegend()
{
    if (!FLayer)
        return;
    TLegendObjectDialog dialog;
    // Without a manager the list stays empty. The dialog's OK button then finds no selected layer
    // and refuses, so no legend can be added.
    if (const ILayerManagerPtr manager = FLayer->GetLayerManager())
        dialog.SetLayers(manager->GetLayers().ToVector());
    TLegendObjectLayerItem::SetDefaultGeneralOptions(dialog.GeneralOptions());
    if (TModalDialog::Exec(dialog) != QDialog::Accepted || !FLayer)
        return;
    auto* item = FLayer->Objects().Add(
        std::make_unique<TLegendObjectLayerItem>(FLayer, dialog.SelectedLayer(), dialog.LegendOrientation()));
    dialog.GeneralOptions().UpdateObject(*item);
}

// Chooses the dialog by the item's dynamic type. Each dialog branch loads the item's current
// values, runs modally and writes back only on acceptance, so cancelling leaves the item as it
// was.
void TObjectLayerLegendControl::EditItem(TBaseObjectLayerItem* Item)
{
    if (Item == nullptr)
        throw EExArgumentNilException(QStringLiteral("TObjectLayerLegendControl.EditItem"),
                                      QStringLiteral("Item"));
    if (auto* text = dynamic_cast<TTextBoxObjectLayerItem*>(Item)) {
        TTextObjectDialog dialog;
        dialog.GeneralOptions().UpdateOptions(*text);
        dialog.SetFontName(text->Font());
        dialog.SetFontSize(text->FontSize());
        dialog.SetFontColor(text->Color());
        dialog.SetText(text->Text());
        dialog.SetFontStyles(text->FontStyles());
        dialog.SetTextAlign(text->TextAlign());
        if (TModalDialog::Exec(dialog) != QDialog::Accepted)
            return;
        // Subscribers get one change report for the whole batch, sent by EndUpdate, instead of one
        // for each setter that reports.
        Updating(*text, [&] {
            text->SetFont(dialog.FontName());
            text->SetFontSize(dialog.FontSize());
            text->SetColor(dialog.FontColor());
            text->SetText(dialog.Text());
            text->SetFontStyles(dialog.FontStyles());
            text->SetTextAlign(dialog.TextAlign());
            dialog.GeneralOptions().UpdateObject(*text);
        });
        if (text->Layer() != nullptr)
            text->Layer()->Invalidate();
    } else if (auto* legend = dynamic_cast<TLegendObjectLayerItem*>(Item)) {
        TLegendObjectDialog dialog;
        if (FLayer)
            if (const ILayerManagerPtr manager = FLayer->GetLayerManager())
                dialog.SetLayers(manager->GetLayers().ToVector());
        // This has to follow SetLayers, since it looks for the layer among the existing rows. A
        // legend whose layer is gone or not listed opens with no row selected, and OK then asks
        // for one.
        dialog.SetSelectedLayer(legend->LegendLayer());
        dialog.SetLegendOrientation(legend->Orientation());
        dialog.GeneralOptions().UpdateOptions(*legend);
        if (TModalDialog::Exec(dialog) != QDialog::Accepted)
            return;
        Updating(*legend, [&] {
            legend->SetLegendLayer(dialog.SelectedLayer());
            legend->SetOrientation(dialog.LegendOrientation());
            dialog.GeneralOptions().UpdateObject(*legend);
        });
    } else if (auto* rose = dynamic_cast<TCompassRoseObjectLayerItem*>(Item)) {
        TCompassRoseObjectDialog dialog;
        dialog.SetDarkColor(rose->DarkColor());
        dialog.SetLightColor(rose->LightColor());
        dialog.SetFontColor(rose->FontColor());
        dialog.SetLineColor(rose->LineColor());
        if (TModalDialog::Exec(dialog) != QDialog::Accepted)
            return;
        rose->SetDarkColor(dialog.DarkColor());
        rose->SetLightColor(dialog.LightColor());
        rose->SetFontColor(dialog.FontColor());
        rose->SetLineColor(dialog.LineColor());
        // The vector is rebuilt and then drawn only after all four colours are set, so both steps
        // work from the complete new set.
        rose->ReCreateCompassRoseVector();
        rose->ReDrawCompassRose();
        if (rose->Layer() != nullptr)
            rose->Layer()->Invalidate();
    } else if (dynamic_cast<TRectangleObjectTypeItem*>(Item) != nullptr) {
        // A rectangle is edited through its general options alone. They are copied into a local
        // object that the dialog changes through a pointer, and a cancelled dialog simply drops
        // that copy.
        TGeneralOptions options;
        options.UpdateOptions(*Item);
        TGeneralOptionsObjectDialog dialog;
        dialog.SetGeneralOptions(&options);
        if (TModalDialog::Exec(dialog) == QDialog::Accepted)
            options.UpdateObject(*Item);
    }
    // A shape key has no dialog.
}

} // namespace gpn
