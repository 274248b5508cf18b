/*
 * Checks the image classes from creation through cell access, saving and reopening to their errors
 * on damaged files. A header gives an image its size; writes go to a buffer in memory, and a
 * changed image with a file name is saved on request or when it is destroyed. Tests therefore end
 * an image's life in an inner scope before they look at its files, or set MemOnly to keep it from
 * being saved. The fixture writes .doc and .img pairs for the opening tests and looks after the
 * process's screen width, which decides how far large images are subsampled.
 */
#include "idlbIdrisiImages.h"
#include "IdrisiImageTestSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <cmath>

using namespace idl;
using namespace idltest;

namespace {

class ImagesTest : public TempDirTest
{
protected:
    // The screen width is the process's: each test starts from 1920 and
    // leaves the value it found.
    void SetUp() override { SetScreenWidth(1920); }
    // As a member the guard reads the old width while the fixture is being built, before SetUp
    // sets 1920, and puts it back when the fixture is destroyed.
    const trvtest::TRestoreGuard<int32_t> FScreenWidth{ScreenWidth, SetScreenWidth};

    // Writes a documentation file and raw cells for a width x height image.
    void WriteImage(const QString& name, const TImageHeader& h, const QByteArray& cells)
    {
        // Saving records the file name in the header, so a copy is saved and the caller's stays as
        // it was. The cells are not checked against the header, which lets tests write files whose
        // size does not fit.
        TImageHeader doc = h;
        doc.SaveToFile(Path(name + ".doc"));
        WriteFile(Path(name + ".img"), cells);
    }

    // A binary real image of the given values, one row after another.
    void WriteRealImage(const QString& name, int width, int height, const std::vector<float>& values)
    {
        QByteArray cells;
        for (float v : values) {
            char le[4];
            qToLittleEndian(v, le);
            cells.append(le, 4);
        }
        // The bounds equal the counts, so each cell is one unit square. The documented value range
        // is not computed from the values.
        WriteImage(name, MakeHeader(width, height, 0, float(width), 0, float(height)), cells);
    }

