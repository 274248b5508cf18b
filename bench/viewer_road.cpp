// The viewer's road on the demo data: start to a shown main window, opening
// a package to coloured maps in both panels, one month step to its map
// drawn, and one cursor move repainting the crosshair on four panels. Runs
// offscreen with the per-user folders in a temporary folder.
//
// Anchors, in this process: for the window, an empty QWidget of the same
// size shown the same way; for the cursor move, four plain widgets of the
// panels' size asked to repaint the same two crosshair-sized squares each
// (what any such repaint costs). The cursor move is what the program does:
// the model's point changes and the event loop paints what the maps asked
// for. The package open and the
// month step are the program's own road: no library does that work, so they
// are printed without an anchor (the first open has the repeated one as its
// anchor, see below). Memory: as the program has it, nothing kept on purpose.
// Start-up of a fresh process is bench/startup.py.
//
// The sample data comes from SK_BENCH_DATA (default build/sample-data, as
// written by "cmake --build build --target sample_data").
//
// "--first-open=N" times instead the first package open as a user gets it:
// N fresh processes (this program started again), each showing the window,
// idle for 300 ms (the user picks the package), then opening the forecast to
// the first whole maps twice. The first open is
// the figure; its anchor is the second open of the same package in the same
// process (everything paid once already paid). The processes run one after
// the other, each measuring both, so the two sides are interleaved.
//
// "--memory=N" prints instead the resident memory (VmRSS) of the program as
// it is used: N fresh processes with the program's heap policy and N without
// it (glibc's defaults), alternating. Each shows the window, then reads its
// resident memory after: long use (a package on four panels, 24 month steps
// on each panel with the cursor moving over the maps); a package change (a
// second package opened, its maps drawn) and one second idle; ten more idle
// seconds (memory that grows while the program sits idle shows here); a
// report window opened, drawn and closed. Medians and spreads of each side.
//
// The heap is the program's (its large-buffer policy applied at start, as
// its main() does); --no-large-buffer-policy runs with glibc's defaults.

#include "BenchMainForm.h"
#include "TestProcess.h"
#include "TestUserFolders.h"
#include "gpnBufferedMapLayer.h"
#include "gpnGeoPaneControl.h"
#include "gpnLayerManager.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvBasePkgLocalStore.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"
#include "skvReportForm.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvMessageBox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <time.h>
#include <vector>

namespace {

QString DataDir()
{
    const char* dir = std::getenv("SK_BENCH_DATA");
    return dir ? QString::fromLocal8Bit(dir) : QStringLiteral("build/sample-data");
}

bool FillStore()
{
    QDir(benchform::BenchStoreDir()).removeRecursively();
    sk::TBasePkgLocalStore store(benchform::BenchStoreDir());
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(DataDir() + "/base/NZ.zip").constData(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    store.AddData("NZ", zip);
    zip_close(zip);
    return true;
}

std::unique_ptr<skv::TMainForm> MakeForm()
{
    auto form = benchform::ShowMainForm();
    QCoreApplication::processEvents();
    return form;
}

QString Forecast()
{
    return DataDir() + "/forecasts/NZ_E2.201311.skpkg";
}

void BM_StartToShownWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto form = MakeForm();
        benchmark::DoNotOptimize(form.get());
    }
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond);

void BM_ShowEmptyWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(1240, 740);
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(BM_ShowEmptyWindow)->Unit(benchmark::kMillisecond);

void BM_OpenPackageToColouredPanels(benchmark::State& state)
{
    auto form = MakeForm();
    for (auto _ : state) {
        form->Controller()->OpenPackage(Forecast(), skv::psOffline);
        for (skv::TForecastPanelLayout* p : form->ForecastHost()->Panels())
            p->Map()->repaint();
    }
    state.counters["panels"] = form->ForecastHost()->NumPanels();
}
BENCHMARK(BM_OpenPackageToColouredPanels)->Unit(benchmark::kMillisecond);

