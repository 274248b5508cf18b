#include "skvReportModel.h"

#include "idlbIdrisiImageHeader.h"
#include "skUtils.h"
#include "skVarTypes.h"
#include "skvImageUtils.h"
#include "skvLogger.h"
#include "skvPackageSource.h"
#include "skvSkyrandelPackage.h"
#include "trvAppExceptionHandler.h"
#include "trvExceptions.h"
#include "trvMainThread.h"
#include "trvMonthsType.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

namespace skv {

// ---------------------------------------------------------------------------
// TSharedReportData

void TSharedReportData::SetShowingNumMonths(int32_t Value)
{
    if (Value == FShowingNumMonths)
        return;
    FShowingNumMonths = Value;
    FOnShowingNumMonthsChanged.Send(this);
}

// ---------------------------------------------------------------------------
// TReportModelData

TReportModelData::TReportModelData(TSharedReportData* SharedData, const TPlaceArray& Places,
                                   TReportPlaces PlaceValues, const sk::TSkVarTypes& Types)
    : FSharedData(SharedData), FPlaces(Places), FPlaceValues(std::move(PlaceValues)), FTypes(Types)
{
    FShowingToken = FSharedData->OnShowingNumMonthsChanged().Add([this](void*) {
        for (TChartData* chart : {FForecastData.get(), FHistoricalData.get()})
            if (chart)
                chart->XAxis.NumBars = FSharedData->ShowingNumMonths();
    });
}

TReportModelData::~TReportModelData()
{
    FSharedData->OnShowingNumMonthsChanged().Remove(FShowingToken);
}

void TReportModelData::BuildData(const QString& CVar, const TPackageSource* PackageSource)
{
    if (PackageSource)
        BuildData(CVar, PackageSource->Forecast(), PackageSource->Historical());
}

void TReportModelData::BuildData(const QString& CVar, sk::TSkyrandelPackage* Forecast,
                                 sk::TSkyrandelPackage* Historical)
{
    sk::TSkyrandelPackage* monthsFrom = Forecast ? Forecast : Historical;
    if (!monthsFrom)
        return;
    const trv::TIntegerArray months =
        monthsFrom->HasVar(CVar) ? monthsFrom->GetMonths(CVar) : trv::TIntegerArray();
    if (months.empty())
        return;
    FNumMonths = int32_t(months.size());
    FSharedData->SetShowingNumMonths(FNumMonths);
    if (Forecast)
        FForecastData = BuildData(CVar, months, Forecast, bdForecast);
    if (Historical)
        FHistoricalData = BuildData(CVar, months, Historical, bdHistorical);
}

std::unique_ptr<TChartData> TReportModelData::BuildData(const QString& CVar, const trv::TIntegerArray& Months,
                                                        sk::TSkyrandelPackage* Package,
                                                        TBuildDataType BDType) const
{
    if (Months.empty())
        throw trv::EExArgumentException(QStringLiteral("TReportModelData.BuildData"),
                                        QStringLiteral("Months"), QString());
    if (!Package)
        throw trv::EExArgumentNilException(QStringLiteral("TReportModelData.BuildData"),
                                           QStringLiteral("Package"));
    const sk::TSkVarType* type = FTypes.GetVarType(CVar);
    if (!type)
        throw trv::EExArgumentException(QStringLiteral("TReportModelData.BuildData"), QStringLiteral("CVar"),
                                        QString());
    if (BDType == bdHistorical)
        type = FTypes.GetHistoricalVarType(type->ID());
    if (!type || !Package->HasVar(type->ID()))
        return nullptr;

    auto chart = std::make_unique<TChartData>();
    const QString& units = BDType == bdForecast ? type->ForecastUnits() : type->HistoricalUnits();
    chart->Title =
        BDType == bdForecast ? type->ForecastName() : QStringLiteral("Historical ") + type->HistoricalName();
    if (!units.isEmpty())
        chart->Title += QStringLiteral(" (") + units + QLatin1Char(')');
    chart->XAxis.NumBars = int32_t(Months.size());
    for (const int32_t month : Months)
        chart->XAxis.AddLabel(trv::TMonthInfoTypes::GetIndexed(month)->ShortName());

    std::vector<TLineChartSeries*> series;
    for (const TReportPlace& place : FPlaceValues) {
        auto s = std::make_unique<TLineChartSeries>();
        s->Title = place.Name;
        s->Color = place.Color;
        s->LineWidth = 2.0f;
        s->PointSize = 4.0f;
        series.push_back(s.get());
        chart->Series.push_back(std::move(s));
    }

    float minimum = std::numeric_limits<float>::max();
    float maximum = std::numeric_limits<float>::lowest();
    bool anyValue = false;
    const trv::TIntegerArray packageMonths = Package->GetMonths(type->ID());
    for (const int32_t month : Months) {
        const auto found = std::find(packageMonths.begin(), packageMonths.end(), month);
        if (found == packageMonths.end()) {
            // The package has no grid for this month (a climatology without
            // it): a no-data point keeps every series on the shown months.
            for (TLineChartSeries* s : series)
                s->Add(-9999.0f);
            continue;
        }
        const std::unique_ptr<idl::TAbstractImage> image =
            CreateMonthImage(*Package, type->ID(), int32_t(found - packageMonths.begin()), false);
        const idl::TImageHeader& header = *image->getHeader();
        for (size_t i = 0; i < FPlaceValues.size(); ++i) {
            float x = float(FPlaceValues[i].Longitude);
            const float y = float(FPlaceValues[i].Latitude);
            if (header.IsLatLon() && header.Maxx > 180 && x < 0)
                x += 360;
            float value = 0;
            try {
                if (!header.PointWithin(x, y))
                    throw trv::EArgumentOutOfRangeException(QStringLiteral("Outside the image"));
                value = image->ReadXY(x, y);
            } catch (const std::exception&) {
                // Outside the image: the place is not shown on this chart.
                series[i]->IsVisible = false;
                continue;
            }
            series[i]->Add(value);
            if (!sk::IsNODATA(value)) {
                minimum = std::min(minimum, value);
                maximum = std::max(maximum, value);
                anyValue = true;
            }
        }
    }
    if (!anyValue)
        minimum = maximum = 0;
    chart->YAxis.MinValue = std::floor(minimum) - 1;
    chart->YAxis.MaxValue = std::ceil(maximum) + 1;
    chart->YAxis.NumBars = 5;
    chart->XAxis.Title.clear();
    chart->YAxis.Title.clear();
    chart->YAxis.UseSplitBgColor = type->UseSplitBgColor();
    if (type->UseSplitBgColor()) {
        chart->YAxis.SplitColor1 = type->SplitBgColor1();
        chart->YAxis.SplitColor2 = type->SplitBgColor2();
    }
    return chart;
}

// ---------------------------------------------------------------------------
// Running builds

namespace {

// The builds whose workers have not ended, so the program can stop them and
// wait for them when it quits.
struct TRunningBuilds
{
    std::mutex Lock;
    std::condition_variable Ended;
    std::set<std::shared_ptr<TReportBuild>> Builds;
};

TRunningBuilds& RunningBuilds()
{
    static TRunningBuilds* builds = new TRunningBuilds(); // lives until the process ends
    return *builds;
}

} // namespace

bool TReportBuild::WaitFinished(int TimeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (!FFinished) {
        if (timer.elapsed() > TimeoutMs)
            return false;
        // The worker may be waiting in a hand-over to this thread.
        if (trv::IsMainThread())
            trv::DeliverMainThreadHandOvers();
        std::unique_lock<std::mutex> lock(RunningBuilds().Lock);
        RunningBuilds().Ended.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

void TReportModel::StopAllBuilds()
{
    std::vector<std::shared_ptr<TReportBuild>> builds;
    {
        std::lock_guard<std::mutex> lock(RunningBuilds().Lock);
        builds.assign(RunningBuilds().Builds.begin(), RunningBuilds().Builds.end());
    }
    for (const auto& build : builds)
        build->Stop();
    // A build stops after the variable in progress: a few grids.
    for (const auto& build : builds)
        build->WaitFinished(30000);
}

// ---------------------------------------------------------------------------
// TReportModel

TReportModel::TReportModel(TPlaceArray Places, const sk::TSkVarTypes* Types)
    : FPlaces(std::move(Places)), FTypes(Types ? *Types : sk::TSkVarTypes::Instance()),
      FSharedData(std::make_unique<TSharedReportData>())
{
    for (const TPlace* place : FPlaces)
        FPlaceValues.push_back({place->Name(), place->Latitude(), place->Longitude(), place->Color()});
}

TReportModel::~TReportModel()
{
    // The charts unsubscribe from the shared data, so they go first.
    FData.clear();
}

TReportModelData* TReportModel::Data(const QString& VarName) const
{
    const auto found = FData.find(VarName);
    return found == FData.end() ? nullptr : found->second.get();
}

void TReportModel::BuildReport(const TPackageSource* PackageSource)
{
    BuildVariables(PackageSource ? PackageSource->Forecast() : nullptr,
                   PackageSource ? PackageSource->Historical() : nullptr, nullptr);
}

void TReportModel::BuildVariables(sk::TSkyrandelPackage* Forecast, sk::TSkyrandelPackage* Historical,
                                  const std::atomic<bool>* Stop)
{
    FData.clear();
    sk::TSkyrandelPackage* varsFrom = Forecast ? Forecast : Historical;
    const QStringList vars = varsFrom && varsFrom->Info() ? varsFrom->Info()->Vars : QStringList();
    for (const QString& name : vars) {
        if (Stop && *Stop)
            return;
        auto data = std::make_unique<TReportModelData>(FSharedData.get(), FPlaces, FPlaceValues, FTypes);
        data->BuildData(name, Forecast, Historical);
        if (Stop && *Stop)
            return;
        FData[name] = std::move(data);
    }
    FVars = vars;
}

std::shared_ptr<TReportBuild> TReportModel::BuildReportAsync(std::shared_ptr<TReportModel> Model,
                                                             const TPackageSource* PackageSource,
                                                             TReportCompleteEvent OnComplete,
                                                             TReportErrorEvent OnError)
{
    if (!Model)
        throw trv::EExArgumentNilException(QStringLiteral("TReportModel.BuildReportAsync"),
                                           QStringLiteral("Model"));
    QString forecastFile;
    QString historicalFile;
    if (PackageSource) {
        if ((PackageSource->Forecast() && PackageSource->ForecastFileName().isEmpty()) ||
            (PackageSource->Historical() && PackageSource->HistoricalFileName().isEmpty()))
            throw trv::EInvalidOperation(
                QStringLiteral("A report is built from package files; this package source holds a package "
                               "without a file"));
        forecastFile = PackageSource->ForecastFileName();
        historicalFile = PackageSource->HistoricalFileName();
    }

    static std::once_flag quitHook;
    std::call_once(quitHook, [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { StopAllBuilds(); });
    });

    auto build = std::make_shared<TReportBuild>();
    {
        std::lock_guard<std::mutex> lock(RunningBuilds().Lock);
        RunningBuilds().Builds.insert(build);
    }
    std::thread([Model = std::move(Model), build, forecastFile, historicalFile,
                 OnComplete = std::move(OnComplete), OnError = std::move(OnError)]() mutable {
        // Runs only on the main thread, where Stop is called too: once the
        // window asked the build to stop, nothing is delivered.
        const auto deliver = [&](const std::function<void()>& Fn) {
            trv::SynchronizeWithMainThread([&] {
                if (!build->StopRequested())
                    trv::GuardHandler(nullptr, Fn);
            });
        };
        try {
            // Packages of the worker's own: the main thread may keep reading
            // (or close) the package source's.
            std::unique_ptr<sk::TSkyrandelPackage> forecast;
            std::unique_ptr<sk::TSkyrandelPackage> historical;
            if (!forecastFile.isEmpty())
                forecast = sk::TSkyrandelPackage::OpenPackage(forecastFile);
            if (!historicalFile.isEmpty())
                historical = sk::TSkyrandelPackage::OpenPackage(historicalFile);
            Model->BuildVariables(forecast.get(), historical.get(), &build->FStop);
            forecast.reset();
            historical.reset();
            if (!build->StopRequested() && OnComplete)
                deliver([&] { OnComplete(Model.get()); });
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            TLogger::Instance().LogError(QStringLiteral("Report build failed: ") + message);
            if (!build->StopRequested() && OnError)
                try {
                    deliver([&] { OnError(Model.get(), message); });
                } catch (...) {
                    // Nothing left to tell.
                }
        } catch (...) {
            TLogger::Instance().LogError(QStringLiteral("Report build failed: unknown error"));
        }
        // The model goes with the last holder: here when the window has
        // already let go of it.
        Model.reset();
        OnComplete = nullptr;
        OnError = nullptr;
        {
            std::lock_guard<std::mutex> lock(RunningBuilds().Lock);
            build->FFinished = true;
            RunningBuilds().Builds.erase(build);
        }
        RunningBuilds().Ended.notify_all();
    }).detach();
    return build;
}

} // namespace skv
