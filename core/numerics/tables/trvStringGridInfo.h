#pragma once

// Decides a value type per column of a string grid from the texts of its
// data cells, and reads rows converted by those types.

#include "trvStringGrid.h"
#include "trvType.h"

#include <cstdint>

namespace trv {

class TStringGridInfo
{
public:
    // A missing grid raises Exception "Grid object cannot be NULL". The grid
    // is only borrowed. Every column's type is discovered at once.
    explicit TStringGridInfo(const TStringGrid* Grid);

    int32_t NumColumns() const { return FNumColumns; }
    int32_t FirstDataColumn() const { return FFirstDataColumn; }
    int32_t NumDataColumns() const { return FNumColumns - FFirstDataColumn; }
    int32_t NumRows() const { return FNumRows; }
    int32_t FirstDataRow() const { return FFirstDataRow; }
    int32_t NumDataRows() const { return FNumRows - FFirstDataRow; }

    void GetColumnTypesAsArray(TWordArray& ColumnTypes) const;
    // One value per column: integer kinds as integers, float kinds as 64-bit
    // floats, anything else as the cell's text.
    void GetRowDataAsArray(int32_t RowIndex, TVariantArray& Data) const;
    // Outside the columns raises ERangeError "ColumnIndex is out of range".
    uint16_t GetColTypeAtIndex(int32_t Index) const;

    // Outside the columns raises Exception "ColumnIndex is out of range".
    void DiscoverColumnType(int32_t Index);
    void DiscoverColumnTypes();
    // Reads the counts of columns, rows and fixed ones from the grid.
    void GetBasicStats();
    // 3 for an integer, 5 for another number (process number format), else 256.
    static uint16_t GetTypeOfValueString(const QString& Str);

private:
    const TStringGrid* FGrid;
    int32_t FNumColumns = 0;
    int32_t FFirstDataColumn = 0;
    int32_t FNumRows = 0;
    int32_t FFirstDataRow = 0;
    TWordArray FColumnTypes;
};

} // namespace trv
