/*
 * Shows rows of texts plus a colour in a flat list whose last column is painted as a swatch.
 * ResetColourRows passes new rows to SetRows, which resets the model; the view then asks data()
 * for texts under the display role, while the delegate fetches the raw colour under the user role.
 * Model and delegate agree on which column holds the colour through ColorColumn(), which follows
 * from the number of headers.
 */
#include "gpnColourRowsModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

#include <algorithm>

namespace gpn {

TColourRowsModel::TColourRowsModel(const QStringList& Headers, QObject* Parent)
    : QAbstractTableModel(Parent), FHeaders(Headers)
{}

void TColourRowsModel::SetRows(std::vector<TColourRow> Rows)
{
    // The reset invalidates every index a view holds, so its current row and selection are lost;
    // ResetColourRows puts the current row back afterwards.
    beginResetModel();
    FRows = std::move(Rows);
    endResetModel();
}

int TColourRowsModel::rowCount(const QModelIndex& Parent) const
{
    // A valid parent is itself a row, and rows have no children; returning 0 keeps the tree view
    // flat.
    return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TColourRowsModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FHeaders.size());
}

QVariant TColourRowsModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TColourRow& row = FRows[Index.row()];
    // With three headers ColorColumn() is 2, so columns 0 and 1 give texts. value() returns an
    // empty string when a row has fewer texts than the table has text columns.
    if (Role == Qt::DisplayRole && Index.column() < ColorColumn())
        return row.Texts.value(Index.column());
    if (Role == Qt::UserRole && Index.column() == ColorColumn())
        return QVariant::fromValue(row.Color);
    return {};
}

QVariant TColourRowsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        return FHeaders.value(Section);
    return {};
}

void TColourCellDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                const QModelIndex& Index) const
{
    // The cast also fails when the view reaches the rows through a proxy model, and the cell then
    // gets the default painting.
    const auto* model = dynamic_cast<const TColourRowsModel*>(Index.model());
    if (!model || Index.column() != model->ColorColumn()) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    const bool selected = Option.state & QStyle::State_Selected;
    Painter->fillRect(Option.rect, Option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QRect swatch = Option.rect.adjusted(0, 1, -2, -2);
    const trv::TColor32 colour = Index.data(Qt::UserRole).value<trv::TColor32>();
    Painter->save();
    Painter->setPen(QPen(Qt::black, 1));
    Painter->setBrush(QColor::fromRgb(colour | 0xFF000000u));
    // A 1-pixel outline covers one pixel more than the rectangle's width and height, hence the
    // second adjustment. A 50 x 20 cell gives a 48 x 17 swatch, drawn as a 47 x 16 rectangle.
    Painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    Painter->restore();
}

QTreeView* NewColourRowsView(TColourRowsModel* Model, const std::vector<int>& Widths, QWidget* Owner)
{
    auto* view = new QTreeView(Owner);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setModel(Model);
    // A view does not take ownership of its delegate, so the delegate gets the view as parent to
    // be deleted with it.
    view->setItemDelegate(new TColourCellDelegate(view));
    // Widths can be set only after setModel, because the header has no sections until a model
    // supplies columns.
    for (size_t c = 0; c < Widths.size(); ++c)
        if (Widths[c] > 0)
            view->setColumnWidth(static_cast<int>(c), Widths[c]);
    return view;
}

void ResetColourRows(QTreeView* View, TColourRowsModel* Model, std::vector<TColourRow> Rows)
{
    // Read before SetRows, since the reset clears the current index. Only the row number is kept,
    // not the entry: row 4 is restored when at least five new rows exist, whatever they hold.
    const int current = View->currentIndex().isValid() ? View->currentIndex().row() : -1;
    Model->SetRows(std::move(Rows));
    if (current >= 0 && current < Model->rowCount()) {
        const QModelIndex index = Model->index(current, 0);
        View->setCurrentIndex(index);
        View->scrollTo(index);
    }
}

std::vector<int> SelectedRows(const QTreeView* View)
{
    std::vector<int> rows;
    for (const QModelIndex& index : View->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order for the rows it returns.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace gpn
