#pragma once

// A typed in-memory table: columns with a value type (a tagged-value code)
// and a name, rows of tagged values, and a view of the rows sorted on several
// columns.

#include "trvList.h"
#include "trvStringGrid.h"
#include "trvType.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace trv {

class TTableData;

class TTableDataRow
{
public:
    // Empty values, one per column of the table.
    explicit TTableDataRow(const TTableData& TableData);
    // A copy of Row's values.
    TTableDataRow(const TTableData& TableData, const TTableDataRow& Row);

    int32_t FieldCount() const { return static_cast<int32_t>(FColumnTypes->size()); }

    // Index outside the columns raises the list's index error.
    QVariant GetField(int32_t Index) const;
    // A value of another kind than the column's is converted first
    // (EConvertError when it cannot be).
    void SetField(int32_t Index, const QVariant& Value);
    // Values for the first columns in order; more values than columns raise
    // the list's index error before anything is stored.
    void Fill(const TVariantArray& Values);

    double FieldAsFloat(int32_t Index) const;
    float FieldAsSingle(int32_t Index) const;
    int32_t FieldAsInteger(int32_t Index) const;
    // A float as a 32-bit float with "%.3f" (process number format), other
    // values as their text.
    QString FieldAsString(int32_t Index) const;
    // Count values from StartIndex.
    TVariantArray GetFields(int32_t StartIndex, int32_t Count) const;
    TVariantArray FieldRange(int32_t StartIndex, int32_t Count) const { return GetFields(StartIndex, Count); }
    std::shared_ptr<IList<QVariant>> ToList() const;
    // FieldAsString of every column, joined with single blanks.
    QString ToString() const;

    // The table the row was made for; only valid while that table lives.
    const TTableData* TableData() const { return FTableData; }

private:
    void CheckIndex(int32_t Index) const;

    TVariantArray FValues;
    const TTableData* FTableData;
    // Shared with the table, so a row the table gave away keeps its types.
    std::shared_ptr<const TWordArray> FColumnTypes;
};

class TSortField
{
public:
    TSortField(int32_t ColumnIndex, bool OrderAscending)
        : ColumnIndex(ColumnIndex), OrderAscending(OrderAscending)
    {}
    int32_t ColumnIndex;
    bool OrderAscending;
};

// Sort keys, most significant first.
class TSortOperation
{
public:
    // A column that already has a key raises Exception "Unable to sort the
    // same column multiple times".
    TSortField& Add(int32_t ColumnIndex, bool OrderAscending);
    // The key of that column, or nullptr.
    TSortField* GetOperationForColumnIndex(int32_t ColumnIndex) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TSortField& Items(int32_t Index) const;

private:
    std::vector<std::unique_ptr<TSortField>> FItems;
};

// Negative when Left sorts first, 0 when equal, positive otherwise.
using TSortCallback = std::function<int(const TTableDataRow* Left, const TTableDataRow* Right)>;

class TTableDataComparer
{
public:
    explicit TTableDataComparer(TSortCallback Callback) : FCallback(std::move(Callback)) {}
    int Compare(const TTableDataRow* Left, const TTableDataRow* Right) const
    {
        return FCallback(Left, Right);
    }

private:
    TSortCallback FCallback;
};

// Rows in order; the table's Data owns them until RelinquishOwnership.
using TTableDataRows = std::vector<TTableDataRow*>;

class TTableData
{
public:
    // Arrays of different lengths raise Exception "Array length of column
    // types does not match array length of column names in TableData()".
    TTableData(const TWordArray& ColumnTypes, const TStringDynArray& ColumnNames);
    // Names "Col0", "Col1", ...
    explicit TTableData(const TWordArray& ColumnTypes);
    // Copies of Source's types, names and rows (not its sorted view); a
    // missing Source raises EArgumentException "Source cannot be null".
    explicit TTableData(const TTableData* Source);
    ~TTableData() = default;
    TTableData(const TTableData&) = delete;
    TTableData& operator=(const TTableData&) = delete;

    // A table of the grid's data rows, typed by TStringGridInfo, named "Col%d".
    static std::unique_ptr<TTableData> FromStringGrid(const TStringGrid* Grid);

    int32_t ColCount() const { return static_cast<int32_t>(FColumnTypes->size()); }
    int32_t Count() const { return static_cast<int32_t>(FData.size()); }
    const TWordArray& ColumnTypes() const { return *FColumnTypes; }
    const TTableDataRows& Data() const { return FData; }
    const TTableDataRows& Sorted() const { return FSorted; }

    // A row of empty values, appended to Data.
    TTableDataRow* AddRow();
    TTableDataRow* GetItem(int32_t Index) const;
    QString GetColName(int32_t Index) const;
    std::shared_ptr<IList<QString>> GetColumnNames() const;
    // Outside the columns raises Exception "Invalid column index".
    TVariantArray GetColumnValues(int32_t ColIndex) const;

    // Fills Sorted with the rows of Data ordered by the keys of SortOp.
    void ExecuteSort(const TSortOperation& SortOp);
    // Sorts Data itself with the callback.
    void Sort(const TSortCallback& SortCallback);
    // ToString of every row of Sorted or Data, one line each (CR LF).
    void Dump(const QString& Filename, bool UseSortedData) const;
    // Data stops owning its rows and hands them to the caller; the table
    // still lists them. Rows added later belong to the table again.
    std::vector<std::unique_ptr<TTableDataRow>> RelinquishOwnership();

private:
    friend class TTableDataRow;
    void SortRange(const TSortOperation& SortOp, int32_t KeyIndex, int32_t Lo, int32_t Hi);
    TTableDataRow* Adopt(std::unique_ptr<TTableDataRow> Row);

    std::shared_ptr<const TWordArray> FColumnTypes;
    TStringDynArray FColumnNames;
    TTableDataRows FData;
    TTableDataRows FSorted;
    std::vector<std::unique_ptr<TTableDataRow>> FOwned; // the rows of Data the table owns
};

} // namespace trv
