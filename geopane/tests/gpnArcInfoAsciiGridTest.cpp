/*
 * Checks the ArcInfo ASCII grid classes from the header lines up to whole files. Headers are
 * parsed, refused, written as text and compared first; then the reader takes rows from a buffer,
 * and raster frames are saved, read back and exchanged with the GDAL command line tools in both
 * directions. Most tests share one small grid of 3 x 2 cells, so expected bounds and texts recur.
 * Many tests set the decimal separator to a comma, because grid files must keep "." whatever the
 * user's format is.
 */
#include "gpnArcInfoAsciiGridHeader.h"
#include "gpnArcInfoAsciiGridRasterFrame.h"
#include "gpnArcInfoAsciiGridReader.h"

#include "TestSupport.h"
#include "TestTools.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

using namespace gpn;
using namespace trv;

namespace {

using trvtest::RunTool;

// Takes exactly six texts, one per header line in file order; a test that needs another count
// changes the list afterwards.
QStringList Lines(const char* A, const char* B, const char* C, const char* D, const char* E, const char* F)
{
    return {QString::fromLatin1(A), QString::fromLatin1(B), QString::fromLatin1(C),
            QString::fromLatin1(D), QString::fromLatin1(E), QString::fromLatin1(F)};
}

// The grid's west edge is 10 and its south edge 20. With cells of 0.5 it reaches 10 + 3 * 0.5 =
// 11.5 in the east and 20 + 2 * 0.5 = 21 in the north, the bounds (10, 21, 11.5, 20) used in the
// tests below.
QStringList GoodLines()
{
    return Lines("ncols 3", "nrows 2", "xllcorner 10", "yllcorner 20", "cellsize 0.5", "NODATA_value -9999");
}

// A reader over text held in a buffer.
struct TextSource
{
    // The buffer is opened here because the readers are given an open device. Keep the source
    // alive for as long as a reader works on it.
    explicit TextSource(const QByteArray& Text)
    {
        Buffer.setData(Text);
        Buffer.open(QIODevice::ReadOnly);
    }
    QBuffer Buffer;
};

// The same header as GoodLines, followed by the rows exactly as given, so the caller supplies the
// line ends. Empty rows leave a header with nothing after it.
QByteArray GridText(const QByteArray& Rows)
{
    return "ncols 3\nnrows 2\nxllcorner 10\nyllcorner 20\ncellsize 0.5\nNODATA_value -9999\n" + Rows;
}

// For tests that change the global format settings or need files. The guard covers the settings,
// which other tests share, and the temporary folder is removed with the fixture.
class ArcInfoGridTest : public ::testing::Test
{
protected:
    // Only builds the path and creates nothing, so a name that was not written before serves as a
    // missing file.
    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    TFormatSettingsGuard Format;
    QTemporaryDir Dir;
};

} // namespace

TEST(ArcInfoGridHeader, ParsesTheSixLines)
{
    const struct Case
    {
        QStringList lines;
        int32_t ncols, nrows;
        double x, y, cellSize, noData;
    } cases[] = {
        {GoodLines(), 3, 2, 10, 20, 0.5, -9999},
        // Keys in any case, surrounding blanks, tabs and several blanks.
        {Lines("NCOLS 4", "  NROWS\t\t7  ", "XLLCORNER  -170.25", "yllCorner -45.5", "CELLSIZE 0.25",
               "nodata_value  -3.4e38"),
         4, 7, -170.25, -45.5, 0.25, -3.4e38},
    };
    // The values are compared exactly as doubles. A no-data value of -3.4e38 that had passed
    // through a 32-bit float would come back slightly different and fail.
    for (const Case& c : cases) {
        const IArcInfoAsciiGridHeaderPtr h = TArcInfoAsciiGridHeaderFactory::GetObject(c.lines);
        EXPECT_EQ(h->GetNCols(), c.ncols);
        EXPECT_EQ(h->GetNRows(), c.nrows);
        EXPECT_EQ(h->GetXCorner(), c.x);
        EXPECT_EQ(h->GetYCorner(), c.y);
        EXPECT_EQ(h->GetCellSize(), c.cellSize);
        EXPECT_EQ(h->GetNODATAValue(), c.noData);
    }
}