    // Backdates the file by an hour so that it counts as old to the opener. It has to be open for
    // its time to be set. A failed assertion leaves only this helper, so the calling test would go
    // on.
    void MakeOld(const QString& name)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
};

// ---------------------------------------------------------------- kinds

TEST_F(ImagesTest, NewImagesStartWithTheirKindsInitialCells)
{
    // The header says byte and ascii, yet the real image below must report real and binary: the
    // class, not the header passed in, decides how cells are stored.
    const TImageHeader h = MakeHeader(3, 2, 0, 3, 0, 2, trm::TByte, trm::Ascii);
    TRealImage real(QString(), &h);
    EXPECT_EQ(real.NumRecs, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(real.BufferRead(i), -9990.0f);
    EXPECT_EQ(real.Header()->DataType, trm::TReal);
    EXPECT_EQ(real.Header()->FileType, trm::Binary);
    TByteImage bytes(QString(), &h);
    EXPECT_EQ(bytes.BufferRead(5), 0.0f);
    EXPECT_EQ(bytes.ImageTypeID(), "BYTE");
    TIntegerImage ints(QString(), &h);
    EXPECT_EQ(ints.ImageTypeID(), "INT");
    EXPECT_EQ(ints.Header()->DataType, trm::TInteger);
    TAsciiImage text(QString(), &h);
    EXPECT_EQ(text.Header()->FileType, trm::Ascii);
    EXPECT_EQ(text.BufferRead(0), 0.0f);
    EXPECT_EQ(MessageOf([] { TRealImage image(QString(), nullptr); }),
              "No image header information supplied");
}

struct StoreCase
{
    TAbstractImageClass kind;
    float written;
    float read;
};

TEST_F(ImagesTest, IntegerCellsKeepTheLowBitsOfTheRoundedValue)
{
    // Halves round to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. What does
    // not fit then wraps: 256 becomes 0 and -1 becomes 255 in a byte, and 70000 becomes 70000 -
    // 65536 = 4464 in a 16-bit integer.
    const StoreCase cases[] = {{TByteImage::Kind(), 2.5f, 2},        {TByteImage::Kind(), 3.5f, 4},
                               {TByteImage::Kind(), 256, 0},         {TByteImage::Kind(), -1, 255},
                               {TIntegerImage::Kind(), 70000, 4464}, {TIntegerImage::Kind(), -2.5f, -2},
                               {TRealImage::Kind(), 2.25f, 2.25f}};
    const TImageHeader h = MakeHeader(1, 1, 0, 1, 0, 1);
    for (const auto& c : cases) {
        auto image = c.kind->Create(QString(), &h);
        image->BufferWrite(0, c.written);
        EXPECT_EQ(image->BufferRead(0), c.read) << c.kind->TypeID().toStdString() << " " << c.written;
    }
}

TEST_F(ImagesTest, WritingWidensTheRangeButFlagsDoNotCount)
{
    const TImageHeader h = MakeHeader(2, 2, 0, 2, 0, 2);
    TRealImage image(Path("never.img"), &h);
    // The flag value must leave FirstWrite set, so that the 5 starts the range and the 2 then
    // lowers its minimum. Were the flag counted, the minimum would be -9999.
    image.BufferWrite(0, -9999);
    EXPECT_TRUE(image.FirstWrite);
    image.BufferWrite(1, 5);
    image.BufferWrite(2, 2);
    EXPECT_FALSE(image.FirstWrite);
    EXPECT_EQ(image.Header()->MinValue, 2.0f);
    EXPECT_EQ(image.Header()->MaxValue, 5.0f);
    EXPECT_EQ(MessageOf([&] { image.BufferWrite(4, 1); }), "Image file buffer access violation");
    // The image has a path and changed cells, so without this its destructor would write
    // never.img.
    image.MemOnly = true;
}

TEST_F(ImagesTest, ImageWithOnlyFlagsWrittenIsNotSaved)
{
    const TImageHeader h = MakeHeader(2, 1, 0, 2, 0, 1);
    {
        // The inner scope ends the image's life, and with it any save, before the files are looked
        // for.
        TRealImage image(Path("flags.img"), &h);
        image.BufferWrite(0, -9999);
    }
    EXPECT_FALSE(QFile::exists(Path("flags.img")));
    EXPECT_FALSE(QFile::exists(Path("flags.doc")));
}

// ---------------------------------------------------------------- round trips

struct RoundTripCase
{
    const char* name;
    TAbstractImageClass kind;
    std::vector<float> values;
};

class RoundTripTest : public ImagesTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(RoundTripTest, ChangedImageIsSavedOnDestructionAndOpensAgain)
{
    const RoundTripCase& c = GetParam();
    // A comma as the user's decimal separator must not change any value.
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = ',';
    const TImageHeader h = MakeHeader(3, 2, 10, 13, -5, -3);
    {
        auto image = c.kind->Create(Path("rt.doc"), &h);
        EXPECT_EQ(image->FileName(), Path("rt.img"));
        // Columns and rows count from 1 while the values count from 0: column 2 of row 2 takes
        // index (2 - 1) * 3 + 2 - 1 = 4.
        for (int r = 1; r <= 2; ++r)
            for (int col = 1; col <= 3; ++col)
                image->WriteCR(col, r, c.values[size_t((r - 1) * 3 + col - 1)]);
    }
    // The opener is not told the kind and has to find it from the documentation. Three columns are
    // far below the screen width, so asking for subsampling still leaves all six cells.
    auto back = TGenericImage::Open(Path("rt.img"), true);
    EXPECT_EQ(back->ClassType(), c.kind);
    EXPECT_EQ(back->ImageTypeID(), c.kind->TypeID());
    ASSERT_EQ(back->NumRecs, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back->BufferRead(i), c.values[size_t(i)]) << i;
    EXPECT_TRUE(back->Header()->CompareDimensions(h));
    // The file is new, so the opener does not rescan it: this range was gathered during the writes
    // and saved with the header.
    EXPECT_EQ(back->Header()->MinValue, *std::min_element(c.values.begin(), c.values.end()));
    EXPECT_EQ(back->Header()->MaxValue, *std::max_element(c.values.begin(), c.values.end()));
}

TEST_F(ImagesTest, AChangedImageIsSavedWhenAsked)
{
    const TImageHeader h = MakeHeader(2, 1, 0, 2, 0, 1);
    auto image = TRealImage::Kind()->Create(Path("saved.doc"), &h);
    image->WriteCR(1, 1, 1.5f);
    image->WriteCR(2, 1, -4);
    image->Save();
    // The first image is still alive here, so these cells can only have come from Save and not
    // from the destructor.
    auto back = TGenericImage::Open(Path("saved.img"), false);
    EXPECT_EQ(back->ReadCR(1, 1), 1.5f);
    EXPECT_EQ(back->ReadCR(2, 1), -4.0f);
    EXPECT_TRUE(back->Header()->CompareDimensions(h));
}

// A save that cannot write says so to the caller, with the reason; the save
// the destructor makes logs the same failure with its reason.
TEST_F(ImagesTest, AFailedSaveRaisesWithItsCauseAndTheDestructorLogsIt)
{
    // A plain file stands where the path needs a folder, so lost.img cannot be created.
    WriteFile(Path("plain"), "a file, not a folder");
    const TImageHeader h = MakeHeader(2, 1, 0, 2, 0, 1);
    const QString cells = Path("plain/lost.img");
    // Declared before the inner scope so that it still listens when the image is destroyed there.
    trvtest::TWarningCapture warnings;
    {
        auto image = TByteImage::Kind()->Create(Path("plain/lost.doc"), &h);
        image->WriteCR(1, 1, 7);
        try {
            image->Save();
            ADD_FAILURE() << "no error";
        } catch (const EImageFileError& e) {
            EXPECT_EQ(e.Message(), "Blockwrite of image file failed");
            // The outer message names the step that failed and the nested one the reason.
            const QStringList causes = trv::ExceptionCauses(e);
            ASSERT_EQ(causes.size(), 1);
            EXPECT_TRUE(causes[0].startsWith("Cannot create file \"" + cells + "\"."))
                << causes[0].toStdString();
        }
    }
    // After the failed save the image still counts as changed, so its destructor tries again. It
    // can only log the failure, as an exception must not leave a destructor.
    EXPECT_TRUE(warnings.Text().contains("Saving the cells of " + cells +
                                         " failed: Blockwrite of image file failed; Cannot create file"))
        << warnings.Text().toStdString();
}

TEST_F(ImagesTest, ImagesWithoutAWholeFileCannotBeSaved)
{
    const TImageHeader h = MakeHeader(2, 1, 0, 2, 0, 1);
    TRealImage unnamed(QString(), &h);
    EXPECT_EQ(MessageOf([&] { unnamed.Save(); }),
              "The image is held in memory only and has no file to be saved to");
    WriteRealImage("z", 4, 4, std::vector<float>(16, 1.0f));
    // The window takes in 2 by 2 of the 16 cells, so saving it would replace the whole image with
    // a part.
    auto zoom = TRealImage::Kind()->OpenZoomed(Path("z.img"), 1, 3, 1, 3);
    EXPECT_EQ(MessageOf([&] { zoom->Save(); }),
              "A zoomed or subsampled image holds fewer cells than its file and cannot be saved: " +
                  Path("z.img"));
}

// The lists reach the limits of the types: 0 and 255 for bytes, 32767 for integers and nearly the
// largest float for the others. None holds -9999, because flags do not widen the range and the
// test compares the saved minimum with the list's own.
INSTANTIATE_TEST_SUITE_P(
    ImagesTest, RoundTripTest,
    ::testing::Values(RoundTripCase{"Byte", TByteImage::Kind(), {0, 1, 2, 127, 200, 255}},
                      RoundTripCase{"Integer", TIntegerImage::Kind(), {-9000, -1, 0, 7, 1000, 32767}},
                      RoundTripCase{"Real", TRealImage::Kind(), {0.1f, -2.5f, 1e-7f, 3.4e38f, 7, 123.456f}},
                      RoundTripCase{
                          "Ascii", TAsciiImage::Kind(), {0.1f, -2.5f, 1e-7f, 3.4e38f, 7, 123.456f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagesTest, AsciiCellsAreWrittenWithAPointAndFifteenDigits)
{
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = ',';
    const TImageHeader h = MakeHeader(2, 1, 0, 2, 0, 1);
    {
        TAsciiImage image(Path("a.img"), &h);
        // The float nearest to 0.1 is slightly larger, and fifteen digits show it; 12 gets no
        // padding zeros.
        image.WriteCR(1, 1, 0.1f);
        image.WriteCR(2, 1, 12);
    }
    EXPECT_EQ(ReadText(Path("a.img")), "0.100000001490116\r\n12\r\n");
}

TEST_F(ImagesTest, AsciiCellsTakeTheFirstNumberOfEachLine)
{
    // Text after the number and blank lines are skipped, so six lines yield four cells, filled row
    // by row: 1.5 and -2, then 3 and 400.
    WriteImage("t", MakeHeader(2, 2, 0, 2, 0, 2, trm::TReal, trm::Ascii), "1.5 rest\n\n\n-2 x\n3\n4e2\n");
    auto image = TAsciiImage::Open(Path("t.img"), true);
    EXPECT_EQ(image->ScaleImage(), 1);
    EXPECT_EQ(image->ReadCR(1, 1), 1.5f);
    EXPECT_EQ(image->ReadCR(2, 1), -2.0f);
    EXPECT_EQ(image->ReadCR(1, 2), 3.0f);
    EXPECT_EQ(image->ReadCR(2, 2), 400.0f);
}

TEST_F(ImagesTest, EmbeddedCellsRoundTripThroughStreams)
{
    const TImageHeader h = MakeHeader(2, 2, 0, 2, 0, 2);
    TIntegerImage image(QString(), &h);
    for (int i = 0; i < 4; ++i)
        image.BufferWrite(i, float(i * 100 - 150));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    image.SaveToStream(buffer);
    EXPECT_EQ(buffer.size(), 8);

    auto back = TImageFactory::GetImageClass(image.ImageTypeID())->Create(QString(), image.Header());
    // Saving left the position at the end, so it must go back before the load.
    buffer.seek(0);
    back->LoadFromStream(buffer);
    EXPECT_EQ(back->ClassType(), TIntegerImage::Kind());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back->BufferRead(i), image.BufferRead(i));

    QBuffer shortBuffer;
    // Six bytes hold three of the four two-byte cells, and such a load must fail.
    shortBuffer.setData(buffer.data().left(6));
    shortBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(MessageOf([&] { back->LoadFromStream(shortBuffer); }), "Unexpected buffer size");
}

// ---------------------------------------------------------------- cell access

TEST_F(ImagesTest, CellAccessByColumnRowAndPoint)
{
    WriteRealImage("g", 3, 2, {1, 2, 3, 4, 5, 6});
    auto image = TRealImage::Open(Path("g.img"), false);
    EXPECT_EQ(image->ReadCR(1, 1), 1.0f);
    EXPECT_EQ(image->ReadCR(3, 2), 6.0f);
    EXPECT_EQ(MessageOf([&] { image->ReadCR(0, 1); }), "ReadCR index values are 1 based");
    // Column 4 of row 2 maps to (2 - 1) * 3 + 4 - 1 = 6, one past the last of six cells.
    EXPECT_EQ(MessageOf([&] { image->ReadCR(4, 2); }),
              "Failed to read record from image at index 6 (Valid range: 0 - 5).");
    // North-west cell at the top left; the corner (Maxx, Miny) is the last cell.
    EXPECT_EQ(image->ReadXY(0.5f, 1.5f), 1.0f);
    // A point exactly on the right or bottom edge belongs to the last cell instead of a column or
    // row beyond it, while 3.001 is refused.
    EXPECT_EQ(image->ReadXY(3, 0), 6.0f);
    EXPECT_EQ(image->ReadXY(0, 2), 1.0f);
    EXPECT_EQ(MessageOf([&] { image->ReadXY(3.001f, 1); }), "X is higher than the MaxX value of the image");
    EXPECT_EQ(MessageOf([&] { image->ReadXY(-1, 1); }), "X is less than the MinX value of the image");
    EXPECT_EQ(MessageOf([&] { image->ReadXY(1, -1); }), "Y is less than the MinY value of the image");
    EXPECT_EQ(MessageOf([&] { image->ReadXY(1, 2.5f); }), "Y is higher than the MaxY value of the image");
    float x = 0, y = 0;
    // The point is the cell's north-west corner, not its centre: column 2 starts at x = 1, and row
    // 2 has its top at y = 1.
    image->CRtoXY(2, 2, x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
}

TEST_F(ImagesTest, RangeScans)
{
    const TImageHeader h = MakeHeader(3, 1, 0, 3, 0, 1);
    TRealImage image(QString(), &h);
    image.MemOnly = true;
    image.BufferWrite(0, 1);
    image.BufferWrite(1, 2);
    image.BufferWrite(2, -9999);
    // The plain scan counts -9999 like any other value; the bounded one leaves it out as below
    // -9990.
    trm::TRange all = image.GetRange();
    EXPECT_EQ(all.Min, -9999.0f);
    EXPECT_EQ(all.Max, 2.0f);
    trm::TRange values = image.GetRangeBetween(-9990, 3.4e38f, true);
    EXPECT_EQ(values.Min, 1.0f);
    EXPECT_EQ(values.Max, 2.0f);
    EXPECT_EQ(image.BufferPointer, 0);
    EXPECT_EQ(MessageOf([&] { image.GetRangeBetween(10, 20, false); }),
              "Error scanning image file: no values in specified range.");
    image.Header()->FlagValue = -9999;
    // With true as the last argument, finding no value gives a fallback range instead of an error.
    // It depends on the flag value: -9999 gives 0 to 0, and 5 gives the limits asked for, 10 to
    // 20.
    trm::TRange none = image.GetRangeBetween(10, 20, true);
    EXPECT_EQ(none.Min, 0.0f);
    EXPECT_EQ(none.Max, 0.0f);
    image.Header()->FlagValue = 5;
    none = image.GetRangeBetween(10, 20, true);
    EXPECT_EQ(none.Min, 10.0f);
    EXPECT_EQ(none.Max, 20.0f);
}

TEST_F(ImagesTest, NodeGridAddsTheValueUnderEachPointLine)
{
    trv::TFormatSettingsGuard guard;
    WriteRealImage("n", 2, 2, {1.5f, 2, 3, 4.25f});
    auto image = TRealImage::Open(Path("n.img"), false);
    WriteFile(Path("points.txt"), "sites\n0.5\t1.5\n1.5 0.5\nabc 1\n1 -9999\n");
    // The line "sites" is copied unchanged. A point line is kept as written and gets its cell
    // value appended: (0.5, 1.5) lies in the top left cell, (1.5, 0.5) in the bottom right. The
    // lines with "abc" and with -9999, the value passed last, are dropped.
    image->ExportNodeGrid(Path("points.txt"), Path("nodes.txt"), -9999);
    EXPECT_EQ(ReadFile(Path("nodes.txt")), "sites\r\n0.5\t1.5      1.5\r\n1.5 0.5      4.25\r\n");
    WriteFile(Path("outside.txt"), "5 5\n");
    EXPECT_EQ(MessageOf([&] { image->ExportNodeGrid(Path("outside.txt"), Path("nodes2.txt"), 0); }),
              "X is higher than the MaxX value of the image");
}

TEST_F(ImagesTest, WriteXYStoresTheCellUnderThePoint)
{
    const TImageHeader h = MakeHeader(2, 2, 0, 2, 0, 2);
    TRealImage image(QString(), &h);
    image.MemOnly = true;
    image.WriteXY(1.5f, 0.5f, 8);
    EXPECT_EQ(image.ReadCR(2, 2), 8.0f);
    // A row computed from y = -3 lies past the buffer, and the write reports that instead of
    // ReadXY's message about MinY.
    EXPECT_EQ(MessageOf([&] { image.WriteXY(1.5f, -3, 1); }), "Image file buffer access violation");
}

// ---------------------------------------------------------------- opening

struct ScreenCase
{
    int screen;
    int scale;
    int width;
};

TEST_F(ImagesTest, LargeImagesAreSubsampledToTheScreenWidth)
{
    // 4000 x 4 bytes, each cell holding its column modulo 256.
    QByteArray cells;
    // Adding the row makes a wrongly chosen row visible as well as a wrong column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4000; ++c)
            cells.append(char((c + r) % 256));
    WriteImage("wide", MakeHeader(4000, 4, 0, 4000, 0, 4, trm::TByte), cells);
    // 4000 / 1920 is taken as step 2, so the 2000 columns kept may still exceed the screen. A
    // width of 1000 needs step 4, which leaves one of the four rows, and 4000 keeps everything.
    for (const ScreenCase& sc :
         {ScreenCase{1920, 2, 2000}, ScreenCase{1000, 4, 1000}, ScreenCase{4000, 1, 4000}}) {
        auto image = std::make_unique<TByteImage>();
        image->SetDisplayWidth(sc.screen);
        image->OpenScaled(Path("wide.img"), true);
        EXPECT_EQ(image->ScaleImage(), sc.scale) << sc.screen;
        EXPECT_EQ(image->Header()->Width, sc.width);
        EXPECT_EQ(image->Header()->Height, 4 / sc.scale);
        EXPECT_EQ(image->NumRecs, sc.width * (4 / sc.scale));
        EXPECT_EQ(image->Header()->ResolutionX, float(sc.scale));
        EXPECT_EQ(image->FileHeader()->Width, 4000);
        // Every scale-th cell of every scale-th row.
        EXPECT_EQ(image->ReadCR(3, 1), float((2 * sc.scale) % 256));
        if (4 / sc.scale >= 2) {
            EXPECT_EQ(image->ReadCR(2, 2), float((sc.scale + sc.scale) % 256));
        }
    }
    // Without a width of its own an image takes the screen's.
    SetScreenWidth(1000);
    EXPECT_EQ(TByteImage::Open(Path("wide.img"), true)->ScaleImage(), 4);
    auto full = TByteImage::Open(Path("wide.img"), false);
    EXPECT_EQ(full->ScaleImage(), 1);
    EXPECT_EQ(full->NumRecs, 16000);
}

TEST_F(ImagesTest, OpenAtResolutionAndZoomWindows)
{
    std::vector<float> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(float(i));
    WriteRealImage("z", 4, 4, v);
    // One-unit cells sampled at 2 units keep every second row and column: cell (2, 2) comes from
    // row 2, column 2 counted from 0, which holds 2 * 4 + 2 = 10.
    auto coarse = TRealImage::Kind()->OpenAtResolution(Path("z.img"), 2);
    EXPECT_EQ(coarse->ScaleImage(), 2);
    EXPECT_EQ(coarse->NumRecs, 4);
    EXPECT_EQ(coarse->ReadCR(2, 2), 10.0f);

    // The arguments run X from 1 to 3, then Y from 1 to 3. Y 3 is the lower edge of the top row,
    // so the window starts with the second row and column, value 1 * 4 + 1 = 5.
    auto zoom = TRealImage::Kind()->OpenZoomed(Path("z.img"), 1, 3, 1, 3);
    EXPECT_TRUE(zoom->Zoomed());
    EXPECT_EQ(zoom->Header()->Width, 2);
    EXPECT_EQ(zoom->ReadCR(1, 1), 5.0f);
    EXPECT_EQ(zoom->ReadCR(2, 2), 10.0f);
    // Four zeros ask for the whole image again rather than an empty window.
    zoom->ReOpen(0, 0, 0, 0);
    EXPECT_FALSE(zoom->Zoomed());
    EXPECT_EQ(zoom->NumRecs, 16);
    EXPECT_EQ(zoom->ReadCR(4, 4), 15.0f);

    // X 6 lies past the right edge at 4; the window is refused, not clipped.
    EXPECT_EQ(MessageOf([&] { zoom->ReOpen(2, 6, 0, 4); }),
              "The zoom window must lie within the bounds of the image");
}

// Windows whose cell counts are not numbers an image can have: too wide for
// any file, not a number, or over an image whose rows have no height.
TEST_F(ImagesTest, ZoomWindowsWithoutACountableSizeAreRefused)
{
    WriteRealImage("z", 4, 4, std::vector<float>(16, 1.0f));
    // Equal Y bounds make a row's height zero, so a count cannot be got by dividing by it. The 16
    // bytes match the header, so the file size is not what gets refused.
    WriteImage("flat", MakeHeader(2, 2, 0, 2, 0, 0), QByteArray(16, 0));
    // Every ordered comparison with NaN is false, so a check that only asks whether an edge lies
    // outside would let it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* file;
        float minx, maxx, miny, maxy;
    } cases[] = {
        {"z.img", 0, 1e30f, 0, 4},
        {"z.img", 0, 4, -1e30f, 4},
        {"z.img", -1e30f, 1, 0, 4},
        {"z.img", nan, 4, 0, 4},
        {"z.img", 0, 4, 0, std::numeric_limits<float>::infinity()},
        {"flat.img", 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.minx) + " " + std::to_string(c.maxx) + " " +
                     std::to_string(c.miny) + " " + std::to_string(c.maxy));
        EXPECT_EQ(
            MessageOf([&] { TRealImage::Kind()->OpenZoomed(Path(c.file), c.minx, c.maxx, c.miny, c.maxy); }),
            "The zoom window must lie within the bounds of the image");
    }
}

TEST_F(ImagesTest, DocNameOpensTheCellsBesideIt)
{
    WriteRealImage("named", 2, 1, {4, 5});
    // Both extensions end up spelt differently from the name asked for, and the image must report
    // the cell file's actual spelling.
    QFile::rename(Path("named.img"), Path("named.IMG"));
    QFile::rename(Path("named.doc"), Path("named.Doc"));
    auto image = TRealImage::Open(Path("named.DOC"), false);
    EXPECT_EQ(image->FileName(), Path("named.IMG"));
    EXPECT_EQ(image->ReadCR(2, 1), 5.0f);
}

struct DamagedCase
{
    const char* name;
    int width;
    int height;
    trm::TDataType type;
    trm::TFileType fileType;
    QByteArray cells;
    const char* cause;
};

class DamagedImageTest : public ImagesTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedImageTest, FailsWithAClearErrorBeforeReadingCells)
{
    const DamagedCase& c = GetParam();
    WriteImage("bad", MakeHeader(c.width, c.height, 0, 1, 0, 1, c.type, c.fileType), c.cells);
    const QString message = MessageOf([&] { TGenericImage::Open(Path("bad.img"), false); });
    EXPECT_TRUE(message.startsWith("There was an error opening \"" + Path("bad.img") + "\""))
        << message.toStdString();
    EXPECT_TRUE(message.contains(c.cause)) << message.toStdString();
}

// The first two fail on size: 2 * 2 bytes against 5, and 100 * 100 * 4 = 40000 against 400. Two
// billion squared is beyond 32 bits and must be caught before a buffer is sized from it. The
// negative width would give a size of -8, but the header check refuses it first.
INSTANTIATE_TEST_SUITE_P(
    ImagesTest, DamagedImageTest,
    ::testing::Values(DamagedCase{"OneByteTooMany", 2, 2, trm::TByte, trm::Binary, QByteArray(5, 'x'),
                                  "File size determined from image header does not match actual file"},
                      DamagedCase{"Truncated", 100, 100, trm::TReal, trm::Binary, QByteArray(400, 0),
                                  "File size determined from image header does not match actual file"},
                      DamagedCase{"HugeHeader", 2000000000, 2000000000, trm::TInteger, trm::Binary,
                                  QByteArray(16, 0),
                                  "Invalid image size: 2000000000 columns by 2000000000 rows"},
                      DamagedCase{"NegativeWidth", -4, 2, trm::TByte, trm::Binary, QByteArray(8, 0),
                                  "Header doesn't contain required Width or Height value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagesTest, TextImagesTooShortOrNotNumbersFailClearly)
{
    // Four bytes of text cannot hold 30000 * 30000 = 900000000 numbers, and the error must say so.
    WriteImage("big", MakeHeader(30000, 30000, 0, 1, 0, 1, trm::TReal, trm::Ascii), "1\n2\n");
    EXPECT_TRUE(MessageOf([&] {
                    TGenericImage::Open(Path("big.img"), false);
                }).contains("is too short for the 900000000"));
    // The blank third line is no value, so the third cell meets the end of the file.
    WriteImage("few", MakeHeader(3, 1, 0, 1, 0, 1, trm::TReal, trm::Ascii), "1\n2\n  \n");
    EXPECT_TRUE(
        MessageOf([&] { TGenericImage::Open(Path("few.img"), false); }).contains("Read beyond end of file"));
    WriteImage("word", MakeHeader(2, 1, 0, 1, 0, 1, trm::TReal, trm::Ascii), "1\nabc\n");
    EXPECT_EQ(MessageOf([&] { TGenericImage::Open(Path("word.img"), false); }),
              Path("word.img") + ", line 2: 'abc' is not a valid floating point value");
}

TEST_F(ImagesTest, MissingCellFileIsNamed)
{
    TImageHeader h = MakeHeader(2, 2, 0, 1, 0, 1);
    h.SaveToFile(Path("lonely.doc"));
    EXPECT_TRUE(MessageOf([&] { TRealImage::Open(Path("lonely.img"), false); })
                    .contains("Program atempted to open an image file which doesn't exist (" +
                              Path("lonely.img") + ")"));
}

// ---------------------------------------------------------------- opener and factory

TEST_F(ImagesTest, GenericOpenRefreshesTheRangeOfOldFilesOnly)
{
    // The three files have the same cells and the same documented range of 0 to 0; only age and
    // name differ. The old one is rescanned without its -9999, giving 4 to 9, while the recent one
    // and the one named Hillshade keep what was documented.
    WriteRealImage("old", 3, 1, {-9999, 4, 9});
    WriteRealImage("new", 3, 1, {-9999, 4, 9});
    WriteRealImage("Hillshade_old", 3, 1, {-9999, 4, 9});
    MakeOld("old.img");
    MakeOld("Hillshade_old.img");
    auto old = TGenericImage::Open(Path("old.img"), false);
    EXPECT_EQ(old->Header()->MinValue, 4.0f);
    EXPECT_EQ(old->Header()->MaxValue, 9.0f);
    for (const char* name : {"new.img", "Hillshade_old.img"}) {
        auto kept = TGenericImage::Open(Path(name), false);
        EXPECT_EQ(kept->Header()->MinValue, 0.0f) << name; // as documented
        EXPECT_EQ(kept->Header()->MaxValue, 0.0f) << name;
    }
}

TEST_F(ImagesTest, FactoryMapsNamesAndTypesToKinds)
{
    EXPECT_EQ(TImageFactory::GetImageClass(QString("real")), TRealImage::Kind());
    EXPECT_EQ(TImageFactory::GetImageClass(QString("int")), TIntegerImage::Kind());
    // An unknown name gives a null kind, whereas an unknown data type raises an error, so callers
    // must handle the two differently.
    EXPECT_EQ(TImageFactory::GetImageClass(QString("integer")), nullptr);
    EXPECT_EQ(TImageFactory::GetImageClass(QString("ArcGrid")), TArcGridImage::Kind());
    EXPECT_EQ(TImageFactory::GetImageClass(trm::TByte), TByteImage::Kind());
    EXPECT_EQ(MessageOf([] { TImageFactory::GetImageClass(trm::TDataType(7)); }), "Unknown Image Class");
    for (TAbstractImageClass kind : {TByteImage::Kind(), TRealImage::Kind(), TIntegerImage::Kind(),
                                     TAsciiImage::Kind(), TArcGridImage::Kind()})
        EXPECT_EQ(TImageFactory::GetImageClass(kind->TypeID()), kind);

    TImageHeader h = MakeHeader(1, 1, 0, 1, 0, 1, trm::TInteger);
    h.SaveToFile(Path("k.doc"));
    // No k.img exists: the kind is found from k.doc alone.
    EXPECT_EQ(TImageFactory::GetImageClassFromHeader(Path("k.img")), TIntegerImage::Kind());
}

TEST_F(ImagesTest, CopyKeepsTheKindAndTheCells)
{
    WriteFile(Path("g.asc"),
              "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2\n");
    auto grid = TArcGridImage::Open(Path("g.asc"));
    auto copy = TImageFactory::Copy(*grid);
    EXPECT_EQ(copy->ClassType(), TArcGridImage::Kind());
    EXPECT_EQ(copy->ReadCR(2, 1), 2.0f);

    const TImageHeader h = MakeHeader(2, 1, 0, 2, 0, 1);
    TByteImage bytes(QString(), &h);
    bytes.BufferWrite(1, 9);
    auto byteCopy = TImageFactory::Copy(bytes);
    EXPECT_EQ(byteCopy->ClassType(), TByteImage::Kind());
    EXPECT_EQ(byteCopy->BufferRead(1), 9.0f);
    byteCopy->BufferWrite(1, 3);
    EXPECT_EQ(bytes.BufferRead(1), 9.0f); // a deep copy
    bytes.MemOnly = byteCopy->MemOnly = true;
}

// ---------------------------------------------------------------- ArcInfo grids

TEST_F(ImagesTest, ArcGridIsReadAsAPlaneImage)
{
    trv::TFormatSettingsGuard guard;
    trv::FormatSettings().DecimalSeparator = ',';
    // The first row spans two lines, and what follows its third value is ignored; the second row
    // starts on the next line. Numbers are read with a point although the process format has a
    // comma.
    WriteFile(Path("g.asc"),
              "ncols        3\r\nnrows        2\r\nxllcorner    10.5\r\nyllcorner    -4\r\n"
              "cellsize     0.5\r\nNODATA_value -9999\r\n1.25 -9999\r\n3 junk after the row\r\n"
              "4 5 6\r\n");
    auto grid = TArcGridImage::Open(Path("g.asc"));
    const TImageHeader& h = *grid->Header();
    EXPECT_EQ(h.Width, 3);
    EXPECT_EQ(h.Height, 2);
    EXPECT_EQ(h.ResolutionX, 0.5f);
    EXPECT_EQ(h.ResolutionY, 0.5f);
    EXPECT_EQ(h.Minx, 10.5f);
    // The upper bounds follow from corner, count and cell size: 10.5 + 3 * 0.5 = 12 and -4 + 2 *
    // 0.5 = -3.
    EXPECT_EQ(h.Maxx, 12.0f);
    EXPECT_EQ(h.Maxy, -3.0f);
    EXPECT_TRUE(h.IsPlane());
    EXPECT_EQ(h.RefUnits, "unknown");
    EXPECT_EQ(h.FlagDef, "no data");
    // Flag stays false although the no-data value is kept in FlagValue; the minimum of 1.25 still
    // leaves the -9999 cell out.
    EXPECT_FALSE(h.Flag);
    EXPECT_EQ(h.FlagValue, -9999.0f);
    EXPECT_EQ(h.MinValue, 1.25f);
    EXPECT_EQ(h.MaxValue, 6.0f);
    EXPECT_TRUE(grid->FileName().isEmpty());
    const float expected[] = {1.25f, -9999, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid->BufferRead(i), expected[i]);
}

struct BadGridCase
{
    const char* name;
    QByteArray text;
    // The expected text, with %F standing for the path of the file, which is known only at run
    // time.
    const char* message;
};

class BadGridTest : public ImagesTest, public ::testing::WithParamInterface<BadGridCase>
{
};

TEST_P(BadGridTest, FailsWithAClearError)
{
    WriteFile(Path("bad.asc"), GetParam().text);
    EXPECT_EQ(MessageOf([&] { TArcGridImage::Open(Path("bad.asc")); }),
              QString(GetParam().message).replace("%F", Path("bad.asc")));
}

const QByteArray kGridHead = "ncols 4\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";

// Positions are column, row from 1: the x is third in row 2, and the short file ends where column
// 2 of row 2 is due. The bad count cases hold only two header lines, so a count must be checked
// before the lines that are absent are asked for.
INSTANTIATE_TEST_SUITE_P(
    ImagesTest, BadGridTest,
    ::testing::Values(
        BadGridCase{"NotANumber", kGridHead + "1 2 3 4\n5 6 x 8\n",
                    "Error reading ArcGrid data at 3,2\rMessage: 'x' is not a valid floating point value"},
        BadGridCase{"Truncated", kGridHead + "1 2 3 4\n5\n",
                    "Error reading ArcGrid data at 2,2\rMessage: Read beyond end of file"},
        BadGridCase{"HugeCounts",
                    "ncols 30000\nnrows 30000\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                    "NODATA_value -9999\n1 2\n",
                    "%F is too short for the 900000000 cells its header promises"},
        BadGridCase{"BadColumns", "ncols four\nnrows 2\n",
                    "Invalid ArcGrid header in %F: the column count \"four\" is not a positive whole number"},
        BadGridCase{"ZeroRows", "ncols 2\nnrows 0\n",
                    "Invalid ArcGrid header in %F: the row count \"0\" is not a positive whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagesTest, MissingArcGridIsNamed)
{
    EXPECT_EQ(MessageOf([&] { TArcGridImage::Open(Path("none.asc")); }),
              Path("none.asc") + " does not exist.");
}

} // namespace
