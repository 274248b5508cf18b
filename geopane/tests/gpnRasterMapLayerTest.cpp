/*
 * Checks how a raster image becomes a bitmap and how that bitmap reaches the map, from the
 * renderer alone up to a layer on a map control. The renderer tests wrap an image in map data,
 * hand it over as both mask and values, and compare raw pixels with colours worked out from the
 * same calculator. The layer tests go through SetImage, SetColorCalc and Render, then look at the
 * painted map at the centres of cells. They also follow what a layer owns: its image, bitmap,
 * legend component and calculator. An image must outlive the map data that reads it, and a layer
 * has no bitmap until its first Render.
 */
#include "MapControlFixture.h"
#include "gpnSampleData.h"

#include "gpnBaseLegendControl.h"
#include "gpnBitmap32RasterRenderer.h"
#include "gpnColorClassCalculator.h"
#include "gpnGeoPaneClassPaletteLegendControl.h"
#include "gpnGeoPaneGradientLegendControl.h"
#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnMapData.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImages.h"
#include "trvGradient.h"
#include "trvProcessors.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace gpn;
using namespace gpntest;

namespace {

constexpr TColor32 kDefault = 0xFF123456; // outside the gradient's range

// Shared by the tests of this program run, so a test sets it to 0 just before the step whose frees
// it counts; images of earlier tests and set-up add to it too.
int gImagesFreed = 0;

// Frees are seen through the destructor, so a test can tell that a layer let go of an image
// without holding a pointer to it.
class TCountedImage : public idl::TRealImage
{
public:
    using TRealImage::TRealImage;
    ~TCountedImage() override { ++gImagesFreed; }
};

// A lat/lon image of Cols x Rows cells over the given bounds, row 0 north.
std::unique_ptr<TCountedImage> MakeImage(float West, float East, float South, float North, int Cols, int Rows,
                                         const std::vector<float>& Cells)
{
    const idl::TImageHeader header = LatLonGridHeader(West, East, South, North, Cols, Rows);
    auto image = std::make_unique<TCountedImage>(QString(), &header);
    // Cells go in row by row from the north: index i is column i % Cols of row i / Cols. In kCells
    // with 4 columns, index 5 (-9989.9) is column 1 of row 1, the southern row.
    for (size_t i = 0; i < Cells.size(); ++i)
        image->BufferWrite(int32_t(i), Cells[i]);
    return image;
}

// Black to white over 0..10; anything outside is kDefault.
IBaseColorCalculatorPtr GreyRamp()
{
    return std::make_shared<TGradientColorCalculator>(
        0.0f, 10.0f, kDefault, trv::TGradientFactory::GetObject({0xFF000000u, 0xFFFFFFFFu}));
}

// Four cells by two: flags (-9990 and below) among values, one just above.
const std::vector<float> kCells{1, 2, -9999, 4, 5, -9989.9f, -9990, 8};

class RasterLayerTest : public MapControlTest
{
protected:
    // Builds and renders a layer, then hands it to the manager's layers, which own it from then
    // on; the pointer returned is for looking at it only. Render is called outright because
    // setting an image and a calculator on a layer not yet rendered makes no bitmap.
    TIdrisiMapLayer* AddRaster(std::unique_ptr<idl::TAbstractImage> Image,
                               const IBaseColorCalculatorPtr& Calc)
    {
        auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
        layer->SetImage(std::move(Image));
        layer->SetColorCalc(Calc);
        layer->Render();
        TIdrisiMapLayer* added = Manager->GetLayers().Add(std::move(layer));
        // The view is moved to the origin only if nothing has homed it yet, so a layer added later
        // leaves the view where the test put it.
        if (!Homed) {
            Map->Viewport()->SetTranslation({0, 0});
            Homed = true;
        }
        return added;
    }
    // Takes a place on the map, not a pixel. PixelOf works from the view as it is now, so the
    // image must have been painted since the view last moved.
    QRgb At(const QImage& Image, long double X, long double Y) const { return Image.pixel(PixelOf(X, Y)); }
};

// Works out each expected pixel from the cell's value and the opacity, so the mask, the clamping
// of opacity and the premultiplying are checked together.
TEST(RasterRendererTest, ColoursEachCellMasksFlagsAndAppliesOpacity)
{
    auto image = MakeImage(-40, 40, -20, 20, 4, 2, kCells);
    // The data is given a bare pointer while the unique_ptr keeps the image, so the image is
    // declared first and is destroyed last.
    auto data = std::make_shared<TIdrisiImageMapData>(image.get(), true);
    const IBaseColorCalculatorPtr calc = GreyRamp();
    struct Case
    {
        // Opacity is clamped to 0..1 before it becomes a byte: -1 acts as 0 and 2 as 1, while 128
        // / 255 comes back as exactly 128.
        float Opacity;
        int Alpha; // of an opaque colour
    } cases[] = {{1, 255}, {128 / 255.0f, 128}, {0, 0}, {-1, 0}, {2, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Opacity);
        const QImage bitmap = TBitmap32RasterRenderer().Render(data, data, c.Opacity, calc);
        ASSERT_EQ(bitmap.size(), QSize(4, 2));
        ASSERT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const float v = kCells[size_t(y * 4 + x)];
                // Reads the stored pixel itself. QImage::pixel() would undo the premultiplying of
                // this format, and its rounding would blur the comparison.
                const QRgb got = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y))[x];
                if (v <= -9990) {
                    EXPECT_EQ(got, 0u) << x << "," << y;
                } else {
                    const TColor32 want = calc->GetColor(v);
                    // The ramp's colours are opaque, so the opacity byte can simply replace their
                    // alpha. Cell (1, 1) at alpha 128: 0xFF123456 becomes 0x80123456, which
                    // premultiplies to 0x80091A2B. At alpha 0 the whole pixel is 0, colour bits
                    // included.
                    EXPECT_EQ(got,
                              c.Alpha == 0 ? 0u : qPremultiply((want & 0xFFFFFF) | uint32_t(c.Alpha) << 24))
                        << x << "," << y;
                }
            }
    }
    // -9989.9 is a value (the calculator's default colour), not a flag.
    EXPECT_EQ(TBitmap32RasterRenderer().Render(data, data, 1, calc).pixel(1, 1), kDefault);
}