TEST(ArcInfoGridHeader, RefusesBadLinesWithTheirReason)
{
    // Both lists are made from good lines, so the number of lines is the only thing left to
    // refuse.
    QStringList five = GoodLines();
    five.removeLast();
    QStringList seven = GoodLines();
    seven.append(QStringLiteral("extra 1"));
    // The lines must come in their fixed order, so swapped counts fail on the line ID although
    // both lines are valid by themselves. A key with only blanks after it counts as having no
    // value, and text after a number ("0.5 m") makes the value invalid.
    const struct Case
    {
        QStringList lines;
        const char* message;
    } cases[] = {
        {five, "Invalid number of Header lines"},
        {seven, "Invalid number of Header lines"},
        {Lines("ncols 3", "nrows 2", "xllcenter 10", "yllcorner 20", "cellsize 0.5", "NODATA_value -9999"),
         "Line does not start with expected line ID"},
        {Lines("nrows 2", "ncols 3", "xllcorner 10", "yllcorner 20", "cellsize 0.5", "NODATA_value -9999"),
         "Line does not start with expected line ID"},
        {Lines("ncols 3", "nrows 2", "xllcorner 10", "yllcorner 20", "cellsize", "NODATA_value -9999"),
         "No value found for \"cellsize\""},
        {Lines("ncols 3", "nrows 2", "xllcorner 10", "yllcorner 20", "cellsize   ", "NODATA_value -9999"),
         "No value found for \"cellsize\""},
        {Lines("ncols 3.5", "nrows 2", "xllcorner 10", "yllcorner 20", "cellsize 0.5", "NODATA_value -9999"),
         "Value for \"ncols\" is invalid"},
        {Lines("ncols 3", "nrows two", "xllcorner 10", "yllcorner 20", "cellsize 0.5", "NODATA_value -9999"),
         "Value for \"nrows\" is invalid"},
        // Beyond a 32-bit float.
        {Lines("ncols 3", "nrows 2", "xllcorner 1e39", "yllcorner 20", "cellsize 0.5", "NODATA_value -9999"),
         "Value for \"xllcorner\" is invalid"},
        {Lines("ncols 3", "nrows 2", "xllcorner 10", "yllcorner 20", "cellsize 0.5 m", "NODATA_value -9999"),
         "Value for \"cellsize\" is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_TRUE(trvtest::ThrowsWithMessage<EArgumentException>(
            [&] { TArcInfoAsciiGridHeaderFactory::GetObject(c.lines); }, QString::fromLatin1(c.message)));
    }
}

TEST_F(ArcInfoGridTest, HeaderNumbersReadWithAPointFirstThenTheUsersSeparator)
{
    // The comma is set before the first header is read, so 0.5 proves that "." is tried even when
    // it is not the user's separator.
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    const IArcInfoAsciiGridHeaderPtr dot = TArcInfoAsciiGridHeaderFactory::GetObject(GoodLines());
    EXPECT_EQ(dot->GetCellSize(), 0.5);
    // "10,25" is no number with a point, so the second attempt with the user's comma gives 10.25.
    // Plain numbers such as "20" read alike either way.
    const IArcInfoAsciiGridHeaderPtr comma = TArcInfoAsciiGridHeaderFactory::GetObject(
        Lines("ncols 3", "nrows 2", "xllcorner 10,25", "yllcorner 20", "cellsize 0,5", "NODATA_value -9999"));
    EXPECT_EQ(comma->GetXCorner(), 10.25);
    EXPECT_EQ(comma->GetCellSize(), 0.5);
}

