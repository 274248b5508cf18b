/*
 * Presets a tree widget as a flat list without editing, branches or multiple selection.
 */
#include "trvDetailsListView.h"

namespace trw {

TDetailsListView::TDetailsListView(QWidget* Parent) : QTreeWidget(Parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette Palette = palette();
    // Copying the active colours into the inactive group keeps the selected row's look without
    // focus.
    for (const auto Role : {QPalette::Highlight, QPalette::HighlightedText})
        Palette.setColor(QPalette::Inactive, Role, Palette.color(QPalette::Active, Role));
    setPalette(Palette);
}

} // namespace trw
