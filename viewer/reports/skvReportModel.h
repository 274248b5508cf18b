#pragma once

// The report: per variable of the open forecast, a chart of the monthly
// values at the user's places, for the forecast and for the climatology.

#include "skvChartData.h"
#include "skvPlace.h"
#include "skvSkyrandelPackage.h"
#include "trvCancellationToken.h"
#include "trvNotifyEventList.h"
#include "trvType.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace sk {
class TSkyrandelPackage;
class TSkVarTypes;
} // namespace sk

namespace skv {

class TPackageSource;
class TReportModel;

enum TBuildDataType
{
    bdForecast,
    bdHistorical
};

// One per report, shared by all its charts.
class TSharedReportData
{
public:
    int32_t ShowingNumMonths() const { return FShowingNumMonths; }
    // Sends OnShowingNumMonthsChanged on a change.
    void SetShowingNumMonths(int32_t Value);
    trv::TNotifyEventList& OnShowingNumMonthsChanged() { return FOnShowingNumMonthsChanged; }

private:
    int32_t FShowingNumMonths = 0;
    trv::TNotifyEventList FOnShowingNumMonthsChanged{"TSharedReportData.OnShowingNumMonthsChanged"};
};

// What a build reads of a place; copied on the thread that starts the build,
// so the worker never reads a place the main thread may change.
struct TReportPlace
{
    QString Name;
    double Latitude = 0;
    double Longitude = 0;
    trv::TColor32 Color = 0;
};
using TReportPlaces = std::vector<TReportPlace>;

// The charts of one variable.
class TReportModelData
{
public:
    // Follows SharedData's month count: every change sets the X axis
    // division count of both charts.
    TReportModelData(TSharedReportData* SharedData, const TPlaceArray& Places, TReportPlaces PlaceValues,
                     const sk::TSkVarTypes& Types);
    TReportModelData(const TReportModelData&) = delete;
    TReportModelData& operator=(const TReportModelData&) = delete;

    TChartData* ForecastData() const { return FForecastData.get(); }
    TChartData* HistoricalData() const { return FHistoricalData.get(); }
    const TPlaceArray& Places() const { return FPlaces; }
    int32_t NumMonths() const { return FNumMonths; }
    TSharedReportData* SharedData() const { return FSharedData; }
    int32_t ShowingMonths() const { return FSharedData->ShowingNumMonths(); }
    void SetShowingMonths(int32_t Value) { FSharedData->SetShowingNumMonths(Value); }

    // Both charts of CVar over the forecast's months (the climatology's when
    // there is no forecast). Either package may be none.
    void BuildData(const QString& CVar, sk::TSkyrandelPackage* Forecast, sk::TSkyrandelPackage* Historical);
    void BuildData(const QString& CVar, const TPackageSource* PackageSource);
    // One chart; none when the package does not hold the variable. A
    // variable no type lists is charted under its own name, without units.
    // Raises EArgumentException "Months" / "CVar" (an empty name) and the
    // nil-argument error "Package".
    std::unique_ptr<TChartData> BuildData(const QString& CVar, const trv::TIntegerArray& Months,
                                          sk::TSkyrandelPackage* Package, TBuildDataType BDType) const;

private:
    TSharedReportData* FSharedData;
    TPlaceArray FPlaces;
    TReportPlaces FPlaceValues;
    const sk::TSkVarTypes& FTypes;
    std::unique_ptr<TChartData> FForecastData;
    std::unique_ptr<TChartData> FHistoricalData;
    int32_t FNumMonths = 0;
    trv::TEventSubscription FShowingToken;
};

using TReportCompleteEvent = std::function<void(TReportModel* Sender)>;
using TReportErrorEvent = std::function<void(TReportModel* Sender, const QString& ErrorMessage)>;

// A build running on the background pool, shared by the job and whoever
// started it. Nothing here ever waits for the job, except WaitFinished.
class TReportBuild
{
public:
    TReportBuild();
    // Asks the job to stop after the variable in progress, or within a few
    // thousand XML tokens or a chunk of bytes while it reads its packages
    // (cancels its token, as the program's end does). Called on the main thread, it
    // guarantees that neither callback runs afterwards.
    void Stop();
    bool StopRequested() const;
    // True once the job has let go of the model and its packages (or was
    // dropped unrun at the program's end).
    bool Finished() const { return FFinished; }
    // For the program's exit and for tests: waits (delivering the main
    // thread's hand-overs) until the worker has ended; false on time-out.
    bool WaitFinished(int TimeoutMs) const;

private:
    friend class TReportModel;
    std::shared_ptr<trv::ICancellationToken> FCancel;
    std::atomic<bool> FFinished{false};
};

class TReportModel
{
public:
    // Places: the places of the report (not owned). Their values are copied
    // here. Types: the variable types (the process's registry unless given).
    explicit TReportModel(TPlaceArray Places, const sk::TSkVarTypes* Types = nullptr);
    TReportModel(const TReportModel&) = delete;
    TReportModel& operator=(const TReportModel&) = delete;

    // On the calling thread.
    void BuildReport(const TPackageSource* PackageSource);
    // Builds on the background pool, opening its own copies of the source's
    // package files. OnComplete or OnError runs on the main thread, unless
    // the build was asked to stop first. The worker holds the model until it
    // ends, so the caller may drop its reference at any time (closing a
    // window mid-build never waits); whoever lets go last frees the model.
    // Raises EInvalidOperation when the source has a package without a file.
    static std::shared_ptr<TReportBuild> BuildReportAsync(std::shared_ptr<TReportModel> Model,
                                                          const TPackageSource* PackageSource,
                                                          TReportCompleteEvent OnComplete,
                                                          TReportErrorEvent OnError);

    // Heard on the worker as the build's own packages are read (their
    // description, then the members), before the build checks whether it was
    // asked to stop: tests stop a build at a known point of its reading.
    void SetOnPackageProgress(sk::TPackageProgress Heard) { FOnPackageProgress = std::move(Heard); }

    // The charts of a variable, or none.
    TReportModelData* Data(const QString& VarName) const;
    int DataCount() const { return int(FData.size()); }
    // The variables in build order; set when a build completes.
    const QStringList& Vars() const { return FVars; }
    TSharedReportData& SharedData() { return *FSharedData; }
    const TPlaceArray& Places() const { return FPlaces; }

private:
    void BuildVariables(sk::TSkyrandelPackage* Forecast, sk::TSkyrandelPackage* Historical,
                        trv::ICancellationToken* Stop);

    TPlaceArray FPlaces;
    TReportPlaces FPlaceValues;
    const sk::TSkVarTypes& FTypes;
    std::unique_ptr<TSharedReportData> FSharedData;
    std::map<QString, std::unique_ptr<TReportModelData>> FData;
    QStringList FVars;
    sk::TPackageProgress FOnPackageProgress;
};

} // namespace skv