TEST_F(ArcInfoGridTest, TextFormsOfTheHeader)
{
    const IArcInfoAsciiGridHeaderPtr h = TArcInfoAsciiGridHeaderFactory::GetObject(GoodLines());
    const QString asc = QStringLiteral("ncols         3\r\n"
                                       "nrows         2\r\n"
                                       "xllcorner     10\r\n"
                                       "yllcorner     20\r\n"
                                       "cellsize      0.5\r\n"
                                       "NODATA_value  -9999\r\n");
    // The last four entries are derived, not stored in the grid's header: right is 10 + 3 * 0.5 =
    // 11.5 and top is 20 + 2 * 0.5 = 21.
    const QString json = QStringLiteral("{\r\n"
                                        "  \"numCols\": 3,\r\n"
                                        "  \"numRows\": 2,\r\n"
                                        "  \"xCorner\": 10.0000,\r\n"
                                        "  \"yCorner\": 20.0000,\r\n"
                                        "  \"cellSize\": 0.5000,\r\n"
                                        "  \"nodataValue\": -9999.0000,\r\n"
                                        "  \"left\": 10.0000,\r\n"
                                        "  \"right\": 11.5000,\r\n"
                                        "  \"top\": 21.0000,\r\n"
                                        "  \"bottom\": 20.0000\r\n"
                                        "}\r\n");
    // Without an argument the header gives the grid form, the one that can be parsed again.
    EXPECT_EQ(h->ToString(), asc);
    EXPECT_EQ(h->ToString(QStringLiteral("asc")), asc);
    EXPECT_EQ(h->ToString(QStringLiteral("json")), json);
    // Format names are matched with their case, so "ASC" is unknown although "asc" is accepted.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<Exception>([&] { h->ToString(QStringLiteral("ASC")); },
                                                      QStringLiteral("Unsupported format")));
    // The grid and JSON forms keep "." under a comma format; the text form
    // is for people and follows it.
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(h->ToString(), asc);
    EXPECT_EQ(h->ToString(QStringLiteral("json")), json);
    EXPECT_EQ(h->ToString(QStringLiteral("txt")),
              QStringLiteral("Num cols: 3\r\nNum rows: 2\r\nX corner: 10,0000\r\n"
                             "Y corner: 20,0000\r\nCell size:: 0,5000\r\n"
                             "NODATA value: -9999,0000\r\nLeft: 10,0000\r\n"
                             "Right: 11,5000\r\nTop: 21,0000\r\n"
                             "Bottom: 20,0000\r\n"));
    // Numbers that a short text would not give back whole keep their digits.
    const IArcInfoAsciiGridHeaderPtr exact =
        TArcInfoAsciiGridHeaderFactory::GetObject(TMapArea(0.1, 1, 1.1, 0.3), 3, 1, 1.0 / 3, -9999);
    // A third has no short decimal form, so the text must carry enough digits to give the same
    // double again. Empty parts are skipped because the text ends with a line break; the empty
    // piece after it would be a seventh line and the parser would refuse the header.
    const IArcInfoAsciiGridHeaderPtr back = TArcInfoAsciiGridHeaderFactory::GetObject(
        exact->ToString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    EXPECT_EQ(back->GetCellSize(), 1.0 / 3);
    EXPECT_EQ(back->GetYCorner(), 0.3);
}

