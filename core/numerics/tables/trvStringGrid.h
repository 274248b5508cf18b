#pragma once

// A grid of text cells with leading fixed (heading) columns and rows, as the
// table helpers read it. Cells are addressed (column, row) from 0 over the
// whole grid, fixed cells included.

#include "trvSysUtils.h"

#include <QString>
#include <QTableWidget>

#include <cstdint>

namespace trv {

class TStringGrid : public QTableWidget
{
public:
    // 5 columns and 5 rows, one fixed column and one fixed row.
    explicit TStringGrid(QWidget* Parent = nullptr);

    int32_t ColCount() const { return columnCount(); }
    void SetColCount(int32_t Value);
    int32_t RowCount() const { return rowCount(); }
    void SetRowCount(int32_t Value);
    int32_t FixedCols() const { return FFixedCols; }
    void SetFixedCols(int32_t Value);
    int32_t FixedRows() const { return FFixedRows; }
    void SetFixedRows(int32_t Value);

    // "" for a cell never written; a cell outside the grid raises ERangeError.
    QString Cells(int32_t ACol, int32_t ARow) const;
    void SetCells(int32_t ACol, int32_t ARow, const QString& Value);

private:
    void CheckCell(int32_t ACol, int32_t ARow) const;
    void RestyleFixedCells();
    void StyleCell(QTableWidgetItem& Cell, int32_t ACol, int32_t ARow) const;

    int32_t FFixedCols = 1;
    int32_t FFixedRows = 1;
};

} // namespace trv
