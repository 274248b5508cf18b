// A month step of a map panel coloured with a package's legend, as the panel
// colours it: each step's calculator a clone of the legend read at open,
// whose lookup the open made once. Set beside the same step with a legend of
// ten classes are the largest legends the open lets through
// (TLegendsDb::MaxLegendEntries): a gradient of that many stops alternating
// black and white (every stretch steps through every grey) and a class
// legend of that many classes.
// Global at 0.1 degrees (3600 x 1800 cells) and New Zealand at 0.25 degrees,
// steady steps in the layer's reused buffers, finished on this thread; two
// months alternate. LegendOpen times what the open does once per legend: the
// asset parsed and its lookup made.
//
// "--open=FILE" (any number of them) with "--runs=N" (default 5) runs no
// benchmark: it opens each package N times, the packages in turn, as the
// program's open does (TPackageSource::Open without base data: the package
// checked and its legends read), and prints the time of each open, its
// processor time and the longest wait between two reports of its progress,
// where the open hears a Cancel. It exits 1 when an open takes more than 5 s
// or 2 s of processor time (a package under a megabyte, whatever its legends
// hold), or a wait more than 0.5 s. bench/mk_legend_packages.py writes
// packages of many legends.

#include "BenchMonthGrids.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInterpolateImageCreator.h"
#include "gpnLayerComponentFactory.h"
#include "gpnLayerManager.h"
#include "skvLegendsDb.h"
#include "skvPackageLegends.h"
#include "skvPackageSource.h"
#include "skvSkyrandelPackage.h"
#include "trvBenchAnchors.h"
#include "trvXml.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using trv::TSingleArray;

constexpr int64_t kAssetLimit = sk::TSkyrandelPackage::DefaultMaxAssetSize;

enum TLegendKind
{
    lkTenClasses,
    lkLargestGradient,
    lkLargestClasses
};

QByteArray LegendXml(TLegendKind Kind)
{
    QByteArray xml;
    if (Kind == lkLargestGradient) {
        xml = "<colorCalc colorCalcType=\"GradientColorCalculator\"><defaultColor>#00000000</defaultColor>"
              "<gradient>";
        const int stops = int(skv::TLegendsDb::MaxLegendEntries);
        for (int i = 0; i < stops; ++i) {
            if (i > 0)
                xml += ',';
            xml += QString::asprintf("(%.7f:%s)", double(i) / (stops - 1), i % 2 ? "#FFFFFFFF" : "#000000FF")
                       .toLatin1();
        }
        xml += "</gradient><minVal>0</minVal><maxVal>50</maxVal></colorCalc>";
    } else {
        const int classes = Kind == lkTenClasses ? 10 : int(skv::TLegendsDb::MaxLegendEntries);
        xml = "<colorCalc colorCalcType=\"ColorClassCalculator\"><outOfRangePolicy>0</outOfRangePolicy>"
              "<colorClasses>";
        for (int i = 0; i < classes; ++i) {
            if (i > 0)
                xml += ',';
            xml += QString::asprintf("(\"\":%.4f:%.4f:#%02X%02X%02XFF)", 50.0 * i / classes,
                                     50.0 * (i + 1) / classes, i % 256, (i / 256) % 256, 200)
                       .toLatin1();
        }
        xml += "</colorClasses></colorCalc>";
    }
    if (xml.size() > kAssetLimit) {
        std::fprintf(stderr, "a legend of %lld bytes is over the asset limit\n", (long long)xml.size());
        std::exit(1);
    }
    return xml;
}

gpn::IBaseColorCalculatorPtr ReadLegend(const QByteArray& Xml)
{
    return skv::TLegendsDb::ReadLegend(
        trv::XmlParseDocument(Xml, QStringLiteral("legend")).documentElement());
}