TEST(ArcInfoGridHeader, EqualsComparesCountsAndValues)
{
    const IArcInfoAsciiGridHeaderPtr a = TArcInfoAsciiGridHeaderFactory::GetObject(GoodLines());
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_TRUE(a->Equals(a));
    // A header made from bounds equals one read from text: its corner is the left and bottom of
    // the area, here 10 and 20.
    EXPECT_TRUE(
        a->Equals(TArcInfoAsciiGridHeaderFactory::GetObject(TMapArea(10, 21, 11.5, 20), 3, 2, 0.5, -9999)));
    EXPECT_FALSE(
        a->Equals(TArcInfoAsciiGridHeaderFactory::GetObject(TMapArea(10, 21, 11.5, 20), 3, 3, 0.5, -9999)));
    EXPECT_FALSE(
        a->Equals(TArcInfoAsciiGridHeaderFactory::GetObject(TMapArea(10, 21, 11.5, 20), 3, 2, 0.5, -9998)));
    // Only the left edge moves, by 0.01, and that is already too much to count as equal.
    EXPECT_FALSE(a->Equals(
        TArcInfoAsciiGridHeaderFactory::GetObject(TMapArea(10.01, 21, 11.5, 20), 3, 2, 0.5, -9999)));
}

TEST_F(ArcInfoGridTest, RowsAreSplitAtSingleSpaces)
{
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    // One row of text and the three values it must give, read through ReadInt() or Read() as asInt
    // says.
    struct Case
    {
        const char* line;
        bool asInt;
        std::vector<double> expected; // empty: the line fails
    } cases[] = {
        {"1 2.5 -3", false, {1, 2.5, -3}},
        {"   1 2", false, {1, 2, 0}}, // leading spaces skipped, missing values are 0
        {"1 2 3 ", false, {1, 2, 3}}, // a trailing space ends the last value
        {"", false, {0, 0, 0}},
        {"1,5 2 3", false, {1.5, 2, 3}}, // the user's separator after "."
        {"1  2", false, {}},             // two spaces make an empty value
        {"1 x 3", false, {}},
        {"1 2 3 4", false, {}}, // more values than columns
        {"4 5 6", true, {4, 5, 6}},
        {"7 8", true, {7, 8, 0}},
        {" 7 8", true, {7, 8, 0}}, // leading spaces skipped for integers too
        {"7 8.5", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The tested line is followed by a full row of nines. A short line must be filled with
        // zeros and not from the next one: "1 2" gives 1, 2, 0 and not 1, 2, 9.
        TextSource source(GridText(QByteArray(c.line) + "\n9 9 9\n"));
        const IArcInfoAsciiGridReaderPtr reader = TArcInfoAsciiGridReaderFactory::GetObject(source.Buffer);
        EXPECT_EQ(reader->GetHeader()->GetNCols(), 3);
        // Stays empty when the read throws, since nothing is added before the call has returned;
        // this is how an empty expectation stands for a failing line. An exception of another type
        // than the two caught below fails the test.
        std::vector<double> row;
        try {
            if (c.asInt) {
                for (int32_t v : reader->ReadInt())
                    row.push_back(v);
            } else {
                for (float v : reader->Read())
                    row.push_back(v);
            }
        } catch (const EConvertError&) {
        } catch (const EReadError&) {
        }
        EXPECT_EQ(row, c.expected);
    }
}

TEST_F(ArcInfoGridTest, ReaderRefusesASecondStreamAndAShortGrid)
{
    TextSource source(GridText("1 2 3\n"));
    // Used directly instead of through its factory, so that the test can call StartRead() a second
    // time.
    TArcInfoAsciiGridReader reader;
    reader.StartRead(&source.Buffer);
    TextSource other(GridText(""));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>([&] { reader.StartRead(&other.Buffer); },
                                                              QStringLiteral("Reader alrady open")));
    // The refused second start leaves the first stream in place: the row still comes from the
    // first source.
    EXPECT_EQ(reader.Read(), (std::vector<float>{1, 2, 3}));
    // The header promises two rows but the text holds one, so the failure comes with the second
    // call. The message counts rows from 1.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EReadError>(
        [&] { reader.Read(); }, QStringLiteral("The grid ends before row 2 of its 2 rows")));
    // A header that cannot be read passes its failure on.
    TextSource bad(QByteArray("ncols 3\nnrows 2\n"));
    EXPECT_THROW(TArcInfoAsciiGridReaderFactory::GetObject(bad.Buffer), EArgumentException);
    // The reader, the header and the frame can each be opened by file name, and all three must
    // report a missing file in the same way.
    EXPECT_THROW(TArcInfoAsciiGridReaderFactory::GetObject(Path(QStringLiteral("missing.asc"))), EFOpenError);
    EXPECT_THROW(TArcInfoAsciiGridHeaderFactory::GetObject(Path(QStringLiteral("missing.asc"))), EFOpenError);
    EXPECT_THROW(TArcInfoAsciiGridRasterFrame(Path(QStringLiteral("missing.asc")), dkFloat), EFOpenError);
}

