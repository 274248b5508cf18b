/*
 * Tests grids of values laid over a map area: evenly spaced frames, frames with their own list of
 * coordinates, frames filled from an Idrisi image, and the renderer that turns a frame into a
 * bitmap. Most tests fill cells with numbers that reveal their row and column, then read by cell
 * or by map position and compare with hand-worked results. Rows count from the top edge of the
 * bounds and columns from the left edge, whichever way the coordinates run. Rendering needs a
 * frame and a colour calculator set beforehand, and gives one pixel per cell.
 */
#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiRasterFrame.h"
#include "gpnLinearRasterFrame.h"
#include "gpnNonLinearRasterFrame.h"
#include "gpnRasterFrameBitmapRenderer.h"

#include "TestSupport.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"
#include "trvExceptions.h"
#include "trvGradient.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointF>

#include <cmath>

using namespace gpn;
using namespace trv;

namespace {

const QString kOutOfRange = QStringLiteral("The specified Row/Col is out of range");

// A frame whose cell (r, c) holds 10 r + c.
std::shared_ptr<TLinearRasterFrame> Numbered(const TMapArea& Bounds, int32_t Width, int32_t Height,
                                             TDataKind Kind = dkDouble)
{
    // With fewer than ten columns a value names its cell: 13 is row 1, column 3.
    auto frame = std::make_shared<TLinearRasterFrame>(Bounds, Width, Height, Kind);
    for (int32_t r = 0; r < Height; ++r)
        for (int32_t c = 0; c < Width; ++c)
            frame->WriteCell(r, c, 10 * r + c);
    return frame;
}

// Black at 0, red at 10, green outside.
IBaseColorCalculatorPtr BlackToRed()
{
    return TGradientColorCalculatorFactory::GetObject(
        0, 10, 0xFF00FF00u, TGradientFactory::GetObject({0xFF000000u, 0xFFFF0000u}));
}

} // namespace

TEST(LinearRasterFrame, MapsPositionsToFractionalRowsAndColumns)
{
    // Left 0, Right 10, Top 5, Bottom 0: X ascending, Y descending.
    TLinearRasterFrame frame(TMapArea(0, 5, 10, 0), 10, 5, dkFloat);
    EXPECT_EQ(frame.GetResolution(), 1.0);
    EXPECT_TRUE(frame.GetIsLinear());
    EXPECT_NEAR(frame.XToCol(2.4), 2.4, 1e-12);
    // Rows are counted from the top: 5 - 4.9 = 0.1.
    EXPECT_NEAR(frame.YToRow(4.9), 0.1, 1e-12);
    EXPECT_NEAR(frame.ColToX(2.4), 2.4, 1e-12);
    EXPECT_NEAR(frame.RowToY(0.1), 4.9, 1e-12);
    double row = 0, col = 0, x = 0, y = 0;
    frame.XYToRowCol(7.5, 1.5, row, col);
    EXPECT_DOUBLE_EQ(row, 3.5);
    EXPECT_DOUBLE_EQ(col, 7.5);
    frame.RowColToXY(3.5, 7.5, x, y);
    EXPECT_DOUBLE_EQ(x, 7.5);
    EXPECT_DOUBLE_EQ(y, 1.5);

    // Descending X (Left > Right) and ascending Y (Top < Bottom).
    TLinearRasterFrame flipped(TMapArea(10, 0, 0, 5), 10, 5, dkFloat);
    // Columns still start at Left, now the larger number: 10 - 2.4 = 7.6.
    EXPECT_NEAR(flipped.XToCol(2.4), 7.6, 1e-12);
    EXPECT_NEAR(flipped.YToRow(4.9), 4.9, 1e-12);
    EXPECT_NEAR(flipped.ColToX(7.6), 2.4, 1e-12);
}

