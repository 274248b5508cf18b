#pragma once

#include <QRect>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace trv {

// Queries over a list view: a QTreeWidget whose top-level items are the rows
// and whose columns are the item's text and sub-items.
class TListViewHelper
{
public:
    TListViewHelper() = delete;

    static std::vector<QTreeWidgetItem*> GetAllItems(QTreeWidget* ListView);
    // The selected items in item order; empty when nothing is selected.
    static std::vector<QTreeWidgetItem*> GetSelectedItems(QTreeWidget* ListView);
    // The bounds of column ColIndex of Item in the view's viewport
    // coordinates; for column 0, the bounds of the whole row.
    static QRect GetSubItemRect(QTreeWidget* ListView, QTreeWidgetItem* Item, int ColIndex);
};

} // namespace trv