TEST_F(ArcInfoGridTest, FramesSaveAndReadBackTheSameHeaderAndCells)
{
    // The cells in reading order and the exact text they must be saved as. The float case expects
    // short numbers, "0.1" and "1E-7", without the extra digits of a float widened to a double.
    struct Case
    {
        TDataKind kind;
        std::vector<double> cells;
        const char* rows;
    } cases[] = {
        {dkFloat, {1.5, -2, 0.1, -9999, 1e-7, 123456.7}, "1.5 -2 0.1\r\n-9999 1E-7 123456.7\r\n"},
        {dkInt, {1, -2, 3, -9999, 0, 70000}, "1 -2 3\r\n-9999 0 70000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TArcInfoAsciiGridRasterFrame frame(TMapArea(10, 21, 11.5, 20), 3, 2, c.kind);
        // Index i runs along the rows from the top: i = 4 is row 1, column 1.
        for (int i = 0; i < 6; ++i)
            frame.WriteCell(i / 3, i % 3, c.cells[size_t(i)]);
        // Saved with "." under a comma format.
        FormatSettings().DecimalSeparator = QLatin1Char(',');
        const QString file = Path(QStringLiteral("grid%1.asc").arg(int(c.kind)));
        frame.Save(file);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The file is opened without text translation, so the comparison covers the "\r\n" line
        // ends too.
        EXPECT_EQ(saved.readAll(),
                  QByteArray("ncols         3\r\nnrows         2\r\nxllcorner     10\r\n"
                             "yllcorner     20\r\ncellsize      0.5\r\nNODATA_value  -9999\r\n") +
                      c.rows);

        TArcInfoAsciiGridRasterFrame back(file, c.kind);
        EXPECT_TRUE(back.GetHeader()->Equals(frame.GetHeader()));
        EXPECT_TRUE(TArcInfoAsciiGridHeaderFactory::GetObject(file)->Equals(frame.GetHeader()));
        EXPECT_TRUE(back.GetBounds().Equals(TMapArea(10, 21, 11.5, 20)));
        EXPECT_EQ(back.GetBufferKind(), c.kind);
        // Compared with the first frame and not with c.cells, because 0.1 narrowed to a float no
        // longer equals the double in the list.
        EXPECT_EQ(back.GetDataCopy(), frame.GetDataCopy());
        // A no-data cell keeps the NODATA_value.
        EXPECT_EQ(back.ReadCell(1, 0), -9999);
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        // A file that cannot be made is reported as such.
        EXPECT_THROW(frame.Save(Path(QStringLiteral("no/such/folder/grid.asc"))), EFCreateError);
    }
}

TEST_F(ArcInfoGridTest, FramesFromBoundsAndKindsThatCannotBeRead)
{
    // The cell size follows from the bounds: 100 / 10 columns and 50 / 5 rows both give 10. The
    // corner is the left and bottom edge, and -9999 is the no-data value when none is given.
    TArcInfoAsciiGridRasterFrame frame(TMapArea(0, 50, 100, 0), 10, 5, dkFloat);
    EXPECT_EQ(frame.GetHeader()->GetCellSize(), 10);
    EXPECT_EQ(frame.GetHeader()->GetNODATAValue(), -9999);
    EXPECT_EQ(frame.GetHeader()->GetXCorner(), 0);
    EXPECT_EQ(frame.GetHeader()->GetYCorner(), 0);
    EXPECT_EQ(frame.GetResolution(), 10);

    // The grid text itself is good, so the kind is the sole reason for the refusal.
    for (const TDataKind kind : {dkDouble, dkByte}) {
        TextSource source(GridText("1 2 3\n4 5 6\n"));
        EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(
            [&] { TArcInfoAsciiGridRasterFrame bad(source.Buffer, kind); },
            QStringLiteral("Unsupported data kind")));
    }
    // A header from outside cannot ask for more cells than a frame may hold;
    // nor can a negative count make a frame.
    for (const char* counts : {"ncols 100000\nnrows 100000\n", "ncols -3\nnrows 2\n"}) {
        // The first pair asks for 100000 * 100000 = 10,000,000,000 cells. Both headers are
        // otherwise well formed, so the counts alone must stop the frame.
        TextSource huge(QByteArray(counts) +
                        "xllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2 3\n");
        EXPECT_THROW(TArcInfoAsciiGridRasterFrame(huge.Buffer, dkFloat), EReadError) << counts;
    }
    // 65536 * 65536 is 2^32, which wraps to 0 in 32-bit arithmetic; a count worked out that way
    // would look small enough.
    EXPECT_THROW(TLinearRasterFrame(TMapArea(0, 1, 1, 0), 65536, 65536, dkByte), EArgumentException);

    // Kinds stored as integers read as integers.
    TextSource indexed(GridText("1 2 3\n4 5 6\n"));
    TArcInfoAsciiGridRasterFrame classes(indexed.Buffer, dkIndexed);
    EXPECT_EQ(classes.GetKind(), dkIndexed);
    // Rows count from 0 at the top, so row 1 is the second line of the text.
    EXPECT_EQ(classes.ReadRow(1), (TDoubleDynArray{4, 5, 6}));
    // The top row comes first: the north-west cell is the first value.
    EXPECT_EQ(classes.Read(10.1, 20.9), 1);
    // (11.4 - 10) / 0.5 = 2.8 falls in column 2 and (21 - 20.1) / 0.5 = 1.8 in row 1, the
    // south-east cell.
    EXPECT_EQ(classes.Read(11.4, 20.1), 6);
}

