// A panel's month step as a user compares two months: one panel of the real
// main window over a sound global 0.1-degree package of two months (1801 x
// 3600 cells a month, drawn as a 7,201 x 3,600 image), read through the
// package source as the panel reads it. Each round opens the package afresh
// (untimed), then steps forward to the month not yet shown and back to the
// month just shown. A step is timed from the month's change until its image
// is on the layer and the map has repainted (the regrid and the colouring run
// on the render pool: the user waits for them).
//
// Prints each step's milliseconds with the processor time the process spent
// in it (user and system, all threads) and its page faults, then the minimum,
// median and maximum of the forward and of the back steps. No anchor: run the same program built
// from an earlier commit beside it, one process after the other, to compare.
// Offscreen, with the per-user folders in a temporary folder and the
// program's heap policy (--no-large-buffer-policy: glibc's defaults).
//
// --package=FILE steps over FILE (otherwise one is written into a temporary
// folder first); --write-package=FILE writes the package and ends;
// --rounds=N sets the rounds (default 5).

#include "BenchGlobalPackage.h"
#include "BenchMainForm.h"
#include "TestUserFolders.h"
#include "gpnGeoPaneControl.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

struct TStepCost
{
    double Ms = 0, UserMs = 0, SystemMs = 0;
    long Faults = 0;
};

double Ms(const timeval& T)
{
    return double(T.tv_sec) * 1e3 + double(T.tv_usec) / 1e3;
}

// From the month's change to its image on the layer and the map repainted.
TStepCost TimedStep(skv::TMainForm& Form, skv::TForecastPanelLayout& Panel, int Count)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    Form.Controller()->MoveMonthBy(Count, Panel.Model());
    QCoreApplication::processEvents();
    while (Panel.IsDrawingImage())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    Panel.Map()->repaint();
    TStepCost cost;
    cost.Ms = double(timer.nsecsElapsed()) / 1e6;
    getrusage(RUSAGE_SELF, &after);
    cost.UserMs = Ms(after.ru_utime) - Ms(before.ru_utime);
    cost.SystemMs = Ms(after.ru_stime) - Ms(before.ru_stime);
    cost.Faults = after.ru_minflt - before.ru_minflt;
    return cost;
}

void PrintStep(int Round, const char* Way, const TStepCost& C)
{
    std::printf("round %d %-7s %7.1f ms (user %6.1f ms, system %6.1f ms, %6ld page faults)\n", Round, Way,
                C.Ms, C.UserMs, C.SystemMs, C.Faults);
}

void PrintSpread(const char* Name, const std::vector<double>& Ms)
{
    const auto [lo, hi] = std::minmax_element(Ms.begin(), Ms.end());
    std::printf("%-36s %8.1f %8.1f %8.1f\n", Name, *lo, trvbench::Median(Ms), *hi);
}

int StepOver(const QString& Package, int Rounds, bool Policy)
{
    trv::TMsgBoxPresenterScope boxes(benchform::AnswerBox);
    auto form = benchform::ShowMainForm();
    QCoreApplication::processEvents();
    form->Controller()->SetNumPanels(1);
    skv::TForecastPanelLayout& panel = *form->ForecastHost()->Panels().front();
    std::vector<double> forward, back;
    for (int round = 0; round < Rounds; ++round) {
        form->Controller()->OpenPackage(Package, skv::psOffline);
        QCoreApplication::processEvents();
        while (panel.IsDrawingImage())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (panel.Model()->SelectedMonthIndex() != 0) {
            std::fprintf(stderr, "the package did not open at its first month\n");
            return 1;
        }
        const TStepCost ahead = TimedStep(*form, panel, 1);
        const TStepCost behind = TimedStep(*form, panel, -1);
        forward.push_back(ahead.Ms);
        back.push_back(behind.Ms);
        if (panel.Model()->SelectedMonthIndex() != 0) {
            std::fprintf(stderr, "the steps did not come back to the first month\n");
            return 1;
        }
        PrintStep(round + 1, "forward", ahead);
        PrintStep(round + 1, "back", behind);
    }
    std::printf("\nA month step of one panel over a global 0.1-degree package, %d rounds.\n%s\n\n"
                "%-36s %8s %8s %8s\n",
                Rounds, trvbench::HeapPolicyText(Policy).c_str(), "step (ms)", "min", "median", "max");
    PrintSpread("forward, to the month not yet shown", forward);
    PrintSpread("back, to the month just shown", back);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    QString package, writeTo;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--package=", 10) == 0)
            package = QString::fromLocal8Bit(argv[i] + 10);
        else if (std::strncmp(argv[i], "--write-package=", 16) == 0)
            writeTo = QString::fromLocal8Bit(argv[i] + 16);
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    if (!writeTo.isEmpty()) {
        benchpackages::WriteGlobalPackage(writeTo, 0.1, "E2.201311", 2);
        return 0;
    }
    benchform::TBenchApp app(argc, argv);
    if (package.isEmpty()) {
        package = QDir(app.HomePath()).filePath("global-0.1.skpkg");
        std::fprintf(stderr, "writing the package...\n");
        benchpackages::WriteGlobalPackage(package, 0.1, "E2.201311", 2);
    }
    return StepOver(package, rounds, policy);
}
