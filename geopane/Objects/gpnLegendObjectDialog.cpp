/*
 * Shows a dialog that lists raster layers in a one-column tree, offers two orientation buttons,
 * and hands the choices back through getters after it is accepted. The caller fills the list first
 * and preselects a layer afterwards, because the preselection searches the rows present at that
 * moment. Tree rows and the vector of guarded layer pointers run in parallel, so the row index is
 * what ties a shown name to its layer.
 */
#include "gpnLegendObjectDialog.h"

#include "gpnBaseRasterMapLayer.h"
#include "gpnTextObjectDialog.h"

#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trwDialogFrame.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gpn {

using namespace trv;
using namespace trw;

TLegendObjectDialog::TLegendObjectDialog(QWidget* Parent)
    : QDialog(Parent), FGeneralOptions(std::make_unique<TGeneralOptions>())
{
    const TDialogFrame frame = BuildDialogFrame(this, QStringLiteral("LegendObjectDialog"),
                                                QStringLiteral("Legend object"), [this] { OK(); });
    FOKButton = frame.OKButton;
    frame.Content->addWidget(new QLabel(QStringLiteral("Source layer:"), this));
    FLayerList = new QTreeWidget(this);
    FLayerList->setColumnCount(1);
    FLayerList->setHeaderLabels({QStringLiteral("Layer")});
    FLayerList->setColumnWidth(0, 300);
    FLayerList->setRootIsDecorated(false);
    FLayerList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLayerList->setSelectionMode(QAbstractItemView::SingleSelection);
    FLayerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frame.Content->addWidget(FLayerList, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Orientation:"), this));
    FVertical = new QRadioButton(QStringLiteral("Vertical"), this);
    FHorizontal = new QRadioButton(QStringLiteral("Horizontal"), this);
    FVertical->setChecked(true);
    row->addWidget(FVertical);
    row->addWidget(FHorizontal);
    row->addStretch(1);
    frame.Content->addLayout(row);
    FMoreOptions = AddMoreOptionsButton(this);
    connect(FMoreOptions, &QPushButton::clicked, this, [this] {
        GuardHandler(this, [this] {
            TGeneralOptionsObjectDialog dialog(this);
            // The nested dialog edits the options object owned by this dialog through a plain
            // pointer, so the edits stay available to the caller through GeneralOptions().
            dialog.SetGeneralOptions(FGeneralOptions.get());
            TModalDialog::Exec(dialog);
        });
    });
    resize(360, 360);
}

TLegendObjectDialog::~TLegendObjectDialog() = default;

void TLegendObjectDialog::SetLayers(const std::vector<TBaseMapLayer*>& Layers)
{
    FLayerList->clear();
    FLayers.clear();
    for (TBaseMapLayer* layer : Layers) {
        if (dynamic_cast<TBaseRasterMapLayer*>(layer) == nullptr)
            continue;
        // The pointer and its row are added in the same pass. Skipped layers add neither, so row i
        // always belongs to FLayers[i].
        FLayers.emplace_back(layer);
        new QTreeWidgetItem(FLayerList, {layer->LayerName()});
    }
}

TBaseMapLayer* TLegendObjectDialog::SelectedLayer() const
{
    const QList<QTreeWidgetItem*> selected = FLayerList->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int row = FLayerList->indexOfTopLevelItem(selected.first());
    // The guarded pointer turns null when its layer is destroyed, so the result can be null even
    // though a row is selected.
    return row >= 0 && size_t(row) < FLayers.size() ? FLayers[size_t(row)].data() : nullptr;
}

void TLegendObjectDialog::SetSelectedLayer(TBaseMapLayer* Value)
{
    for (size_t i = 0; i < FLayers.size(); ++i) {
        // The null test matters because an entry whose layer has been destroyed would compare
        // equal to a null Value.
        if (Value != nullptr && FLayers[i] == Value) {
            QTreeWidgetItem* item = FLayerList->topLevelItem(int(i));
            FLayerList->setCurrentItem(item);
            item->setSelected(true);
            return;
        }
    }
}

TLegendOrientation TLegendObjectDialog::LegendOrientation() const
{
    return FVertical->isChecked() ? loVertical : loHorizontal;
}

void TLegendObjectDialog::SetLegendOrientation(TLegendOrientation Value)
{
    (Value == loVertical ? FVertical : FHorizontal)->setChecked(true);
}

void TLegendObjectDialog::OK()
{
    // Leaving without accept() keeps the dialog open, so an accepted dialog had a live layer at
    // that moment.
    if (SelectedLayer() == nullptr) {
        TMsgBox::Info(QStringLiteral("Please select a layer."), QStringLiteral("Layer"));
        return;
    }
    accept();
}

} // namespace gpn
