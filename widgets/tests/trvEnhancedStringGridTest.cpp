/*
 * Takes the string grid from typed cells to its outputs: clipboard text, saved and exported files,
 * a printed PDF and painted cells. Many tests fill the same small table and then trigger a menu
 * entry. Scope objects answer in the user's place while they live: one runs modal dialogs through
 * a lambda, one takes message boxes and one takes the files handed to the desktop, so they must
 * exist before the call that needs them. Reading and writing a single cell takes the column before
 * the row. The number format is global, and tests that change it hold a guard.
 */
#include "trvEnhancedStringGrid.h"

#include "ProgramHeap.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "trvMessageBox.h"
#include "trvOpenUrl.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"
#include "trwTestHelpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace trw;

namespace {

// The file is opened without text mode, so line ends arrive unchanged and the tests can tell \r\n
// from \n. A leading byte order mark is dropped, so a comparison passes with or without one. A
// file that cannot be opened records a failure and gives an empty text.
QString ReadText(const QString& FileName)
{
    QFile File(FileName);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << FileName.toStdString();
    QString Text = QString::fromUtf8(File.readAll());
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    return Text;
}

// The text must match exactly, ampersand included. The result is null when nothing matches, and
// the callers trigger it directly, so a changed menu caption has to be changed here too.
QAction* MenuAction(QMenu* Menu, const QString& Text)
{
    for (QAction* Action : Menu->actions())
        if (Action->text() == Text)
            return Action;
    return nullptr;
}

// A 3 x 3 table: a heading row, a heading column, two rows of numbers.
void FillSmallTable(TEnhancedStringGrid& Grid)
{
    Grid.SetColCount(3);
    Grid.SetRowCount(3);
    // Both heading lists start at cell (0, 0), which is why each begins with "Place".
    Grid.SetColHeadings({"Place", "Jan", "Feb"});
    Grid.SetRowHeadings({"Place", "Nelson", "Tekapo"});
    Grid.PutFloat(1, 1, 21.5);
    Grid.PutFloat(2, 1, 20.25);
    Grid.PutInt(1, 2, -3);
    // The one data cell that is not a number; the array readers are expected to fail on it.
    Grid.PutStr(2, 2, "n/a");
}

} // namespace

TEST(EnhancedStringGridTest, TypedCellsReadAndWrite)
{
    // The decimal separator changed below is shared by the whole process, so the guard has to
    // exist before the change to put it back for later tests.
    trv::TFormatSettingsGuard Guard;
    TEnhancedStringGrid Grid;
    // No digits are set yet, so this shows the default of three decimals.
    Grid.PutFloat(1, 1, 2.0 / 3);
    EXPECT_EQ(Grid.GetStr(1, 1), "0.667");
    Grid.SetDigits(1);
    Grid.PutFloat(7, 9, -12.26); // beyond the grid: it grows
    // Indexes count from 0, so writing to column 7 and row 9 needs 8 columns and 10 rows.
    EXPECT_EQ(Grid.ColCount(), 8);
    EXPECT_EQ(Grid.RowCount(), 10);
    EXPECT_EQ(Grid.GetStr(7, 9), "-12.3");
    trv::FormatSettings().DecimalSeparator = ',';
    Grid.PutFloat(2, 2, 1.5);
    EXPECT_EQ(Grid.GetStr(2, 2), "1,5");
    EXPECT_DOUBLE_EQ(Grid.GetFloat(2, 2), 1.5);

    struct Case
    {
        QString Text;
        // The decimal comma is still in force for these cases, so "2,5" is a float. "1e3" is a
        // float but not an integer, and an empty cell is neither.
        bool IsInt, IsFloat;
    } Cases[] = {{"12", true, true},    {"-4", true, true}, {"2,5", false, true},
                 {"abc", false, false}, {"", false, false}, {"1e3", false, true}};
    for (const Case& C : Cases) {
        Grid.PutStr(3, 3, C.Text);
        EXPECT_EQ(Grid.IsInt(3, 3), C.IsInt) << C.Text.toStdString();
        EXPECT_EQ(Grid.IsFloat(3, 3), C.IsFloat) << C.Text.toStdString();
        if (!C.IsInt) {
            EXPECT_THROW(Grid.GetInt(3, 3), trv::EConvertError);
        }
        if (!C.IsFloat) {
            // Caught by hand because EXPECT_THROW would check the type but not the message.
            try {
                Grid.GetFloat(3, 3);
                ADD_FAILURE() << "no exception for " << C.Text.toStdString();
            } catch (const trv::EConvertError& E) {
                EXPECT_EQ(E.Message(), "Grid entry is not float");
            }
        }
    }
}