TEST(LinearRasterFrame, NearestNeighbourReadsTheCellThePointLiesIn)
{
    // 5 columns x 3 rows over X 0..5, Y 3..0 (north up): cell centres at .5.
    const auto frame = Numbered(TMapArea(0, 3, 5, 0), 5, 3);
    // The column is x rounded down and the row is 3 - y rounded down. For (2.5, 0.5) that is
    // column 2 and row 2, so 22. The far corner would give column 5 and row 3, one past the end,
    // and reads the last cell, 24.
    struct Case
    {
        double x, y;
        double expected;
    } cases[] = {
        // The centres of the cells of row 0 and of a lower row.
        {0.5, 2.5, 0},       {1.5, 2.5, 1},  {2.5, 2.5, 2},      {3.5, 2.5, 3},
        {4.5, 2.5, 4},       {2.5, 0.5, 22}, {3.7, 3 - 1.2, 13}, // row 1.2 and column 3.7 lie in cell (1, 3)
        {1.99, 3 - 0.01, 1},                                     // just inside a cell's far edges
        {4.9, 0.05, 24},     {5.0, 0.0, 24},                     // the far corner itself
        {0.0, 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // The call without an option, ioDefault and ioNearestNeighbor must all agree on this kind
        // of frame.
        EXPECT_EQ(frame->Read(c.x, c.y), c.expected);
        EXPECT_EQ(frame->Read(c.x, c.y, ioDefault), c.expected);
        EXPECT_EQ(frame->Read(c.x, c.y, ioNearestNeighbor), c.expected);
    }
    // Beyond the bounds, even by less than half a cell, the position is out
    // of range.
    for (const QPointF p : {QPointF(5.6, 1), QPointF(1, -0.6), QPointF(-0.4, 1), QPointF(5.2, 1),
                            QPointF(std::nan(""), 1), QPointF(1, std::nan(""))}) {
        // NaN is tried on each axis because every ordered comparison with it is false, so a check
        // that only asks whether a value is too small or too large would let it in.
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        EXPECT_TRUE(
            trvtest::ThrowsWithMessage<EInvalidOperation>([&] { frame->Read(p.x(), p.y()); }, kOutOfRange));
        EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(
            [&] { frame->Read(p.x(), p.y(), ioBilinear); }, kOutOfRange));
    }
    // The position is a good one, so the refusal comes from the option, a number that is none of
    // the tested ones.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(
        [&] { frame->Read(1, 1, TInterpolationOption(7)); }, QStringLiteral("InptOpt not supported")));
}

TEST(LinearRasterFrame, AnEmptyGridReadsNoValue)
{
    for (const TMapArea& bounds : {TMapArea(0, 0, 0, 0), TMapArea(0, 3, 5, 0)}) {
        // (0, 0) lies on the edge of both bounds, so it is the lack of cells that puts it out of
        // range.
        TLinearRasterFrame frame(bounds, 0, 0, dkDouble);
        for (TInterpolationOption option : {ioNearestNeighbor, ioBilinear}) {
            SCOPED_TRACE(int(option));
            EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>([&] { frame.Read(0, 0, option); },
                                                                      kOutOfRange));
        }
    }
}

TEST(LinearRasterFrame, BilinearBlendsNeighboursAndUsesTheLastColumnTwice)
{
    // Y ascending so that rows grow with Y: cell (r, c) at X c, Y r.
    const auto frame = Numbered(TMapArea(0, 0, 4, 3), 4, 3);
    // Here a cell's value sits at its whole-number corner, not at its centre. At (1.5, 1.5) the
    // cells 11, 12, 21 and 22 average to 16.5. At (3.5, 0.5) there is no column 4, so column 3 is
    // used twice: 3 and 13 give 8.
    struct Case
    {
        double x, y;
        double expected;
    } cases[] = {
        {1.5, 0.0, 1.5},  // halfway between columns 1 and 2
        {1.0, 1.5, 16},   // halfway between rows 1 and 2
        {1.5, 1.5, 16.5}, // the four cells
        {3.5, 0.5, 8},    // the last column stands in for the next one
        {3.5, 2.5, 23},   // the last column and row
        {4.0, 3.0, 23},   // the far corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_DOUBLE_EQ(frame->Read(c.x, c.y, ioBilinear), c.expected);
    }
    EXPECT_TRUE(
        trvtest::ThrowsWithMessage<EInvalidOperation>([&] { frame->Read(4.5, 1, ioBilinear); }, kOutOfRange));
    // 2 + 0.25 * (6 - 2) = 3. In the middle of a square, Blerp is the plain average of its four
    // corners.
    EXPECT_DOUBLE_EQ(Lerp(2, 6, 0.25), 3);
    EXPECT_DOUBLE_EQ(Blerp(0, 10, 20, 30, 0.5, 0.5), 15);
}

