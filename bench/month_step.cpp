// One month step of a map panel: the month's grid regridded to the panel's
// image, its cells read by the raster layer and coloured into the layer's
// bitmap. Global at 0.1 degrees (a grid at a fifth of a degree regridded to
// 3600 x 1800 cells) and New Zealand at 0.25 degrees. Two months alternate,
// so that no step repeats the one before.
//
// No library does this step, so there is no outside anchor: the anchor is
// the old path, in this process.
// MonthStepFresh: as the panel did before its raster went to the render pool and
// kept its buffers: a new layer per step over an image made in new memory,
// whose cells the layer copies and colours into a new bitmap and painting
// copy, all on the calling thread.
// MonthStepReused/...Here: the layer's image render, finished on the calling
// thread: the cost of the work itself. The layer keeps no buffers between
// steps; blocks under the heap's own-mapping bound (this grid's) are reused
// by the heap, larger ones come readied in one request.
// MonthStepReused/...Pool: the same on the render pool, timed from the request until
// the image is on the layer (the wait the user sees; the GUI thread is free
// meanwhile). It includes the pool's start delay and the hand-over.
// Both reused runs are STEADY steps: two untimed steps come first, and each
// repetition runs for at least half a second, so it times many steps, not
// the first.
// MonthStepFirst/...: the FIRST step of a new layer, before its buffers exist,
// finished on the calling thread: before each step (untimed) the old layer
// goes and the heap's free pages are given back, as when a package closes.
// Every buffer the step makes (image, working grids, bitmap: about 65 MB
// for the globe) comes in fresh pages, a page fault per 4 KiB page (the
// counter "faults", about 22,000): the step costs a steady step plus those
// faults, so its time follows what a fault costs on the machine.
// The heap is the program's (its large-buffer policy applied at start;
// --no-large-buffer-policy for glibc's defaults).
// The closing table sets each run beside the fresh one of its grid.

#include "BenchMonthGrids.h"
#include "TestProcess.h"
#include "gpnGradientColorCalculator.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInterpolateImageCreator.h"
#include "gpnLayerComponentFactory.h"
#include "gpnLayerManager.h"
#include "idlbIdrisiImages.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvGradient.h"
#include "trvMemoryPolicy.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using trv::TSingleArray;

using benchgrids::AbortStep;
using benchgrids::MonthGrids;
using benchgrids::PanelLayerManager;
using benchgrids::TMonthGrids;

gpn::IBaseColorCalculatorPtr StepCalc(float Min, float Max)
{
    return gpn::TGradientColorCalculatorFactory::GetObject(
        Min, Max, trv::TGradientFactory::GetObject({0xFF8320F2u, 0xFF1E90FFu, 0xFFFFFFC8u, 0xFFFF0000u}));
}

void MonthStepFresh(benchmark::State& state, bool Global)
{
    const TMonthGrids& g = MonthGrids(Global);
    const gpn::ILayerManagerPtr manager = PanelLayerManager();
    std::unique_ptr<gpn::TIdrisiMapLayer> layer;
    size_t month = 0;
    const int64_t faults = trvtest::MinorFaults();
    for (auto _ : state) {
        auto image =
            gpn::InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, *g.Months[month++ % 2], -9999, true);
        const gpn::IBaseColorCalculatorPtr calc =
            StepCalc(image->Header()->MinValue, image->Header()->MaxValue);
        layer.reset();
        layer = std::make_unique<gpn::TIdrisiMapLayer>(manager);
        layer->SetImage(std::move(image));
        layer->SetColorCalc(calc);
        layer->Render();
        benchmark::DoNotOptimize(layer->Bitmap());
    }
    trvbench::SetFaultsPerIteration(state, faults);
}

// One month step of Layer through the render pool or on this thread.
void ShowMonth(gpn::TIdrisiMapLayer& Layer, const TMonthGrids& g, size_t Month, bool OnPool)
{
    static const gpn::TRasterCalcMaker calc = [](const idl::TImageHeader& H) {
        return StepCalc(H.MinValue, H.MaxValue);
    };
    const std::shared_ptr<const TSingleArray> data = g.Months[Month % 2];
    gpn::TRasterImageMaker maker =
        [&g, data](gpn::TRegridBuffers& Buffers) -> std::unique_ptr<idl::TAbstractImage> {
        return gpn::InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, *data, -9999, true, Buffers);
    };
    Layer.ShowImage(std::move(maker), calc, nullptr, AbortStep);
    if (OnPool) {
        while (Layer.IsRenderingImage())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        Layer.FinishImageRender();
    }
    benchmark::DoNotOptimize(Layer.Bitmap());
}

