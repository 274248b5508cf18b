#pragma once

// A small in-memory table of numbers: named columns of integer or
// floating-point kind, each with a default value, and rows of extended
// (80-bit) values. Rows can be filtered (Where), transformed (Select),
// columns dropped by name, one column exported as a float array and the whole
// table written as comma-separated text.

#include "trvGrid.h"
#include "trvType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace trv {

// The kind only decides how a value is written as text.
enum TColumnType
{
    ctInt,
    ctFloat
};

class TColumn
{
public:
    TColumn(const QString& Name, TColumnType ColumnType, long double DefaultValue = 0);
    TColumn(const TColumn& Source) = default;

    const QString& Name() const { return FName; }
    TColumnType ColumnType() const { return FColumnType; }
    long double DefaultValue() const { return FDefaultValue; }

    // Exact comparison, case included.
    bool NameIs(const QString& Name) const;
    // True when any of Names matches exactly.
    bool NameIs(const TStringDynArray& Names) const;

private:
    QString FName;
    TColumnType FColumnType;
    long double FDefaultValue;
};

// The columns in order; they belong to the list. Names need not be unique:
// lookups take the first match.
class TColumns
{
public:
    TColumns() = default;
    // A deep copy of every column.
    TColumns(const TColumns& Source);
    TColumns& operator=(const TColumns&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Index outside the list raises the list's index error.
    TColumn& Items(int32_t Index) const;

    // Appends a column and returns it.
    TColumn& AddColumn(const QString& Name, TColumnType ColumnType);
    TColumn& Add(const TColumn& Column);
    std::vector<TColumn*> AddIntColumns(const TStringDynArray& Names);
    std::vector<TColumn*> AddFloatColumns(const TStringDynArray& Names);

    // The first column with exactly that name, or -1.
    int32_t IndexOf(const QString& ColName) const;
    bool Contains(const QString& ColName) const;
    TStringDynArray ToColumnNameArray() const;

private:
    std::vector<std::unique_ptr<TColumn>> FItems;
};

// One value per column of the grid's columns (which the row only borrows).
class TRow
{
public:
    // Every value set to its column's default.
    explicit TRow(const TColumns& Columns);
    // Defaults, then SetValues(Values).
    TRow(const TColumns& Columns, const TExtendedArray& Values);
    // Defaults, then Source's values index by index. Columns must have at
    // least as many columns as Source (else the list's index error).
    TRow(const TColumns& Columns, const TRow& Source);

    int32_t Count() const { return static_cast<int32_t>(FValues.size()); }

    // Index outside the columns raises the list's index error.
    long double GetValue(int32_t Index) const;
    void SetValue(int32_t Index, long double Value);
    // Brought to the nearest integer, halves to even. NaN or a value outside
    // 64-bit integers raises EConvertError.
    int64_t GetValueAsInt(int32_t Index) const;
    // An integer column: the integer of GetValueAsInt. A float column: the
    // shortest general text with up to 15 significant digits, "." and "E".
    QString GetValueAsString(int32_t Index) const;
    // By the first column of that name; a missing one raises Exception
    // "The column "<name>" is not present in the data set".
    long double GetValueByColName(const QString& ColName) const;
    void SetValueByColName(const QString& ColName, long double Value);
    TExtendedArray GetValuesAtIndexes(const TIntegerArray& Indexes) const;
    // A length other than the column count raises Exception
    // "Number of values does not match number of columns".
    void SetValues(const TExtendedArray& Values);
    const TExtendedArray& Values() const { return FValues; }
    TColumnType GetColumnType(int32_t Index) const;
    // Resets every value to its column's default.
    void CreateDefaultValues();

private:
    int32_t ColumnIndexOf(const QString& ColName) const;
    void CheckIndex(int32_t Index) const;