// A grid the test makes as a raw binary grid with a header GDAL reads
// (".bil" + ".hdr"), turned into an ArcInfo grid by gdal_translate. GDAL
// starts every row of an integer grid with a blank.
TEST_F(ArcInfoGridTest, GridsWrittenByGdalReadIntoFramesWithTheSameCells)
{
    // Must agree with NCOLS and NROWS in the header text further down, which are written out there
    // as plain numbers.
    const int cols = 4;
    const int rows = 3;
    struct Case
    {
        TDataKind kind;
        const char* pixelType;
        double scale;
    } cases[] = {{dkFloat, "FLOAT", 1.25}, {dkInt, "SIGNEDINT", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelType);
        std::vector<double> cells;
        QByteArray raw;
        for (int i = 0; i < cols * rows; ++i) {
            // Cell 5 (row 1, column 1) is the no-data cell. The others are steps that a float
            // holds exactly, such as 1 * 1.25 - 3 = -1.75, so the cells can be compared without a
            // tolerance at the end.
            cells.push_back(i == 5 ? -9999.0 : i * c.scale - 3.0);
            char bytes[4];
            if (c.kind == dkFloat)
                qToLittleEndian<float>(float(cells.back()), bytes);
            else
                qToLittleEndian<int32_t>(int32_t(cells.back()), bytes);
            raw.append(bytes, 4);
        }
        QFile bil(Path(QStringLiteral("source.bil")));
        ASSERT_TRUE(bil.open(QIODevice::WriteOnly));
        bil.write(raw);
        // Closed before the tool runs, so that the buffered bytes are in the file when the other
        // process opens it.
        bil.close();
        QFile hdr(Path(QStringLiteral("source.hdr")));
        ASSERT_TRUE(hdr.open(QIODevice::WriteOnly));
        // ULXMAP/ULYMAP name the centre of the north-west cell.
        hdr.write(QByteArray("BYTEORDER I\nLAYOUT BIL\nNROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 32\nPIXELTYPE ") +
                  c.pixelType + "\nULXMAP 170.25\nULYMAP -40.25\nXDIM 0.5\nYDIM 0.5\nNODATA -9999\n");
        hdr.close();
        const QString asc = Path(QStringLiteral("gdal_%1.asc").arg(QLatin1String(c.pixelType)));
        RunTool(QStringLiteral("gdal_translate"),
                {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("AAIGrid"),
                 Path(QStringLiteral("source.bil")), asc});

        // Under a comma format too: the grid's "." numbers read first.
        FormatSettings().DecimalSeparator = QLatin1Char(',');
        TArcInfoAsciiGridRasterFrame frame(asc, c.kind);
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        EXPECT_EQ(frame.GetWidth(), cols);
        EXPECT_EQ(frame.GetHeight(), rows);
        EXPECT_EQ(frame.GetBufferKind(), c.kind);
        // The header names a cell centre, so the edges lie half a cell outside it: left 170.25 -
        // 0.25 = 170 and top -40.25 + 0.25 = -40. Four columns and three rows of 0.5 then give
        // right 172 and bottom -41.5.
        EXPECT_TRUE(frame.GetBounds().Equals(TMapArea(170, -40, 172, -41.5)));
        EXPECT_EQ(frame.GetHeader()->GetNODATAValue(), -9999);
        for (int i = 0; i < cols * rows; ++i)
            EXPECT_EQ(frame.ReadCell(i / cols, i % cols), cells[size_t(i)]) << i;
    }
}

