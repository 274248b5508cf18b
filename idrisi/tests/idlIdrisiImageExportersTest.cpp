/*
 * Checks the exports of Idrisi images to ArcInfo grids, XYZ text and raw Idrisi copies. Tests fill
 * an image in memory, export it to the fixture's temporary folder, then compare the exact bytes or
 * read the file back, in one test through GDAL's tools. Some switch the decimal separator to a
 * comma before exporting, to show which formats follow it. The value -9999 is the flag for cells
 * without data.
 */
#include "idlIdrisiImageExporters.h"
#include "IdrisiImageTestSupport.h"
#include "TestTools.h"
#include "idlbIdrisiImages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

using namespace idl;
using namespace idltest;

namespace {

using trvtest::RunTool;

// FGuard is a member, so each test gets its own before its body can change the separator.
class ExportersTest : public TempDirTest
{
protected:
    // A 2 x 1 real image holding 1.5 and -9999.
    std::unique_ptr<TRealImage> TwoCells()
    {
        const TImageHeader h = MakeHeader(2, 1, 0, 2, 0, 1);
        auto image = std::make_unique<TRealImage>(QString(), &h);
        image->MemOnly = true;
        image->BufferWrite(0, 1.5f);
        image->BufferWrite(1, -9999);
        return image;
    }

    // A comma as the user's decimal separator: grids must still use ".".
    trv::TFormatSettingsGuard FGuard;
    // The ArcInfo forms ignore this setting, while the XYZ forms follow it and write 1,5000.
    void UseCommaSeparator() { trv::FormatSettings().DecimalSeparator = ','; }
};

TEST_F(ExportersTest, ArcInfoExporterWritesFlagsAsNoData)
{
    UseCommaSeparator();
    auto image = TwoCells();
    // A flag cell is written as bare -9999, matching the NODATA_value line, while other cells get
    // four decimals. Rows end without a space.
    TArcInfoGridASCIIExporter().ExportImage(image.get(), Path("g.asc"));
    EXPECT_EQ(ReadFile(Path("g.asc")), "ncols        2\r\n"
                                       "nrows        1\r\n"
                                       "xllcorner    0.0000\r\n"
                                       "yllcorner    0.0000\r\n"
                                       "cellsize     1.0000\r\n"
                                       "NODATA_value -9999\r\n"
                                       "1.5000 -9999\r\n");
}

TEST_F(ExportersTest, ImageArcGridExportWritesCellsAsTheyAre)
{
    UseCommaSeparator();
    auto image = TwoCells();
    // Unlike the exporter, this form gives the header five decimals and flag cells four, and puts
    // a space after each cell, the last in the row included.
    image->ExportARCGrid(Path("g.asc"), -9999);
    EXPECT_EQ(ReadFile(Path("g.asc")), "ncols         2\r\n"
                                       "nrows         1\r\n"
                                       "xllcorner     0.00000\r\n"
                                       "yllcorner     0.00000\r\n"
                                       "cellsize      1.00000\r\n"
                                       "nodata_value  -9999.00000\r\n"
                                       "1.5000 -9999.0000 \r\n");
    image->ExportARCGrid(QString(), -9999); // no name: nothing happens
}

TEST_F(ExportersTest, BothArcInfoFormsReadBackToTheWrittenValues)
{
    UseCommaSeparator();
    // ArcInfo grids have square cells.
    const TImageHeader h = MakeHeader(3, 2, 170.25f, 170.5f, -45.5f, -45.5f + 2 * (0.25f / 3));
    TRealImage image(QString(), &h);
    image.MemOnly = true;
    const float cells[] = {0.1234f, -7.5f, 1000.0625f, 2, -9999, 33.3333f};
    for (int i = 0; i < 6; ++i)
        image.BufferWrite(i, cells[i]);
    TArcInfoGridASCIIExporter().ExportImage(&image, Path("a.asc"));
    image.ExportARCGrid(Path("b.asc"), -9999);
    for (const char* name : {"a.asc", "b.asc"}) {
        auto grid = TArcGridImage::Open(Path(name));
        const TImageHeader& g = *grid->Header();
        EXPECT_EQ(g.Width, 3);
        EXPECT_EQ(g.Height, 2);
        EXPECT_EQ(g.Minx, h.Minx);
        EXPECT_EQ(g.Miny, h.Miny);
        // The cell size must return as the identical float. The east and north edges get a
        // tolerance, because a grid file stores a corner and a cell size and the reader computes
        // those edges.
        EXPECT_EQ(g.ResolutionX, h.ResolutionX) << name;
        EXPECT_NEAR(g.Maxx, h.Maxx, 1e-5);
        EXPECT_NEAR(g.Maxy, h.Maxy, 1e-5);
        // The expected value is the cell printed with four decimals and parsed again, which is
        // what the file can hold.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(grid->BufferRead(i),
                      std::stof(QString::asprintf("%.4f", double(cells[i])).toStdString()))
                << name << " cell " << i;
    }
}