// The bitmap is made in the format it is painted in, with no second copy: its
// pixels must be what Qt's premultiplying of the plain colours gives, exactly
// the colours themselves for the opaque and clear colours of the legends.
TEST(RasterRendererTest, MakesThePremultipliedBitmapQtWouldConvertTo)
{
    // One cell per class: opaque, clear with colour bits, partly clear.
    const std::vector<TColor32> colours{0xFF2080C0u, 0x00FFEEDDu, 0x80FF8040u, 0x01FFFFFFu, 0xFE010203u};
    std::vector<float> cells;
    TColorClassArray classes;
    // Class i covers i to i + 1 and cell i holds i + 0.5, the middle of it, so each cell takes
    // exactly colours[i] whichever end of a class counts as inside.
    for (size_t i = 0; i < colours.size(); ++i) {
        cells.push_back(float(i) + 0.5f);
        classes.emplace_back(QString(), float(i), float(i + 1), colours[i]);
    }
    // A sixth cell, flagged and without a class, which must come out clear.
    cells.push_back(-9999);
    auto image = MakeImage(0, float(cells.size()), 0, 1, int(cells.size()), 1, cells);
    auto data = std::make_shared<TIdrisiImageMapData>(image.get(), true);
    const IBaseColorCalculatorPtr calc = TColorClassCalculatorFactory::GetObject(classes);
    for (const float opacity : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(opacity);
        const uint8_t alpha = TBitmap32RasterRenderer::OpacityByte(opacity);
        QImage plain(int(cells.size()), 1, QImage::Format_ARGB32);
        for (size_t i = 0; i < cells.size(); ++i) {
            // The flagged cell lies past the end of colours and is expected as 0.
            const TColor32 c = i < colours.size() ? colours[i] : 0;
            // The colour's own alpha is scaled by the opacity byte and rounded to nearest. With a
            // byte of 128, an alpha of 0x80 gives 128 * 128 / 255 = 64.25, so 64; with 255 it
            // stays 128.
            const uint32_t a = uint32_t(std::nearbyint(double(alpha) * double(c >> 24) / 255.0));
            plain.setPixel(int(i), 0, (c & 0xFFFFFF) | a << 24);
        }
        // Qt does the premultiplying of the expected row, so a difference in rounding between the
        // renderer and Qt shows up here.
        const QImage expected = plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage got = TBitmap32RasterRenderer().Render(data, data, opacity, calc);
        ASSERT_EQ(got.format(), QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < got.width(); ++x) {
            const QRgb pixel = reinterpret_cast<const QRgb*>(got.constScanLine(0))[x];
            const QRgb want = reinterpret_cast<const QRgb*>(expected.constScanLine(0))[x];
            // A clear pixel is 0 whatever its colour bits were.
            EXPECT_EQ(pixel, qAlpha(want) == 0 ? 0u : want) << "cell " << x;
            if (opacity == 1 && x < int(colours.size()) && (colours[size_t(x)] >> 24 == 255))
                EXPECT_EQ(pixel, colours[size_t(x)]) << "an opaque colour is kept as it is";
        }
    }
}