void MonthStepReused(benchmark::State& state, bool Global, bool OnPool)
{
    const TMonthGrids& g = MonthGrids(Global);
    const gpn::ILayerManagerPtr manager = PanelLayerManager();
    gpn::TIdrisiMapLayer layer(manager);
    // Steady steps: the first two make the buffers, untimed.
    size_t month = 0;
    for (; month < 2; ++month)
        ShowMonth(layer, g, month, OnPool);
    const int64_t faults = trvtest::MinorFaults();
    for (auto _ : state)
        ShowMonth(layer, g, month++, OnPool);
    trvbench::SetFaultsPerIteration(state, faults);
}

void MonthStepFirst(benchmark::State& state, bool Global)
{
    const TMonthGrids& g = MonthGrids(Global);
    const gpn::ILayerManagerPtr manager = PanelLayerManager();
    std::unique_ptr<gpn::TIdrisiMapLayer> layer;
    size_t month = 0;
    int64_t faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        layer.reset();
        trv::ReleaseFreeMemory();
        layer = std::make_unique<gpn::TIdrisiMapLayer>(manager);
        const int64_t before = trvtest::MinorFaults();
        state.ResumeTiming();
        ShowMonth(*layer, g, month++, false);
        faults += trvtest::MinorFaults() - before;
    }
    state.counters["faults"] = double(faults) / double(std::max<int64_t>(1, state.iterations()));
}

// Real time: on the pool the calling thread sleeps while the step runs.
void StepTiming(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Steady steps: at least half a second a repetition, so that even on a
// loaded machine a repetition holds many steps.
void SteadyTiming(benchmark::internal::Benchmark* b)
{
    StepTiming(b);
    b->MinTime(0.5);
}

BENCHMARK_CAPTURE(MonthStepFresh, GlobalTenthDegree, true)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStepReused, GlobalTenthDegreeHere, true, false)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStepReused, GlobalTenthDegreePool, true, true)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStepFirst, GlobalTenthDegree, true)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStepFresh, NewZealand, false)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStepReused, NewZealandHere, false, false)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStepReused, NewZealandPool, false, true)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStepFirst, NewZealand, false)->Apply(SteadyTiming);

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    trvbench::TAnchorReporter reporter(
        "One month step of a map panel: regrid and colouring. NO OUTSIDE ANCHOR (no library does the\n"
        "step): the anchor is the old path in this process, a new layer, image and bitmap each step,\n"
        "on this thread. Ours: STEADY steps of one layer (after two untimed steps),\n"
        "finished on this thread or on the render pool (timed to the image on the layer, the pool's\n"
        "start delay included); and the FIRST step of a new layer, before its buffers exist, after the\n"
        "heap's free pages went back (as when a package closes): a steady step plus a page fault per\n"
        "4 KiB page of the layer's new buffers (counter \"faults\"), so its time follows the machine's\n"
        "cost of a fault. Each repetition runs 0.5 s or more.\n" +
        trvbench::HeapPolicyText(policy));
    reporter.Compare("globe 0.1: steady step, finished here", "MonthStepReused/GlobalTenthDegreeHere",
                     "MonthStepFresh/GlobalTenthDegree");
    reporter.Compare("globe 0.1: steady step, on the pool (what the user waits)",
                     "MonthStepReused/GlobalTenthDegreePool", "MonthStepFresh/GlobalTenthDegree");
    reporter.Compare("globe 0.1: first step of a new layer, here", "MonthStepFirst/GlobalTenthDegree",
                     "MonthStepFresh/GlobalTenthDegree");
    reporter.Compare("New Zealand: steady step, finished here", "MonthStepReused/NewZealandHere",
                     "MonthStepFresh/NewZealand");
    reporter.Compare("New Zealand: steady step, on the pool (what the user waits)",
                     "MonthStepReused/NewZealandPool", "MonthStepFresh/NewZealand");
    reporter.Compare("New Zealand: first step of a new layer, here", "MonthStepFirst/NewZealand",
                     "MonthStepFresh/NewZealand");
    return trvbench::RunAnchored(argc, argv, reporter);
}