TEST_F(ArcInfoGridTest, AHeaderDeclaringMoreCellsThanTheFileHoldsIsRefusedBeforeTheyAreMade)
{
    // 2^28 cells in a single row, which would take 1 GiB as 32-bit values, declared by a header of
    // a few dozen bytes.
    const QByteArray header = "ncols 268435456\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                              "NODATA_value -9999\n";
    // The bytes after the header are weighed against the declared cells. "1 2\n4 5 6\n" has 10
    // bytes for 6 cells and reads, although a value is missing; "1\n2\n" has 4 bytes for 6 cells
    // and is refused.
    struct Case
    {
        QByteArray text;
        const char* message; // null: the grid reads
    } cases[] = {
        {header, "The grid's header declares 268435456 columns and 1 rows (268435456 cells), but only 0 "
                 "bytes follow it: the file holds less than one byte per cell"},
        {header + "1 2 3\n", "The grid's header declares 268435456 columns and 1 rows (268435456 cells), but "
                             "only 6 bytes follow it: the file holds less than one byte per cell"},
        // Short rows still read when the file could hold the cells.
        {GridText("1 2\n4 5 6\n"), nullptr},
        {GridText("1\n2\n"),
         "The grid's header declares 3 columns and 2 rows (6 cells), but only 4 bytes follow "
         "it: the file holds less than one byte per cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        QFile file(Path(QStringLiteral("declared.asc")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        for (const TDataKind kind : {dkFloat, dkInt}) {
            if (c.message) {
                EXPECT_TRUE(trvtest::ThrowsWithMessage<EReadError>(
                    [&] { TArcInfoAsciiGridRasterFrame bad(file.fileName(), kind); },
                    QString::fromLatin1(c.message)));
                // The same text from a device instead of a file must be refused too.
                TextSource source(c.text);
                EXPECT_THROW(TArcInfoAsciiGridRasterFrame(source.Buffer, kind), EReadError);
            } else {
                TArcInfoAsciiGridRasterFrame frame(file.fileName(), kind);
                // The missing third value of the first row becomes 0 and the second row keeps its
                // place.
                EXPECT_EQ(frame.GetDataCopy(), (TDoubleDynArray{1, 2, 0, 4, 5, 6}));
            }
        }
    }
}