// Each call breaks one precondition and checks the message as well as the type, since all of them
// raise the same exception class.
TEST(RasterRendererTest, RefusesMissingOrMismatchedInputs)
{
    auto image = MakeImage(0, 4, 0, 2, 4, 2, kCells);
    auto small = MakeImage(0, 2, 0, 2, 2, 2, {1, 2, 3, 4});
    auto data = std::make_shared<TIdrisiImageMapData>(image.get(), true);
    auto other = std::make_shared<TIdrisiImageMapData>(small.get(), true);
    const IBaseColorCalculatorPtr calc = GreyRamp();
    TBitmap32RasterRenderer r;
    // One column short of the data's 4 x 2, with the same height, so the width alone makes the
    // sizes differ.
    QImage wrong(3, 2, QImage::Format_ARGB32);
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
        [&] { r.Render(nullptr, data, 1, calc); }, QStringLiteral("Cookie or data is null")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
        [&] { r.Render(data, nullptr, 1, calc); }, QStringLiteral("Cookie or data is null")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>([&] { r.Render(data, data, 1, nullptr); },
                                                                    QStringLiteral("ColorCalc is null")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
        [&] { r.Render(data, other, 1, calc); }, QStringLiteral("Cookie and data size does not match")));
    // The fifth argument selects the form of Render that colours a bitmap supplied by the caller;
    // that bitmap has to exist and have the data's size.
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
        [&] { r.Render(data, data, 1, calc, nullptr); }, QStringLiteral("Image is null")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
        [&] { r.Render(data, data, 1, calc, &wrong); },
        QStringLiteral("Cookie and Image size does not match")));
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EArgumentException>(
        [&] { TIdrisiImageMapData(nullptr, true); }, QStringLiteral("Image is null")));
}

// Cached data keeps the cells as they were when it was made; uncached data follows later writes to
// the image.
TEST(RasterRendererTest, UncachedDataReadsTheImage)
{
    auto image = MakeImage(0, 4, 0, 2, 4, 2, kCells);
    // Both are made before the write below, so the order matters: cell 0 is 1 now and 7
    // afterwards, and only the uncached data sees the 7.
    TIdrisiImageMapData cached(image.get(), true), live(image.get(), false);
    image->BufferWrite(0, 7); // after caching
    EXPECT_EQ(cached.GetMapCell(0, 0), 1);
    EXPECT_EQ(live.GetMapCell(0, 0), 7);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // A cookie cell is 1 for a value and 0 for a flag. The limit itself is a flag: -9990
            // gives 0 and -9989.9 gives 1. Overwriting 1 with 7 changes no mask cell, so both
            // readers agree here.
            EXPECT_EQ(cached.GetCookieCell(x, y), kCells[size_t(y * 4 + x)] > -9990 ? 1 : 0);
            EXPECT_EQ(live.GetCookieCell(x, y), cached.GetCookieCell(x, y));
        }
}

// Which cells may be read from several threads at once: those cached, and
// an in-memory float image's read in place; not another image's, read cell
// by cell through the image.
TEST(RasterRendererTest, OnlyCellsHeldInMemoryAreReadOnAnyThread)
{
    auto real = MakeImage(0, 4, 0, 2, 4, 2, kCells);
    const idl::TImageHeader header = LatLonGridHeader(0, 4, 0, 2, 4, 2);
    idl::TByteImage bytes(QString(), &header);
    struct TCase
    {
        const char* What;
        idl::TAbstractImage* Image;
        // Cached is how the data is made, AnyThread the answer expected of it; only the byte image
        // without a cache must answer false.
        bool Cached, AnyThread;
    } cases[] = {{"float, cached", real.get(), true, true},
                 {"float, in place", real.get(), false, true},
                 {"bytes, cached", &bytes, true, true},
                 {"bytes, read cell by cell", &bytes, false, false}};
    for (const TCase& c : cases) {
        const TIdrisiImageMapData data(c.Image, c.Cached);
        EXPECT_EQ(data.ReadsRowsOnAnyThread(), c.AnyThread) << c.What;
    }
}

// The cells of an image read in place, read from several threads or from one
// as the test says, each read's thread noted; a read of row ThrowAt raises.
class TNotedRows : public ICookieData, public IMapData
{
public:
    // The cells are left uncached and the thread answer comes from the test, not from FCells, so
    // the same image can be rendered both ways.
    TNotedRows(idl::TAbstractImage* Image, bool AnyThread) : FCells(Image, false), FAnyThread(AnyThread) {}
    // No row has index -1, so by default no read raises.
    int ThrowAt = -1;

