#pragma once

// The object layer's panel in a host's layer list: the layer's items in a
// list, buttons to add, delete and edit them through the object dialogs, and
// an anchor editor for the selected item.

#include "gpnBaseLegendControl.h"

#include "trvEventList.h"

#include <QPointer>

class QMenu;
class QTreeWidget;
class QWidget;

namespace trw {
class TAnchorEditor;
class TPngButton;
class TToggleButtonBar;
} // namespace trw

namespace gpn {

class TBaseObjectLayerItem;
class TObjectMapLayer;

class TObjectLayerLegendControl : public TBaseLegendControl
{
public:
    // Takes the three button images from the image registry ("Resource not
    // found: " when the host has not registered them).
    explicit TObjectLayerLegendControl(QWidget* Parent = nullptr);
    static TObjectLayerLegendControl* CreateComp(QWidget* Owner, TObjectMapLayer* Layer);

    // Null once the layer is gone.
    TObjectMapLayer* Layer() const { return FLayer; }
    // Moves the subscriptions to the new layer and rebuilds the list.
    void SetLayer(TObjectMapLayer* Value);
    // The item of the selected row when exactly one row is selected.
    TBaseObjectLayerItem* SelectedObjectItem() const;

    int GetSuggestedHeight() override { return 100; }

    // Opens the dialog for the item's kind and applies it on OK. A null
    // item raises EExArgumentNilException.
    void EditItem(TBaseObjectLayerItem* Item);
    // The add menu's entries, by their texts.
    void AddCompassRose();
    void AddTextBox();
    void AddLegend();
    void AddShapeKey();
    void AddRectangle();
    void DeleteSelected();

    trw::TPngButton* AddButton() const { return FAddButton; }
    trw::TPngButton* DelButton() const { return FDelButton; }
    trw::TPngButton* EditButton() const { return FEditButton; }
    QTreeWidget* LayerList() const { return FLayerList; }
    trw::TAnchorEditor* AnchorsEditor() const { return FAnchorsEditor; }
    QMenu* AddMenu() const { return FAddMenu; }

private:
    void RebuildList();
    void LayerSelected(TBaseObjectLayerItem* Item);
    void SelectionChanged();
    void AnchorsChanged();

    trw::TPngButton* FAddButton;
    trw::TPngButton* FDelButton;
    trw::TPngButton* FEditButton;
    trw::TToggleButtonBar* FButtonBar;
    QWidget* FAnchorsPanel;
    trw::TAnchorEditor* FAnchorsEditor;
    QTreeWidget* FLayerList;
    QPointer<TObjectMapLayer> FLayer;
    QMenu* FAddMenu;
    trv::TEventSubscription FAddedToken;
    trv::TEventSubscription FRemovedToken;
    trv::TEventSubscription FSelectedToken;
    bool FRebuilding = false;
};

} // namespace gpn
