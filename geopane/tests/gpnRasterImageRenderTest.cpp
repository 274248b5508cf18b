#include "MapControlFixture.h"
#include "gpnRenderProbe.h"

#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInterpolateImageCreator.h"

#include "ManualExecutor.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "idlbIdrisiImages.h"
#include "trvGradient.h"
#include "trvMainThread.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

using namespace gpn;
using namespace gpntest;
using namespace std::chrono_literals;
using trvtest::PumpUntil;
using trvtest::TManualExecutor;

namespace {

// Black to white over 0..10.
IBaseColorCalculatorPtr ImageRenderGreys()
{
    return std::make_shared<TGradientColorCalculator>(
        0.0f, 10.0f, 0xFF123456u, trv::TGradientFactory::GetObject({0xFF000000u, 0xFFFFFFFFu}));
}

// Delivers the hand-overs queued so far (a render's image travels to the
// main thread in one) and says whether they all went.
bool DeliverHandOvers()
{
    return PumpUntil([] { return trv::PendingMainThreadHandOvers() == 0; });
}

// The layer's renders run on a manual executor, so a render starts when the
// test runs it; what the test does while a render runs goes in the probe's
// begin hook, and the probe's gates stay open.
class RasterImageRenderTest : public MapControlTest
{
protected:
    void SetUp() override
    {
        MapControlTest::SetUp();
        // Homes the view; far from the image.
        AddSquare(TMapArea(-100, -80, -99, -81), kRed);
        AddLayer();
    }
    void AddLayer()
    {
        Layer = Manager->GetLayers().Add(std::make_unique<TIdrisiMapLayer>(Manager));
        Layer->SetRenderExecutor(Executor);
        Probe = std::make_shared<TRenderProbe>();
        Probe->OpenAll();
    }
    void TearDown() override
    {
        Probe->OpenAll();
        MapControlTest::TearDown();
    }

    // Regrids a 2 x 2 grid of Value over 40W..40E, 10S..10N (8 x 2 cells),
    // once the probe opens gate Index; records the buffers' image it found.
    TRasterImageMaker Maker(int Index, float Value)
    {
        return [Probe = Probe, Found = Found, Index, Value](TRegridBuffers& Buffers) {
            Probe->Begin(Index);
            {
                std::lock_guard lock(Found->Lock);
                Found->Images.push_back(Buffers.Image.get());
            }
            std::unique_ptr<idl::TAbstractImage> image = InterpolateAndCreateImageFromGrid(
                {-10, 10}, {-40, 40}, trv::TSingleArray(4, Value), -9999, true, Buffers);
            Probe->End(Index, false, QPointF());
            return image;
        };
    }
    // Starts render Index of a grid of Value.
    void Show(int Index, float Value) { ShowMade(Index, Maker(Index, Value)); }
    // Starts render Index of what Make makes, in greys.
    void ShowMade(int Index, TRasterImageMaker Make)
    {
        Layer->ShowImage(
            std::move(Make), [](const idl::TImageHeader&) { return ImageRenderGreys(); },
            [this, Index] { Shown.push_back(Index); },
            [this](TImageRenderStep Step, const QString& Message) {
                Failures.push_back({Step, Message});
            });
    }
    // Shows a grid of Value: runs its render and waits until it arrives.
    bool ShowAndWait(int Index, float Value)
    {
        Show(Index, Value);
        return Executor->RunNext() && PumpUntil([&] { return !Layer->IsRenderingImage(); });
    }
    // A new layer in place of the old one, with a new probe.
    void NewLayer()
    {
        Probe->OpenAll();
        Manager->GetLayers().Remove(Layer);
        AddLayer();
        Shown.clear();
    }
    QRgb Centre() { return Painted().pixel(PixelOf(0, 0)); }
    QRgb Grey(float Value) { return ImageRenderGreys()->GetColor(Value); }