    int32_t GetWidth() const override { return FCells.GetWidth(); }
    int32_t GetHeight() const override { return FCells.GetHeight(); }
    // Reads of single cells are not noted. Threads() therefore counts the threads that read whole
    // rows, and would be 0 for a render that went cell by cell.
    uint8_t GetCookieCell(int32_t x, int32_t y) const override { return FCells.GetCookieCell(x, y); }
    float GetMapCell(int32_t x, int32_t y) const override { return FCells.GetMapCell(x, y); }
    void ReadCookieRow(int32_t y, uint8_t* Row) const override
    {
        Note();
        FCells.ReadCookieRow(y, Row);
    }
    // Only map rows can raise; the cookie row of the same y still reads normally.
    void ReadMapRow(int32_t y, float* Row) const override
    {
        Note();
        if (y == ThrowAt)
            throw trv::EInvalidOperation(QStringLiteral("row %1 could not be read").arg(y));
        FCells.ReadMapRow(y, Row);
    }
    // The renderer goes by this answer when it decides whether rows may be shared out among
    // threads.
    bool ReadsRowsOnAnyThread() const override { return FAnyThread; }
    size_t Threads() const
    {
        std::lock_guard<std::mutex> hold(FLock);
        return FThreads.size();
    }

private:
    // Called from several threads at once in a banded render, so the set is touched only under the
    // lock. It is const, like the reads that call it, which is why the lock and the set are
    // mutable.
    void Note() const
    {
        std::lock_guard<std::mutex> hold(FLock);
        FThreads.insert(std::this_thread::get_id());
    }
    TIdrisiImageMapData FCells;
    bool FAnyThread;
    mutable std::mutex FLock;
    mutable std::set<std::thread::id> FThreads;
};

// A bitmap large enough to colour in bands of rows comes out pixel for pixel
// as one coloured row by row, every pixel written; data that must be read
// on one thread is read on the caller's alone; an error in any band is the
// render's.
TEST(RasterRendererTest, ABitmapColouredInBandsIsTheOneColouredRowByRow)
{
    constexpr int cols = 1201, rows = 1000; // past BandedCells, rows not a multiple of the bands
    ASSERT_GE(int64_t(cols) * rows, TBitmap32RasterRenderer::BandedCells);
    std::vector<float> cells(size_t(cols) * rows);
    // Flags fall on indexes 3, 20, 37 and so on; the rest run from -1.00 to 12.00 in steps of
    // 0.01, so colours below, on and above the ramp all occur. Index 1 gives 7919 % 1301 = 113, so
    // 0.13. The product passes 32 bits near the end, which a 64-bit size_t holds.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = i % 17 == 3 ? -9999.0f : float(int64_t(i * 7919 % 1301)) / 100.0f - 1.0f;
    auto image = MakeImage(0, float(cols), 0, float(rows), cols, rows, cells);
    const IBaseColorCalculatorPtr calc = GreyRamp();
    const bool severalThreads = trv::UsableProcessors() > 1;
    for (const float opacity : {1.0f, 0.5f}) {
        SCOPED_TRACE(opacity);
        std::vector<QImage> bitmaps;
        // The order fixes the meaning of the indexes below: bitmaps[0] is read on one thread and
        // bitmaps[1] in bands.
        for (const bool anyThread : {false, true}) {
            auto data = std::make_shared<TNotedRows>(image.get(), anyThread);
            QImage bitmap(cols, rows, QImage::Format_ARGB32_Premultiplied);
            // Its alpha is 0x12 while its blue is 0x78, and no channel of a premultiplied pixel
            // can exceed its alpha, so a pixel still holding this was never written.
            bitmap.fill(0x12345678u); // what no pixel is coloured to
            TBitmap32RasterRenderer().Render(data, data, opacity, calc, &bitmap);
            // The number of threads is bounded by both the processors and the bands. With one
            // usable processor the banded render is expected to stay on a single thread too.
            EXPECT_EQ(data->Threads(),
                      anyThread && severalThreads
                          ? size_t(std::min(trv::UsableProcessors(), TBitmap32RasterRenderer::RenderBands))
                          : 1u)
                << (anyThread ? "any thread" : "one thread");
            bitmaps.push_back(bitmap);
        }
        for (int y = 0; y < rows; ++y) {
            const auto* one = reinterpret_cast<const QRgb*>(bitmaps[0].constScanLine(y));
            const auto* bands = reinterpret_cast<const QRgb*>(bitmaps[1].constScanLine(y));
            for (int x = 0; x < cols; ++x) {
                // An ASSERT stops at the first bad pixel; an EXPECT could report over a million of
                // them.
                ASSERT_NE(one[x], 0x12345678u) << x << ", " << y;
                ASSERT_EQ(bands[x], one[x]) << x << ", " << y;
            }
        }
    }
    auto failing = std::make_shared<TNotedRows>(image.get(), true);
    // Row 999 of 0..999. The last band may run on a thread other than the caller's, so its
    // exception has to be carried back for Render to raise it.
    failing->ThrowAt = rows - 1; // in the last band
    EXPECT_TRUE(trvtest::ThrowsWithMessage<trv::EInvalidOperation>(
        [&] { TBitmap32RasterRenderer().Render(failing, failing, 1, calc); }, "row 999 could not be read"));
}

