#pragma once

// Lists the rulers of a rulers layer and adds, edits and deletes them
// through the ruler dialog. Every cell of the list is drawn by the panel.

#include "gpnRulersMapLayer.h"

#include <QPointer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QPainter;
class QRect;

namespace trw {
class TPngButton;
class TToggleButtonBar;
} // namespace trw

namespace gpn {

class TGeoPaneRulersPanelControl : public QWidget
{
public:
    // The button images come from the core's image registry
    // ("MapWindowFactory.AddLayer", ".DeleteLayer", ".Edit"): the host
    // registers them first.
    explicit TGeoPaneRulersPanelControl(QWidget* Parent = nullptr);

    TRulerMapLayer* RulersLayer() const { return FRulersLayer; }
    // Not owned. Follows the layer's ruler events and rebuilds the list.
    void SetRulersLayer(TRulerMapLayer* Value);

    // The button actions (the buttons' clicks run these, guarded).
    void AddRuler();
    void DeleteRuler();
    // Bad dialog input raises here (the click reports it).
    void EditRuler();

    // The ruler a row carries.
    static TRulerItem* RulerOfRow(const QTreeWidgetItem* Row);
    // Draws one cell of a row: background, then the cell's content.
    void DrawCell(QPainter& Painter, const QRect& CellRect, int Column, const TRulerItem& Ruler,
                  bool Selected) const;

    trw::TPngButton* AddButton() const { return FAddButton; }
    trw::TPngButton* DelButton() const { return FDelButton; }
    trw::TPngButton* EditButton() const { return FEditButton; }
    trw::TToggleButtonBar* ButtonBar() const { return FButtonBar; }
    QTreeWidget* ListView() const { return FListView; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void LayoutChildren();
    void RebuildList();
    void AppendRow(TRulerItem* Ruler);
    void RulerAdded(TRulerItem* Ruler);
    void RulerRemoved(TRulerItem* Ruler);
    TRulerItem* SelectedRuler() const;
    trw::TPngButton* NewButton(const QString& Hint, const QString& ImageName,
                               void (TGeoPaneRulersPanelControl::*Action)());

    trw::TPngButton* FAddButton = nullptr;
    trw::TPngButton* FDelButton = nullptr;
    trw::TPngButton* FEditButton = nullptr;
    trw::TToggleButtonBar* FButtonBar = nullptr;
    QTreeWidget* FListView = nullptr;
    QPointer<TRulerMapLayer> FRulersLayer;
    trv::TEventSubscription FAddedToken;
    trv::TEventSubscription FRemovedToken;
};

} // namespace gpn
