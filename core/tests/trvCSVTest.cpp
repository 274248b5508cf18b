/*
 * Covers reading and writing delimited text, plus three small text containers: a key and value
 * reader, a list searched like folder paths and a list walked line by line. The CSV tests go from
 * guessing the delimiter and splitting one line up to a reader that holds all lines and checks its
 * columns. Tables of cases drive the line level, while the reader and the containers are stepped
 * through by hand, so within those tests the order of calls matters.
 */
#include "trvCSV.h"
#include "CoreSvcTestHelpers.h"
#include "trvIndexedStringList.h"
#include "trvIteratedStringList.h"
#include "trvSemicolonValueReader.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace trv;
using coretest::MessageOf;
using coretest::WriteBytes;

namespace {

struct DelimCase
{
    // The name becomes part of the test's name, so it may hold only letters, digits and
    // underscores and has to be unique within its table.
    const char* Name;
    QString Text;
    QChar Delim;
};

class CSVDelim : public ::testing::TestWithParam<DelimCase>
{
};

struct LineCase
{
    const char* Name;
    QString Line;
    TStringDynArray Values;
};

class CSVLine : public ::testing::TestWithParam<LineCase>
{
};

} // namespace

TEST_P(CSVDelim, GuessesTheDelimiter)
{
    EXPECT_EQ(GetCSVDelim(GetParam().Text), GetParam().Delim);
}