TEST(LinearRasterFrame, CellsAreStoredAsTheirBufferKindHolds)
{
    // Integer and byte cells round halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    // Bytes then wrap at 256: 300 - 256 = 44, and -1 becomes 255. Indexed, ranged and colour
    // frames keep their kind but store integers. A float cell returns 0.1 at single precision,
    // which differs from the double 0.1.
    struct Case
    {
        TDataKind kind;
        TDataKind bufferKind;
        double written;
        double read;
    } cases[] = {
        {dkInt, dkInt, 2.5, 2},
        {dkInt, dkInt, 3.5, 4},
        {dkInt, dkInt, -2.5, -2},
        {dkByte, dkByte, 300, 44},
        {dkByte, dkByte, -1, 255},
        {dkByte, dkByte, 2.5, 2},
        {dkFloat, dkFloat, 0.1, double(0.1f)},
        {dkDouble, dkDouble, 0.1, 0.1},
        {dkIndexed, dkInt, 7.5, 8},
        {dkRanged, dkInt, 1.2, 1},
        {dkColor32, dkInt, 65535, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.written);
        TLinearRasterFrame frame(TMapArea(0, 2, 3, 0), 3, 2, c.kind);
        EXPECT_EQ(frame.GetKind(), c.kind);
        EXPECT_EQ(frame.GetBufferKind(), c.bufferKind);
        // A new frame starts with its cells at zero.
        EXPECT_EQ(frame.ReadCell(1, 2), 0);
        frame.WriteCell(1, 2, c.written);
        EXPECT_EQ(frame.ReadCell(1, 2), c.read);
        // Cells are listed row by row, so (1, 2) in three columns is index 1 * 3 + 2 = 5, the last
        // one.
        EXPECT_EQ(frame.GetDataCopy(), (TDoubleDynArray{0, 0, 0, 0, 0, c.read}));
    }
}

TEST(LinearRasterFrame, RowsColumnsFillAndCopies)
{
    auto frame = Numbered(TMapArea(0, 2, 3, 0), 3, 2);
    EXPECT_EQ(frame->ReadRow(1), (TDoubleDynArray{10, 11, 12}));
    EXPECT_EQ(frame->ReadCol(2), (TDoubleDynArray{2, 12}));
    EXPECT_EQ(frame->GetIndex(1, 2), 5);
    // An index outside the grid is answered with -1 and no exception, unlike the reads and writes
    // below.
    EXPECT_EQ(frame->GetIndex(2, 0), -1);
    EXPECT_EQ(frame->GetIndex(0, -1), -1);
    // The untyped row pointer may be cast to double only because this frame was made with the
    // default kind, dkDouble.
    EXPECT_EQ(static_cast<double*>(frame->ScanLine(1))[2], 12);
    for (const auto& bad :
         std::vector<std::function<void()>>{[&] { frame->ReadRow(-1); }, [&] { frame->ReadRow(2); },
                                            [&] { frame->ReadCol(3); }, [&] { frame->ReadCell(0, 3); },
                                            [&] { frame->WriteCell(-1, 0, 1); }, [&] { frame->ScanLine(2); }})
        EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(bad, kOutOfRange));

    // A copy holds its own cells.
    const IRasterFramePtr copy = frame->Clone();
    frame->Fill(7.25);
    EXPECT_EQ(frame->GetDataCopy(), TDoubleDynArray(6, 7.25));
    EXPECT_EQ(copy->ReadRow(1), (TDoubleDynArray{10, 11, 12}));
    EXPECT_TRUE(copy->GetBounds().Equals(frame->GetBounds()));
    EXPECT_EQ(copy->GetKind(), dkDouble);

    // Only linear frames are copied.
    const TNonLinearRasterFrame other({0, 1}, {0, 1});
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>([&] { TLinearRasterFrame bad(other); },
                                                              QStringLiteral("Source not supported")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<ENotImplemented>(
        [&] { frame->Save(QStringLiteral("x.asc")); },
        QStringLiteral("No default Save implementation exists for RasterFrame")));

    // New bounds move the frame; cells and size stay.
    frame->SetBounds(TMapArea(100, 2, 103, 0));
    // Column 1.2 and row 0.5 of the moved frame. The same X lay outside the old bounds.
    EXPECT_EQ(frame->Read(101.2, 1.5), 7.25);
    EXPECT_EQ(frame->GetWidth(), 3);
}

