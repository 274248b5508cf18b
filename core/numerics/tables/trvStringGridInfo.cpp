/*
 * Works out one value type per grid column from its texts and uses those types to convert whole
 * rows. Construction takes a snapshot of the grid's counts, then scans the data cells of each
 * column, widening the type from integer to float to string as the texts require. Row reads go
 * back to the grid for the text but rely on the types found earlier, so a text edited later does
 * not change its column's type by itself.
 */
#include "trvStringGridInfo.h"

#include "trvSysUtils.h"
#include "trvVariantUtils.h"

namespace trv {

TStringGridInfo::TStringGridInfo(const TStringGrid* Grid) : FGrid(Grid)
{
    if (!FGrid)
        throw Exception(QStringLiteral("Grid object cannot be NULL"));
    // The counts must come first because they size the type array, which discovery then fills by
    // index.
    GetBasicStats();
    FColumnTypes.assign(FNumColumns, varNull);
    DiscoverColumnTypes();
}

void TStringGridInfo::GetBasicStats()
{
    FNumColumns = FGrid->ColCount();
    FFirstDataColumn = FGrid->FixedCols();
    FNumRows = FGrid->RowCount();
    FFirstDataRow = FGrid->FixedRows();
}

void TStringGridInfo::GetColumnTypesAsArray(TWordArray& ColumnTypes) const
{
    ColumnTypes = FColumnTypes;
}

void TStringGridInfo::GetRowDataAsArray(int32_t RowIndex, TVariantArray& Data) const
{
    Data.assign(FNumColumns, QVariant());
    for (int32_t c = 0; c < FNumColumns; ++c) {
        const QString Cell = FGrid->Cells(c, RowIndex);
        // The column's type decides the conversion, not the cell's own text, so "7" in a float
        // column comes back as a double.
        if (VarTypeIsOrdinal(FColumnTypes[c]))
            Data[c] = VarAsType(Cell, varInteger);
        else if (VarTypeIsFloat(FColumnTypes[c]))
            Data[c] = VarAsType(Cell, varDouble);
        else
            Data[c] = Cell;
    }
}

uint16_t TStringGridInfo::GetColTypeAtIndex(int32_t Index) const
{
    if (Index < 0 || Index >= FNumColumns)
        throw ERangeError(QStringLiteral("ColumnIndex is out of range"));
    return FColumnTypes[Index];
}

void TStringGridInfo::DiscoverColumnType(int32_t Index)
{
    if (Index < 0 || Index >= FNumColumns)
        throw Exception(QStringLiteral("ColumnIndex is out of range"));
    // Heading columns, and columns of a grid without data rows, have no values to judge and count
    // as text.
    if (Index < FFirstDataColumn || FFirstDataRow >= FNumRows) {
        FColumnTypes[Index] = varString;
        return;
    }
    uint16_t Type = GetTypeOfValueString(FGrid->Cells(Index, FFirstDataRow));
    // The type codes grow with generality (3, 5, 256), so the maximum is the narrowest type that
    // fits the cells seen. Texts "1", "2.5", "4" give 3, then 5, and stay at 5. Nothing is wider
    // than a string, so the scan stops there.
    for (int32_t r = FFirstDataRow + 1; r < FNumRows && Type != varString; ++r)
        Type = std::max(Type, GetTypeOfValueString(FGrid->Cells(Index, r)));
    FColumnTypes[Index] = Type;
}

void TStringGridInfo::DiscoverColumnTypes()
{
    for (int32_t c = 0; c < FNumColumns; ++c)
        DiscoverColumnType(c);
}

uint16_t TStringGridInfo::GetTypeOfValueString(const QString& Str)
{
    int32_t IntValue = 0;
    // Integers are tried first because a whole number would normally pass the float test too.
    if (TryStrToInt(Str, IntValue))
        return varInteger;
    double FloatValue = 0;
    if (TryStrToFloat(Str, FloatValue))
        return varDouble;
    return varString;
}

} // namespace trv
