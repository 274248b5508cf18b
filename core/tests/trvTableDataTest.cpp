/*
 * Checks how a string grid is typed and turned into a table, and how the table stores, converts,
 * sorts, copies, dumps and hands over its rows. TStringGridInfo derives a type for each grid
 * column from its cells; TTableData::FromStringGrid yields a table with such types, and its rows
 * convert the values put into them. ExecuteSort fills a separate sorted view, whereas Sort with a
 * callback reorders the data itself. Rows returned by AddRow belong to the table until
 * RelinquishOwnership passes them on. The last test covers the variant comparison and conversion
 * functions on their own.
 */
#include "trvTableData.h"

#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"
#include "trvStringGridInfo.h"
#include "trvVariantUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace trv;
using coretest::MessageOf;

namespace {

// A grid of one fixed row and one fixed column whose data column 1 holds Cells.
std::unique_ptr<TStringGrid> GridWithColumn(const QStringList& Cells)
{
    auto Grid = std::make_unique<TStringGrid>();
    Grid->SetColCount(3);
    // One row more than the cells, for the heading; with no cells the grid consists of the heading
    // row alone.
    Grid->SetRowCount(static_cast<int32_t>(Cells.size()) + 1);
    Grid->SetCells(1, 0, "heading");
    for (int32_t r = 0; r < Cells.size(); ++r) {
        // Column 0 gets the zero-based number of the cell, so its text is one less than the grid
        // row.
        Grid->SetCells(0, r + 1, QString::number(r));
        Grid->SetCells(1, r + 1, Cells[r]);
        Grid->SetCells(2, r + 1, "7");
    }
    return Grid;
}

struct ColumnTypeCase
{
    QStringList Cells;
    uint16_t Type;
};

class StringGridColumnType : public ::testing::TestWithParam<ColumnTypeCase>
{
};

// The type climbs from integer over double to string and never falls back, so the order of the
// cells does not matter: "x" before "1" gives the same as after it.
TEST_P(StringGridColumnType, RisesToTheWidestCell)
{
    auto Grid = GridWithColumn(GetParam().Cells);
    TStringGridInfo Info(Grid.get());
    EXPECT_EQ(Info.GetColTypeAtIndex(1), GetParam().Type);
    // Column 0 holds numerals such as "0" and "1" but is still typed as text, because it is a
    // fixed column.
    EXPECT_EQ(Info.GetColTypeAtIndex(0), varString); // the fixed column
}

// An empty cell makes the whole column text, and so does a column without any data rows.
INSTANTIATE_TEST_SUITE_P(
    Table, StringGridColumnType,
    ::testing::Values(ColumnTypeCase{{"1", "2.5", "x"}, varString}, ColumnTypeCase{{"1", "2"}, varInteger},
                      ColumnTypeCase{{"1", "2.5"}, varDouble}, ColumnTypeCase{{"x", "1"}, varString},
                      ColumnTypeCase{{"2.5", "3"}, varDouble}, ColumnTypeCase{{"1", ""}, varString},
                      ColumnTypeCase{{}, varString}));

TEST(StringGridInfo, FiguresErrorsAndRows)
{
    EXPECT_EQ(MessageOf([] { TStringGridInfo Info(nullptr); }), "Grid object cannot be NULL");
    auto Grid = GridWithColumn({"1", "2.5"});
    TStringGridInfo Info(Grid.get());
    // Columns and rows are counted with the fixed ones, data columns and data rows without them.
    // The type array covers the fixed column too, so its indexes are grid columns.
    EXPECT_EQ(Info.NumColumns(), 3);
    EXPECT_EQ(Info.NumDataColumns(), 2);
    EXPECT_EQ(Info.NumRows(), 3);
    EXPECT_EQ(Info.FirstDataRow(), 1);
    EXPECT_EQ(Info.NumDataRows(), 2);
    TWordArray Types;
    Info.GetColumnTypesAsArray(Types);
    EXPECT_EQ(Types, (TWordArray{varString, varDouble, varInteger}));

    TVariantArray Row;
    // The index is a grid row that counts the heading: row 2 is the second data row, with "1" in
    // the fixed column, 2.5 and 7. The values arrive in the types of their columns, not as text.
    Info.GetRowDataAsArray(2, Row);
    ASSERT_EQ(Row.size(), 3u);
    EXPECT_EQ(Row[0], QVariant(QStringLiteral("1")));
    EXPECT_EQ(VarType(Row[1]), varDouble);
    EXPECT_EQ(Row[1].toDouble(), 2.5);
    EXPECT_EQ(VarType(Row[2]), varInteger);
    EXPECT_EQ(Row[2].toInt(), 7);

    // With three columns, 3 is the first index past the end.
    EXPECT_EQ(MessageOf<ERangeError>([&] { Info.GetColTypeAtIndex(3); }), "ColumnIndex is out of range");
    EXPECT_EQ(MessageOf([&] { Info.DiscoverColumnType(-1); }), "ColumnIndex is out of range");
}

// Under a decimal comma "2.5" is no longer a number and counts as text, so the separator must be
// set before a grid is examined. Integers are unaffected.
TEST(StringGridInfo, NumbersFollowTheProcessFormat)
{
    TFormatSettingsGuard Guard;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(TStringGridInfo::GetTypeOfValueString("2,5"), varDouble);
    EXPECT_EQ(TStringGridInfo::GetTypeOfValueString("2.5"), varString);
    EXPECT_EQ(TStringGridInfo::GetTypeOfValueString("-12"), varInteger);
}

// The table (integer, text) of the given rows.
std::unique_ptr<TTableData> IntTextTable(const std::vector<std::pair<int, QString>>& Rows)
{
    // Types and names are paired by position and must have the same length, or the constructor
    // throws.
    auto Table = std::make_unique<TTableData>(TWordArray{varInteger, varString}, TStringDynArray{"n", "s"});
    for (const auto& [N, S] : Rows)
        Table->AddRow()->Fill({N, S});
    return Table;
}

QStringList Texts(const TTableDataRows& Rows)
{
    // Rows are compared by their text, which keeps the expected orders below readable.
    QStringList Result;
    for (const TTableDataRow* Row : Rows)
        Result.append(Row->ToString());
    return Result;
}

// The first key puts 0 in front; the two rows with 1 are then ordered by the second key,
// descending, so c comes before a. Data() must keep the order of insertion.
TEST(TableData, ExecuteSortOrdersRunsByTheNextKey)
{
    auto Table = IntTextTable({{1, "a"}, {0, "b"}, {1, "c"}});
    TSortOperation SortOp;
    SortOp.Add(0, true);
    SortOp.Add(1, false);
    Table->ExecuteSort(SortOp);
    EXPECT_EQ(Texts(Table->Sorted()), (QStringList{"0 b", "1 c", "1 a"}));
    EXPECT_EQ(Texts(Table->Data()), (QStringList{"1 a", "0 b", "1 c"}));
}

// Descending by the first column puts the three rows with 2 in front. Among them the second column
// places 2 0 first, and the third separates 0.125 from 0.5.
TEST(TableData, ExecuteSortOverThreeKeysAndDescendingFirst)
{
    auto Table = std::make_unique<TTableData>(TWordArray{varInteger, varInteger, varDouble});
    const std::vector<TVariantArray> Rows{{2, 1, 0.5}, {1, 1, 0.25}, {2, 0, 1.0}, {2, 1, 0.125}, {1, 0, 2.0}};
    for (const auto& Values : Rows)
        Table->AddRow()->Fill(Values);
    TSortOperation SortOp;
    SortOp.Add(0, false);
    SortOp.Add(1, true);
    SortOp.Add(2, true);
    Table->ExecuteSort(SortOp);
    EXPECT_EQ(Texts(Table->Sorted()),
              (QStringList{"2 0 1.000", "2 1 0.125", "2 1 0.500", "1 0 2.000", "1 1 0.250"}));

    // The table has one column while the keys also name columns 1 and 2; without rows the sort
    // still ends with an empty result.
    TTableData Empty(TWordArray{varInteger});
    Empty.ExecuteSort(SortOp);
    EXPECT_TRUE(Empty.Sorted().empty());
}

TEST(TableData, SortOperationKeys)
{
    TSortOperation SortOp;
    SortOp.Add(2, true);
    // A column can be a key once. The refused call must leave the earlier key alone, so column 2
    // stays ascending and the count stays 1.
    EXPECT_EQ(MessageOf([&] { SortOp.Add(2, false); }), "Unable to sort the same column multiple times");
    ASSERT_NE(SortOp.GetOperationForColumnIndex(2), nullptr);
    EXPECT_TRUE(SortOp.GetOperationForColumnIndex(2)->OrderAscending);
    // A column without a key gives a null pointer, which callers have to test for.
    EXPECT_EQ(SortOp.GetOperationForColumnIndex(0), nullptr);
    EXPECT_EQ(SortOp.Count(), 1);
}

TEST(TableData, CallbackSortReordersData)
{
    auto Table = IntTextTable({{3, "x"}, {1, "y"}, {2, "z"}});
    // The callback returns a negative number, zero or a positive one: for 1 against 3 it gives -2,
    // so 1 goes first. Here Data() itself changes its order.
    Table->Sort([](const TTableDataRow* L, const TTableDataRow* R) {
        return L->FieldAsInteger(0) - R->FieldAsInteger(0);
    });
    EXPECT_EQ(Texts(Table->Data()), (QStringList{"1 y", "2 z", "3 x"}));
}

TEST(TableData, CreationAndColumns)
{
    EXPECT_EQ(MessageOf([] { TTableData T(TWordArray{varInteger}, TStringDynArray{}); }),
              "Array length of column types does not match array length of column names in TableData()");
    // The cast selects the constructor that copies from a table pointer, which must refuse null.
    EXPECT_EQ(MessageOf<EArgumentException>([] { TTableData T(static_cast<const TTableData*>(nullptr)); }),
              "Source cannot be null");
    TTableData Table(TWordArray{varInteger, varDouble, varString});
    EXPECT_EQ(Table.GetColumnNames()->ToArray(), (std::vector<QString>{"Col0", "Col1", "Col2"}));
    EXPECT_EQ(Table.GetColName(1), "Col1");
    Table.AddRow()->Fill({1, 2.5, "a"});
    Table.AddRow()->Fill({2, 3.5, "b"});
    EXPECT_EQ(Table.GetColumnValues(1), (TVariantArray{2.5, 3.5}));
    EXPECT_EQ(MessageOf([&] { Table.GetColumnValues(3); }), "Invalid column index");
    EXPECT_EQ(MessageOf([&] { Table.GetItem(2); }), "Argument out of range");
}

// Changing a row of the copy must not reach the source, so rows are duplicated and not shared.
// Column names are carried over as well.
TEST(TableData, CopiesAreIndependent)
{
    auto Source = IntTextTable({{1, "a"}});
    TTableData Copy(Source.get());
    Copy.GetItem(0)->SetField(0, 9);
    EXPECT_EQ(Source->GetItem(0)->FieldAsInteger(0), 1);
    EXPECT_EQ(Copy.GetItem(0)->FieldAsInteger(0), 9);
    EXPECT_EQ(Copy.GetColName(1), "s");
}

TEST(TableDataRow, FieldsConvertToTheColumnType)
{
    TTableData Table(TWordArray{varInteger, varDouble, varString, varSingle});
    TTableDataRow* Row = Table.AddRow();
    // Each value arrives in another type than its column: text becomes an integer, an integer a
    // double, a double text, and a double a single.
    Row->Fill({"12", 3, 4.25, 0.1});
    EXPECT_EQ(VarType(Row->GetField(0)), varInteger);
    EXPECT_EQ(Row->GetField(0).toInt(), 12);
    EXPECT_EQ(VarType(Row->GetField(1)), varDouble);
    EXPECT_EQ(Row->GetField(2), QVariant(QStringLiteral("4.25")));
    EXPECT_EQ(Row->FieldAsSingle(3), 0.1f);
    EXPECT_EQ(Row->FieldAsFloat(1), 3.0);
    EXPECT_EQ(Row->FieldAsString(2), "4.25");
    // Floating point fields are written with three decimals, while the text field keeps its
    // "4.25".
    EXPECT_EQ(Row->ToString(), "12 3.000 4.25 0.100");
    EXPECT_EQ(Row->GetFields(1, 2), (TVariantArray{3.0, QStringLiteral("4.25")}));
    EXPECT_EQ(Row->FieldRange(0, 1), Row->GetFields(0, 1));
    EXPECT_EQ(Row->ToList()->Count(), 4);
    EXPECT_THROW(Row->SetField(0, "twelve"), EConvertError);
    EXPECT_EQ(MessageOf([&] { Row->GetFields(3, 2); }), "Argument out of range");
    EXPECT_EQ(MessageOf([&] { Row->Fill({1, 2, 3, 4, 5}); }), "Argument out of range");
    // Both refused calls above must leave the row as it was. Fill with five values for four
    // columns may not store the leading 1 before it notices the excess.
    EXPECT_EQ(Row->GetField(0).toInt(), 12);
}

// The three decimals follow the process separator, and 2.0005 comes out as 2,000. Booleans are
// written as words, not as numbers.
TEST(TableDataRow, FloatTextsFollowTheProcessFormat)
{
    TFormatSettingsGuard Guard;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    TTableData Table(TWordArray{varDouble, varBoolean});
    TTableDataRow* Row = Table.AddRow();
    Row->Fill({2.0005, true});
    EXPECT_EQ(Row->ToString(), "2,000 True");
}

TEST(TableData, FromStringGridAndDump)
{
    auto Grid = GridWithColumn({"1.5", "x"});
    auto Table = TTableData::FromStringGrid(Grid.get());
    // The heading row gives no data row, and the fixed column becomes column 0 of the table. One
    // "x" is enough to make column 1 text, so "1.5" keeps its spelling.
    EXPECT_EQ(Table->ColumnTypes(), (TWordArray{varString, varString, varInteger}));
    EXPECT_EQ(Texts(Table->Data()), (QStringList{"0 1.5 7", "1 x 7"}));

    QTemporaryDir Dir;
    TSortOperation SortOp;
    SortOp.Add(1, false);
    // Has to run before the dump with true, which writes the sorted view; false writes the data in
    // its own order.
    Table->ExecuteSort(SortOp);
    Table->Dump(Dir.filePath("sorted.txt"), true);
    Table->Dump(Dir.filePath("data.txt"), false);
    // Declared after Dir and therefore destroyed before it, so the files are closed when the
    // temporary folder is removed.
    QFile Sorted(Dir.filePath("sorted.txt")), Data(Dir.filePath("data.txt"));
    // Opened without the Text flag, so the CR LF pairs that end the lines, the last one included,
    // reach the comparison unchanged.
    ASSERT_TRUE(Sorted.open(QIODevice::ReadOnly));
    ASSERT_TRUE(Data.open(QIODevice::ReadOnly));
    EXPECT_EQ(Sorted.readAll(), QByteArray("1 x 7\r\n0 1.5 7\r\n"));
    EXPECT_EQ(Data.readAll(), QByteArray("0 1.5 7\r\n1 x 7\r\n"));
}

TEST(TableData, RelinquishedRowsOutliveTheTable)
{
    // Declared outside the block so that the rows live on after the table is destroyed.
    std::vector<std::unique_ptr<TTableDataRow>> Rows;
    {
        auto Table = IntTextTable({{1, "a"}, {2, "b"}});
        Rows = Table->RelinquishOwnership();
        // Handing over ownership does not empty the table: it still counts both rows. A second
        // call gives out just the row added since.
        EXPECT_EQ(Table->Count(), 2);
        Table->AddRow(); // belongs to the table
        EXPECT_TRUE(Table->RelinquishOwnership().size() == 1);
    }
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[1]->ToString(), "2 b");
    // The text is still converted to an integer, so a row has to know its column types without the
    // table.
    Rows[1]->SetField(0, "5");
    EXPECT_EQ(Rows[1]->FieldAsInteger(0), 5);
}