TEST(NonLinearRasterFrame, BlendsBetweenItsCoordinatesAndLeavesFlagsOut)
{
    // Three column positions with uneven gaps and two row positions. The width, height and bounds
    // follow from these lists.
    TNonLinearRasterFrame frame({0, 10, 30}, {0, 1});
    EXPECT_FALSE(frame.GetIsLinear());
    EXPECT_EQ(frame.GetWidth(), 3);
    EXPECT_EQ(frame.GetHeight(), 2);
    EXPECT_TRUE(frame.GetBounds().Equals(TMapArea(0, 0, 30, 1)));
    // Gives the column that starts the interval holding X: 20 lies between 10 and 30, so 1. Past
    // the last coordinate it gives -1.
    EXPECT_EQ(frame.XToCol(20), 1);
    EXPECT_EQ(frame.XToCol(5), 0);
    EXPECT_EQ(frame.XToCol(31), -1);

    // Cells are listed row by row, three to a row. In the third case X 5 is halfway between 0 and
    // 10, giving 50 in row 0 and 1050 in row 1; a quarter of the way down that is 50 + 0.25 * 1000
    // = 300.
    struct Case
    {
        TDoubleDynArray cells;
        double x, y;
        double expected;
    } cases[] = {
        // X 20 lies halfway between columns 1 and 2.
        {{0, 100, 300, 0, 100, 300}, 20, 0, 200},
        {{0, 100, 300, 0, 100, 300}, 20, 0.5, 200},
        {{0, 100, 300, 1000, 1100, 1300}, 5, 0.25, 300},
        // A neighbour that is no data gives the other neighbour's value.
        {{0, 100, -9999, 0, 100, -9999}, 20, 0, 100},
        // Every flag counts as no data, not only -9999.
        {{0, 100, -9990, 0, 100, -9995}, 20, 0.5, 100},
        {{0, -9990.5, 300, 0, 100, 300}, 20, 0, 300},
        // Both neighbours without data give -9999.
        {{0, -9999, -9999, 0, -9999, -9990}, 20, 0.5, -9999},
        // Outside the coordinates.
        {{0, 100, 300, 0, 100, 300}, 40, 0, -9999},
        {{0, 100, 300, 0, 100, 300}, 20, 2, -9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " -> " << c.expected);
        // Replaces all cells of the one shared frame, so no case sees the numbers of the one
        // before.
        frame.SetData(c.cells);
        EXPECT_EQ(frame.GetKind(), dkDouble);
        EXPECT_DOUBLE_EQ(frame.Read(c.x, c.y), c.expected);
        // In these cases asking for the nearest neighbour gives the same blended value as the
        // default, not a single cell.
        EXPECT_DOUBLE_EQ(frame.Read(c.x, c.y, ioNearestNeighbor), c.expected);
    }
}

