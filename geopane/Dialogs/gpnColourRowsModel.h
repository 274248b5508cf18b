#pragma once

// The rows of the colour-class and basic-palette lists: texts per column
// and one colour cell drawn as a framed swatch.

#include "trvColor.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

class QTreeView;

namespace gpn {

struct TColourRow
{
    QStringList Texts; // one per text column, in column order
    trv::TColor32 Color = 0;
};

class TColourRowsModel : public QAbstractTableModel
{
public:
    // Headers of every column; the colour cell is the last column.
    explicit TColourRowsModel(const QStringList& Headers, QObject* Parent = nullptr);

    void SetRows(std::vector<TColourRow> Rows);
    const std::vector<TColourRow>& Rows() const { return FRows; }
    int ColorColumn() const { return static_cast<int>(FHeaders.size()) - 1; }

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    QStringList FHeaders;
    std::vector<TColourRow> FRows;
};

// Draws the colour cell: a black-framed rectangle in the row's colour (its
// alpha ignored), 1 pixel down from the cell's top and 2 in from its right
// and bottom, over the row's background.
class TColourCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
};

// A multi-select, whole-row list over Model with column widths (0 leaves a
// column's width alone).
QTreeView* NewColourRowsView(TColourRowsModel* Model, const std::vector<int>& Widths, QWidget* Owner);
// Rebuilds the rows and keeps the current row when it is still in range.
void ResetColourRows(QTreeView* View, TColourRowsModel* Model, std::vector<TColourRow> Rows);
// The selected rows in ascending order.
std::vector<int> SelectedRows(const QTreeView* View);

} // namespace gpn
