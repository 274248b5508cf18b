#include "skvAppModel.h"

#include "skvBasePkg.h"
#include "skvPackageSource.h"

#include "skvAppConfig.h"
#include "skvBasePkgLocalStore.h"
#include "skvLogger.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace skv {

TAppModel::TAppModel(const QString& BasePkgStoreDir)
    : FOpenedShapeFiles(std::make_unique<TOpenedShpFileList>()),
      FServiceState(std::make_unique<sk::TSKViewerServiceState>()),
      FPlaceNamesList(std::make_unique<sk::TPlaceNamePinsItemList>())
{
    FMyPlacesDb = std::make_unique<TMyPlacesDatabase>();
    // First subscriber of lists that pass errors on: a failed save must not
    // keep the change from the views that follow.
    const auto saveOnChange = [this](TMyPlacesDatabase*, TPlace*) {
        if (!FMyPlacesSuspendSaveEvent)
            TrySavePlacesDb();
    };
    FOwnSubscriptions.push_back(FMyPlacesDb->OnPlaceChanged().Add(saveOnChange));
    FOwnSubscriptions.push_back(FMyPlacesDb->OnAdded().Add(saveOnChange));
    FOwnSubscriptions.push_back(FMyPlacesDb->OnRemoved().Add(saveOnChange));
    try {
        FBasePkgLocalStore = std::make_unique<sk::TBasePkgLocalStore>(
            BasePkgStoreDir.isEmpty() ? TAppConfig::ForcePrivateDir() + QStringLiteral("/BasePkgLocalStore")
                                      : BasePkgStoreDir);
    } catch (const std::exception& e) {
        // The program still starts; base data fetched now lasts this run.
        FStoreProblem = QString::fromUtf8(e.what());
        TLogger::Instance().LogError(QStringLiteral("The base data store cannot be used; keeping it in a "
                                                    "temporary folder for this run. ") +
                                     FStoreProblem);
        FRunOnlyStoreDir = std::make_unique<QTemporaryDir>();
        FBasePkgLocalStore = std::make_unique<sk::TBasePkgLocalStore>(FRunOnlyStoreDir->path());
    }
    FShowPins = true;
}

TAppModel::~TAppModel() = default;

QString TAppModel::PlacesFileName() const
{
    return FPlacesFileName.isEmpty() ? TAppConfig::GetPlacesFileName() : FPlacesFileName;
}

void TAppModel::LoadPlacesDb(const std::function<void(const QString&)>& WhileReading)
{
    struct TSuspend
    {
        bool& Flag;
        explicit TSuspend(bool& F) : Flag(F) { Flag = true; }
        ~TSuspend() { Flag = false; }
    } suspend(FMyPlacesSuspendSaveEvent);

    QString fileName;
    try {
        fileName = PlacesFileName();
    } catch (const std::exception& e) {
        // The per-user folder cannot be made: there is no file to read.
        TLogger::Instance().LogError(QStringLiteral("Failed to load \"MyPlaces\" database file. ") +
                                     QString::fromUtf8(e.what()));
        return;
    }
    FPlacesFileKeeper.SetUnread(fileName, QString());
    const QString failure = FPlacesFileKeeper.Read(fileName, [&] {
        if (WhileReading)
            WhileReading(fileName);
        FMyPlacesDb->LoadFromFile(fileName);
    });
    if (!failure.isEmpty()) {
        TLogger::Instance().LogError(QStringLiteral("Failed to load \"MyPlaces\" database file. ") + failure);
        return;
    }
    if (!FMyPlacesDb->LoadProblems().isEmpty()) {
        FPlacesFileKeeper.SetSkipped(fileName, FMyPlacesDb->LoadProblems());
        TLogger::Instance().LogError(
            QStringLiteral("Skipped places of \"%1\": %2").arg(fileName, FPlacesFileKeeper.UnreadReason()));
    }
}

void TAppModel::SavePlacesDb()
{
    const QString fileName = PlacesFileName();
    FPlacesFileKeeper.Save(fileName, [&] { FMyPlacesDb->SaveToFile(fileName); });
}

bool TAppModel::TrySavePlacesDb()
{
    try {
        SavePlacesDb();
        FPlacesSaveFailed = false;
        return true;
    } catch (const std::exception& e) {
        const QString cause = QString::fromUtf8(e.what());
        TLogger::Instance().LogError(QStringLiteral("Failed to save \"MyPlaces\" database file. ") + cause);
        if (FPlacesSaveFailed)
            return false;
        FPlacesSaveFailed = true;
        FOnPlacesSaveFailed.Send(this, cause);
        return false;
    }
}

void TAppModel::SetMapPt(const gpn::TMapPoint& Value)
{
    if (Value.Equals(FMapPt))
        return;
    FMapPt = Value;
    FOnMapPtChanged.Send(this);
}

void TAppModel::SetCursorOnMap(bool Value)
{
    if (Value == FCursorOnMap)
        return;
    FCursorOnMap = Value;
    FOnMapPtChanged.Send(this);
}

void TAppModel::SetPackageSource(TPackageSource* Value)
{
    if (Value == FPackageSource)
        return;
    FPlaceNamesList = std::make_unique<sk::TPlaceNamePinsItemList>();
    FPackageSource = Value;
    FSelectedPlacesGroup.clear();
    if (Value && Value->BasePkg())
        FPlaceNamesList->LoadItems(Value->BasePkg()->PlaceNameLayers());
    FOnPackageSourceChanged.Send(this);
}

void TAppModel::SetShowPlaceNames(bool Value)
{
    if (Value == FShowPlaceNames)
        return;
    FShowPlaceNames = Value;
    FOnShowPlaceNamesChanged.Send(this);
}

void TAppModel::SetShowPins(bool Value)
{
    if (Value == FShowPins)
        return;
    FShowPins = Value;
    FOnShowPinsChanged.Send(this);
}

void TAppModel::SetIsUpdateAvailable(bool Value)
{
    if (Value == FIsUpdateAvailable)
        return;
    FIsUpdateAvailable = Value;
    FOnIsUpdateAvailableChanged.Send(this);
}

} // namespace skv