TEST(VariantUtils, ComparisonAndConversion)
{
    EXPECT_EQ(VarCompareValue(1, 1.0), 0);
    EXPECT_EQ(VarCompareValue(2, 1.5), 1);
    // An empty variant sorts below a value, and null and empty compare as equal.
    EXPECT_EQ(VarCompareValue(QVariant(), 0), -1);
    EXPECT_EQ(VarCompareValue(VarNull(), QVariant()), 0);
    EXPECT_EQ(VarCompareValue(QStringLiteral("b"), QStringLiteral("a")), 1);
    // Text against a number is compared by value: 10 is above 9, though as text "10" would sort
    // before "9". Text that is no number throws instead of being ranked.
    EXPECT_EQ(VarCompareValue(QStringLiteral("10"), 9), 1);
    EXPECT_THROW(VarCompareValue(QStringLiteral("x"), 9), EConvertError);
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(VarToInt64(2.5), 2);
    EXPECT_EQ(VarToInt64(3.5), 4);
    EXPECT_EQ(VarToInt64(QStringLiteral("-7")), -7);
    EXPECT_EQ(MessageOf<EConvertError>([] { VarToDouble(VarNull()); }),
              "Could not convert variant of type (Null) into type (Double)");
    // 300 lies outside the byte range of 0 to 255 and must throw, not wrap around to 44.
    EXPECT_THROW(VarAsType(300, varByte), EConvertError);
    EXPECT_EQ(VarAsType(QStringLiteral("true"), varBoolean), QVariant(true));
    EXPECT_EQ(VarToStr(0.5), "0.5");
    EXPECT_EQ(FloatToFixed(2.5, 2), "2.50");
}

} // namespace