TEST_F(ExportersTest, CellSizeKeepsTheDigitsTheExtentNeeds)
{
    // 1/120 degree: four decimals would move the east edge of a 1000-column
    // grid by a third of a degree.
    const TImageHeader h = MakeHeader(1000, 1, 165, 165 + 1000.0f / 120, -41, -41 + 1.0f / 120);
    TRealImage image(QString(), &h);
    image.MemOnly = true;
    TArcInfoGridASCIIExporter().ExportImage(&image, Path("fine.asc"));
    auto grid = TArcGridImage::Open(Path("fine.asc"));
    // Computing the east edge multiplies an error in the cell size by the 1000 columns, so the
    // size must survive exactly.
    EXPECT_EQ(grid->Header()->ResolutionX, h.ResolutionX);
    EXPECT_NEAR(grid->Header()->Maxx, h.Maxx, 1e-4);
    const QString text = QString::fromUtf8(ReadFile(Path("fine.asc")));
    // Just the start of the cell size is compared: it is computed from float bounds, so its last
    // digits depend on rounding.
    EXPECT_TRUE(text.contains("\r\nxllcorner    165.0000\r\nyllcorner    -41.0000\r\ncellsize     0.008333"))
        << text.left(200).toStdString();
}

TEST_F(ExportersTest, XyzRowsRunFromTheNorthForLatLonAndFromTheSouthOtherwise)
{
    UseCommaSeparator();
    TImageHeader h = MakeHeader(1, 2, 0, 1, 8, 10);
    TRealImage image(QString(), &h);
    image.MemOnly = true;
    image.BufferWrite(0, 1.5f);
    image.BufferWrite(1, -9999);
    // Both rows are one unit high. For lat/lon, y starts at the north edge and falls: 10, then 9.
    TXYZAsciiExporter().ExportImage(&image, Path("ll.xyz"));
    EXPECT_EQ(ReadFile(Path("ll.xyz")), "0,0000 10,0000 1,5000\r\n0,0000 9,0000 -9999,0000\r\n");

    image.Header()->SetRefSystem("plane");
    // ResolutionY stays 1 when Miny alone changes, so the plane rows climb from 0 to 1.
    image.Header()->Miny = 0;
    TXYZAsciiExporter().ExportImage(&image, Path("plane.xyz"));
    EXPECT_EQ(ReadFile(Path("plane.xyz")), "0,0000 0,0000 1,5000\r\n0,0000 1,0000 -9999,0000\r\n");

    // The image's own export gives each cell's south-west corner.
    image.ExportXYZGrid(Path("own.xyz"), -9999);
    // These rows are measured down from Maxy, which is still 10: 10 - 1 = 9, then 8. The plane
    // system and the new Miny do not affect them.
    EXPECT_EQ(ReadFile(Path("own.xyz")), "0,0000 9,0000 1,5000\r\n0,0000 8,0000 -9999,0000\r\n");
}

TEST_F(ExportersTest, ProgressIsReportedAfterEachRow)
{
    const TImageHeader h = MakeHeader(2, 3, 0, 2, 0, 3);
    TRealImage image(QString(), &h);
    image.MemOnly = true;
    std::vector<std::unique_ptr<IIdrisiImageExporter>> exporters;
    exporters.push_back(std::make_unique<TArcInfoGridASCIIExporter>());
    exporters.push_back(std::make_unique<TXYZAsciiExporter>());
    for (const auto& owned : exporters) {
        std::vector<std::pair<int, int>> calls;
        owned->ExportImage(&image, Path("p.txt"),
                           [&calls](int32_t pos, int32_t max) { calls.emplace_back(pos, max); });
        // The position is the row index from 0 and the maximum is the last index, not the row
        // count.
        EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    }
}

TEST_F(ExportersTest, IdrisiCopyWritesRawCellsAndABinaryDocumentation)
{
    const TImageHeader h = MakeHeader(3, 2, 0, 3, 0, 2, trm::TByte, trm::Ascii);
    TByteImage image(QString(), &h);
    image.MemOnly = true;
    for (int i = 0; i < 6; ++i)
        image.BufferWrite(i, float(i * 40));
    image.Header()->FileType = trm::Ascii;
    TIdrisiImageSaveCopyExporter().ExportImage(&image, Path("copy.img"));
    // One byte per cell in row order, without separators: 40 is 28 in hex and 200 is c8.
    EXPECT_EQ(ReadFile(Path("copy.img")), QByteArray::fromHex("00285078a0c8"));
    const QString doc = ReadText(Path("copy.doc"));
    EXPECT_TRUE(doc.contains("\r\nfile type   : binary\r\n"));
    EXPECT_TRUE(doc.contains("data type   :  byte\r\n"));
    EXPECT_EQ(image.Header()->FileType, trm::Ascii); // the source keeps its header

    auto back = TGenericImage::Open(Path("copy.img"), false);
    // The raw cells carry no type, so it has to come from the .doc file.
    EXPECT_EQ(back->ClassType(), TByteImage::Kind());
    // ReadCR counts from 1, so column 3 of row 2 is the last cell, index 5.
    EXPECT_EQ(back->ReadCR(3, 2), 200.0f);
}

