// Resident memory of the real main window showing a global forecast at the
// finest grid the program draws: a package of two variables ("precip",
// "t2m") of twelve months on a 0.1-degree grid (1801 latitudes by 3600
// longitudes), which each panel draws as a 0.05-degree image of about
// 26 M cells. Offscreen, with the per-user folders in a temporary folder
// and the program's heap policy (--no-large-buffer-policy: glibc's
// defaults).
//
// The packages are written once, into a temporary folder, by this program;
// then N fresh processes (this program again) each show the window and read
// their resident memory (VmRSS of /proc/self/status, after the heap's
// release point, trv::ReleaseFreeMemory) at each stage:
//   window shown;
//   the package opened, one panel drawn;
//   twelve month steps on that panel, each drawn;
//   four panels shown, and twelve month steps on each of them, each drawn;
//   a package change: a small global package (2.5 degrees) opened, drawn.
// The peak (VmHWM) of the whole run is printed too. Each process also
// writes, on its standard error, the heap's bytes in use and the anonymous
// and file-backed resident memory at each stage: what the live objects hold
// beside what the libraries' mapped files take. No anchor: the figures
// are the program's own; compare them with a run of the code before a change.
//
// "--memory=N" sets the number of processes (default 3).

#include "BenchGlobalPackage.h"
#include "BenchMainForm.h"
#include "TestProcess.h"
#include "TestUserFolders.h"
#include "gpnGeoPaneControl.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvMemoryPolicy.h"
#include "trvMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMonths = 12;

// VmRSS or VmHWM of /proc/self/status, in MB.
double StatusMB(const char* Field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(int(std::strlen(Field))).trimmed().split(' ').front().toDouble() * 1024 / 1e6;
    return -1;
}

double ResidentAfterReleaseMB()
{
    trv::ReleaseFreeMemory();
    std::fprintf(stderr, "heap in use %.1f MB, RssAnon %.1f MB, RssFile %.1f MB\n",
                 double(trvtest::HeapBytesInUse()) / 1e6, StatusMB("RssAnon:"), StatusMB("RssFile:"));
    return StatusMB("VmRSS:");
}

void Idle(int Ms)
{
    QEventLoop idle;
    QTimer::singleShot(Ms, &idle, &QEventLoop::quit);
    idle.exec();
}

void WaitForImages(skv::TMainForm& Form)
{
    QCoreApplication::processEvents();
    for (skv::TForecastPanelLayout* p : Form.ForecastHost()->Panels())
        while (p->IsDrawingImage())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    Form.repaint();
    for (skv::TForecastPanelLayout* p : Form.ForecastHost()->Panels())
        p->Map()->repaint();
}

void StepMonths(skv::TMainForm& Form, int Steps)
{
    for (int step = 0; step < Steps; ++step) {
        for (skv::TForecastPanelLayout* p : Form.ForecastHost()->Panels())
            Form.Controller()->MoveMonthBy(1, p->Model());
        WaitForImages(Form);
    }
}

constexpr int kStages = 6;
const char* const kStageNames[kStages] = {"window shown",        "package open, one panel",
                                          "12 steps, one panel", "12 steps, four panels",
                                          "package change",      "peak (VmHWM)"};

int MeasureHere(const QString& Big, const QString& Small)
{
    trv::TMsgBoxPresenterScope boxes(benchform::AnswerBox);
    auto form = benchform::ShowMainForm();
    Idle(300);
    double v[kStages] = {};
    v[0] = ResidentAfterReleaseMB();
    form->Controller()->SetNumPanels(1);
    form->Controller()->OpenPackage(Big, skv::psOffline);
    WaitForImages(*form);
    v[1] = ResidentAfterReleaseMB();
    StepMonths(*form, kMonths);
    v[2] = ResidentAfterReleaseMB();
    form->Controller()->SetNumPanels(4);
    WaitForImages(*form);
    StepMonths(*form, kMonths);
    v[3] = ResidentAfterReleaseMB();
    form->Controller()->OpenPackage(Small, skv::psOffline);
    WaitForImages(*form);
    Idle(300);
    v[4] = ResidentAfterReleaseMB();
    v[5] = StatusMB("VmHWM:");
    for (double x : v)
        std::printf("%.1f ", x);
    std::printf("\n");
    return 0;
}

int MeasureInFreshProcesses(int Runs, bool Policy)
{
    QTemporaryDir folder;
    const QString big = folder.filePath("global-0.1.skpkg");
    const QString small = folder.filePath("global-2.5.skpkg");
    std::fprintf(stderr, "writing the packages...\n");
    benchpackages::WriteGlobalPackage(big, 0.1, "E2.201311", kMonths);
    benchpackages::WriteGlobalPackage(small, 2.5, "E1.201311", kMonths);
    std::vector<double> figures[kStages];
    for (int i = 0; i < Runs; ++i) {
        std::vector<std::string> args{trvtest::ThisProgram(), "--memory-here", big.toStdString(),
                                      small.toStdString()};
        if (!Policy)
            args.push_back(trvbench::NoPolicySwitch);
        const trvtest::TProgramRun run = trvtest::RunProgram(args);
        double v[kStages] = {};
        if (run.ExitCode != 0 || std::sscanf(run.Output.c_str(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1],
                                             &v[2], &v[3], &v[4], &v[5]) != kStages) {
            std::fprintf(stderr, "memory run %d failed: %s \"%s\"\n", i, run.Failure.c_str(),
                         run.Output.c_str());
            return 1;
        }
        for (int s = 0; s < kStages; ++s)
            figures[s].push_back(v[s]);
    }
    std::printf("Resident memory (VmRSS after the heap's release point, MB) of the main window showing a\n"
                "global 0.1-degree forecast of two variables and twelve months, %d fresh processes.\n%s\n\n"
                "%-28s %10s %14s\n",
                Runs, trvbench::HeapPolicyText(Policy).c_str(), "after", "median", "min-max");
    for (int s = 0; s < kStages; ++s) {
        const auto [lo, hi] = std::minmax_element(figures[s].begin(), figures[s].end());
        std::printf("%-28s %10.1f %14s\n", kStageNames[s], trvbench::Median(figures[s]),
                    qPrintable(QString::asprintf("%.1f-%.1f", *lo, *hi)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    benchform::TBenchApp app(argc, argv);
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-here") == 0 && i + 2 < argc)
            return MeasureHere(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
        if (std::strncmp(argv[i], "--memory=", 9) == 0)
            runs = std::max(1, std::atoi(argv[i] + 9));
    }
    return MeasureInFreshProcesses(runs, policy);
}
