/*
 * Reads monthly values at the report's places out of the forecast and historical packages and
 * turns them into line charts, up to two for each variable. TReportModel runs through the
 * variables and keeps one TReportModelData for each; these share one TSharedReportData, whose
 * month count is passed on to all their charts. BuildReport does this on the caller's thread with
 * the caller's packages. BuildReportAsync does it on a worker that opens the files itself, and
 * TReportBuild is the handle for stopping or awaiting it. Completion and errors are delivered on
 * the main thread, and not after a stop.
 */
#include "skvReportModel.h"

#include "gpnRegriddedImage.h"
#include "idlbIdrisiImageHeader.h"
#include "nrkWorldSystem.h"
#include "skUtils.h"
#include "skVarTypes.h"
#include "skvImageUtils.h"
#include "skvLogger.h"
#include "skvPackageSource.h"
#include "skvSkyrandelPackage.h"
#include "trvAppExceptionHandler.h"
#include "trvBackgroundPool.h"
#include "trvExceptions.h"
#include "trvMainThread.h"
#include "trvMonthsType.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace skv {

// ---------------------------------------------------------------------------
// TSharedReportData

void TSharedReportData::SetShowingNumMonths(int32_t Value)
{
    // An unchanged count sends no notification, so the charts are left as they are.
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
    // The count is shared, so a change made for one variable reaches the charts of all. Either
    // chart may be missing, hence the null check.
    FShowingToken = FSharedData->OnShowingNumMonthsChanged().Add([this](void*) {
        for (TChartData* chart : {FForecastData.get(), FHistoricalData.get()})
            if (chart)
                chart->XAxis.NumBars = FSharedData->ShowingNumMonths();
    });
}

void TReportModelData::BuildData(const QString& CVar, const TPackageSource* PackageSource)
{
    if (PackageSource)
        BuildData(CVar, PackageSource->Forecast(), PackageSource->Historical());
}

void TReportModelData::BuildData(const QString& CVar, sk::TSkyrandelPackage* Forecast,
                                 sk::TSkyrandelPackage* Historical)
{
    // The forecast decides the months whenever there is one, and the historical chart is fitted to
    // them. If the forecast package lacks the variable, no chart is built, even if the historical
    // package has it.
    sk::TSkyrandelPackage* monthsFrom = Forecast ? Forecast : Historical;
    if (!monthsFrom)
        return;
    const trv::TIntegerArray months =
        monthsFrom->HasVar(CVar) ? monthsFrom->GetMonths(CVar) : trv::TIntegerArray();
    if (months.empty())
        return;
    FNumMonths = int32_t(months.size());
    // During a build this also changes the charts of variables built earlier. If one with 6 months
    // is followed by one with 12, the first has its bar count set to 12, which is why the page
    // limits the count again when a variable is picked.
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
    if (CVar.isEmpty())
        throw trv::EExArgumentException(QStringLiteral("TReportModelData.BuildData"), QStringLiteral("CVar"),
                                        QString());
    // A variable no type lists is charted under its own name, without units
    // (the panels draw it too).
    const sk::TSkVarType* type = FTypes.GetVarType(CVar);
    // The assignment inside the condition is intended: for the historical chart the type is
    // replaced by its historical counterpart, whose ID, name, units and colours are used from here
    // on. A listed type without a counterpart gets no historical chart.
    if (type && BDType == bdHistorical && !(type = FTypes.GetHistoricalVarType(type->ID())))
        return nullptr;
    const QString varName = type ? type->ID() : CVar;
    if (!Package->HasVar(varName))
        return nullptr;

    auto chart = std::make_unique<TChartData>();
    const QString units = !type                  ? QString()
                          : BDType == bdForecast ? type->ForecastUnits()
                                                 : type->HistoricalUnits();
    const QString name = !type ? CVar : BDType == bdForecast ? type->ForecastName() : type->HistoricalName();
    chart->Title = BDType == bdForecast ? name : QStringLiteral("Historical ") + name;
    if (!units.isEmpty())
        chart->Title += QStringLiteral(" (") + units + QLatin1Char(')');
    chart->XAxis.NumBars = int32_t(Months.size());
    for (const int32_t month : Months)
        chart->XAxis.AddLabel(trv::TMonthInfoTypes::GetIndexed(month)->ShortName());

    // Plain pointers in the order of FPlaceValues, so that series[i] belongs to place i; the chart
    // owns the objects.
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
    const trv::TIntegerArray packageMonths = Package->GetMonths(varName);
    for (const int32_t month : Months) {
        const auto found = std::find(packageMonths.begin(), packageMonths.end(), month);
        if (found == packageMonths.end()) {
            // The package has no grid for this month (a climatology without
            // it): a no-data point keeps every series on the shown months.
            for (TLineChartSeries* s : series)
                s->Add(-9999.0f);
            continue;
        }
        // The position in the package's own month list selects the grid, not the month number:
        // with months 3, 4 and 5 in the package, month 5 is read at index 2.
        const std::unique_ptr<idl::TAbstractImage> image =
            CreateMonthImage(*Package, varName, int32_t(found - packageMonths.begin()), false);
        // Each place is read where the grid's own world has it, as the
        // panels read it.
        const gpn::IWorldSystemPtr world = gpn::TWorldMapArea(image->Header()).WorldSystem;
        for (size_t i = 0; i < FPlaceValues.size(); ++i) {
            float value = 0;
            const std::optional<gpn::TMapPoint> at = gpn::PlaceOnWorld(
                *world, gpn::TMapPoint(FPlaceValues[i].Longitude, FPlaceValues[i].Latitude));
            if (!at || !gpn::ImageValueAt(*image, double(at->X), double(at->Y), value)) {
                // Outside the image: the place is not shown on this chart.
                series[i]->IsVisible = false;
                // One miss hides the series for the whole chart, since no later month makes it
                // visible again.
                continue;
            }
            series[i]->Add(value);
            // No-data values stay in the series as points but are kept out of the range, which
            // they would otherwise stretch far beyond the real values.
            if (!sk::IsNODATA(value)) {
                minimum = std::min(minimum, value);
                maximum = std::max(maximum, value);
                anyValue = true;
            }
        }
    }
    // Without a single value the limits still hold their extreme starting numbers; zero gives an
    // axis from -1 to 1.
    if (!anyValue)
        minimum = maximum = 0;
    // Rounded outwards with one unit to spare: values from 12.3 to 17.8 give an axis from 11 to
    // 19. If all values are 5 it runs from 4 to 6, so the range is never empty.
    chart->YAxis.MinValue = std::floor(minimum) - 1;
    chart->YAxis.MaxValue = std::ceil(maximum) + 1;
    chart->YAxis.NumBars = 5;
    chart->XAxis.Title.clear();
    chart->YAxis.Title.clear();
    // True only with a type present, so the colours below can be read without another null check.
    chart->YAxis.UseSplitBgColor = type && type->UseSplitBgColor();
    if (chart->YAxis.UseSplitBgColor) {
        chart->YAxis.SplitColor1 = type->SplitBgColor1();
        chart->YAxis.SplitColor2 = type->SplitBgColor2();
    }
    return chart;
}