TEST(NonLinearRasterFrame, DescendingCoordinatesAndRefusals)
{
    // Y runs north to south; TY counts from the first row.
    TNonLinearRasterFrame frame({0, 1}, {10, 0});
    frame.SetData({0, 0, 100, 100});
    // 7.5 is a quarter of the way from 10 down to 0, so the result is a quarter of the way from 0
    // to 100.
    EXPECT_DOUBLE_EQ(frame.Read(0.5, 7.5), 25);
    EXPECT_DOUBLE_EQ(frame.Read(0, 0), 100);

    // Two equal coordinates show neither an ascending nor a descending order, so the frame cannot
    // be built.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(
        [] {
            TNonLinearRasterFrame bad({5, 5}, {0, 1});
        },
        QStringLiteral("Unable to get order, two location values canot be equal")));
    EXPECT_THROW(TNonLinearRasterFrame({}, {0, 1}), EInvalidOperation);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(
        [&] {
            // Two by two positions need exactly four values.
            frame.SetData({1, 2, 3});
        },
        QStringLiteral("Specified data array is not an expected size")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<ENotImplemented>([&] { frame.ColToX(0); },
                                                            QStringLiteral("Not implemented")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<ENotImplemented>([&] { frame.RowToY(0); },
                                                            QStringLiteral("Not implemented")));

    // Before its data a frame has no cells to read.
    TNonLinearRasterFrame empty({0, 1}, {0, 1});
    // The kind becomes dkDouble only once SetData has supplied the cells; until then reading by
    // cell or by position throws.
    EXPECT_EQ(empty.GetKind(), dkByte);
    EXPECT_THROW(empty.ReadCell(0, 0), EInvalidOperation);
    EXPECT_THROW(empty.Read(0.5, 0.5), EInvalidOperation);
}

TEST(RasterFrameBitmapRenderer, PaintsEachCellInItsCalculatorsColour)
{
    const IRasterFrameBitmapRendererPtr renderer = TRasterFrameBitmapRendererFactory::GetObject();
    // The frame is checked before the calculator: with both absent the message is about the frame.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(
        [&] { renderer->RenderBitmap(); }, QStringLiteral("RasterFrame has not been specified")));
    auto frame = std::make_shared<TLinearRasterFrame>(TMapArea(0, 2, 3, 0), 3, 2, dkFloat);
    renderer->SetRasterFrame(frame);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<EInvalidOperation>(
        [&] { renderer->RenderBitmap(); }, QStringLiteral("ColorCalc has not been specified")));
    const IBaseColorCalculatorPtr calc = BlackToRed();
    renderer->SetColorCalc(calc);
    EXPECT_EQ(renderer->GetColorCalc(), calc);

    // Row 0: 0, 10, -9999; row 1: 5, -9990 (a flag), -9989 (data).
    const double cells[2][3] = {{0, 10, -9999}, {5, -9990, -9989}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            frame->WriteCell(r, c, cells[r][c]);
    const QImage image = renderer->RenderBitmap();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(1, 0), 0xFFFF0000u);
    // No data becomes a fully transparent pixel, not the calculator's colour for values outside
    // its range.
    EXPECT_EQ(image.pixel(2, 0), 0u);
    EXPECT_EQ(image.pixel(0, 1), calc->GetColor(5));
    EXPECT_EQ(qAlpha(image.pixel(0, 1)), 255);
    EXPECT_EQ(image.pixel(1, 1), 0u);
    // -9989 is above the flags and so counts as data; it lies outside 0 to 10 and gets the outside
    // colour.
    EXPECT_EQ(image.pixel(2, 1), 0xFF00FF00u);

    // All no data: a transparent bitmap of the frame's size.
    frame->Fill(-9999);
    const QImage empty = renderer->RenderBitmap();
    ASSERT_EQ(empty.size(), QSize(3, 2));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(empty.pixel(c, r), 0u);
}