void BM_MonthStep(benchmark::State& state)
{
    auto form = MakeForm();
    form->Controller()->OpenPackage(Forecast(), skv::psOffline);
    skv::TForecastPanelLayout* p = form->ForecastHost()->Panels().front();
    for (auto _ : state) {
        // The step only asks for the month's image; the regrid and the
        // colouring run on the render pool and are part of the step (the
        // pool's start delay too: the user waits for it).
        form->Controller()->MoveMonthBy(1, p->Model());
        while (p->IsDrawingImage())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        p->Map()->repaint();
    }
}
BENCHMARK(BM_MonthStep)->Unit(benchmark::kMillisecond);

void BM_CursorMoveFourPanels(benchmark::State& state)
{
    auto form = MakeForm();
    form->Controller()->OpenPackage(Forecast(), skv::psOffline);
    form->Controller()->SetNumPanels(4);
    QCoreApplication::processEvents();
    form->Controller()->ViewModel().SetCursorOnMap(true);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        form->Controller()->ViewModel().SetMapPt(gpn::TMapPoint(172.0 + (i++ % 50) * 0.05, -41.0));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CursorMoveFourPanels)->Unit(benchmark::kMicrosecond);

// Four plain widgets of the four panels' sizes, repainted.
void BM_RepaintFourPlainWidgets(benchmark::State& state)
{
    auto form = MakeForm();
    form->Controller()->OpenPackage(Forecast(), skv::psOffline);
    form->Controller()->SetNumPanels(4);
    QCoreApplication::processEvents();
    QWidget window;
    window.resize(form->size());
    std::vector<QWidget*> plain;
    for (skv::TForecastPanelLayout* p : form->ForecastHost()->Panels()) {
        auto* w = new QWidget(&window);
        w->setGeometry(p->Map()->mapTo(form.get(), QPoint()).x(), p->Map()->mapTo(form.get(), QPoint()).y(),
                       p->Map()->width(), p->Map()->height());
        w->setAutoFillBackground(true);
        plain.push_back(w);
    }
    form->hide();
    window.show();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // The crosshair's old and new squares, one step apart as above.
        const int x = 100 + (i++ % 50) * 2;
        for (QWidget* w : plain) {
            w->update(QRect(x, 100, 20, 20));
            w->update(QRect(x + 2, 100, 20, 20));
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RepaintFourPlainWidgets)->Unit(benchmark::kMicrosecond);

void WaitForMaps(skv::TMainForm& Form);

bool AnyLayerRendering(skv::TMainForm& Form)
{
    for (skv::TForecastPanelLayout* p : Form.ForecastHost()->Panels())
        if (p->Map()->LayerManager())
            for (gpn::TBaseMapLayer* layer : p->Map()->LayerManager()->GetLayers().ToVector())
                if (auto* buffered = dynamic_cast<gpn::TBufferedMapLayer*>(layer);
                    buffered && buffered->IsRendering())
                    return true;
    return false;
}

// The package opened to the first whole maps: the window painted (panels,
// legends, titles), the layers drawn in the background finished and painted.
void OpenToFirstMaps(skv::TMainForm& Form)
{
    Form.Controller()->OpenPackage(Forecast(), skv::psOffline);
    WaitForMaps(Form);
}

// The window painted, the layers drawn in the background finished and painted.
void WaitForMaps(skv::TMainForm& Form)
{
    QCoreApplication::processEvents();
    Form.repaint();
    // Asleep until a render hands its drawing over: waiting costs no CPU.
    while (AnyLayerRendering(Form))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    for (skv::TForecastPanelLayout* p : Form.ForecastHost()->Panels())
        p->Map()->repaint();
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One fresh process's figures: the first and the second open, each as real
// time and as CPU time of the whole process (the background renders too),
// in ms.
int TimeFirstOpenHere()
{
    auto form = MakeForm();
    // The user takes a moment to pick the package: the program is idle.
    QEventLoop idle;
    QTimer::singleShot(300, &idle, &QEventLoop::quit);
    idle.exec();
    double ms[2] = {}, cpu[2] = {};
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = ProcessCpuMs();
        OpenToFirstMaps(*form);
        cpu[i] = ProcessCpuMs() - cpu0;
        ms[i] = double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("%.3f %.3f %.3f %.3f\n", ms[0], ms[1], cpu[0], cpu[1]);
    return 0;
}

void PrintRoadRow(const char* Work, const std::vector<double>& Anchor, const std::vector<double>& Ours)
{
    auto spread = [](const std::vector<double>& V) {
        return QString::asprintf("%.1f-%.1f", *std::min_element(V.begin(), V.end()),
                                 *std::max_element(V.begin(), V.end()));
    };
    const double anchor = trvbench::Median(Anchor), ours = trvbench::Median(Ours);
    std::printf("%-28s %10.2f %14s %10.2f %14s %7.2f\n", Work, anchor, qPrintable(spread(Anchor)), ours,
                qPrintable(spread(Ours)), ours / anchor);
}

int TimeFirstOpenInFreshProcesses(int Runs)
{
    std::vector<double> first, again, firstCpu, againCpu;
    for (int i = 0; i < Runs + 1; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-open-here")});
        double v[4] = {};
        if (!child.waitForFinished(60'000) || child.exitCode() != 0 ||
            std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2],
                        &v[3]) != 4) {
            std::fprintf(stderr, "run %d of the first open failed (exit code %d)\n", i, child.exitCode());
            return 1;
        }
        if (i == 0)
            continue; // warm-up: fills the page cache
        first.push_back(v[0]);
        again.push_back(v[1]);
        firstCpu.push_back(v[2]);
        againCpu.push_back(v[3]);
    }
    std::printf("Package open to the first whole maps (%s), %d fresh processes after a warm-up one.\n"
                "Anchor: the second open of the same package in the same process (in-process).\n"
                "Memory: as the program has it (nothing reused on purpose).\n\n"
                "%-28s %10s %14s %10s %14s %7s\n",
                qPrintable(Forecast()), Runs, "work (ms)", "anchor", "anchor min-max", "first",
                "first min-max", "ratio");
    PrintRoadRow("first package open, real", again, first);
    PrintRoadRow("first package open, CPU", againCpu, firstCpu);
    return 0;
}

QString SecondForecast()
{
    return DataDir() + "/forecasts/NZ_E1.201311.skpkg";
}

// The event loop run for Ms milliseconds: the program idle.
void Idle(int Ms)
{
    QEventLoop idle;
    QTimer::singleShot(Ms, &idle, &QEventLoop::quit);
    idle.exec();
}

double ResidentMB()
{
    return double(trvtest::ResidentBytes()) / 1e6;
}

// One fresh process's figures for --memory: resident MB after each stage.
int MeasureMemoryHere()
{
    auto form = MakeForm();
    Idle(300);
    const double shown = ResidentMB();
    form->Controller()->OpenPackage(Forecast(), skv::psOffline);
    form->Controller()->SetNumPanels(4);
    WaitForMaps(*form);
    int cursor = 0;
    for (int step = 0; step < 24; ++step)
        for (skv::TForecastPanelLayout* p : form->ForecastHost()->Panels()) {
            form->Controller()->MoveMonthBy(1, p->Model());
            while (p->IsDrawingImage())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            form->Controller()->ViewModel().SetCursorOnMap(true);
            form->Controller()->ViewModel().SetMapPt(gpn::TMapPoint(172.0 + (cursor++ % 50) * 0.05, -41.0));
            p->Map()->repaint();
        }
    WaitForMaps(*form);
    const double used = ResidentMB();
    form->Controller()->OpenPackage(SecondForecast(), skv::psOffline);
    WaitForMaps(*form);
    Idle(1000);
    const double changed = ResidentMB();
    Idle(10000);
    const double idle = ResidentMB();
    {
        trv::TModalDialogRunnerScope runner([](QDialog& Dialog) {
            Dialog.show();
            if (auto* report = dynamic_cast<skv::TReportForm*>(&Dialog))
                while (report->ReportModelThread())
                    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            Dialog.repaint();
            return int(QDialog::Rejected);
        });
        form->Controller()->CreateReport();
    }
    QCoreApplication::processEvents();
    const double report = ResidentMB();
    std::printf("%.2f %.2f %.2f %.2f %.2f\n", shown, used, changed, idle, report);
    return 0;
}

int MeasureMemoryInFreshProcesses(int Runs)
{
    constexpr int kStages = 5;
    const char* stages[kStages] = {"window shown", "long use, four panels", "package change, 1 s idle",
                                   "then 10 s idle", "report closed"};
    std::vector<double> figures[2][kStages];
    for (int i = 0; i < Runs; ++i)
        for (int policy = 1; policy >= 0; --policy) {
            std::vector<std::string> args{trvtest::ThisProgram(), "--memory-here"};
            if (!policy)
                args.push_back(trvbench::NoPolicySwitch);
            const trvtest::TProgramRun run = trvtest::RunProgram(args);
            double v[kStages] = {};
            if (run.ExitCode != 0 || std::sscanf(run.Output.c_str(), "%lf %lf %lf %lf %lf", &v[0], &v[1],
                                                 &v[2], &v[3], &v[4]) != kStages) {
                std::fprintf(stderr, "memory run %d failed: %s \"%s\"\n", i, run.Failure.c_str(),
                             run.Output.c_str());
                return 1;
            }
            for (int s = 0; s < kStages; ++s)
                figures[policy][s].push_back(v[s]);
        }
    std::printf(
        "Resident memory (VmRSS, MB) of the program as it is used offscreen, %d fresh processes each\n"
        "way, alternating. Anchor: the same run without the heap policy (glibc's defaults).\n"
        "Ours: with the program's heap policy, as it runs.\n\n"
        "%-28s %10s %14s %10s %14s %8s\n",
        Runs, "after (MB)", "no policy", "min-max", "policy", "min-max", "diff");
    for (int s = 0; s < kStages; ++s) {
        auto spread = [](const std::vector<double>& V) {
            return QString::asprintf("%.1f-%.1f", *std::min_element(V.begin(), V.end()),
                                     *std::max_element(V.begin(), V.end()));
        };
        const double without = trvbench::Median(figures[0][s]), with = trvbench::Median(figures[1][s]);
        std::printf("%-28s %10.1f %14s %10.1f %14s %+8.1f\n", stages[s], without,
                    qPrintable(spread(figures[0][s])), with, qPrintable(spread(figures[1][s])),
                    with - without);
    }
    std::printf("diff = policy median - no-policy median.\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    benchform::TBenchApp app(argc, argv);
    if (!FillStore()) {
        std::fprintf(stderr, "No sample data in %s (build the sample_data target)\n", qPrintable(DataDir()));
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--first-open-here") == 0)
            return TimeFirstOpenHere();
        if (std::strncmp(argv[i], "--first-open=", 13) == 0)
            return TimeFirstOpenInFreshProcesses(std::max(5, std::atoi(argv[i] + 13)));
        if (std::strcmp(argv[i], "--memory-here") == 0)
            return MeasureMemoryHere();
        if (std::strncmp(argv[i], "--memory=", 9) == 0)
            return MeasureMemoryInFreshProcesses(std::max(3, std::atoi(argv[i] + 9)));
    }
    trvbench::TAnchorReporter reporter(
        "The viewer's road offscreen. Anchors in this process: an empty QWidget of the window's size\n"
        "shown; four plain widgets of the panels' sizes repainted. Open and month step: NO ANCHOR (the\n"
        "program's own work; absolute times above). Nothing kept on purpose. First open: run with\n"
        "--first-open=9; resident memory as the program is used: --memory=5.\n" +
        trvbench::HeapPolicyText(policy));
    reporter.Compare("start to shown window", "BM_StartToShownWindow", "BM_ShowEmptyWindow");
    reporter.Compare("cursor move, four panels", "BM_CursorMoveFourPanels", "BM_RepaintFourPlainWidgets");
    return trvbench::RunAnchored(argc, argv, reporter);
}
