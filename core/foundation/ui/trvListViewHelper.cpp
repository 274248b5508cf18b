/*
 * Answers questions about the top-level rows of a tree widget used as a flat list: which exist,
 * which are selected and where their cells lie. Nothing is kept between calls, and a null view or
 * item gives an empty result.
 */
#include "trvListViewHelper.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

namespace trv {

std::vector<QTreeWidgetItem*> TListViewHelper::GetAllItems(QTreeWidget* ListView)
{
    std::vector<QTreeWidgetItem*> items;
    if (!ListView)
        return items;
    const int count = ListView->topLevelItemCount();
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.push_back(ListView->topLevelItem(i));
    return items;
}

std::vector<QTreeWidgetItem*> TListViewHelper::GetSelectedItems(QTreeWidget* ListView)
{
    std::vector<QTreeWidgetItem*> items;
    if (!ListView || !ListView->selectionModel() || !ListView->selectionModel()->hasSelection())
        return items;
    const int count = ListView->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = ListView->topLevelItem(i);
        if (item->isSelected())
            items.push_back(item);
    }
    return items;
}

QRect TListViewHelper::GetSubItemRect(QTreeWidget* ListView, QTreeWidgetItem* Item, int ColIndex)
{
    if (!ListView || !Item)
        return {};
    // The index is -1 for a child item or one belonging to another view, which then yields an
    // empty rectangle.
    const int row = ListView->indexOfTopLevelItem(Item);
    if (row < 0)
        return {};
    const QModelIndex first = ListView->model()->index(row, 0);
    if (ColIndex != 0)
        return ListView->visualRect(first.siblingAtColumn(ColIndex));
    QRect bounds = ListView->visualRect(first);
    // Column 0's own rectangle covers just its cell, so the other columns are joined to it to span
    // the row.
    for (int col = 1; col < ListView->columnCount(); ++col)
        bounds = bounds.united(ListView->visualRect(first.siblingAtColumn(col)));
    return bounds;
}

} // namespace trv