    struct TFound
    {
        std::mutex Lock;
        std::vector<const idl::TRealImage*> Images;
    };
    struct TFailure
    {
        TImageRenderStep Step;
        QString Message;
    };
    std::shared_ptr<TManualExecutor> Executor = std::make_shared<TManualExecutor>();
    std::shared_ptr<TRenderProbe> Probe;
    std::shared_ptr<TFound> Found = std::make_shared<TFound>();
    TIdrisiMapLayer* Layer = nullptr;
    std::vector<int> Shown;
    std::vector<TFailure> Failures;
};

TEST_F(RasterImageRenderTest, TheShownImageStaysUntilTheNewOneArrives)
{
    ASSERT_TRUE(ShowAndWait(0, 2));
    ASSERT_EQ(Shown, std::vector<int>{0});
    EXPECT_EQ(Centre(), Grey(2));
    int invalidated = 0;
    const trv::TEventSubscription counting =
        Layer->OnInvalidated().Add([&](TBaseMapLayer*) { ++invalidated; });

    // Queued, then made and handed over: until the hand-over is delivered
    // the old image shows.
    Show(1, 8);
    EXPECT_TRUE(Layer->IsRenderingImage());
    for (const bool Made : {false, true}) {
        SCOPED_TRACE(Made ? "made, not delivered" : "queued");
        if (Made)
            ASSERT_TRUE(Executor->RunNext());
        EXPECT_EQ(Centre(), Grey(2));
        EXPECT_EQ(Layer->Image()->Header()->MaxValue, 2);
        EXPECT_EQ(invalidated, 0);
        EXPECT_TRUE(Layer->IsRenderingImage());
    }

    ASSERT_TRUE(PumpUntil([&] { return !Layer->IsRenderingImage(); }));
    EXPECT_EQ(Shown, (std::vector<int>{0, 1}));
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(Centre(), Grey(8));
    EXPECT_EQ(Layer->Image()->Header()->MaxValue, 8);
    EXPECT_TRUE(Layer->ValueRange().Equals(trv::TValueRange::Create(8, 8)));
    EXPECT_TRUE(Failures.empty());
}

// Render 1 is superseded by render 2. Wherever that comes in render 1's
// life, only render 2 arrives.
TEST_F(RasterImageRenderTest, AStaleRenderNeverReplacesANewerOne)
{
    struct TCase
    {
        const char* What;
        std::function<void()> Run;
    };
    const std::vector<TCase> Cases{
        {"superseded before it starts", [&] { Show(2, 6); }},
        {"superseded while it runs, ending first",
         [&] {
             Probe->SetOnBegin([&](int Index) {
                 if (Index == 1)
                     Show(2, 6);
             });
         }},
        {"superseded while it runs, ending after the new one",
         [&] {
             Probe->SetOnBegin([&](int Index) {
                 if (Index != 1)
                     return;
                 Show(2, 6);
                 ASSERT_TRUE(Executor->RunNext());
             });
         }},
        {"superseded after it was made, before it was delivered",
         [&] {
             ASSERT_TRUE(Executor->RunNext());
             Show(2, 6);
         }},
        {"superseded after it passed the pool's start check",
         [&] {
             Show(2, 6);
             ASSERT_TRUE(Executor->RunNextPastItsStartCheck());
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        NewLayer();
        ASSERT_TRUE(ShowAndWait(0, 1));
        Show(1, 3);
        C.Run();
        Executor->RunAll();
        ASSERT_TRUE(DeliverHandOvers());
        EXPECT_FALSE(Layer->IsRenderingImage());
        EXPECT_EQ(Shown, (std::vector<int>{0, 2}));
        EXPECT_EQ(Centre(), Grey(6));
    }
}

// FinishImageRender installs the render in flight at once; the pool's run
// of it, even one already past its start, installs nothing. A cancelled
// render installs nothing either.
TEST_F(RasterImageRenderTest, FinishingARenderInstallsItAtOnceAndDropsItsPoolRun)
{
    ASSERT_TRUE(ShowAndWait(0, 1));
    Show(1, 4);
    Layer->FinishImageRender();
    EXPECT_FALSE(Layer->IsRenderingImage());
    EXPECT_EQ(Shown, (std::vector<int>{0, 1}));
    EXPECT_EQ(Centre(), Grey(4));
    ASSERT_TRUE(Executor->RunNextPastItsStartCheck());
    ASSERT_TRUE(DeliverHandOvers());
    EXPECT_EQ(Shown, (std::vector<int>{0, 1}));

    for (const bool PastStart : {false, true}) {
        SCOPED_TRACE(PastStart ? "its run already past its start" : "before its run");
        Show(2, 7);
        Layer->CancelImageRender();
        EXPECT_FALSE(Layer->IsRenderingImage());
        if (PastStart)
            ASSERT_TRUE(Executor->RunNextPastItsStartCheck());
        else
            EXPECT_FALSE(Executor->RunNext());
        ASSERT_TRUE(DeliverHandOvers());
        EXPECT_EQ(Shown, (std::vector<int>{0, 1}));
        EXPECT_EQ(Centre(), Grey(4));
    }
    // Finishing with no render in flight does nothing.
    Layer->FinishImageRender();
    EXPECT_EQ(Shown, (std::vector<int>{0, 1}));
}

// Setting no image on a layer that has none yet still cancels the render in
// flight, while it runs: the newest call wins.
TEST_F(RasterImageRenderTest, SettingNoImageCancelsTheFirstRender)
{
    Probe->SetOnBegin([&](int) { Layer->SetImage(nullptr); });
    Show(1, 3);
    ASSERT_TRUE(Executor->RunNext());
    EXPECT_FALSE(Layer->IsRenderingImage());
    ASSERT_TRUE(DeliverHandOvers());
    EXPECT_TRUE(Shown.empty());
    EXPECT_FALSE(Layer->OwnsImage());
}

// On the render pool's own threads: the layer goes while a pool thread
// makes its image, and the render gives its buffers back to the store.
TEST_F(RasterImageRenderTest, ALayerFreedWhileItsRenderRunsIsLeftAlone)
{
    Layer->SetRenderExecutor(nullptr);
    Probe = std::make_shared<TRenderProbe>(); // gated
    Probe->OpenGate(0);
    Show(0, 1);
    ASSERT_TRUE(PumpUntil([&] { return !Layer->IsRenderingImage(); }));
    Show(1, 5);
    ASSERT_TRUE(Probe->WaitStarted(1));
    const std::weak_ptr<TRasterBufferStore> store = Layer->BufferStore();
    Manager->GetLayers().Remove(Layer);
    Layer = nullptr;
    EXPECT_FALSE(store.expired()); // the render still gives its buffers back
    Probe->OpenGate(1);
    ASSERT_TRUE(Probe->WaitFinished(1));
    EXPECT_TRUE(PumpUntil([&] { return store.expired(); }));
    EXPECT_EQ(Shown, std::vector<int>{0});
    EXPECT_TRUE(Failures.empty());
}

TEST_F(RasterImageRenderTest, AFailedStepReportsItsCauseAndKeepsTheShownImage)
{
    ASSERT_TRUE(ShowAndWait(0, 3));
    struct TCase
    {
        const char* What;
        TRasterImageMaker MakeImage;
        TRasterCalcMaker MakeCalc;
        TImageRenderStep Step;
        QString Message;
    };
    const TRasterImageMaker allFlags = [](TRegridBuffers& Buffers) -> std::unique_ptr<idl::TAbstractImage> {
        return InterpolateAndCreateImageFromGrid({-10, 10}, {-40, 40}, trv::TSingleArray(4, -9999), -9999,
                                                 true, Buffers);
    };
    const TRasterCalcMaker greys = [](const idl::TImageHeader&) { return ImageRenderGreys(); };
    const std::vector<TCase> cases{
        {"no valid values", allFlags, greys, irsMakeImage,
         "The specified data set does not contain any valid values"},
        {"no image", [](TRegridBuffers&) { return std::unique_ptr<idl::TAbstractImage>(); }, greys,
         irsMakeImage, "The image render made no image"},
        {"no calculator", Maker(1, 6), [](const idl::TImageHeader&) { return IBaseColorCalculatorPtr(); },
         irsShowImage, "ColorCalc is null"},
        {"calculator raises", Maker(2, 6),
         [](const idl::TImageHeader&) -> IBaseColorCalculatorPtr {
             throw trv::EInvalidOperation(QStringLiteral("No legend for 6"));
         },
         irsShowImage, "No legend for 6"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Failures.clear();
        Layer->ShowImage(
            c.MakeImage, c.MakeCalc, [this] { Shown.push_back(-1); },
            [this](TImageRenderStep Step, const QString& Message) {
                Failures.push_back({Step, Message});
            });
        ASSERT_TRUE(Executor->RunNext());
        ASSERT_TRUE(PumpUntil([&] { return !Layer->IsRenderingImage(); }));
        ASSERT_EQ(Failures.size(), 1u);
        EXPECT_EQ(Failures[0].Step, c.Step);
        EXPECT_EQ(Failures[0].Message, c.Message);
        EXPECT_EQ(Centre(), Grey(3));
        EXPECT_EQ(Layer->Image()->Header()->MaxValue, 3);
    }
    EXPECT_EQ(Shown, std::vector<int>{0});
}

// A render readies a bitmap of the size shown while it makes its image: on
// a thread of its own from the size the layer is given (a global map's by
// default, so the layer is told to for these small ones), and when it is
// coloured otherwise. An image of another size (another variable's grid)
// gets a bitmap of its own size, every cell coloured; a step back to the
// first size likewise, and a step of the same size colours the bitmap
// readied for it.
TEST_F(RasterImageRenderTest, AnImageOfAnotherSizeGetsABitmapOfItsOwnSize)
{
    struct TGrid
    {
        float West, East, Value;
        QSize Cells;
    } grids[] = {{-40, 40, 2, {9, 3}}, {-80, 80, 8, {17, 3}}, {-40, 40, 4, {9, 3}}, {-40, 40, 6, {9, 3}}};
    for (const bool readiedAhead : {false, true}) {
        SCOPED_TRACE(readiedAhead ? "readied on a thread of its own" : "readied when coloured");
        NewLayer();
        if (readiedAhead)
            Layer->SetBitmapReadiedAheadBytes(1);
        for (int step = 0; step < int(std::size(grids)); ++step) {
            const TGrid& g = grids[step];
            SCOPED_TRACE(step);
            ShowMade(step, [g](TRegridBuffers& Buffers) -> std::unique_ptr<idl::TAbstractImage> {
                return InterpolateAndCreateImageFromGrid({-10, 10}, {g.West, g.East},
                                                         trv::TSingleArray(4, g.Value), -9999, true, Buffers);
            });
            ASSERT_TRUE(Executor->RunNext());
            ASSERT_TRUE(PumpUntil([&] { return !Layer->IsRenderingImage(); }));
            ASSERT_TRUE(Failures.empty()) << qPrintable(Failures.front().Message);
            const QImage* bitmap = Layer->Bitmap();
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->size(), g.Cells);
            EXPECT_EQ(bitmap->format(), QImage::Format_ARGB32_Premultiplied);
            const QRgb grey = Grey(g.Value);
            for (int y = 0; y < bitmap->height(); ++y)
                for (int x = 0; x < bitmap->width(); ++x)
                    ASSERT_EQ(bitmap->pixel(x, y), grey) << x << ", " << y;
            EXPECT_EQ(Centre(), grey);
        }
        EXPECT_EQ(Shown, (std::vector<int>{0, 1, 2, 3}));
    }
}

// A month step gives back, as it ends, its working grids and the image and
// bitmap it replaced: between steps the layer holds one image and one
// bitmap (4 bytes a cell each) and its store keeps nothing. The heap's
// count also moves with whatever else the process allocates or frees
// meanwhile, so the bounds lie 2 bytes a cell (5.8 MB) either side of those
// 8: half of what one more image or bitmap kept would add.
TEST_F(RasterImageRenderTest, AMonthStepKeepsOnlyWhatItShows)
{
    // 401 x 1801 source cells regridded to 801 x 3601: a copy of anything
    // per cell dwarfs the layer's other objects.
    trv::TSingleArray lats, lons;
    for (int i = 0; i <= 400; ++i)
        lats.push_back(-20.0f + 0.1f * float(i));
    for (int j = 0; j <= 1800; ++j)
        lons.push_back(-90.0f + 0.1f * float(j));
    const int64_t before = trvtest::HeapBytesInUse();
    if (before < 0)
        GTEST_SKIP() << "the sanitizer's allocator keeps no C library counts";
    for (int step = 0; step < 3; ++step) {
        const auto cells =
            std::make_shared<const trv::TSingleArray>(lats.size() * lons.size(), float(step + 1));
        ShowMade(step,
                 [&lats, &lons, cells](TRegridBuffers& Buffers) -> std::unique_ptr<idl::TAbstractImage> {
                     return InterpolateAndCreateImageFromGrid(lats, lons, *cells, -9999, true, Buffers);
                 });
        ASSERT_TRUE(Executor->RunNext());
        ASSERT_TRUE(PumpUntil([&] { return !Layer->IsRenderingImage(); }));
    }
    ASSERT_EQ(Shown, (std::vector<int>{0, 1, 2}));
    const int64_t cellCount = int64_t(Layer->Image()->Header()->Width) * Layer->Image()->Header()->Height;
    ASSERT_GE(cellCount, 800 * 3600);
    const int64_t held = trvtest::HeapBytesInUse() - before;
    EXPECT_EQ(Layer->BufferStore()->KeptCount(), 0u);
    ASSERT_NE(Layer->Bitmap(), nullptr);
    EXPECT_EQ(int64_t(Layer->Bitmap()->width()) * Layer->Bitmap()->height(), cellCount);
    EXPECT_GT(held, cellCount * 6) << "bytes a cell: " << double(held) / double(cellCount);
    EXPECT_LT(held, cellCount * 10) << "bytes a cell: " << double(held) / double(cellCount);
    EXPECT_EQ(Centre(), Grey(3));
}

} // namespace
