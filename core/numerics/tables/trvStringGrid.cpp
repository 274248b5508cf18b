/*
 * Presents a Qt table widget as a text grid addressed column first, whose leading rows and columns
 * act as headings. Changing the size or the fixed counts restyles the cells that already have an
 * item, while writing a text creates the item on demand and styles that one alone. Reads and
 * writes pass the same range check first.
 */
#include "trvStringGrid.h"

#include <QHeaderView>

namespace trv {

TStringGrid::TStringGrid(QWidget* Parent) : QTableWidget(5, 5, Parent)
{
    // The fixed rows and columns stand in for the headers.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    RestyleFixedCells();
}

void TStringGrid::SetColCount(int32_t Value)
{
    setColumnCount(std::max(Value, 0));
    RestyleFixedCells();
}

void TStringGrid::SetRowCount(int32_t Value)
{
    setRowCount(std::max(Value, 0));
    RestyleFixedCells();
}

void TStringGrid::SetFixedCols(int32_t Value)
{
    // Limited to the present column count: asking for 9 on a 5-column grid stores 5.
    FFixedCols = std::clamp(Value, 0, ColCount());
    RestyleFixedCells();
}

void TStringGrid::SetFixedRows(int32_t Value)
{
    FFixedRows = std::clamp(Value, 0, RowCount());
    RestyleFixedCells();
}

void TStringGrid::CheckCell(int32_t ACol, int32_t ARow) const
{
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
        throw ERangeError(QStringLiteral("Grid index out of range"));
}

QString TStringGrid::Cells(int32_t ACol, int32_t ARow) const
{
    CheckCell(ACol, ARow);
    // Qt takes the row first, the reverse of this class's order, and gives null for a cell without
    // an item.
    const QTableWidgetItem* Cell = item(ARow, ACol);
    return Cell ? Cell->text() : QString();
}

void TStringGrid::SetCells(int32_t ACol, int32_t ARow, const QString& Value)
{
    CheckCell(ACol, ARow);
    QTableWidgetItem* Cell = item(ARow, ACol);
    if (!Cell) {
        Cell = new QTableWidgetItem;
        setItem(ARow, ACol, Cell);
    }
    Cell->setText(Value);
    // A new item is editable by default, so a heading cell would accept typing without this call.
    StyleCell(*Cell, ACol, ARow);
}

void TStringGrid::RestyleFixedCells()
{
    for (int32_t r = 0; r < RowCount(); ++r)
        for (int32_t c = 0; c < ColCount(); ++c)
            if (QTableWidgetItem* Cell = item(r, c))
                StyleCell(*Cell, c, r);
}

void TStringGrid::StyleCell(QTableWidgetItem& Cell, int32_t ACol, int32_t ARow) const
{
    const bool Fixed = ARow < FFixedRows || ACol < FFixedCols;
    // Fixed cells can be neither selected nor edited; an empty brush gives data cells back the
    // default background.
    Cell.setFlags(Fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    Cell.setBackground(Fixed ? palette().button() : QBrush());
}

} // namespace trv
