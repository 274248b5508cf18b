/*
 * Stores a table of long double values as heap-allocated rows that all point to one column list
 * owned by the grid. A row is sized and filled with defaults from that list when it is built, and
 * later asks the list for names and number kinds, so columns belong in place before rows are
 * added. Access by index is range-checked, and access by name first turns the name into an index.
 * When filtering, transforming or dropping columns yields a new grid, it gets copied columns first
 * and then rows built over those copies, so the two grids share no storage.
 */
#include "trvNumberGrid.h"

#include "trvList.h"
#include "trvSafeTextFile.h"
#include "trvSysUtils.h"

#include <cmath>

namespace trv {

namespace {

// Valid indexes run from 0 to Count - 1: with three entries 2 passes and 3 raises, and an empty
// list refuses every index. Callers index straight into a vector afterwards and rely on this
// check.
void CheckListIndex(int32_t Index, int32_t Count)
{
    if (Index < 0 || Index >= Count)
        RaiseListIndexError();
}

} // namespace

// ---------------------------------------------------------------------------

TColumn::TColumn(const QString& Name, TColumnType ColumnType, long double DefaultValue)
    : FName(Name), FColumnType(ColumnType), FDefaultValue(DefaultValue)
{}

bool TColumn::NameIs(const QString& Name) const
{
    return FName == Name;
}

bool TColumn::NameIs(const TStringDynArray& Names) const
{
    return IsIn(FName, Names);
}

// ---------------------------------------------------------------------------

TColumns::TColumns(const TColumns& Source)
{
    // Order is kept, so a column index means the same in the source and in the copy.
    for (const auto& Column : Source.FItems)
        Add(*Column);
}

TColumn& TColumns::Items(int32_t Index) const
{
    CheckListIndex(Index, Count());
    return *FItems[Index];
}

TColumn& TColumns::AddColumn(const QString& Name, TColumnType ColumnType)
{
    return Add(TColumn(Name, ColumnType));
}

TColumn& TColumns::Add(const TColumn& Column)
{
    // Each column has its own allocation, so references and pointers handed out earlier survive
    // growth of the vector.
    FItems.push_back(std::make_unique<TColumn>(Column));
    return *FItems.back();
}

// The returned pointers are borrowed: the list keeps ownership and they end with it.
std::vector<TColumn*> TColumns::AddIntColumns(const TStringDynArray& Names)
{
    std::vector<TColumn*> Added;
    for (const QString& Name : Names)
        Added.push_back(&AddColumn(Name, ctInt));
    return Added;
}

std::vector<TColumn*> TColumns::AddFloatColumns(const TStringDynArray& Names)
{
    std::vector<TColumn*> Added;
    for (const QString& Name : Names)
        Added.push_back(&AddColumn(Name, ctFloat));
    return Added;
}

int32_t TColumns::IndexOf(const QString& ColName) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[i]->NameIs(ColName))
            return i;
    return -1;
}

bool TColumns::Contains(const QString& ColName) const
{
    return IndexOf(ColName) >= 0;
}

TStringDynArray TColumns::ToColumnNameArray() const
{
    TStringDynArray Names;
    Names.reserve(FItems.size());
    for (const auto& Column : FItems)
        Names.push_back(Column->Name());
    return Names;
}

// ---------------------------------------------------------------------------

TRow::TRow(const TColumns& Columns) : FColumns(&Columns)
{
    CreateDefaultValues();
}

TRow::TRow(const TColumns& Columns, const TExtendedArray& Values) : TRow(Columns)
{
    // The delegated constructor has already sized FValues, which SetValues needs for its length
    // check. A mismatch throws out of the constructor, so no row comes into being.
    SetValues(Values);
}

TRow::TRow(const TColumns& Columns, const TRow& Source) : TRow(Columns)
{
    // Values are matched by position, not by name. A three-value source in a five-column row fills
    // 0 to 2 and leaves 3 and 4 at their defaults; a wider source would make the copy run past the
    // end of FValues.
    if (Source.Count() > Count())
        RaiseListIndexError();
    std::copy(Source.FValues.begin(), Source.FValues.end(), FValues.begin());
}

void TRow::CheckIndex(int32_t Index) const
{
    CheckListIndex(Index, Count());
}

long double TRow::GetValue(int32_t Index) const
{
    CheckIndex(Index);
    return FValues[Index];
}

void TRow::SetValue(int32_t Index, long double Value)
{
    CheckIndex(Index);
    FValues[Index] = Value;
}