TEST(EnhancedStringGridTest, WritingWidensTheColumnToTheWidestLine)
{
    TEnhancedStringGrid Grid;
    // Starts narrower than the texts below, so the widths that follow can come only from the
    // writes.
    Grid.setColumnWidth(1, 10);
    const QFontMetrics M(Grid.font());
    Grid.PutStr(1, 1, "abc");
    EXPECT_EQ(Grid.columnWidth(1), M.horizontalAdvance("abc") + 30);
    Grid.PutStr(1, 2, "short\r\na much longer second line");
    // The lines of a cell are measured separately and the longest one counts, plus a margin of 30
    // pixels; the line break itself adds no width.
    EXPECT_EQ(Grid.columnWidth(1), M.horizontalAdvance("a much longer second line") + 30);
    Grid.PutStr(1, 3, "x"); // never narrower
    EXPECT_EQ(Grid.columnWidth(1), M.horizontalAdvance("a much longer second line") + 30);

    // With fitting off the long text leaves the column narrower than itself, while focusing makes
    // the written cell the current one.
    Grid.SetAutoFit(false);
    Grid.SetAutoFocus(true);
    Grid.PutStr(2, 4, "a very very very long text that would widen");
    EXPECT_LT(Grid.columnWidth(2), M.horizontalAdvance("a very very very long text that would widen"));
    EXPECT_EQ(Grid.currentRow(), 4);
    EXPECT_EQ(Grid.currentColumn(), 2);
}

TEST(EnhancedStringGridTest, ColumnArraysTakeTheRowsBetweenTheNumbers)
{
    struct Case
    {
        QStringList Column;
        // The second case holds a single number and still expects no array. In the last case the
        // text between two numbers keeps its place as -99, so the values after it stay lined up
        // with their rows.
        std::vector<float> Expected; // empty: no array
    } Cases[] = {
        {{"Heading", "1.5", "2", "3E2", ""}, {1.5f, 2, 300}},
        {{"Heading", "7", "", ""}, {}},
        {{"Heading", "-1", "4", "5"}, {-1, 4, 5}}, // the core's number test takes signs
        {{"n/a", "x1", "4", "5", "end"}, {4, 5}},  // leading and trailing text rows are skipped
        {{"x", "1", "gap", "2.5", "end"}, {1, -99, 2.5f}},
    };
    for (const Case& C : Cases) {
        TEnhancedStringGrid Grid;
        for (qsizetype i = 0; i < C.Column.size(); ++i)
            Grid.PutStr(1, static_cast<int32_t>(i), C.Column[i]);
        const auto Values = Grid.GetColAsFloatArray(1, 0);
        SCOPED_TRACE(C.Column.join('|').toStdString());
        if (C.Expected.empty()) {
            EXPECT_EQ(Values, nullptr);
            continue;
        }
        ASSERT_NE(Values, nullptr);
        // Arrays from this overload count from 1, hence the 1 + i below. The overload with a row
        // count gives arrays that count from 0.
        EXPECT_EQ(Values->Base(), 1);
        ASSERT_EQ(Values->Count(), static_cast<int32_t>(C.Expected.size()));
        for (size_t i = 0; i < C.Expected.size(); ++i)
            EXPECT_FLOAT_EQ(Values->GetFloat(1 + static_cast<int32_t>(i)), C.Expected[i]);
    }
}

