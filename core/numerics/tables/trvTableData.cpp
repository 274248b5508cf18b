/*
 * Keeps typed rows in insertion order and builds a separate sorted view of the same row objects.
 * Values enter a row through a setter that converts them to the column's type, whether they come
 * from a caller, another row or a string grid. The table holds raw row pointers for its two lists
 * and a parallel list of owning pointers, which can be handed over to the caller. The sorted view
 * is filled by the multi-key sort and is not updated when rows are added, so that sort has to run
 * again after changes; the callback sort reorders the main list instead.
 */
#include "trvTableData.h"

#include "trvSafeTextFile.h"
#include "trvSmartArray.h"
#include "trvStringGridInfo.h"
#include "trvSysUtils.h"
#include "trvVariantUtils.h"

#include <algorithm>
#include <utility>

namespace trv {

TTableDataRow::TTableDataRow(const TTableData& TableData)
    : FValues(TableData.ColCount()), FTableData(&TableData), FColumnTypes(TableData.FColumnTypes)
{}

TTableDataRow::TTableDataRow(const TTableData& TableData, const TTableDataRow& Row) : TTableDataRow(TableData)
{
    // Copying goes through Fill, so values are converted where this table's types differ, and a
    // source row with more fields than this table is refused.
    Fill(Row.FValues);
}

void TTableDataRow::CheckIndex(int32_t Index) const
{
    if (Index < 0 || Index >= FieldCount())
        RaiseListIndexError();
}

QVariant TTableDataRow::GetField(int32_t Index) const
{
    CheckIndex(Index);
    return FValues[Index];
}

void TTableDataRow::SetField(int32_t Index, const QVariant& Value)
{
    CheckIndex(Index);
    const uint16_t Type = (*FColumnTypes)[Index];
    // A value already of the column's type is stored as it is; otherwise a failed conversion
    // throws before the assignment, so the old value stays.
    FValues[Index] = VarType(Value) == Type ? Value : VarAsType(Value, Type);
}

void TTableDataRow::Fill(const TVariantArray& Values)
{
    // The length is checked before the loop, but a conversion that fails midway leaves the earlier
    // fields already overwritten. Fewer values than columns leave the remaining fields untouched.
    if (static_cast<int64_t>(Values.size()) > FieldCount())
        RaiseListIndexError();
    for (size_t i = 0; i < Values.size(); ++i)
        SetField(static_cast<int32_t>(i), Values[i]);
}

double TTableDataRow::FieldAsFloat(int32_t Index) const
{
    return VarToDouble(GetField(Index));
}

float TTableDataRow::FieldAsSingle(int32_t Index) const
{
    return static_cast<float>(FieldAsFloat(Index));
}

int32_t TTableDataRow::FieldAsInteger(int32_t Index) const
{
    return VarAsType(GetField(Index), varInteger).toInt();
}

QString TTableDataRow::FieldAsString(int32_t Index) const
{
    const QVariant Value = GetField(Index);
    if (!VarIsFloat(Value))
        return VarToStr(Value);
    return FloatToFixed(static_cast<float>(Value.toDouble()), 3);
}

TVariantArray TTableDataRow::GetFields(int32_t StartIndex, int32_t Count) const
{
    // The sum is taken in 64 bits: StartIndex 2 with Count 2147483647 would overflow 32 bits and
    // could slip past the check. A Count of 0 is allowed, even at the very end.
    if (Count < 0 || StartIndex < 0 || int64_t(StartIndex) + Count > FieldCount())
        RaiseListIndexError();
    return TVariantArray(FValues.begin() + StartIndex, FValues.begin() + StartIndex + Count);
}

std::shared_ptr<IList<QVariant>> TTableDataRow::ToList() const
{
    return TInterfacedList<QVariant>::CreateFromArray(FValues);
}

QString TTableDataRow::ToString() const
{
    QStringList Fields;
    for (int32_t i = 0; i < FieldCount(); ++i)
        Fields.append(FieldAsString(i));
    return Fields.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------

TSortField& TSortOperation::Add(int32_t ColumnIndex, bool OrderAscending)
{
    if (GetOperationForColumnIndex(ColumnIndex))
        throw Exception(QStringLiteral("Unable to sort the same column multiple times"));
    FItems.push_back(std::make_unique<TSortField>(ColumnIndex, OrderAscending));
    // Each key lives in its own heap object, so the returned reference stays valid when the vector
    // grows.
    return *FItems.back();
}

TSortField* TSortOperation::GetOperationForColumnIndex(int32_t ColumnIndex) const
{
    for (const auto& Field : FItems)
        if (Field->ColumnIndex == ColumnIndex)
            return Field.get();
    return nullptr;
}

TSortField& TSortOperation::Items(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError();
    return *FItems[Index];
}

// ---------------------------------------------------------------------------

TTableData::TTableData(const TWordArray& ColumnTypes, const TStringDynArray& ColumnNames)
    : FColumnTypes(std::make_shared<const TWordArray>(ColumnTypes)), FColumnNames(ColumnNames)
{
    // Equal lengths let GetColName check an index against the type count and then use it on the
    // names.
    if (ColumnTypes.size() != ColumnNames.size())
        throw Exception(QStringLiteral(
            "Array length of column types does not match array length of column names in TableData()"));
}

TTableData::TTableData(const TWordArray& ColumnTypes)
    : FColumnTypes(std::make_shared<const TWordArray>(ColumnTypes))
{
    for (size_t i = 0; i < ColumnTypes.size(); ++i)
        FColumnNames.push_back(QString::asprintf("Col%d", static_cast<int>(i)));
}

TTableData::TTableData(const TTableData* Source)
{
    if (!Source)
        throw EArgumentException(QStringLiteral("Source cannot be null"));
    // The type array is shared rather than copied, which works because it is const. It must be set
    // before the loop, since every new row reads its field count and types from this table.
    FColumnTypes = Source->FColumnTypes;
    FColumnNames = Source->FColumnNames;
    for (const TTableDataRow* Row : Source->FData)
        Adopt(std::make_unique<TTableDataRow>(*this, *Row));
}

std::unique_ptr<TTableData> TTableData::FromStringGrid(const TStringGrid* Grid)
{
    // A null grid is refused by this constructor, before any table is made.
    const TStringGridInfo Info(Grid);
    TWordArray Types;
    Info.GetColumnTypesAsArray(Types);
    auto Table = std::make_unique<TTableData>(Types);
    TVariantArray Values;
    for (int32_t r = Info.FirstDataRow(); r < Info.NumRows(); ++r) {
        Info.GetRowDataAsArray(r, Values);
        // Values holds one entry per grid column, heading columns included, and the table has the
        // same number of columns, so every field is filled.
        Table->AddRow()->Fill(Values);
    }
    return Table;
}

TTableDataRow* TTableData::AddRow()
{
    return Adopt(std::make_unique<TTableDataRow>(*this));
}

TTableDataRow* TTableData::Adopt(std::unique_ptr<TTableDataRow> Row)
{
    // The raw pointer is taken before the move empties Row; the row object itself stays at the
    // same address.
    FData.push_back(Row.get());
    FOwned.push_back(std::move(Row));
    return FData.back();
}

TTableDataRow* TTableData::GetItem(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError();
    return FData[Index];
}

QString TTableData::GetColName(int32_t Index) const
{
    if (Index < 0 || Index >= ColCount())
        RaiseListIndexError();
    return FColumnNames[Index];
}

std::shared_ptr<IList<QString>> TTableData::GetColumnNames() const
{
    return TInterfacedList<QString>::CreateFromArray(FColumnNames);
}

TVariantArray TTableData::GetColumnValues(int32_t ColIndex) const
{
    if (ColIndex < 0 || ColIndex >= ColCount())
        throw Exception(QStringLiteral("Invalid column index"));
    TVariantArray Values;
    Values.reserve(FData.size());
    for (const TTableDataRow* Row : FData)
        Values.push_back(Row->GetField(ColIndex));
    return Values;
}

void TTableData::ExecuteSort(const TSortOperation& SortOp)
{
    // The view starts in Data order and stays so when there are no keys. It shares the row
    // objects, so a later field change shows in both lists but does not move the row.
    FSorted = FData;
    if (FSorted.empty() || SortOp.Count() == 0)
        return;
    SortRange(SortOp, 0, 0, Count() - 1);
}

// Orders Sorted[Lo..Hi] by key KeyIndex, then every run of equal values in
// that key's column by the next key.
void TTableData::SortRange(const TSortOperation& SortOp, int32_t KeyIndex, int32_t Lo, int32_t Hi)
{
    // Ranges of one row need no ordering, which also ends the recursion for values that occur
    // once.
    const int32_t N = Hi - Lo + 1;
    if (N <= 1)
        return;
    const TSortField& Key = SortOp.Items(KeyIndex);
    TSmartArray Values(N);
    for (int32_t i = 0; i < N; ++i)
        Values.SetData(i, FSorted[Lo + i]->GetField(Key.ColumnIndex));
    Values.Sort();
    // The rows are copied out first because the loop below overwrites the very slots it would
    // otherwise read from.
    const TTableDataRows Range(FSorted.begin() + Lo, FSorted.begin() + Hi + 1);
    // The sort map leads from a sorted position back to the row's place in the range, and
    // descending order reads it from the end. Values 5, 1, 3 give the map 1, 2, 0; descending, i =
    // 0 reads entry 2, which is 0, the row holding 5.
    for (int32_t i = 0; i < N; ++i)
        FSorted[Lo + i] = Range[Values.GetSortMapValue(Key.OrderAscending ? i : N - 1 - i)];

    if (KeyIndex + 1 >= SortOp.Count())
        return;
    // Only rows equal in this key may be reordered by the next one. With values A, A, B from
    // position 0, the change at i = 2 sorts 0..1 by the next key and starts a new run at 2. The
    // nested call touches only rows before i, so the scan ahead is not disturbed.
    int32_t RunStart = Lo;
    QVariant RunValue = FSorted[Lo]->GetField(Key.ColumnIndex);
    for (int32_t i = Lo + 1; i <= Hi; ++i) {
        const QVariant Value = FSorted[i]->GetField(Key.ColumnIndex);
        if (VarCompareValue(Value, RunValue) != 0) {
            SortRange(SortOp, KeyIndex + 1, RunStart, i - 1);
            RunStart = i;
            RunValue = Value;
        }
    }
    // The last run has no differing value after it to close it, so it is handled here.
    SortRange(SortOp, KeyIndex + 1, RunStart, Hi);
}

void TTableData::Sort(const TSortCallback& SortCallback)
{
    const TTableDataComparer Comparer(SortCallback);
    // A stable sort: a callback that is not a strict order cannot make it
    // read outside the list.
    std::stable_sort(FData.begin(), FData.end(), [&](const TTableDataRow* Left, const TTableDataRow* Right) {
        // Only a negative result counts as "before"; with 0 for equal rows, these keep their
        // present order.
        return Comparer.Compare(Left, Right) < 0;
    });
}

void TTableData::Dump(const QString& Filename, bool UseSortedData) const
{
    QStringList Lines;
    // With UseSortedData set, the output has no rows until ExecuteSort has filled the view.
    for (const TTableDataRow* Row : UseSortedData ? FSorted : FData)
        Lines.append(Row->ToString());
    SaveLinesToFile(Filename, Lines, QStringConverter::System);
}

std::vector<std::unique_ptr<TTableDataRow>> TTableData::RelinquishOwnership()
{
    // The exchange leaves an empty owner list ready for rows added later. Both views keep their
    // pointers to the released rows, so the caller must keep those rows alive for as long as the
    // table is used to reach them.
    return std::exchange(FOwned, {});
}

} // namespace trv