TEST_F(RasterLayerTest, DrawsEachCellOnItsMapArea)
{
    const IBaseColorCalculatorPtr calc = GreyRamp();
    TIdrisiMapLayer* layer = AddRaster(MakeImage(-40, 40, -20, 20, 4, 2, kCells), calc);
    EXPECT_TRUE(layer->IsReadyToDraw());
    EXPECT_EQ(layer->GetLayerTypeName(), "Idrisi Image (Raster)");
    const QImage painted = Painted();
    const QImage screen = Screen();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            const float v = kCells[size_t(r * 4 + c)];
            // The centre of the cell, well away from its edges: cells are 20 degrees wide and
            // high, so column 0 is at -40 + 10 = -30 and row 1 at 20 - 20 - 10 = -10.
            const long double x = -40 + 20 * c + 10, y = 20 - 20 * r - 10;
            // A flagged cell is clear in the bitmap, so the map's background shows through it.
            const QRgb want = v <= -9990 ? Map->BackgroundColor() : calc->GetColor(v);
            EXPECT_EQ(At(painted, x, y), want) << c << "," << r;
            EXPECT_EQ(At(screen, x, y), want) << c << "," << r;
        }
    // Outside the image's area only the background shows.
    EXPECT_EQ(At(painted, -41, 0), Map->BackgroundColor());
    // One degree past the northern edge, as the check before it is one degree past the western
    // one.
    EXPECT_EQ(At(painted, 0, 21), Map->BackgroundColor());
}

// Counts how often it is asked for colours.
class TCountingCalc : public IBaseColorCalculator
{
public:
    // Counts requests, not cells: colouring through a lookup may ask once for a whole bitmap. It
    // serves to show whether any colouring happened.
    int Asked = 0;
    TColor32 GetColor(float Value) override
    {
        ++Asked;
        return FInner->GetColor(Value);
    }
    // The copy is of the inner calculator and counts nothing, so the count holds only while the
    // layer uses the object it was given.
    IBaseColorCalculatorPtr Clone() override { return FInner->Clone(); }
    TColorLookupPtr GetColorLookup() override
    {
        ++Asked;
        return FInner->GetColorLookup();
    }

private:
    IBaseColorCalculatorPtr FInner = GreyRamp();
};

TEST_F(RasterLayerTest, PaintingNeverColoursCells)
{
    auto calc = std::make_shared<TCountingCalc>();
    AddRaster(MakeImage(-40, 40, -20, 20, 4, 2, kCells), calc);
    // Taken after AddRaster has rendered, so what is compared later is painting alone.
    const int asked = calc->Asked;
    EXPECT_GT(asked, 0);
    for (int i = 0; i < 3; ++i) {
        Painted();
        Screen();
        // Shifts the view so that the next round cannot be met by an identical painting.
        Map->Viewport()->SetTranslation({i, 0});
    }
    EXPECT_EQ(calc->Asked, asked);
}

TEST_F(RasterLayerTest, ImageAcrossTheAntimeridianDrawsBothSidesFromTheirColumns)
{
    // The map's world is -180..180; the image runs from 170 to 190 east.
    AddSquare(TMapArea(-100, -80, -99, -81), kRed);
    const IBaseColorCalculatorPtr calc = GreyRamp();
    AddRaster(MakeImage(170, 190, -10, 10, 4, 1, {1, 3, 6, 9}), calc);
    const QImage painted = Painted();
    // Four cells over 20 degrees are 5 wide, with centres at 172.5, 177.5, 182.5 and 187.5; the
    // last two lie past 180 and are looked for 360 degrees lower.
    EXPECT_EQ(At(painted, 172.5, 0), calc->GetColor(1));
    EXPECT_EQ(At(painted, 177.5, 0), calc->GetColor(3));
    EXPECT_EQ(At(painted, -177.5, 0), calc->GetColor(6)); // 182.5 east
    EXPECT_EQ(At(painted, -172.5, 0), calc->GetColor(9)); // 187.5 east
    EXPECT_EQ(At(painted, 0, 0), Map->BackgroundColor());
}