TEST(EnhancedStringGridTest, FixedSizeColumnAndRowReaders)
{
    TEnhancedStringGrid Grid;
    FillSmallTable(Grid);
    // Column 1 from row 1, two rows: 21.5 and -3.
    const auto Jan = Grid.GetColAsFloatArray(1, 1, 2);
    ASSERT_NE(Jan, nullptr);
    EXPECT_EQ(Jan->Base(), 0);
    EXPECT_FLOAT_EQ(Jan->GetFloat(0), 21.5f);
    EXPECT_FLOAT_EQ(Jan->GetFloat(1), -3);
    // Three ways to fail with the same message: column 2 holds "n/a" in its second row, five rows
    // from row 1 run past the 3 rows of the table, and a count of 0 asks for nothing.
    for (const auto& [Col, Row, Count] : {std::tuple{2, 1, 2}, std::tuple{1, 1, 5}, std::tuple{1, 1, 0}}) {
        try {
            Grid.GetColAsFloatArray(Col, Row, Count);
            ADD_FAILURE() << "no exception";
        } catch (const trv::Exception& E) {
            EXPECT_EQ(E.Message(), "Error getting column data");
        }
    }
    // The row is the first argument here and the starting column the second. That is why (2, 1)
    // below meets the "n/a" at the end of row 2 and throws, where column 2 of row 1 would have
    // been a number.
    const auto Nelson = Grid.GetRowAsFloatArray(1, 1);
    ASSERT_EQ(Nelson->Count(), 2);
    EXPECT_EQ(Nelson->Base(), 1);
    EXPECT_FLOAT_EQ(Nelson->GetFloat(2), 20.25f);
    EXPECT_THROW(Grid.GetRowAsFloatArray(2, 1), trv::EConvertError);
}

TEST(EnhancedStringGridTest, ArraysAndGridsFillTheCells)
{
    TEnhancedStringGrid Grid;
    Grid.SetDigits(2);
    trv::TFloatGrid Values(2, 2);
    Values.Put(1, 1, 1.0f);
    Values.Put(2, 1, 2.5f);
    Values.Put(1, 2, 3.0f);
    Values.Put(2, 2, 4.126f);
    // A float grid is written with the full number of digits, so 1 becomes "1.00". The plain
    // arrays further down write whole numbers without decimals, so 1 becomes "1".
    Grid.AddFloatGrid(Values, 1, 1);
    EXPECT_EQ(Grid.GetStr(1, 1), "1.00");
    EXPECT_EQ(Grid.GetStr(2, 1), "2.50");
    EXPECT_EQ(Grid.GetStr(1, 2), "3.00");
    EXPECT_EQ(Grid.GetStr(2, 2), "4.13");

    // Goes into column 6 from row 2, so three values fill rows 2 to 4 and the grid grows to 5
    // rows.
    Grid.AddArrayToCol({1.0f, 2.5f, -7.0f}, 6, 2);
    EXPECT_EQ(Grid.RowCount(), 5);
    EXPECT_EQ(Grid.GetStr(6, 2), "1");
    EXPECT_EQ(Grid.GetStr(6, 3), "2.50");
    EXPECT_EQ(Grid.GetStr(6, 4), "-7");
    // The row comes before the column here: row 0, columns 7 and 8.
    Grid.AddArrayToRow({0.5f, 9.0f}, 0, 7);
    EXPECT_EQ(Grid.GetStr(7, 0), "0.50");
    EXPECT_EQ(Grid.GetStr(8, 0), "9");

    trv::TFloatArray Column(3);
    // The values are numbered 5 to 7 and are 7.5, 9 and 10.5. A base other than 0 or 1 shows that
    // writing starts with the array's first element, whatever its number: 7.5 lands in row 8 and
    // 10.5 in row 10.
    Column.SetBase(5);
    for (int i = 5; i <= 7; ++i)
        Column.WriteFloat(i, i * 1.5f);
    Grid.AddValsToCol(Column, 0, 8);
    EXPECT_EQ(Grid.RowCount(), 11);
    EXPECT_EQ(Grid.GetStr(0, 8), "7.50");
    EXPECT_EQ(Grid.GetStr(0, 10), "10.50");
    Grid.AddValsToRow(Column, 10, 9);
    EXPECT_EQ(Grid.ColCount(), 12);
    EXPECT_EQ(Grid.GetStr(11, 10), "10.50");

    // Column 7 is emptied while column 6 before it keeps its text. ClearFromRow does the same for
    // rows, emptying row 3 and sparing row 2.
    Grid.ClearFrom(7, 0);
    EXPECT_EQ(Grid.GetStr(7, 0), "");
    EXPECT_EQ(Grid.GetStr(6, 2), "1");
    Grid.ClearFromRow(3);
    EXPECT_EQ(Grid.GetStr(6, 3), "");
    EXPECT_EQ(Grid.GetStr(6, 2), "1");
    Grid.Clear();
    EXPECT_EQ(Grid.GetStr(1, 1), "");
    // Unlike the clearing calls before it, this is checked for the grid's size: 2 by 2 again.
    Grid.ResetCells();
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(Grid.ColCount(), 2);
}

