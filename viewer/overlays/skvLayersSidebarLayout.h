#pragma once

// The LAYERS part of the sidebar: one row per opened shapefile with its
// visibility check box, colour swatch and label; Add and Delete buttons.
// The rows scroll (wheel and scroll bar) when they are more than the list's
// height shows.

#include "skvAppComponent.h"
#include "trvEventList.h"
#include "trwColorChooser.h"

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace trw {
class TToggleButtonBar;
}

namespace skv {

class TIconButtonGroupItem;
class TOpenedShpFile;

class TLayersSidebarLayout : public TAppComponent
{
public:
    TLayersSidebarLayout(QWidget* Owner, TAppController* Controller);

    static constexpr int RowHeight = 24;
    // Within a row.
    static QRect ItemCheckBoxRect() { return QRect(QPoint(2, 2), QPoint(21, 21)); }
    static QRect ItemColorBoxRect() { return QRect(QPoint(26, 2), QPoint(45, 21)); }
    // The label runs from here to the row's right edge.
    static constexpr int ItemTextLeft = 50;

    const std::vector<TOpenedShpFile*>& ItemData() const { return FItemData; }
    // The painted rows, as tall as all of them (its coordinates are the
    // ones ListMouseDown takes), inside the scrolled area.
    QWidget* LayerList() const { return FLayerList; }
    QScrollArea* LayerScroll() const { return FLayerScroll; }
    int SelectedRow() const { return FSelected; }
    TIconButtonGroupItem* AddButton() const { return FAddButton; }
    TIconButtonGroupItem* DeleteButton() const { return FDeleteButton; }
    // Where the colour chooser comes from (tests give their own).
    std::function<trw::IColorChooserPtr()> ChooserFactory;

    // A press at Pos (list coordinates): selects the row, flips its
    // visibility in the check box, picks its colour in the swatch.
    void ListMouseDown(const QPoint& Pos);
    // Deletes the selected row's entry from the model's list.
    void DeleteSelected();
    void PaintList(QPainter& Painter);

protected:
    void DoLayout() override;

private:
    // The rows' height follows their count: the scroll area takes it from there.
    void RowsChanged();

    QLabel* FHeading;
    QScrollArea* FLayerScroll;
    QWidget* FLayerList;
    trw::TToggleButtonBar* FButtonBar;
    TIconButtonGroupItem* FAddButton;
    TIconButtonGroupItem* FDeleteButton;
    std::vector<TOpenedShpFile*> FItemData;
    int FSelected = -1;
    trv::TEventSubscription FAddedToken;
    trv::TEventSubscription FRemovedToken;
    trv::TEventSubscription FChangedToken;
};

} // namespace skv