TEST_F(RasterLayerTest, AnImageIsPaintedOnEveryCopyOfTheWorldTheViewShows)
{
    // Cells at the world's west edge, -180 to -170: the view centred on 180
    // shows them a turn east, on the copy past the world's east edge.
    AddSquare(TMapArea(-100, -80, -99, -81), kRed);
    const IBaseColorCalculatorPtr calc = GreyRamp();
    AddRaster(MakeImage(-180, -170, -10, 10, 2, 1, {3, 9}), calc);
    Map->Viewport()->SetScale(4);
    Map->Viewport()->SetCenter(TMapPoint(180, 0));
    const QImage painted = Painted();
    // The cells' centres are -177.5 and -172.5; a turn of 360 degrees puts them at 182.5 and
    // 187.5.
    EXPECT_EQ(At(painted, 182.5, 0), calc->GetColor(3));
    EXPECT_EQ(At(painted, 187.5, 0), calc->GetColor(9));
    // Five degrees outside the copy's edges at 180 and 190, so neither cell is smeared over its
    // neighbourhood.
    EXPECT_EQ(At(painted, 175, 0), Map->BackgroundColor());
    EXPECT_EQ(At(painted, 195, 0), Map->BackgroundColor());
}

TEST_F(RasterLayerTest, SetImageTwiceShowsTheSecondImageAndFreesOwnedOnes)
{
    const IBaseColorCalculatorPtr calc = GreyRamp();
    TIdrisiMapLayer* layer = AddRaster(MakeImage(-40, 40, -20, 20, 4, 2, kCells), calc);
    int invalidated = 0;
    const trv::TEventSubscription InvalidatedSub =
        layer->OnInvalidated().Add([&](TBaseMapLayer*) { ++invalidated; });
    // Reset after the first image is in place, so the first free counted is that image being
    // replaced.
    gImagesFreed = 0;
    layer->SetImage(MakeImage(-40, 40, -20, 20, 2, 1, {2, 9}));
    EXPECT_EQ(gImagesFreed, 1);
    layer->SetImage(MakeImage(-40, 40, -20, 20, 2, 1, {6, 3}));
    EXPECT_EQ(gImagesFreed, 2);
    // One notice for each replacement. Both calls also coloured a new bitmap with no further
    // Render, as the layer had been rendered already.
    EXPECT_EQ(invalidated, 2);
    ASSERT_NE(layer->Bitmap(), nullptr);
    EXPECT_EQ(layer->Bitmap()->size(), QSize(2, 1));
    EXPECT_TRUE(layer->IsReadyToDraw());
    const QImage painted = Painted();
    // Two cells over 80 degrees are 40 wide, centred on -20 and 20; the single row is centred on
    // 0. The values are those of the second image, 6 and 3.
    EXPECT_EQ(At(painted, -20, 0), calc->GetColor(6));
    EXPECT_EQ(At(painted, 20, 0), calc->GetColor(3));
    // Clearing frees the image: the layer is its one owner.
    EXPECT_TRUE(layer->OwnsImage());
    layer->SetImage(nullptr);
    EXPECT_EQ(gImagesFreed, 3);
    EXPECT_FALSE(layer->OwnsImage());
    EXPECT_EQ(layer->Bitmap(), nullptr);
    EXPECT_TRUE(layer->ValueRange().Equals(trv::TValueRange::Empty()));
}

TEST_F(RasterLayerTest, LayerDestroyedFreesItsImageAndLegend)
{
    // Kept out of the manager, so the test is the owner and can destroy the layer itself.
    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
    layer->SetImage(MakeImage(0, 4, 0, 2, 4, 2, kCells));
    layer->SetColorCalc(GreyRamp());
    // A QPointer turns null when its widget is destroyed, which is how the end of the test sees
    // both components go.
    QPointer<QWidget> legend = layer->LegendComponent();
    ASSERT_TRUE(legend);
    EXPECT_TRUE(dynamic_cast<TGeoPaneGradientLegendControl*>(legend.data()));
    // A new calculator replaces the component, of its own kind.
    layer->SetColorCalc(TColorClassCalculatorFactory::GetObject(
        TColorClassArray{TColorClass(QStringLiteral("a"), 0, 5, 0xFFFF0000u)}));
    QPointer<QWidget> classes = layer->LegendComponent();
    EXPECT_TRUE(dynamic_cast<TGeoPaneClassPaletteLegendControl*>(classes.data()));
    gImagesFreed = 0;
    layer.reset();
    EXPECT_EQ(gImagesFreed, 1);
    // Widgets given to deleteLater go only when their deferred-delete events are handled, and no
    // event loop runs here, so they are sent by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(legend);
    EXPECT_FALSE(classes);
}

