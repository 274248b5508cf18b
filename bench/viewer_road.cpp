// The viewer's road on the demo data: start to a shown main window, opening
// a package to coloured maps in both panels, one month step, and one cursor
// move repainting the crosshair on four panels. Runs offscreen with the
// per-user folders in a temporary folder.
//
// The sample data comes from SK_BENCH_DATA (default build/sample-data, as
// written by "cmake --build build --target sample_data").

#include "skvAppController.h"
#include "skvBasePkgLocalStore.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvMainForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

#include <cstdlib>
#include <memory>

namespace {

QString DataDir()
{
    const char* dir = std::getenv("SK_BENCH_DATA");
    return dir ? QString::fromLocal8Bit(dir) : QStringLiteral("build/sample-data");
}

QString StoreDir()
{
    return QDir::home().filePath("bench-store");
}

bool FillStore()
{
    QDir(StoreDir()).removeRecursively();
    sk::TBasePkgLocalStore store(StoreDir());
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
    skv::TMainForm::TOptions o;
    o.BasePkgStoreDir = StoreDir();
    o.Params = QStringList();
    o.CheckForUpdate = false;
    auto form = std::make_unique<skv::TMainForm>(o);
    form->resize(1240, 740);
    form->show();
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
        form->Controller()->MoveMonthBy(1, p->Model());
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
    int i = 0;
    for (auto _ : state) {
        form->Controller()->ViewModel().SetMapPt(gpn::TMapPoint(172.0 + (i++ % 50) * 0.05, -41.0));
        for (skv::TForecastPanelLayout* p : form->ForecastHost()->Panels())
            p->Map()->repaint();
    }
}
BENCHMARK(BM_CursorMoveFourPanels)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!FillStore()) {
        std::fprintf(stderr, "No sample data in %s (build the sample_data target)\n", qPrintable(DataDir()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