// A blank counts only if there is neither a comma nor a tab; between those two the earlier one
// wins. Without a candidate the result is the null character.
INSTANTIATE_TEST_SUITE_P(Texts, CSVDelim,
                         ::testing::Values(DelimCase{"CommaWinsOverEarlierBlank", "a b,c", ','},
                                           DelimCase{"BlankOnly", "a b", ' '},
                                           DelimCase{"TabBeforeComma", "a\tb,c", '\t'},
                                           DelimCase{"CommaBeforeTab", "a,b\tc", ','},
                                           DelimCase{"None", "abc", QChar(0)},
                                           DelimCase{"Empty", "", QChar(0)}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(CSVLine, SplitsOneLine)
{
    EXPECT_EQ(ParseCSVLine(GetParam().Line, ','), GetParam().Values);
}

// A quote opens a quoted part only at the start of a value. In "a""b" the second quote closes that
// part, and what follows is plain text with its quotes kept, giving a"b". An empty value is kept
// between delimiters but dropped at the end of the line, unless it is quoted or followed by more.
INSTANTIATE_TEST_SUITE_P(
    Lines, CSVLine,
    ::testing::Values(LineCase{"EmptyValueKept", "a,,b", {"a", "", "b"}},
                      LineCase{"EmptyLastValueDropped", "a,b,", {"a", "b"}},
                      LineCase{"QuotedDelimiter", "\"x,y\",z", {"x,y", "z"}},
                      LineCase{"DoubledQuoteIsNoEscape", "\"a\"\"b\",c", {"a\"b\"", "c"}},
                      LineCase{"QuoteAfterTextIsText", "ab\"c,d", {"ab\"c", "d"}},
                      LineCase{"TextAfterClosingQuoteJoins", "\"a\"b,c", {"ab", "c"}},
                      LineCase{"BlanksStay", " a , b ", {" a ", " b "}},
                      LineCase{"EmptyQuotedValues", "\"n\",\"\",\"\",z", {"n", "", "", "z"}},
                      LineCase{"UnclosedQuoteRunsToTheEnd", "a,\"b,c", {"a", "b,c"}},
                      LineCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CSVWriting, QuotesValuesThatWouldSplitOrJoinCells)
{
    struct Case
    {
        QString Value;
        QString Written;
    };
    const Case Cases[] = {
        {"Auckland", "Auckland"},
        {"Auckland, NZ", "\"Auckland, NZ\""},
        {"1,5", "\"1,5\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"tab\tonly", "tab\tonly"},
        {"", ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(CSVQuotedValue(C.Value, ','), C.Written) << C.Value.toStdString();
    // Only the delimiter in use forces quotes: the tab needs them here, and the comma in the next
    // check does not.
    EXPECT_EQ(CSVQuotedValue("a\tb", '\t'), "\"a\tb\"");
    EXPECT_EQ(CSVQuotedValue("a,b", '\t'), "a,b");
}

TEST(CSVWriting, SpreadsheetTextNeverStartsAFormulaButKeepsNumbers)
{
    struct Case
    {
        QString Value;
        QString Written;
    };
    // A leading =, +, -, @, tab or carriage return gets an apostrophe in front, so that a
    // spreadsheet shows the cell as text. Signed numbers are exempt, including those with a
    // decimal comma or an exponent. A lone "-" is no number and gets the apostrophe, while a sign
    // further inside, as in a=b, does not matter.
    const Case Cases[] = {
        {"=SUM(A1:A3)", "'=SUM(A1:A3)"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"@SUM(1)", "'@SUM(1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "'\r=1"},
        {"-", "'-"},
        {"-1.5", "-1.5"},
        {"-1,5", "-1,5"},
        {"+2", "+2"},
        {"-.5", "-.5"},
        {"-1E5", "-1E5"},
        {"-2.5e-3", "-2.5e-3"},
        {"12.5", "12.5"},
        {"Auckland", "Auckland"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(CSVSpreadsheetText(C.Value), C.Written) << C.Value.toStdString();
}

TEST(CSVReader, EmptyTextHasNoLines)
{
    auto reader = TCSVReader::FromText("", ',');
    // Lines gives a null pointer when nothing was loaded, so callers have to test it before use.
    // Header can still be called and is empty.
    EXPECT_EQ(reader->Lines(), nullptr);
    EXPECT_TRUE(reader->Header().empty());
    EXPECT_EQ(MessageOf([&] { reader->CheckNumColumns(3, false); }), "One or more lines is required.");
    TIntegerArray indexes;
    EXPECT_EQ(MessageOf([&] { reader->GetColumnIndexes({"a"}, indexes); }), "One or more lines is required.");
}

TEST(CSVReader, HeaderIsTheFirstLineAndStaysInLines)
{
    TCSVReader reader(',');
    reader.LoadText("NAME,LAT,LON\r\nA,1,2\nB,3,4");
    // A second load appends. The first text has no line break at its end, yet C starts a line of
    // its own, which makes four lines with the header.
    reader.LoadText("C,5,6");
    ASSERT_NE(reader.Lines(), nullptr);
    EXPECT_EQ(reader.Header(), (TStringDynArray{"NAME", "LAT", "LON"}));
    ASSERT_EQ(reader.Lines()->size(), 4u);
    EXPECT_EQ((*reader.Lines())[0], reader.Header());
    EXPECT_EQ((*reader.Lines())[3], (TStringDynArray{"C", "5", "6"}));
}

TEST(CSVReader, ColumnChecksAndLookups)
{
    auto reader = TCSVReader::FromText("NAME,LAT,LON\nA,1,2\nB,3\n", ',');
    TIntegerArray indexes;
    EXPECT_NO_THROW(reader->CheckNumColumns(3, false)); // only data lines are short
    EXPECT_EQ(MessageOf([&] { reader->CheckNumColumns(3, true); }),
              "Line 2 does not have the expected number of values.");
    // The count has to match exactly: three header values fail against two expected ones, just as
    // too few would.
    EXPECT_EQ(MessageOf([&] { reader->CheckNumColumns(2, false); }),
              "Line 0 does not have the expected number of values.");

    auto good = TCSVReader::FromText("NAME,LAT,LON\nA,1,2\n", ',');
    EXPECT_EQ(MessageOf([&] {
                  // Two names against three columns fail even though both exist, because the list
                  // must name as many columns as the header has.
                  good->GetColumnIndexes({"lon", "name"}, indexes);
              }),
              "Line 0 does not have the expected number of values.");
    // Names match without regard to case, and the indexes follow the order of the request: lon is
    // column 2, Name is 0 and LAT is 1.
    good->GetColumnIndexes({"lon", "Name", "LAT"}, indexes);
    EXPECT_EQ(indexes, (TIntegerArray{2, 0, 1}));
    EXPECT_EQ(MessageOf([&] {
                  good->GetColumnIndexes({"lon", "Name", "ALT"}, indexes);
              }),
              "Unable to find expected column \"ALT\"");
    EXPECT_THROW(good->GetColumnIndexes({}, indexes), EArgumentException);
    EXPECT_EQ(MessageOf([&] { good->GetColumnIndexes({}, indexes); }),
              "ColNames must have one or more entries");
}

TEST(CSVReader, LoadsAFileAndFailsOnAMissingOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("points.csv");
    {
        // The inner block closes the file, and so flushes it, before the reader opens it by path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF\"NAME\",\"LON\"\r\n\"K\xC3\xB6ln\",\"6.9\"\r\n");
    }
    auto reader = TCSVReader::FromFile(path, ',');
    // The line break at the end does not add an empty third line.
    ASSERT_EQ(reader->Lines()->size(), 2u);
    EXPECT_EQ((*reader->Lines())[1], (TStringDynArray{QString::fromUtf8("Köln"), "6.9"}));
    EXPECT_THROW(TCSVReader::FromFile(dir.filePath("none.csv"), ','), EFOpenError);
}

TEST(SemicolonValueReader, SplitsAtTheFirstEqualsSign)
{
    TSemicolonValueReader reader("a=1;b=x=y; c = 2 ");
    EXPECT_EQ(reader.value("a"), "1");
    EXPECT_EQ(reader.value("b"), "x=y");
    // Blanks around keys and values belong to them, so the key is " c " and not "c".
    EXPECT_EQ(reader.value(" c "), " 2 ");
    EXPECT_TRUE(reader.ContainsKeys({"a", "b"}));
    EXPECT_FALSE(reader.ContainsKeys({"a", "B"}));
    EXPECT_TRUE(reader.ContainsKeys({}));
    EXPECT_EQ(MessageOf([] { TSemicolonValueReader("a=1;a=2"); }), "Duplicates not allowed");
}

TEST(IndexStringList, LooksUpLikeFolderPaths)
{
    TIndexStringList list;
    list << "C:\\Other"
         << "C:\\Data\\"
         << ""
         << "\\\\";
    EXPECT_EQ(list.CurrentString(), "");
    // The search ignores case and a trailing backslash, but needs the whole name: "c:\dat" fails
    // below and leaves the selection where it was.
    EXPECT_TRUE(list.Select("c:\\data"));
    EXPECT_EQ(list.Current(), 1);
    EXPECT_EQ(list.CurrentString(), "C:\\Data\\");
    EXPECT_FALSE(list.Select("c:\\dat"));
    EXPECT_EQ(list.Current(), 1);
    EXPECT_EQ(list.IndexOf(""), 2);
    TIndexStringList onlySlashes;
    onlySlashes << "x"
                << "\\\\";
    // An entry made only of backslashes is empty once they are ignored, so it matches the empty
    // string.
    EXPECT_EQ(onlySlashes.IndexOf(""), 1);
    // With four entries the valid positions are 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(MessageOf([&] { list.SetCurrent(4); }), "Index out of bound in TIndexStringList");
    EXPECT_EQ(MessageOf([&] { list.SetCurrent(-1); }), "Index out of bound in TIndexStringList");

    TIndexStringList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.Current(), 1);
    EXPECT_EQ(copy.size(), 4);
}

TEST(IteratedStringList, WalksForwardAndPeeks)
{
    TIteratedStringList list;
    list << "one"
         << "two";
    // The old text shows that Peek really writes to its argument, and further down that a failed
    // call clears it.
    QString line = "stale";
    EXPECT_TRUE(list.Peek(line));
    EXPECT_EQ(line, "one");
    // The index starts at -1, before the first entry, and Peek does not move it; the next NextLine
    // therefore returns "one" again.
    EXPECT_EQ(list.Index(), -1);
    EXPECT_TRUE(list.NextLine(line));
    EXPECT_EQ(line, "one");
    EXPECT_TRUE(list.NextLine(line));
    EXPECT_EQ(line, "two");
    EXPECT_FALSE(list.Peek(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(list.NextLine(line));
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(list.EndOfList());
    list.Prev();
    list.Prev();
    EXPECT_TRUE(list.NextLine(line));
    EXPECT_EQ(line, "two");
}