TEST(EnhancedStringGridTest, CopyAndTheDefaultMenu)
{
    TEnhancedStringGrid Grid;
    FillSmallTable(Grid);
    QStringList Texts;
    for (QAction* Action : Grid.ObjPopupMenu()->actions())
        Texts << (Action->isSeparator() ? "-" : Action->text());
    EXPECT_EQ(Texts, QStringList(
                         {"&Copy table", "&Save table...", "-", "&Print table...", "-", "Export to E&xcel"}));
    EXPECT_EQ(Grid.contextMenuPolicy(), Qt::CustomContextMenu);
    Grid.SetEnableDefaultPopup(false);
    EXPECT_EQ(Grid.contextMenuPolicy(), Qt::NoContextMenu);

    // Cells are parted by tabs and each row ends with \r\n, the last one included. Floats show
    // three decimals, while the integer -3 has none.
    const QString Expected = "Place\tJan\tFeb\r\nNelson\t21.500\t20.250\r\nTekapo\t-3\tn/a\r\n";
    EXPECT_EQ(Grid.ToString(), Expected);
    // Emptied first, so text left over from earlier cannot satisfy the check. The copy entry is
    // triggered after the popup was disabled, so the menu itself must go on working.
    QApplication::clipboard()->clear();
    MenuAction(Grid.ObjPopupMenu(), "&Copy table")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Expected);

    int Extra = 0;
    Grid.AddPopupMenuItem("-", nullptr);
    Grid.AddPopupMenuItem("Extra", [&] { ++Extra; });
    MenuAction(Grid.ObjPopupMenu(), "Extra")->trigger();
    EXPECT_EQ(Extra, 1);
}

TEST(EnhancedStringGridTest, SavingAddsTheExtensionAndSeparatorOfTheChosenEntry)
{
    QTemporaryDir Folder;
    struct Case
    {
        QString Filter, Name, Written;
        // The chosen filter decides the separator, and its extension is added only to a name
        // without one: "table" becomes "table.csv", while "mine.dat" keeps its name and still gets
        // commas.
        QString Expected;
    } Cases[] = {
        {"Tab delimited (*.txt)", "table", "table.txt",
         "Place\tJan\tFeb\r\nNelson\t21.500\t20.250\r\nTekapo\t-3\ttwo lines\r\n"},
        {"Comma delimited (*.csv)", "table", "table.csv",
         "Place,Jan,Feb\r\nNelson,21.500,20.250\r\nTekapo,-3,two lines\r\n"},
        {"Comma delimited (*.csv)", "mine.dat", "mine.dat",
         "Place,Jan,Feb\r\nNelson,21.500,20.250\r\nTekapo,-3,two lines\r\n"},
    };
    for (const Case& C : Cases) {
        TEnhancedStringGrid Grid;
        FillSmallTable(Grid);
        Grid.PutStr(2, 2, "two\r\nlines"); // must not split the row
        QStringList Filters;
        trv::TModalDialogRunnerScope Runner([&](QDialog& Dialog) {
            auto& Files = dynamic_cast<QFileDialog&>(Dialog);
            Filters = Files.nameFilters();
            EXPECT_EQ(Files.acceptMode(), QFileDialog::AcceptSave);
            Files.selectNameFilter(C.Filter);
            Files.selectFile(Folder.filePath(C.Name));
            // QFileDialog::accept is protected, but it is public in QDialog. The call through the
            // base class is still virtual and reaches the file dialog's own accept.
            static_cast<QDialog&>(Files).accept();
            return Files.result();
        });
        MenuAction(Grid.ObjPopupMenu(), "&Save table...")->trigger();
        EXPECT_EQ(Filters, QStringList({"Comma delimited (*.csv)", "Tab delimited (*.txt)"}));
        EXPECT_EQ(ReadText(Folder.filePath(C.Written)), C.Expected) << C.Written.toStdString();
    }
}