    const TColumns* FColumns;
    TExtendedArray FValues;
};

// The rows in order, owned; new rows take Columns.
class TRows
{
public:
    explicit TRows(const TColumns& Columns) : FColumns(&Columns) {}
    // Copies of Source's rows over Columns.
    TRows(const TColumns& Columns, const TRows& Source);
    TRows(const TRows&) = delete;
    TRows& operator=(const TRows&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TRow& Items(int32_t Index) const;

    // A row of defaults, appended and returned.
    TRow& AddRow();
    TRow& Add(std::unique_ptr<TRow> Row);
    // Appends a copy of each row of Rows.
    void AddRowsViaCopy(const std::vector<TRow*>& Rows);

private:
    const TColumns* FColumns;
    std::vector<std::unique_ptr<TRow>> FItems;
};

class INumberGrid;
using INumberGridPtr = std::shared_ptr<INumberGrid>;

// Asked for every row of Grid; true keeps the row.
using TNumberGridValueCallback = std::function<bool(const INumberGridPtr& Grid, TRow& Row, int32_t Index)>;
// Called with a copy of every source row before that copy joins NewGrid.
using TNumberGridSelectCallback = std::function<void(
    const INumberGridPtr& Grid, const INumberGridPtr& NewGrid, TRow& SourceRow, TRow& NewRow, int32_t Index)>;

class INumberGrid
{
public:
    virtual ~INumberGrid() = default;

    virtual TColumns& GetColumns() = 0;
    virtual int32_t GetCount() const = 0;
    // The row at Index, appending default rows first while the grid is
    // shorter. A negative Index raises the list's index error.
    virtual TRow& GetRow(int32_t Index) = 0;
    // Value k goes to column FirstColumnIndex + k of row RowIndex (rows are
    // made as GetRow makes them). Values that would pass the last column
    // raise the list's index error before anything changes.
    virtual void AddArrayToRow(const TExtendedArray& Values, int32_t RowIndex, int32_t FirstColumnIndex) = 0;
    virtual TRow& AddRow() = 0;
    // A length other than the column count raises Exception "Number of values
    // does not match number of columns" and leaves the grid unchanged.
    virtual TRow& AddRow(const TExtendedArray& Values) = 0;
    // The grid itself when nothing is removed; otherwise a new grid.
    virtual INumberGridPtr RemoveColumns(const TStringDynArray& Names) = 0;
    // Writes the header and rows, each value followed by ","; returns this grid.
    virtual INumberGridPtr SaveCsv(const QString& FileName) = 0;
    virtual INumberGridPtr Where(const TNumberGridValueCallback& Func) = 0;
    virtual INumberGridPtr Select(const TNumberGridSelectCallback& Func) = 0;
    // One 32-bit float per row, first index 0; the caller owns it.
    virtual std::unique_ptr<TFloatArray> GetColumnAsFloatArray(int32_t Index) = 0;
    // nullptr when no column has that name.
    virtual std::unique_ptr<TFloatArray> GetColumnAsFloatArray(const QString& Name) = 0;
};

class TNumberGrid : public INumberGrid, public std::enable_shared_from_this<TNumberGrid>
{
public:
    TNumberGrid();
    // Copies of Source's columns and, with PopulateRows, of its rows.
    TNumberGrid(INumberGrid& Source, bool PopulateRows);
    ~TNumberGrid() override;

    TColumns& Columns() { return *FColumns; }
    int32_t Count() const { return FRows->Count(); }

    TColumns& GetColumns() override { return *FColumns; }
    int32_t GetCount() const override { return FRows->Count(); }
    TRow& GetRow(int32_t Index) override;
    void AddArrayToRow(const TExtendedArray& Values, int32_t RowIndex, int32_t FirstColumnIndex) override;
    TRow& AddRow() override;
    TRow& AddRow(const TExtendedArray& Values) override;
    INumberGridPtr RemoveColumns(const TStringDynArray& Names) override;
    INumberGridPtr SaveCsv(const QString& FileName) override;
    INumberGridPtr Where(const TNumberGridValueCallback& Func) override;
    INumberGridPtr Select(const TNumberGridSelectCallback& Func) override;
    std::unique_ptr<TFloatArray> GetColumnAsFloatArray(int32_t Index) override;
    std::unique_ptr<TFloatArray> GetColumnAsFloatArray(const QString& Name) override;

    TRows& Rows() { return *FRows; }

private:
    std::unique_ptr<TColumns> FColumns;
    std::unique_ptr<TRows> FRows;
};

class TNumberGridFactory
{
public:
    TNumberGridFactory() = delete;

    static INumberGridPtr GetObject();
    // Copies of Source's columns and, with PopulateRows, of its rows.
    static INumberGridPtr GetObject(const INumberGridPtr& Source, bool PopulateRows);
};

// True when Str equals any of Values exactly.
bool IsIn(const QString& Str, const TStringDynArray& Values);

} // namespace trv