// The legend as the open leaves it: read, its lookup made.
const gpn::IBaseColorCalculatorPtr& OpenedLegend(TLegendKind Kind)
{
    static gpn::IBaseColorCalculatorPtr legends[3];
    if (!legends[Kind]) {
        legends[Kind] = ReadLegend(LegendXml(Kind));
        legends[Kind]->GetColorLookup();
    }
    return legends[Kind];
}

using benchgrids::AbortStep;
using benchgrids::MonthGrids;
using benchgrids::PanelLayerManager;
using benchgrids::TMonthGrids;

void ShowMonth(gpn::TIdrisiMapLayer& Layer, const TMonthGrids& g, size_t Month,
               const gpn::IBaseColorCalculatorPtr& Legend)
{
    const std::shared_ptr<const TSingleArray> data = g.Months[Month % 2];
    gpn::TRasterImageMaker maker =
        [&g, data](gpn::TRegridBuffers& Buffers) -> std::unique_ptr<idl::TAbstractImage> {
        return gpn::InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, *data, -9999, true, Buffers);
    };
    Layer.ShowImage(
        std::move(maker), [Legend](const idl::TImageHeader&) { return Legend->Clone(); }, nullptr, AbortStep);
    Layer.FinishImageRender();
    benchmark::DoNotOptimize(Layer.Bitmap());
}

void MonthStep(benchmark::State& state, TLegendKind Kind, bool Global)
{
    const TMonthGrids& g = MonthGrids(Global);
    const gpn::IBaseColorCalculatorPtr& legend = OpenedLegend(Kind);
    const gpn::ILayerManagerPtr manager = PanelLayerManager();
    gpn::TIdrisiMapLayer layer(manager);
    size_t month = 0;
    for (; month < 2; ++month)
        ShowMonth(layer, g, month, legend);
    for (auto _ : state)
        ShowMonth(layer, g, month++, legend);
}

void LegendOpen(benchmark::State& state, TLegendKind Kind)
{
    const QByteArray xml = LegendXml(Kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadLegend(xml)->GetColorLookup());
}

void SteadyTiming(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
}

BENCHMARK_CAPTURE(MonthStep, GlobalTenClasses, lkTenClasses, true)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStep, GlobalLargestGradient, lkLargestGradient, true)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStep, GlobalLargestClasses, lkLargestClasses, true)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStep, NewZealandTenClasses, lkTenClasses, false)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStep, NewZealandLargestGradient, lkLargestGradient, false)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(MonthStep, NewZealandLargestClasses, lkLargestClasses, false)->Apply(SteadyTiming);
BENCHMARK_CAPTURE(LegendOpen, TenClasses, lkTenClasses)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LegendOpen, LargestGradient, lkLargestGradient)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LegendOpen, LargestClasses, lkLargestClasses)->Unit(benchmark::kMillisecond);

// The processor time of the process so far, in seconds.
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct TOpenRun
{
    double Seconds = 0;
    double ProcessorSeconds = 0;
    double LongestWait = 0; // between two reports of the open's progress
    size_t Legends = 0;
    size_t Refused = 0;
    QString FirstReason, LastReason; // of the legends refused
};

TOpenRun OpenOnce(const QString& File)
{
    TOpenRun run;
    const double processorStart = ProcessorSeconds();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    skv::TPackageSource source;
    source.Open(File, nullptr, [&](int64_t, int64_t) {
        const qint64 now = clock.nsecsElapsed();
        run.LongestWait = std::max(run.LongestWait, double(now - last) / 1e9);
        last = now;
    });
    const qint64 end = clock.nsecsElapsed();
    run.LongestWait = std::max(run.LongestWait, double(end - last) / 1e9);
    run.Seconds = double(end) / 1e9;
    run.ProcessorSeconds = ProcessorSeconds() - processorStart;
    const skv::TForecastPackageType kind = source.Forecast() ? skv::ssForecast : skv::ssHistorical;
    if (const skv::TPackageLegends* legends = source.GetLegends(kind)) {
        run.Refused = legends->Refused().size();
        if (run.Refused > 0) {
            run.FirstReason = legends->Refused().front().Reason;
            run.LastReason = legends->Refused().back().Reason;
        }
        for (const QString& var : source.GetVars())
            run.Legends += legends->Has(var) ? 1 : 0;
    }
    return run;
}