TEST(EnhancedStringGridTest, ExportWritesAPrivateTemporaryTableAndOpensIt)
{
    TEnhancedStringGrid Grid;
    FillSmallTable(Grid);
    // Export keeps a line break inside a cell and puts the cell in quotes, whereas saving turns
    // the break into a space.
    Grid.PutStr(0, 1, "Nel\nson");
    QList<QUrl> Opened;
    Grid.SetFileOpener([&](const QUrl& Url) {
        Opened << Url;
        return true;
    });
    MenuAction(Grid.ObjPopupMenu(), "Export to E&xcel")->trigger();
    ASSERT_EQ(Opened.size(), 1);
    const QString File = Opened[0].toLocalFile();
    EXPECT_EQ(File, Grid.LastExportFile());
    EXPECT_TRUE(File.endsWith(".csv"));
    // The exported table may be neither read nor written by the group or others, so the masked
    // permissions must be empty.
    EXPECT_EQ(QFile::permissions(File) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(ReadText(File), "Place,Jan,Feb\r\n\"Nel\nson\",21.500,20.250\r\nTekapo,-3,n/a\r\n");
    EXPECT_TRUE(Grid.findChildren<QLabel*>().isEmpty()); // the progress panel is gone

    // No application for it: the export error box.
    QStringList Boxes;
    trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& R) {
        Boxes << R.Title + "|" + R.Text;
        return trv::IDOK;
    });
    Grid.SetFileOpener([](const QUrl&) { return false; });
    Grid.ExportToExcel();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(
        "Excel|There was an error exporting to Excel. Excel may not be installed, or your "
        "version of Excel may not be compatible with Norvaki. Error: "));
    // The path of the export is known even when opening it failed, and the box names it.
    EXPECT_TRUE(Boxes[0].contains(Grid.LastExportFile()));

    // Without an opener of its own the grid hands the file to the desktop,
    // and only the export's box tells of a refusal.
    QList<QUrl> Handed;
    trv::TDesktopUrlOpenerScope NoApplication([&](const QUrl& Url) {
        Handed << Url;
        return false;
    });
    Grid.SetFileOpener({});
    Grid.ExportToExcel();
    EXPECT_EQ(Handed, QList<QUrl>({QUrl::fromLocalFile(Grid.LastExportFile())}));
    // One more box than before: the refusal by the desktop is reported once, not a second time by
    // the code that hands over the file.
    ASSERT_EQ(Boxes.size(), 2);
    EXPECT_TRUE(Boxes[1].startsWith("Excel|There was an error exporting to Excel."));
}