TEST_F(ExportersTest, ArgumentsAreCheckedFirst)
{
    auto image = TwoCells();
    std::vector<std::unique_ptr<IIdrisiImageExporter>> exporters;
    exporters.push_back(std::make_unique<TArcInfoGridASCIIExporter>());
    exporters.push_back(std::make_unique<TXYZAsciiExporter>());
    exporters.push_back(std::make_unique<TIdrisiImageSaveCopyExporter>());
    for (const auto& owned : exporters) {
        // The message is the bare parameter name, so type and text are checked separately.
        EXPECT_THROW(owned->ExportImage(nullptr, Path("x")), trv::EArgumentNilException);
        EXPECT_EQ(MessageOf([&] { owned->ExportImage(nullptr, Path("x")); }), "Source");
        EXPECT_THROW(owned->ExportImage(image.get(), QString()), trv::EArgumentException);
        EXPECT_EQ(MessageOf([&] { owned->ExportImage(image.get(), QString()); }), "FileName");
    }
}

// ---------------------------------------------------------------- GDAL

TEST_F(ExportersTest, ArcInfoGridOpensInGdalWithTheSameSizeExtentAndCells)
{
    const QString gdalinfo = QStandardPaths::findExecutable("gdalinfo");
    const QString translate = QStandardPaths::findExecutable("gdal_translate");
    if (gdalinfo.isEmpty() || translate.isEmpty())
        GTEST_SKIP() << "GDAL tools are not installed";
    UseCommaSeparator();

    const int width = 1000, height = 3;
    const TImageHeader h = MakeHeader(width, height, 165, 165 + width / 120.0f, -48, -48 + height / 120.0f);
    TRealImage image(QString(), &h);
    image.MemOnly = true;
    // Multiples of 1/8 less 20.0625 fit exactly in four decimals: index 1 gives -19.9375. Indexes
    // divisible by 97 hold the flag.
    for (int i = 0; i < width * height; ++i)
        image.BufferWrite(i, (i % 97 == 0) ? -9999.0f : float(i % 1000) * 0.125f - 20.0625f);
    TArcInfoGridASCIIExporter().ExportImage(&image, Path("grid.asc"));

    const QJsonObject info = QJsonDocument::fromJson(RunTool(gdalinfo, {"-json", Path("grid.asc")})).object();
    const QJsonArray size = info["size"].toArray();
    ASSERT_EQ(size.size(), 2);
    EXPECT_EQ(size[0].toInt(), width);
    EXPECT_EQ(size[1].toInt(), height);
    const QJsonArray gt = info["geoTransform"].toArray();
    ASSERT_EQ(gt.size(), 6);
    // GDAL's geoTransform holds the west edge at 0, the cell width at 1, the north edge at 3 and
    // the row step at 5, negative for rows running south. Edge plus step times count must land on
    // the opposite edge.
    EXPECT_NEAR(gt[0].toDouble(), h.Minx, 1e-9);
    EXPECT_NEAR(gt[3].toDouble(), h.Maxy, 1e-5);
    EXPECT_NEAR(gt[0].toDouble() + width * gt[1].toDouble(), h.Maxx, 1e-5);
    EXPECT_NEAR(gt[3].toDouble() + height * gt[5].toDouble(), h.Miny, 1e-5);
    EXPECT_DOUBLE_EQ(info["bands"].toArray()[0].toObject()["noDataValue"].toDouble(), -9999);

    RunTool(translate, {"-q", "-of", "XYZ", Path("grid.asc"), Path("grid.xyz")});
    const QList<QByteArray> lines = ReadFile(Path("grid.xyz")).trimmed().split('\n');
    // The XYZ driver writes one line per cell, row by row from the north-west, so line i belongs
    // to cell i.
    ASSERT_EQ(lines.size(), width * height);
    for (int i = 0; i < width * height; ++i) {
        const QList<QByteArray> xyz = lines[i].simplified().split(' ');
        ASSERT_EQ(xyz.size(), 3) << lines[i].toStdString();
        // Turns the index into a column and row from 1: i = 1000 gives c = 1 and r = 2.
        const int c = i % width + 1, r = i / width + 1;
        // Each line gives the centre of its cell.
        EXPECT_NEAR(xyz[0].toDouble(), h.Minx + (c - 0.5) * h.ResolutionX, 1e-5) << i;
        EXPECT_NEAR(xyz[1].toDouble(), h.Maxy - (r - 0.5) * h.ResolutionY, 1e-5) << i;
        EXPECT_NEAR(xyz[2].toDouble(), image.ReadCR(c, r), 1e-4) << i;
    }
}

} // namespace