// ---------------------------------------------------------------------------
// TReportBuild

TReportBuild::TReportBuild() : FCancel(trv::TCancellationTokenFactory::GetObject()) {}

void TReportBuild::Stop()
{
    // Only raises the flag and returns at once; the worker notices it at its next check.
    FCancel->Cancel();
}

bool TReportBuild::StopRequested() const
{
    return FCancel->IsCancelled();
}

bool TReportBuild::WaitFinished(int TimeoutMs) const
{
    // Polls every 2 ms until the job has let go of the model, or returns false once the timeout
    // has passed. On the main thread it also runs pending hand-overs, without which both threads
    // would wait for each other; the completion or error callback may therefore run inside this
    // call.
    QElapsedTimer timer;
    timer.start();
    while (!FFinished) {
        if (timer.elapsed() > TimeoutMs)
            return false;
        // The worker may be waiting in a hand-over to this thread.
        if (trv::IsMainThread())
            trv::DeliverMainThreadHandOvers();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// ---------------------------------------------------------------------------
// TReportModel

TReportModel::TReportModel(TPlaceArray Places, const sk::TSkVarTypes* Types)
    : FPlaces(std::move(Places)), FTypes(Types ? *Types : sk::TSkVarTypes::Instance()),
      FSharedData(std::make_unique<TSharedReportData>())
{
    // Name, position and colour are copied out here, on the thread that creates the model; the
    // charts are built from these copies and not from the places.
    for (const TPlace* place : FPlaces)
        FPlaceValues.push_back({place->Name(), place->Latitude(), place->Longitude(), place->Color()});
}

TReportModelData* TReportModel::Data(const QString& VarName) const
{
    const auto found = FData.find(VarName);
    return found == FData.end() ? nullptr : found->second.get();
}

void TReportModel::BuildReport(const TPackageSource* PackageSource)
{
    // No token is passed, so this build cannot be stopped and returns when every variable is done.
    BuildVariables(PackageSource ? PackageSource->Forecast() : nullptr,
                   PackageSource ? PackageSource->Historical() : nullptr, nullptr);
}

void TReportModel::BuildVariables(sk::TSkyrandelPackage* Forecast, sk::TSkyrandelPackage* Historical,
                                  trv::ICancellationToken* Stop)
{
    // FVars is set only at the very end, so a stopped build does not list its new variables.
    FData.clear();
    sk::TSkyrandelPackage* varsFrom = Forecast ? Forecast : Historical;
    const QStringList vars = varsFrom && varsFrom->Info() ? varsFrom->Info()->Vars : QStringList();
    for (const QString& name : vars) {
        if (Stop && Stop->IsCancelled())
            return;
        auto data = std::make_unique<TReportModelData>(FSharedData.get(), FPlaces, FPlaceValues, FTypes);
        data->BuildData(name, Forecast, Historical);
        // Checked again because building a variable can take a while; one that was being built
        // when the stop came is not stored.
        if (Stop && Stop->IsCancelled())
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
        // The worker can open only files, so a package without a file name is refused here, on the
        // caller's thread, before any job starts.
        if ((PackageSource->Forecast() && PackageSource->ForecastFileName().isEmpty()) ||
            (PackageSource->Historical() && PackageSource->HistoricalFileName().isEmpty()))
            throw trv::EInvalidOperation(
                QStringLiteral("A report is built from package files; this package source holds a package "
                               "without a file"));
        // The names are copied so that the job never touches the package source, which may change
        // or go while it runs.
        forecastFile = PackageSource->ForecastFileName();
        historicalFile = PackageSource->HistoricalFileName();
    }

    auto build = std::make_shared<TReportBuild>();
    // The job's hold on the model; the build is marked finished once the job
    // has let go of it: after it ran, or when the program's end drops it unrun.
    struct TModelHold
    {
        std::shared_ptr<TReportModel> Model;
        std::shared_ptr<TReportBuild> Build;
        ~TModelHold()
        {
            Model.reset();
            Build->FFinished = true;
        }
    };
    auto hold = std::make_shared<TModelHold>();
    hold->Model = std::move(Model);
    hold->Build = build;
    trv::RunInBackground(
        QStringLiteral("report build"),
        [hold, forecastFile, historicalFile, OnComplete = std::move(OnComplete),
         OnError = std::move(OnError)](const std::shared_ptr<trv::ICancellationToken>& Cancel) mutable {
            // The plain pointer is good until the hold is released at the end of the job.
            TReportModel* Model = hold->Model.get();
            // Runs only on the main thread, where Stop is called too: once the
            // window asked the build to stop, nothing is delivered.
            const auto deliver = [&](const std::function<void()>& Fn) {
                // The token is tested inside the hand-over and not before it, since a stop could
                // otherwise slip in while the worker waits for the main thread.
                trv::SynchronizeWithMainThread([&] {
                    if (!Cancel->IsCancelled())
                        trv::GuardHandler(nullptr, Fn);
                });
            };
            try {
                // Packages of the worker's own: the main thread may keep reading
                // (or close) the package source's.
                // The report's end (its window closing) stops their reading too.
                const sk::TPackageProgress heard = [&](int64_t Done, int64_t Total) {
                    // This runs on the worker's thread, so a progress listener must not touch
                    // widgets directly.
                    if (Model->FOnPackageProgress)
                        Model->FOnPackageProgress(Done, Total);
                    if (Cancel->IsCancelled())
                        throw trv::EAbort(QStringLiteral("The report was closed"));
                };
                std::unique_ptr<sk::TSkyrandelPackage> forecast;
                std::unique_ptr<sk::TSkyrandelPackage> historical;
                // An empty name means there is no such package. With neither, the build still
                // completes and delivers a model without variables.
                if (!forecastFile.isEmpty())
                    forecast = sk::TSkyrandelPackage::OpenPackage(forecastFile, heard);
                if (!historicalFile.isEmpty())
                    historical = sk::TSkyrandelPackage::OpenPackage(historicalFile, heard);
                Model->BuildVariables(forecast.get(), historical.get(), Cancel.get());
                // The values are in the charts by now, so the files are released before the main
                // thread is kept waiting for.
                forecast.reset();
                historical.reset();
                if (!Cancel->IsCancelled() && OnComplete)
                    deliver([&] { OnComplete(Model); });
            } catch (const std::exception& e) {
                // Stopped (the window closed): nothing went wrong, and nobody is
                // left to tell.
                if (!Cancel->IsCancelled()) {
                    const QString message = QString::fromUtf8(e.what());
                    // Logged even if no error callback was given.
                    TLogger::Instance().LogError(QStringLiteral("Report build failed: ") + message);
                    if (OnError)
                        try {
                            // A second failure while reporting the first must not escape from the
                            // job.
                            deliver([&] { OnError(Model, message); });
                        } catch (...) {
                            // Nothing left to tell.
                        }
                }
            }
            // The model goes with the last holder: here when the window has
            // already let go of it.
            OnComplete = nullptr;
            OnError = nullptr;
            // The hold goes last, after the callbacks and what they captured, because releasing it
            // is what marks the build finished. Doing it here does not depend on when the pool
            // destroys the job.
            hold.reset();
        },
        build->FCancel);
    // The job holds the build as well, so dropping the returned handle neither stops nor breaks
    // it; only Stop asks it to end.
    return build;
}

} // namespace skv