TEST(EnhancedStringGridTest, ExportKeepsEachCellOneSheetCellAndNoCellAFormula)
{
    trv::TFormatSettingsGuard Guard;
    trv::FormatSettings().DecimalSeparator = ',';
    TEnhancedStringGrid Grid;
    Grid.SetDigits(1);
    // What a forecaster's table holds, and what each cell must be in the file.
    struct Case
    {
        // Two steps show in the expected texts. A cell that starts with =, +, -, @ or a tab gets
        // an apostrophe unless it is a number, so "-1.5" and "-0,3" get none but "-2-1" does. Then
        // a cell holding a comma or a quote is put in quotes with its inner quotes doubled, so the
        // apostrophe ends up inside them.
        QString Cell;
        QString Written;
    } Cases[] = {
        {"Auckland, NZ", "\"Auckland, NZ\""},
        {"", "\"1,5\""}, // PutFloat under the decimal comma, below
        {"-1.5", "-1.5"},
        {"-0,3", "\"-0,3\""},
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+2", "'+1+2"},
        {"-2-1", "'-2-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
    };
    const int Count = static_cast<int>(std::size(Cases));
    for (int Col = 0; Col < Count; ++Col)
        Grid.PutStr(Col, 0, Cases[Col].Cell);
    // Fills the second column, whose text above was empty, with a number formatted under the
    // decimal comma. The comma in "1,5" then forces the quotes.
    Grid.PutFloat(1, 0, 1.5);
    Grid.PutStr(0, 1, "next row");
    // Fixes the file at two lines, since further rows would be exported as well.
    Grid.SetRowCount(2);
    Grid.SetFileOpener([](const QUrl&) { return true; });
    Grid.ExportToExcel();
    QStringList Expected;
    for (const Case& C : Cases)
        Expected << C.Written;
    // The second row has text in its first cell alone; its other nine cells are empty and leave
    // nine commas.
    EXPECT_EQ(ReadText(Grid.LastExportFile()),
              Expected.join(',') + "\r\nnext row" + QString(Count - 1, QLatin1Char(',')) + "\r\n");
}

TEST(EnhancedStringGridTest, PrintsTheTableAsTextLines)
{
    const QString PdfToText = QStandardPaths::findExecutable("pdftotext");
    ASSERT_FALSE(PdfToText.isEmpty()) << "pdftotext (poppler-utils) is needed";
    QTemporaryDir Folder;
    TEnhancedStringGrid Grid;
    FillSmallTable(Grid);
    const QString Pdf = Folder.filePath("table.pdf");
    trv::TModalDialogRunnerScope Runner([&](QDialog& Dialog) {
        EXPECT_NE(dynamic_cast<QPrintDialog*>(&Dialog), nullptr);
        // The lambda runs while the dialog would be open, so the printer is turned to a PDF file
        // before the grid starts to print.
        Grid.Printer().setOutputFormat(QPrinter::PdfFormat);
        Grid.Printer().setOutputFileName(Pdf);
        return int(QDialog::Accepted);
    });
    MenuAction(Grid.ObjPopupMenu(), "&Print table...")->trigger();
    const QStringList Lines = trwtest::PdfText(Pdf).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(Lines.size(), 3);
    // simplified() reduces the runs of spaces that line up the columns to single ones, so the
    // check does not depend on their widths.
    EXPECT_TRUE(Lines[0].simplified() == "Place Jan Feb") << Lines[0].toStdString();
    EXPECT_EQ(Lines[1].simplified(), "Nelson 21.500 20.250");
    EXPECT_EQ(Lines[2].simplified(), "Tekapo -3 n/a");

    // Cancelled: nothing printed.
    QFile::remove(Pdf);
    trv::TModalDialogRunnerScope Cancel([](QDialog&) { return int(QDialog::Rejected); });
    Grid.PrintTable();
    EXPECT_FALSE(QFile::exists(Pdf));
}

// Without a printer the table goes to a PDF in the documents folder that
// replaces none of the user's files, and the user is told where it went.
TEST(EnhancedStringGridTest, PrintingWithoutAPrinterReplacesNoFileAndSaysWhereThePdfWent)
{
    const QString Home = trvtest::UserHome();
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Must stay ahead of the loop: the documents folder is deleted there with all its contents, so
    // the test goes on only if that folder lies inside the test's home folder.
    ASSERT_TRUE(Documents.startsWith(Home + "/"));
    const trwtest::TRestoreDocumentsFolder Restore;
    struct RemoveHomeTables
    {
        QString Home;
        // A destructor also runs when an ASSERT leaves the test early, so the home folder is left
        // without these PDFs either way.
        ~RemoveHomeTables()
        {
            QFile::remove(Home + "/Table.pdf");
            QFile::remove(Home + "/Table (2).pdf");
        }
    } Cleanup{Home};
    const QByteArray Own = "the user's own table";

    struct Row
    {
        const char* what;
        // What stands where the documents folder belongs: the folder with
        // the user's own "Table.pdf", nothing, or a file.
        enum
        {
            OwnTable,
            Nothing,
            AFile
        } Place;
        QString Pdf;
        QString Next; // the PDF of a second print
    };
    // The row with a file in place of the folder has to stay last. removeRecursively leaves a
    // plain file alone, so a row after it would still find the file there.
    const Row Rows[] = {
        {"the user's own Table.pdf is kept", Row::OwnTable, Documents + "/Table (2).pdf",
         Documents + "/Table (3).pdf"},
        {"no documents folder: it is made", Row::Nothing, Documents + "/Table.pdf",
         Documents + "/Table (2).pdf"},
        {"a file in its place: the home folder takes the PDF", Row::AFile, Home + "/Table.pdf",
         Home + "/Table (2).pdf"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.what);
        ASSERT_TRUE(QDir(Documents).removeRecursively());
        QFile::remove(Home + "/Table.pdf");
        QFile::remove(Home + "/Table (2).pdf");
        if (R.Place != Row::Nothing) {
            if (R.Place == Row::OwnTable)
                ASSERT_TRUE(QDir().mkpath(Documents));
            // For the last row the file takes the path of the folder itself, so the folder cannot
            // be created.
            QFile File(R.Place == Row::OwnTable ? Documents + "/Table.pdf" : Documents);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write(Own);
        }
        QStringList Boxes;
        trv::TMsgBoxPresenterScope Presenter([&](const trv::TMsgBoxRequest& Box) {
            Boxes << Box.Title + "|" + Box.Text;
            return uint32_t(trv::IDOK);
        });
        // Printed, cancelled, printed.
        const int Answers[] = {QDialog::Accepted, QDialog::Rejected, QDialog::Accepted};
        QStringList Offered;
        trv::TModalDialogRunnerScope Runner([&](QDialog& Dialog) {
            Offered << dynamic_cast<QPrintDialog&>(Dialog).printer()->outputFileName();
            // The name was added just before, so the first dialog gives index 0 and the remainder
            // keeps the index inside the three answers.
            return Answers[(Offered.size() - 1) % 3];
        });
        TEnhancedStringGrid Grid;
        Grid.UseDocumentsPdf(); // as on a computer without a printer
        FillSmallTable(Grid);
        for (int i = 0; i < 3; ++i)
            MenuAction(Grid.ObjPopupMenu(), "&Print table...")->trigger();
        // The name is picked anew for each print. The first print takes Pdf, so the second offers
        // Next; it is cancelled and writes nothing, so the third offers Next again. Two prints
        // went through, hence two boxes.
        EXPECT_EQ(Offered, QStringList({R.Pdf, R.Next, R.Next}));
        EXPECT_EQ(Boxes, QStringList({"Print|The document was saved as a PDF file:\n" + R.Pdf,
                                      "Print|The document was saved as a PDF file:\n" + R.Next}));
        EXPECT_TRUE(trwtest::PdfText(R.Next).contains("Tekapo"));
        if (R.Place != Row::Nothing) {
            QFile File(R.Place == Row::OwnTable ? Documents + "/Table.pdf" : Documents);
            ASSERT_TRUE(File.open(QIODevice::ReadOnly));
            EXPECT_EQ(File.readAll(), Own);
        }
    }
}

// What a table print took goes back when it ends, though it is less than the
// heap keeps by itself: here the print dialog, while open, draws through a
// bitmap of 12 MB. Once the table is printed, a trim finds nothing more to
// give back. Under the program's heap policy, in a process of its own.
TEST(EnhancedStringGridTest, WhatATablePrintTookGoesBackWhenItEnds)
{
    // In a run without that heap the test ends here and counts as passed.
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    QTemporaryDir Folder;
    TEnhancedStringGrid Grid;
    FillSmallTable(Grid);
    const QString Pdf = Folder.filePath("table.pdf");
    trv::TModalDialogRunnerScope Runner([&](QDialog& Dialog) {
        // 2000 x 1500 pixels of 4 bytes are the 12 MB. Filling and drawing touch the memory so
        // that it counts as resident, and the image is freed when the lambda returns, before the
        // table prints.
        QImage Drawing(2000, 1500, QImage::Format_ARGB32);
        Drawing.fill(Qt::white);
        Dialog.render(&Drawing);
        Grid.Printer().setOutputFormat(QPrinter::PdfFormat);
        Grid.Printer().setOutputFileName(Pdf);
        return int(QDialog::Accepted);
    });
    MenuAction(Grid.ObjPopupMenu(), "&Print table...")->trigger();
    EXPECT_GT(QFileInfo(Pdf).size(), 0);
    // Measured before the trim, so the difference is what the trim could still give back. If the
    // bitmap's memory had been kept, it would exceed the limit of 2 MiB by far.
    const int64_t Printed = trvtest::ResidentBytes();
    trv::ReleaseFreeMemory();
    EXPECT_LT(Printed - trvtest::ResidentBytes(), int64_t(2) << 20);
}

TEST(EnhancedStringGridTest, CellsPaintRowColoursPatternsAndStyles)
{
    TEnhancedStringGrid Grid;
    Grid.resize(400, 200);
    FillSmallTable(Grid);
    Grid.SetBorderColor(trv::clYellow);
    Grid.SetOddRowColor(trv::clAqua);
    Grid.SetEvenRowColor(trv::clSilver);
    QImage Green(4, 4, QImage::Format_ARGB32);
    Green.fill(qRgb(0, 255, 0));
    Grid.SetEvenRowPattern(Green);
    std::vector<std::array<int, 2>> Asked;
    Grid.OnSetting = [&](int32_t Row, int32_t Col, int32_t& Color, bool& Bold, bool&, bool&) {
        // The previous call set red and bold, so these checks show that the settings start afresh
        // for each cell.
        EXPECT_EQ(Color, -1);
        EXPECT_FALSE(Bold);
        Asked.push_back({Row, Col});
        Color = trv::ColorValue(trv::clRed);
        Bold = true;
    };
    auto CellPixel = [&](int Col, int Row) {
        QImage Image(60, 30, QImage::Format_ARGB32);
        // Starts fully transparent, so a cell that paints no background cannot match the opaque
        // colours below.
        Image.fill(0);
        QPainter Canvas(&Image);
        Grid.DrawCell(Canvas, Col, Row, QRect(0, 0, 60, 30), false);
        return Image.pixel(58, 2);
    };
    EXPECT_EQ(CellPixel(0, 1), qRgb(255, 255, 0)); // fixed column
    EXPECT_EQ(CellPixel(1, 0), qRgb(255, 255, 0)); // fixed row
    EXPECT_EQ(CellPixel(1, 1), qRgb(0, 255, 255)); // odd row: its colour
    EXPECT_EQ(CellPixel(1, 2), qRgb(0, 255, 0));   // even row: the pattern wins
    // The handler is asked for the fixed cells too, and the red it sets does not replace the
    // background colours checked above.
    EXPECT_EQ(Asked.size(), 4u);
    EXPECT_EQ((Asked[2]), (std::array<int, 2>{1, 1}));
}

TEST(EnhancedStringGridTest, WheelMovesTheCurrentRowAndClicksReportTheCell)
{
    TEnhancedStringGrid Grid;
    Grid.resize(400, 300);
    FillSmallTable(Grid);
    Grid.show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(&Grid));
    Grid.setCurrentCell(1, 1);
    auto Wheel = [&](int Delta) {
        QWheelEvent Event(QPointF(50, 50), Grid.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, Delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the viewport, where a Qt scroll area receives its wheel events. One notch is
        // 120, and negative turns move down.
        QApplication::sendEvent(Grid.viewport(), &Event);
    };
    Wheel(-120);
    EXPECT_EQ(Grid.currentRow(), 2);
    Wheel(-120);
    EXPECT_EQ(Grid.currentRow(), 2); // the last row
    Wheel(120);
    Wheel(120);
    EXPECT_EQ(Grid.currentRow(), 1); // the first non-fixed row

    QStringList Clicks;
    Grid.OnCellClick = [&](int32_t Col, int32_t Row, const QString& Text) {
        Clicks << QString("%1,%2,%3").arg(Col).arg(Row).arg(Text);
    };
    // The model index takes the row first, so (2, 1) is the cell with -3, which the handler
    // reports as column 1, row 2. The right click adds no entry.
    const QRect Cell = Grid.visualRect(Grid.model()->index(2, 1));
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
    QTest::mouseClick(Grid.viewport(), Qt::RightButton, Qt::NoModifier, Cell.center());
    EXPECT_EQ(Clicks, QStringList({"1,2,-3"}));
}