// The layer reads an in-memory image in place and paints the bitmap it
// colours: beside the image's own cells it holds the bitmap, 4 bytes a cell,
// and no copy of the cells, mask or second bitmap to paint.
TEST_F(RasterLayerTest, HoldsTheBitmapBesideTheImageAndNoCopyOfEither)
{
    // Large enough that a copy of anything per cell dwarfs the layer's
    // other objects.
    constexpr int kCols = 2000, kRows = 1000;
    constexpr int64_t kCellCount = int64_t(kCols) * kRows;
    // Made before the heap is first counted, so the image's own cells are not in the difference.
    auto image = MakeImage(-50, 50, -25, 25, kCols, kRows, std::vector<float>(size_t(kCellCount), 3.0f));
    const int64_t before = trvtest::HeapBytesInUse();
    if (before < 0)
        GTEST_SKIP() << "the sanitizer's allocator keeps no C library counts";
    TIdrisiMapLayer* layer = AddRaster(std::move(image), GreyRamp());
    ASSERT_NE(layer->Bitmap(), nullptr);
    const int64_t held = trvtest::HeapBytesInUse() - before;
    // 2,000,000 cells at 4 bytes are 8 MB for the bitmap. The upper bound is 10 MB: a mask of one
    // byte a cell would already reach it, and a copy of the floats would double the count.
    EXPECT_GE(held, kCellCount * 4);
    EXPECT_LT(held, kCellCount * 5) << "bytes a cell beside the image: " << double(held) / double(kCellCount);
    EXPECT_EQ(At(Painted(), 0, 0), GreyRamp()->GetColor(3));
}

TEST_F(RasterLayerTest, ChangesReRenderOnlyARenderedLayer)
{
    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
    layer->SetImage(MakeImage(0, 4, 0, 2, 4, 2, kCells));
    layer->SetColorCalc(GreyRamp());
    layer->SetOpacity(100);
    layer->SetColorCalc(GreyRamp());
    EXPECT_EQ(layer->Bitmap(), nullptr);
    EXPECT_FALSE(layer->IsReadyToDraw());

    layer->Render();
    ASSERT_NE(layer->Bitmap(), nullptr);
    // The layer's opacity is a byte, unlike the renderer's 0..1. Cell 0 has an opaque colour, so
    // its alpha is the opacity itself.
    EXPECT_EQ(qAlpha(layer->Bitmap()->pixel(0, 0)), 100);
    const QImage* before = layer->Bitmap();
    layer->SetColorCalc(layer->ColorCalc()); // the same calculator: no new bitmap
    EXPECT_EQ(layer->Bitmap(), before);
    // Fully clear still means rendered: the bitmap exists and the layer stays ready to draw.
    layer->SetOpacity(0);
    ASSERT_NE(layer->Bitmap(), nullptr);
    EXPECT_EQ(qAlpha(layer->Bitmap()->pixel(0, 0)), 0);
    EXPECT_TRUE(layer->IsReadyToDraw());

    // A calculator that cannot colour leaves the layer without a bitmap.
    EXPECT_THROW(layer->SetColorCalc(std::make_shared<TGradientColorCalculator>()), trv::EInvalidOperation);
    // The bitmap of the previous calculator is dropped as well, so stale colours are not drawn
    // after the exception.
    EXPECT_EQ(layer->Bitmap(), nullptr);
    EXPECT_FALSE(layer->IsReadyToDraw());
}

TEST_F(RasterLayerTest, ValueRangeReRangesOnlyRangeCalculators)
{
    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
    layer->SetImage(MakeImage(0, 4, 0, 2, 4, 2, kCells));
    const IBaseColorCalculatorPtr grey = GreyRamp();
    layer->SetColorCalc(grey);
    layer->SetValueRange(trv::TValueRange::Create(2, 4));
    auto ranged = std::dynamic_pointer_cast<IGradientColorCalculator>(layer->ColorCalc());
    ASSERT_TRUE(ranged);
    // The layer puts a re-ranged calculator in place of the one it was given, so a caller has to
    // fetch ColorCalc() again after changing the range.
    EXPECT_NE(layer->ColorCalc(), grey);
    EXPECT_EQ(ranged->GetMinVal(), 2);
    EXPECT_EQ(ranged->GetMaxVal(), 4);

    const IBaseColorCalculatorPtr classes = TColorClassCalculatorFactory::GetObject(
        TColorClassArray{TColorClass(QStringLiteral("a"), 0, 5, 0xFFFF0000u)});
    layer->SetColorCalc(classes);
    layer->SetValueRange(trv::TValueRange::Create(1, 3));
    // Classes carry their own limits, so the calculator stays the same object while the layer
    // still records the new range.
    EXPECT_EQ(layer->ColorCalc(), classes);
    EXPECT_TRUE(layer->ValueRange().Equals(trv::TValueRange::Create(1, 3)));
}