// The --open runs; the exit code.
int TimeOpens(const QStringList& Files, int Runs)
{
    constexpr double MaxOpen = 5.0, MaxProcessor = 2.0, MaxWait = 0.5;
    std::vector<std::vector<TOpenRun>> runs(size_t(Files.size()));
    for (int r = 0; r < Runs; ++r)
        for (qsizetype f = 0; f < Files.size(); ++f)
            runs[size_t(f)].push_back(OpenOnce(Files[f]));
    std::printf(
        "Package opens as the program's open does (no base data), %d runs each, packages in turn.\n"
        "Bounds: an open within %.1f s and %.1f s of processor time, a Cancel heard within %.1f s.\n\n",
        Runs, MaxOpen, MaxProcessor, MaxWait);
    std::printf("%-36s %8s %10s %10s %10s %10s %8s %8s\n", "package", "KB", "open s", "min-max", "cpu max",
                "wait s", "legends", "refused");
    int code = 0;
    for (qsizetype f = 0; f < Files.size(); ++f) {
        std::vector<TOpenRun>& all = runs[size_t(f)];
        std::sort(all.begin(), all.end(),
                  [](const TOpenRun& a, const TOpenRun& b) { return a.Seconds < b.Seconds; });
        double wait = 0, processor = 0;
        for (const TOpenRun& r : all) {
            wait = std::max(wait, r.LongestWait);
            processor = std::max(processor, r.ProcessorSeconds);
        }
        const TOpenRun& median = all[all.size() / 2];
        std::printf("%-36s %8lld %10.3f %4.3f-%4.3f %10.3f %10.3f %8zu %8zu\n",
                    qPrintable(QFileInfo(Files[f]).fileName()),
                    (long long)(QFileInfo(Files[f]).size() / 1024), median.Seconds, all.front().Seconds,
                    all.back().Seconds, processor, wait, median.Legends, median.Refused);
        if (median.Refused > 0)
            std::printf("  refused first: %s\n  refused last: %s\n", qPrintable(median.FirstReason.left(150)),
                        qPrintable(median.LastReason.left(150)));
        if (all.back().Seconds > MaxOpen || processor > MaxProcessor || wait > MaxWait) {
            std::printf("  OVER THE BOUNDS\n");
            code = 1;
        }
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList opens;
    int runs = 5;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--open=", 7) == 0)
            opens << QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!opens.isEmpty())
        return TimeOpens(opens, runs);
    trvbench::TAnchorReporter reporter(
        "A month step of a map panel (regrid and colouring, steady, finished on this thread) coloured\n"
        "with a package legend as the panel does: a clone per step of the legend read at open, whose\n"
        "lookup the open made. NO OUTSIDE ANCHOR: the anchor is the same step with a legend of ten\n"
        "classes; beside it the largest legends the open lets through (a gradient of 1,024 stops\n"
        "alternating black and white, 1,024 classes). LegendOpen: what the open does\n"
        "once per legend (parse, lookup).");
    for (const char* grid : {"Global", "NewZealand"})
        for (const char* legend : {"LargestGradient", "LargestClasses"})
            reporter.Compare(std::string(grid) + ": " + legend + " vs ten classes",
                             std::string("MonthStep/") + grid + legend,
                             std::string("MonthStep/") + grid + "TenClasses");
    reporter.Compare("open: LargestGradient vs ten classes", "LegendOpen/LargestGradient",
                     "LegendOpen/TenClasses");
    reporter.Compare("open: LargestClasses vs ten classes", "LegendOpen/LargestClasses",
                     "LegendOpen/TenClasses");
    return trvbench::RunAnchored(argc, argv, reporter);
}