TEST(RasterFrameBitmapRenderer, RendersNonLinearFramesCellByCell)
{
    // The columns are 1 and 4 units apart, yet each takes one pixel: the bitmap follows the cells,
    // not the distances.
    auto frame = std::make_shared<TNonLinearRasterFrame>(TDoubleDynArray{0, 1, 5}, TDoubleDynArray{2, 0});
    frame->SetData({10, 0, -9999, 0, 10, 10});
    const IRasterFrameBitmapRendererPtr renderer = TRasterFrameBitmapRendererFactory::GetObject();
    renderer->SetRasterFrame(frame);
    renderer->SetColorCalc(BlackToRed());
    const QImage image = renderer->RenderBitmap();
    ASSERT_EQ(image.size(), QSize(3, 2));
    const QRgb expected[2][3] = {{0xFFFF0000u, 0xFF000000u, 0u}, {0xFF000000u, 0xFFFF0000u, 0xFFFF0000u}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(image.pixel(c, r), expected[r][c]) << r << "," << c;
}

TEST(IdrisiRasterFrame, TakesTheImagesHeaderBoundsKindAndCells)
{
    // One row per pixel type of the image, with the frame kind it must lead to and a value that
    // type can hold, such as a fraction for reals and a negative number for integers.
    struct Case
    {
        idl::TAbstractImageClass imageKind;
        trm::TDataType dataType;
        TDataKind frameKind;
        float cell;
    } cases[] = {
        {idl::TRealImage::Kind(), trm::TReal, dkFloat, 2.5f},
        {idl::TByteImage::Kind(), trm::TByte, dkByte, 7},
        {idl::TIntegerImage::Kind(), trm::TInteger, dkInt, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageKind->TypeID().toStdString());
        idl::TImageHeader header;
        header.Width = 3;
        header.Height = 2;
        header.Minx = 170;
        header.Maxx = 173;
        header.Miny = -42;
        header.Maxy = -40;
        header.ResolutionX = header.ResolutionY = 1;
        header.DataType = c.dataType;
        header.SetRefSystem("latlon");
        const std::unique_ptr<idl::TAbstractImage> image = c.imageKind->Create(QString(), &header);
        // The image counts from 1 and takes the column first, while the frame counts from 0 and
        // takes the row first: WriteCR(3, 1) shows up as ReadCell(0, 2).
        for (int r = 1; r <= 2; ++r)
            for (int col = 1; col <= 3; ++col)
                image->WriteCR(col, r, 0);
        // Row 1 is the top row (north), column 3 the east.
        image->WriteCR(3, 1, c.cell);
        image->WriteCR(1, 2, 1);

        // The frame gets a borrowed pointer. The image is declared earlier in the loop body, so it
        // outlives the frame.
        const auto frame = std::make_shared<TIdrisiRasterFrame>(image.get());
        EXPECT_EQ(frame->GetKind(), c.frameKind);
        EXPECT_EQ(frame->GetWidth(), 3);
        EXPECT_EQ(frame->GetHeight(), 2);
        // The order is left, top, right, bottom, so the header's Maxy of -40 comes before its Miny
        // of -42.
        EXPECT_TRUE(frame->GetBounds().Equals(TMapArea(170, -40, 173, -42)));
        EXPECT_EQ(frame->GetResolution(), 1.0);
        EXPECT_EQ(frame->GetHeader().Width, 3);
        EXPECT_TRUE(frame->GetHeader().IsLatLon());
        EXPECT_EQ(frame->ReadCell(0, 2), c.cell);
        // The centre of the top right cell: column 172.5 - 170 = 2.5 and row -40 + 40.5 = 0.5,
        // rounded down to cell (0, 2).
        EXPECT_EQ(frame->Read(172.5, -40.5), c.cell);
        EXPECT_EQ(frame->Read(170.5, -41.5), 1);

        // Rendered: one pixel per cell, north up.
        const IRasterFrameBitmapRendererPtr renderer = TRasterFrameBitmapRendererFactory::GetObject();
        renderer->SetRasterFrame(frame);
        renderer->SetColorCalc(TGradientColorCalculatorFactory::GetObject(
            0, 1, TGradientFactory::GetObject({0xFF0000FFu, 0xFF00FF00u})));
        const QImage bitmap = renderer->RenderBitmap();
        // Cell (1, 0) holds 1, the green end of the gradient, and its neighbour to the east holds
        // 0, the blue end.
        EXPECT_EQ(bitmap.pixel(0, 1), 0xFF00FF00u);
        EXPECT_EQ(bitmap.pixel(1, 1), 0xFF0000FFu);
    }
    EXPECT_THROW(TIdrisiRasterFrame(nullptr), EExArgumentNilException);
}