int64_t TRow::GetValueAsInt(int32_t Index) const
{
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const long double Rounded = std::nearbyint(GetValue(Index));
    // 2^63 is exact in long double; anything at or beyond it has no int64.
    constexpr long double Limit = 9223372036854775808.0L;
    // The range test is negated as a whole so that NaN, which fails both comparisons, also ends in
    // the throw. -2^63 itself is accepted.
    if (!(Rounded >= -Limit && Rounded < Limit))
        throw EConvertError(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(Rounded);
}

QString TRow::GetValueAsString(int32_t Index) const
{
    // Only the text is rounded: 2.5 in an integer column is written as 2 and stays 2.5 in the row.
    // NaN in such a column throws here.
    if (GetColumnType(Index) == ctInt)
        return QString::number(GetValueAsInt(Index));
    return FloatToStr(static_cast<double>(GetValue(Index)), QLatin1Char('.'));
}

// Each call scans the column names from the front; a loop over many rows does less work by finding
// the index once and using GetValue.
int32_t TRow::ColumnIndexOf(const QString& ColName) const
{
    const int32_t Index = FColumns->IndexOf(ColName);
    if (Index < 0)
        throw Exception(QStringLiteral("The column \"") + ColName +
                        QStringLiteral("\" is not present in the data set"));
    return Index;
}

long double TRow::GetValueByColName(const QString& ColName) const
{
    return GetValue(ColumnIndexOf(ColName));
}

void TRow::SetValueByColName(const QString& ColName, long double Value)
{
    SetValue(ColumnIndexOf(ColName), Value);
}

TExtendedArray TRow::GetValuesAtIndexes(const TIntegerArray& Indexes) const
{
    TExtendedArray Result;
    Result.reserve(Indexes.size());
    for (const int32_t Index : Indexes)
        Result.push_back(GetValue(Index));
    return Result;
}

void TRow::SetValues(const TExtendedArray& Values)
{
    if (Values.size() != FValues.size())
        throw Exception(QStringLiteral("Number of values does not match number of columns"));
    FValues = Values;
}

TColumnType TRow::GetColumnType(int32_t Index) const
{
    CheckIndex(Index);
    return FColumns->Items(Index).ColumnType();
}

void TRow::CreateDefaultValues()
{
    // The size is taken from the column list at this moment, so calling this after columns were
    // added also widens the row. All earlier values are overwritten.
    FValues.resize(FColumns->Count());
    for (int32_t i = 0; i < FColumns->Count(); ++i)
        FValues[i] = FColumns->Items(i).DefaultValue();
}

// ---------------------------------------------------------------------------

TRows::TRows(const TColumns& Columns, const TRows& Source) : FColumns(&Columns)
{
    // Rows are rebuilt over this object's columns, because a plain copy would keep pointing to the
    // columns of Source.
    for (const auto& Row : Source.FItems)
        Add(std::make_unique<TRow>(*FColumns, *Row));
}

TRow& TRows::Items(int32_t Index) const
{
    CheckListIndex(Index, Count());
    return *FItems[Index];
}

TRow& TRows::AddRow()
{
    return Add(std::make_unique<TRow>(*FColumns));
}

// Takes ownership of the row but does not compare its column list with FColumns, so the caller
// must build it over the same list.
TRow& TRows::Add(std::unique_ptr<TRow> Row)
{
    FItems.push_back(std::move(Row));
    return *FItems.back();
}

void TRows::AddRowsViaCopy(const std::vector<TRow*>& Rows)
{
    // The pointers must not be null. The rows may come from another grid, provided they are no
    // wider than these columns.
    for (const TRow* Row : Rows)
        Add(std::make_unique<TRow>(*FColumns, *Row));
}

// ---------------------------------------------------------------------------

TNumberGrid::TNumberGrid() : FColumns(std::make_unique<TColumns>()), FRows(std::make_unique<TRows>(*FColumns))
{}

TNumberGrid::TNumberGrid(INumberGrid& Source, bool PopulateRows)
    : FColumns(std::make_unique<TColumns>(Source.GetColumns())), FRows(std::make_unique<TRows>(*FColumns))
{
    // FColumns is declared before FRows and so is complete when the rows take its address. The
    // loop stays below the source's count, so GetRow appends nothing there.
    if (PopulateRows)
        for (int32_t i = 0; i < Source.GetCount(); ++i)
            FRows->Add(std::make_unique<TRow>(*FColumns, Source.GetRow(i)));
}

TNumberGrid::~TNumberGrid()
{
    // The rows borrow the columns: they go first.
    FRows.reset();
    FColumns.reset();
}

TRow& TNumberGrid::GetRow(int32_t Index)
{
    if (Index < 0)
        RaiseListIndexError();
    // With two rows and Index 4, three default rows are appended and the last is returned. Even a
    // mere read past the end therefore lengthens the grid.
    while (FRows->Count() <= Index)
        FRows->AddRow();
    return FRows->Items(Index);
}

void TNumberGrid::AddArrayToRow(const TExtendedArray& Values, int32_t RowIndex, int32_t FirstColumnIndex)
{
    // Tested before GetRow, which may append rows. With four columns, three values starting at
    // column 2 would need five and are refused; the 64-bit sum cannot wrap for a large first
    // index.
    if (FirstColumnIndex < 0 || int64_t(FirstColumnIndex) + int64_t(Values.size()) > FColumns->Count())
        RaiseListIndexError();
    TRow& Row = GetRow(RowIndex);
    for (size_t k = 0; k < Values.size(); ++k)
        Row.SetValue(FirstColumnIndex + static_cast<int32_t>(k), Values[k]);
}

TRow& TNumberGrid::AddRow()
{
    return FRows->AddRow();
}

TRow& TNumberGrid::AddRow(const TExtendedArray& Values)
{
    // Made complete before it joins the grid, so a refused row leaves nothing behind.
    return FRows->Add(std::make_unique<TRow>(*FColumns, Values));
}

INumberGridPtr TNumberGrid::RemoveColumns(const TStringDynArray& Names)
{
    // shared_from_this requires the grid to be owned by a shared_ptr, as the factory creates it;
    // SaveCsv, Where and Select depend on this too.
    if (Names.empty())
        return shared_from_this();
    // Holds the kept indexes in ascending order: removing B from A, B, C leaves 0 and 2. Columns
    // sharing a listed name are all dropped.
    TIntegerArray Remaining;
    for (int32_t i = 0; i < FColumns->Count(); ++i)
        if (!FColumns->Items(i).NameIs(Names))
            Remaining.push_back(i);
    if (static_cast<int32_t>(Remaining.size()) == FColumns->Count())
        return shared_from_this();

    auto Result = std::make_shared<TNumberGrid>();
    // With every column gone the result has no rows either, whatever the row count was.
    if (Remaining.empty())
        return Result;
    // Columns must go in before rows, since AddRow sizes each row from them and SetValues then
    // demands exactly as many values as there are in Remaining.
    for (const int32_t Index : Remaining)
        Result->FColumns->Add(FColumns->Items(Index));
    for (int32_t i = 0; i < FRows->Count(); ++i)
        Result->AddRow().SetValues(FRows->Items(i).GetValuesAtIndexes(Remaining));
    return Result;
}

INumberGridPtr TNumberGrid::SaveCsv(const QString& FileName)
{
    QStringList Lines;
    QString Line;
    for (const QString& Name : FColumns->ToColumnNameArray())
        Line += Name + QLatin1Char(',');
    Lines.append(Line);
    for (int32_t r = 0; r < FRows->Count(); ++r) {
        const TRow& Row = FRows->Items(r);
        Line.clear();
        for (int32_t c = 0; c < Row.Count(); ++c)
            Line += Row.GetValueAsString(c) + QLatin1Char(',');
        Lines.append(Line);
    }
    // All text is built before this call, so a value that cannot be converted throws before any
    // writing starts.
    SaveLinesToFile(FileName, Lines);
    return shared_from_this();
}

INumberGridPtr TNumberGrid::Where(const TNumberGridValueCallback& Func)
{
    const INumberGridPtr Self = shared_from_this();
    // Copies the columns only; the rows are added one at a time below.
    auto Result = std::make_shared<TNumberGrid>(*this, false);
    for (int32_t i = 0; i < FRows->Count(); ++i) {
        TRow& Row = FRows->Items(i);
        // Func receives the source row itself, and the copy is taken after it returns, so a change
        // it makes to Row shows in both grids.
        if (Func(Self, Row, i))
            Result->FRows->Add(std::make_unique<TRow>(*Result->FColumns, Row));
    }
    return Result;
}

INumberGridPtr TNumberGrid::Select(const TNumberGridSelectCallback& Func)
{
    const INumberGridPtr Self = shared_from_this();
    auto Result = std::make_shared<TNumberGrid>(*this, false);
    const INumberGridPtr ResultIntf = Result;
    for (int32_t i = 0; i < FRows->Count(); ++i) {
        TRow& Row = FRows->Items(i);
        // The new row starts as a copy, is edited by Func and joins the result only afterwards.
        // While Func runs, the result holds just the rows finished earlier.
        auto NewRow = std::make_unique<TRow>(*Result->FColumns, Row);
        Func(Self, ResultIntf, Row, *NewRow, i);
        Result->FRows->Add(std::move(NewRow));
    }
    return Result;
}

std::unique_ptr<TFloatArray> TNumberGrid::GetColumnAsFloatArray(int32_t Index)
{
    auto Result = std::make_unique<TFloatArray>(FRows->Count());
    // Base 0 makes the array index equal to the row index used in the loop.
    Result->SetBase(0);
    // Index is checked by GetValue for each row, so a grid without rows gives an empty array for
    // any Index. Values are narrowed from long double to float.
    for (int32_t i = 0; i < FRows->Count(); ++i)
        Result->WriteFloat(i, static_cast<float>(FRows->Items(i).GetValue(Index)));
    return Result;
}

std::unique_ptr<TFloatArray> TNumberGrid::GetColumnAsFloatArray(const QString& Name)
{
    const int32_t Index = FColumns->IndexOf(Name);
    if (Index < 0)
        return nullptr;
    return GetColumnAsFloatArray(Index);
}

// ---------------------------------------------------------------------------

INumberGridPtr TNumberGridFactory::GetObject()
{
    return std::make_shared<TNumberGrid>();
}

INumberGridPtr TNumberGridFactory::GetObject(const INumberGridPtr& Source, bool PopulateRows)
{
    // Source is dereferenced at once and must not be null.
    return std::make_shared<TNumberGrid>(*Source, PopulateRows);
}

bool IsIn(const QString& Str, const TStringDynArray& Values)
{
    return std::find(Values.begin(), Values.end(), Str) != Values.end();
}

} // namespace trv
