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
// benchmark: it opens each package N times, the packages in turn, each open
// in a fresh process of its own with the program's heap policy (as the
// program's main applies it; --no-large-buffer-policy for glibc's defaults),
// as the program's open does (TPackageSource::Open without base data: the
// package checked and its legends read). It prints, median and range over
// the runs, the time of each open, its processor time and its peak resident
// memory above the process before it, and the longest wait between two
// reports of its progress, where the open hears a Cancel. It exits 1 when
// an open takes more than 5 s, 2 s of processor time or 100 MB (a package
// under a megabyte, whatever its legends hold), or a wait more than 0.5 s.
// bench/mk_legend_packages.py writes packages of many legends, sound and
// hostile, to be printed side by side.

#include "BenchMonthGrids.h"
#include "TestProcess.h"
#include "gpnIdrisiMapLayer.h"
#include "gpnInterpolateImageCreator.h"
#include "gpnLayerComponentFactory.h"
#include "gpnLayerManager.h"
#include "skvLegendsDb.h"
#include "skvPackageLegends.h"
#include "skvPackageSource.h"
#include "skvSkyrandelPackage.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvXml.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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

using trvtest::StatusKb;

struct TOpenRun
{
    double Seconds = 0;
    double ProcessorSeconds = 0;
    double LongestWait = 0; // between two reports of the open's progress
    double PeakMb = 0;      // resident at the open's peak, above the process before it
    int Legends = 0;
    int Refused = 0;
    QString FirstReason, LastReason; // of the legends refused
};

// The child ("--open-one=FILE"): opens the package once, as the program's
// open does, in a process of its own with the program's heap policy, so its
// peak is the open's alone; prints the run as one line of fields, then the
// first and last reasons of the legends refused.
int OpenOnce(const QString& File)
{
    TOpenRun run;
    const long residentBefore = StatusKb("VmRSS:");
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
    run.PeakMb = double(StatusKb("VmHWM:") - residentBefore) / 1024.0;
    const skv::TForecastPackageType kind = source.Forecast() ? skv::ssForecast : skv::ssHistorical;
    if (const skv::TPackageLegends* legends = source.GetLegends(kind)) {
        run.Refused = int(legends->Refused().size());
        if (run.Refused > 0) {
            run.FirstReason = legends->Refused().front().Reason;
            run.LastReason = legends->Refused().back().Reason;
        }
        for (const QString& var : source.GetVars())
            run.Legends += legends->Has(var) ? 1 : 0;
    }
    std::printf("%.6f %.6f %.6f %.3f %d %d\n%s\n%s\n", run.Seconds, run.ProcessorSeconds, run.LongestWait,
                run.PeakMb, run.Legends, run.Refused, qPrintable(run.FirstReason.left(160)),
                qPrintable(run.LastReason.left(160)));
    return 0;
}

// One open in a fresh child process; false when the child failed.
bool OpenInChild(const QString& Self, const QString& File, bool Policy, TOpenRun& Run)
{
    QProcess child;
    QStringList args{QStringLiteral("--open-one=") + File};
    if (!Policy)
        args << QString::fromLatin1(trvbench::NoPolicySwitch);
    child.start(Self, args);
    // Qt's warnings of each child are shown only when it fails.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    const QList<QByteArray> fields = lines.value(0).split(' ');
    if (fields.size() != 6)
        return false;
    Run.Seconds = fields[0].toDouble();
    Run.ProcessorSeconds = fields[1].toDouble();
    Run.LongestWait = fields[2].toDouble();
    Run.PeakMb = fields[3].toDouble();
    Run.Legends = fields[4].toInt();
    Run.Refused = fields[5].toInt();
    Run.FirstReason = QString::fromUtf8(lines.value(1));
    Run.LastReason = QString::fromUtf8(lines.value(2));
    return true;
}

// "median min-max" of one figure over the runs.
QString Spread(std::vector<double> Values, const char* Format)
{
    std::sort(Values.begin(), Values.end());
    return QString::asprintf(Format, Values[Values.size() / 2]) + QLatin1Char(' ') +
           QString::asprintf(Format, Values.front()) + QLatin1Char('-') +
           QString::asprintf(Format, Values.back());
}

// The --open runs; the exit code.
int TimeOpens(const QString& Self, const QStringList& Files, int Runs, bool Policy)
{
    constexpr double MaxOpen = 5.0, MaxProcessor = 2.0, MaxWait = 0.5, MaxPeakMb = 100;
    std::vector<std::vector<TOpenRun>> runs(size_t(Files.size()));
    for (int r = 0; r < Runs; ++r)
        for (qsizetype f = 0; f < Files.size(); ++f) {
            TOpenRun run;
            if (!OpenInChild(Self, Files[f], Policy, run)) {
                std::fprintf(stderr, "the open of %s failed in its child process\n", qPrintable(Files[f]));
                return 2;
            }
            runs[size_t(f)].push_back(run);
        }
    std::printf(
        "Package opens as the program's open does (no base data), each in a fresh process, %d runs each,\n"
        "packages in turn; figures are median min-max.\n%s\n"
        "Bounds: an open within %.1f s and %.1f s of processor time, %.0f MB resident above the process\n"
        "before it, a Cancel heard within %.1f s.\n\n",
        Runs, trvbench::HeapPolicyText(Policy).c_str(), MaxOpen, MaxProcessor, MaxPeakMb, MaxWait);
    std::printf("%-26s %6s %-20s %-20s %-20s %6s %7s %7s\n", "package", "KB", "open s", "cpu s", "peak MB",
                "wait s", "legends", "refused");
    int code = 0;
    for (qsizetype f = 0; f < Files.size(); ++f) {
        const std::vector<TOpenRun>& all = runs[size_t(f)];
        std::vector<double> seconds, processor, peak;
        double wait = 0;
        for (const TOpenRun& r : all) {
            seconds.push_back(r.Seconds);
            processor.push_back(r.ProcessorSeconds);
            peak.push_back(r.PeakMb);
            wait = std::max(wait, r.LongestWait);
        }
        const TOpenRun& first = all.front();
        std::printf("%-26s %6lld %-20s %-20s %-20s %6.3f %7d %7d\n",
                    qPrintable(QFileInfo(Files[f]).fileName()),
                    (long long)(QFileInfo(Files[f]).size() / 1024), qPrintable(Spread(seconds, "%.3f")),
                    qPrintable(Spread(processor, "%.3f")), qPrintable(Spread(peak, "%.1f")), wait,
                    first.Legends, first.Refused);
        if (first.Refused > 0)
            std::printf("  refused first: %s\n  refused last: %s\n", qPrintable(first.FirstReason),
                        qPrintable(first.LastReason));
        const double slowest = *std::max_element(seconds.begin(), seconds.end());
        const double busiest = *std::max_element(processor.begin(), processor.end());
        const double highest = *std::max_element(peak.begin(), peak.end());
        if (slowest > MaxOpen || busiest > MaxProcessor || highest > MaxPeakMb || wait > MaxWait) {
            std::printf("  OVER THE BOUNDS\n");
            code = 1;
        }
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], "--open-one=", 11) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return OpenOnce(QString::fromLocal8Bit(argv[1] + 11));
    }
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
        return TimeOpens(QString::fromLocal8Bit(argv[0]), opens, runs, policy);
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