TEST_F(ArcInfoGridTest, GridsWrittenByTheFrameReadInGdalWithTheSameSizeExtentAndValues)
{
    // With a comma as the user's separator, GDAL can read the saved numbers only if the frame
    // writes them with ".".
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    TArcInfoAsciiGridRasterFrame frame(TMapArea(166.5, -34, 168, -35), 3, 2, dkFloat);
    // Chosen to strain the number text: a fraction without an exact binary form, the no-data
    // value, a very small number that needs an exponent, and one with seven significant digits.
    const float cells[6] = {0.1f, 2.5f, -9999.0f, 1e-7f, 123456.7f, -3.25f};
    for (int i = 0; i < 6; ++i)
        frame.WriteCell(i / 3, i % 3, cells[i]);
    const QString file = Path(QStringLiteral("frame.asc"));
    frame.Save(file);

    const QJsonObject info =
        QJsonDocument::fromJson(RunTool(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), file}))
            .object();
    const QJsonArray size = info.value(QStringLiteral("size")).toArray();
    // Stops here if the tool's output was no usable JSON: the object is then empty, and so is this
    // array. GDAL gives the size as columns, then rows.
    ASSERT_EQ(size.size(), 2);
    EXPECT_EQ(size[0].toInt(), 3);
    EXPECT_EQ(size[1].toInt(), 2);
    const QJsonObject corners = info.value(QStringLiteral("cornerCoordinates")).toObject();
    const QJsonArray upperLeft = corners.value(QStringLiteral("upperLeft")).toArray();
    const QJsonArray lowerRight = corners.value(QStringLiteral("lowerRight")).toArray();
    ASSERT_EQ(upperLeft.size(), 2);
    ASSERT_EQ(lowerRight.size(), 2);
    EXPECT_DOUBLE_EQ(upperLeft[0].toDouble(), 166.5);
    EXPECT_DOUBLE_EQ(upperLeft[1].toDouble(), -34);
    EXPECT_DOUBLE_EQ(lowerRight[0].toDouble(), 168);
    EXPECT_DOUBLE_EQ(lowerRight[1].toDouble(), -35);
    const QJsonObject band = info.value(QStringLiteral("bands")).toArray().at(0).toObject();
    EXPECT_EQ(band.value(QStringLiteral("noDataValue")).toDouble(), -9999);

    // GDAL's reading of the cells, as x y value lines from the top row.
    const QString xyz = Path(QStringLiteral("frame.xyz"));
    // Asks for Float32 output so that GDAL keeps the cells in the precision they are compared in.
    RunTool(QStringLiteral("gdal_translate"),
            {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("XYZ"), QStringLiteral("-ot"),
             QStringLiteral("Float32"), file, xyz});
    QFile out(xyz);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Trimmed first, since the line break at the end would otherwise add an empty seventh entry.
    const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QList<QByteArray> parts = lines[i].simplified().split(' ');
        ASSERT_EQ(parts.size(), 3) << lines[i].constData();
        // GDAL lists cell centres, half a cell in from the edges: 166.5 + 0.25 = 166.75 and -34 -
        // 0.25 = -34.25 for the first cell. Cell 4 (row 1, column 1) is at 167.25, -34.75.
        EXPECT_DOUBLE_EQ(parts[0].toDouble(), 166.75 + 0.5 * (i % 3)) << i;
        EXPECT_DOUBLE_EQ(parts[1].toDouble(), -34.25 - 0.5 * (i / 3)) << i;
        // Compared as floats, because the text for 0.1f need not give the same double, only the
        // same float.
        EXPECT_EQ(parts[2].toFloat(), cells[i]) << lines[i].constData();
    }
}