TEST_F(RasterLayerTest, DuplicateOwnsACopyOfTheImageAndIsRendered)
{
    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
    layer->SetImage(MakeImage(0, 4, 0, 2, 4, 2, kCells));
    layer->SetColorCalc(GreyRamp());
    layer->SetOpacity(50);
    layer->SetLayerName(QStringLiteral("Rain"));
    std::unique_ptr<TBaseLayerManagerLayer> copy = layer->Duplicate(Manager);
    auto* raster = dynamic_cast<TIdrisiMapLayer*>(copy.get());
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->LayerName(), "Rain");
    EXPECT_TRUE(raster->OwnsImage());
    EXPECT_NE(raster->Image(), layer->Image());
    EXPECT_NE(raster->ColorCalc(), layer->ColorCalc());
    // Opacity is not carried over: the source has 50 and the copy starts opaque.
    EXPECT_EQ(raster->Opacity(), 255);
    // The source was never rendered, so this bitmap was made by Duplicate.
    ASSERT_NE(raster->Bitmap(), nullptr);
    EXPECT_EQ(raster->Bitmap()->pixel(0, 0), layer->ColorCalc()->GetColor(1));
    EXPECT_TRUE(raster->GetLayerOptionFlags().Contains(lofDuplicate));
}

// Compares the whole text, dots included, and returns the first match or null. The pointer leads
// into Items, so it is valid only while that list lives unchanged.
const TLayerMenuItem* FindItem(const TLayerMenuItems& Items, const QString& Text)
{
    for (const TLayerMenuItem& item : Items)
        if (item.FText == Text)
            return &item;
    return nullptr;
}

TEST_F(RasterLayerTest, PngExportNeedsABitmap)
{
    QTemporaryDir dir;
    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
    TLayerMenuItems empty;
    layer->GetContextMenuItems(empty);
    for (const char* text : {"Export IdrisiImage...", "Export ArcInfo Grid ASCII...", "Export XYZ ASCII...",
                             "Export PNG...", "Export Legend...", "Import Legend..."}) {
        const TLayerMenuItem* item = FindItem(empty, QString::fromLatin1(text));
        ASSERT_TRUE(item) << text;
        EXPECT_FALSE(item->FEnabled) << text;
    }
    layer->SetImage(MakeImage(0, 4, 0, 2, 4, 2, kCells));
    layer->SetColorCalc(GreyRamp());
    TLayerMenuItems unrendered;
    layer->GetContextMenuItems(unrendered);
    EXPECT_TRUE(FindItem(unrendered, QStringLiteral("Export XYZ ASCII..."))->FEnabled);
    EXPECT_FALSE(FindItem(unrendered, QStringLiteral("Export PNG..."))->FEnabled);
    const QString png = dir.filePath(QStringLiteral("a.png"));
    // Refused before anything is written: no empty file may be left behind.
    EXPECT_THROW(layer->ExportPng(png), trv::EInvalidOperation);
    EXPECT_FALSE(QFile::exists(png));

    layer->Render();
    TLayerMenuItems rendered;
    layer->GetContextMenuItems(rendered);
    EXPECT_TRUE(FindItem(rendered, QStringLiteral("Export PNG..."))->FEnabled);
    layer->ExportPng(png);
    QImage read(png);
    ASSERT_FALSE(read.isNull());
    // PNG stores colours that are not premultiplied and QImage equality needs equal formats, hence
    // the conversion. It loses nothing here, as the pixels are either opaque or wholly clear.
    EXPECT_EQ(read.convertToFormat(layer->Bitmap()->format()), *layer->Bitmap());
}

TEST_F(RasterLayerTest, LegendExportedReadsBackIntoAnotherLayer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("legend.xml"));
    auto layer = std::make_unique<TIdrisiMapLayer>(Manager);
    layer->SetImage(MakeImage(0, 4, 0, 2, 4, 2, kCells));
    layer->SetColorCalc(GreyRamp());
    ASSERT_TRUE(layer->ExportLegend(file));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("<colorCalc"));

    auto other = std::make_unique<TIdrisiMapLayer>(Manager);
    // This layer has an image but no calculator; the import has to supply one.
    other->SetImage(MakeImage(0, 4, 0, 2, 4, 2, kCells));
    ASSERT_TRUE(other->ImportLegend(file));
    ASSERT_TRUE(std::dynamic_pointer_cast<IGradientColorCalculator>(other->ColorCalc()));
    // Both ends and the inside of the ramp, and a value on either side of it, so the default
    // colour must survive the file as well as the range and gradient.
    for (float v : {-1.0f, 0.0f, 2.5f, 10.0f, 11.0f})
        EXPECT_EQ(other->ColorCalc()->GetColor(v), layer->ColorCalc()->GetColor(v)) << v;

    QFile foreign(dir.filePath(QStringLiteral("other.xml")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("<colorCalc colorCalcType=\"NoSuchKind\"/>");
    // Closing writes out the buffered text, so that the import reads the whole file.
    foreign.close();
    // A kind of calculator it does not know makes the import return false, with no exception.
    EXPECT_FALSE(other->ImportLegend(foreign.fileName()));
}

} // namespace
