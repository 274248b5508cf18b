/*
 * Keeps the state the views share, storing a changed value before sending its event so that a
 * handler reads the new state. A change in the places list runs through the model's own handlers
 * to TrySavePlacesDb, which calls SavePlacesDb and turns an exception into a log entry and an
 * event. LoadPlacesDb holds those handlers off while it fills the list. The base-data store and
 * the download cache can each fall back to a temporary folder, and StoreNotes and ClearCaches pass
 * on the cause.
 */
#include "skvAppModel.h"

#include "skvBasePkg.h"
#include "skvPackageSource.h"

#include "skvAppConfig.h"
#include "skvBasePkgLocalStore.h"
#include "skvLogger.h"
#include "skvPackageDownloadCache.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QFile>

namespace skv {

TAppModel::TAppModel(const QString& BasePkgStoreDir)
    : FOpenedShapeFiles(std::make_unique<TOpenedShpFileList>()),
      FServiceState(std::make_unique<sk::TSKViewerServiceState>()), FBasePkgLocalStore([&] {
          return BasePkgStoreDir.isEmpty()
                     ? TAppConfig::ForcePrivateDir() + QStringLiteral("/BasePkgLocalStore")
                     : BasePkgStoreDir;
      }),
      FDownloadCache([] { return QString(); }),
      FPlaceNamesList(std::make_unique<sk::TPlaceNamePinsItemList>())
{
    FMyPlacesDb = std::make_unique<TMyPlacesDatabase>();
    // First subscriber of lists that pass errors on: a failed save must not
    // keep the change from the views that follow.
    const auto saveOnChange = [this](TMyPlacesDatabase*, TPlace*) {
        if (!FMyPlacesSuspendSaveEvent)
            TrySavePlacesDb();
    };
    // The handlers capture this. FOwnSubscriptions is the last member declared, so it is destroyed
    // first, before the list and the file keeper that the handlers use.
    FOwnSubscriptions.push_back(FMyPlacesDb->OnPlaceChanged().Add(saveOnChange));
    FOwnSubscriptions.push_back(FMyPlacesDb->OnAdded().Add(saveOnChange));
    FOwnSubscriptions.push_back(FMyPlacesDb->OnRemoved().Add(saveOnChange));
    // Stays false when the caller gave a folder, whatever became of it: only the default folder
    // lies in the per-user one.
    FBaseDataOutOfReach = BasePkgStoreDir.isEmpty() && FBasePkgLocalStore.IsRunOnly() &&
                          !TAppConfig::PrivateDirUnreadable().isEmpty();
    // The program still starts; what is fetched now lasts this run.
    if (!FBasePkgLocalStore.Problem().isEmpty())
        TLogger::Instance().LogError(QStringLiteral("The base data store cannot be used; keeping it in a "
                                                    "temporary folder for this run. ") +
                                     FBasePkgLocalStore.Problem());
    if (!FDownloadCache.Problem().isEmpty())
        TLogger::Instance().LogError(QStringLiteral("The download cache cannot be used; keeping it in a "
                                                    "temporary folder for this run. ") +
                                     FDownloadCache.Problem());
    FShowPins = true;
}

TAppModel::~TAppModel() = default;

QString TAppModel::DownloadCacheRunOnlyText(const QString& Why)
{
    return QStringLiteral(
               "Skyrandel Viewer cannot keep downloaded forecasts in your folder (%1). It runs, but a "
               "forecast you download is kept only until it closes and is downloaded again the "
               "next time. Your places and settings are saved as usual.")
        .arg(Why);
}

QString TAppModel::BaseDataRunOnlyText(const QString& Why)
{
    return QStringLiteral(
               "Skyrandel Viewer cannot keep base data (normals, boundaries and place names) in your "
               "folder (%1). It runs, but the base data it fetches are kept only until it closes and "
               "are fetched again the next time. Your places and settings are saved as usual.")
        .arg(Why);
}

// The two are checked separately, so the list holds none, one or two texts, the download cache's
// first.
QStringList TAppModel::StoreNotes() const
{
    QStringList notes;
    if (!FDownloadCache.Problem().isEmpty())
        notes << DownloadCacheRunOnlyText(FDownloadCache.Problem());
    if (!FBasePkgLocalStore.Problem().isEmpty())
        notes << BaseDataRunOnlyText(FBasePkgLocalStore.Problem());
    return notes;
}

QString TAppModel::ClearCaches()
{
    QStringList failures;
    // Both can fail for the same cause, which is then listed once. A cause found here is enough
    // for a failure text, even when both clears below go through.
    for (const QString& problem : {FDownloadCache.Problem(), FBasePkgLocalStore.Problem()})
        if (!problem.isEmpty() && !failures.contains(problem))
            failures << problem;
    // Each clear gets its own catch, so a download cache that cannot be emptied does not keep the
    // base-data store from being emptied.
    const auto clear = [&](const auto& Clear) {
        try {
            Clear();
        } catch (const std::exception& E) {
            failures << QString::fromUtf8(E.what());
        }
    };
    clear([&] { FDownloadCache->Clear(); });
    clear([&] { FBasePkgLocalStore->Clear(); });
    if (failures.isEmpty())
        return QString();
    const QString text = QStringLiteral("Skyrandel Viewer could not clear the download caches: %1")
                             .arg(failures.join(QStringLiteral(" ")));
    TLogger::Instance().LogError(text);
    return text;
}

// Can throw while no name is set, because the per-user folder may be impossible to make.
// LoadPlacesDb catches that; SavePlacesDb lets it pass to its caller.
QString TAppModel::PlacesFileName() const
{
    return FPlacesFileName.isEmpty() ? TAppConfig::GetPlacesFileName() : FPlacesFileName;
}

void TAppModel::LoadPlacesDb(const std::function<void(const QString&)>& WhileReading)
{
    // Clears the flag on every way out, early returns included. Without it, a change event raised
    // during the load would write a half-read list over the file being read. It sets false rather
    // than the earlier value, so loads must not be nested.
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
    // A failure comes back as text, empty on success. WhileReading runs inside the same call as
    // the load, so what it raises is reported in the same way.
    const QString failure = FPlacesFileKeeper.Read(fileName, [&] {
        if (WhileReading)
            WhileReading(fileName);
        FMyPlacesDb->LoadFromFile(fileName);
    });
    if (!failure.isEmpty()) {
        TLogger::Instance().LogError(QStringLiteral("Failed to load \"MyPlaces\" database file. ") + failure);
        return;
    }
    // The read went through but left some places out. The keeper must hear of it before
    // UnreadReason is asked, and the next save then keeps the file as it was before writing the
    // shorter list.
    if (!FMyPlacesDb->LoadProblems().isEmpty()) {
        FPlacesFileKeeper.SetSkipped(fileName, FMyPlacesDb->LoadProblems());
        TLogger::Instance().LogError(
            QStringLiteral("Skipped places of \"%1\": %2").arg(fileName, FPlacesFileKeeper.UnreadReason()));
    }
}

void TAppModel::SavePlacesDb()
{
    // The places are read from the per-user folder as it is; they are written
    // only to a folder its owner alone may enter.
    if (FPlacesFileName.isEmpty())
        TAppConfig::ForcePrivateDir();
    const QString fileName = PlacesFileName();
    // Runs before the keeper starts, so an exception here leaves the places file and its backup
    // untouched.
    if (FBeforeSave)
        FBeforeSave();
    FPlacesFileKeeper.Save(fileName, [&] { FMyPlacesDb->SaveToFile(fileName); });
}

// Logs a failure when it is the first or its cause differs from the last one, but sends the event
// only for the first since a success. For failures A, A, B, then a success, then A, the log gets
// the first, third and fifth calls, and the event goes out on the first and fifth.
bool TAppModel::TrySavePlacesDb()
{
    try {
        SavePlacesDb();
        FPlacesSaveFailed = false;
        FPlacesSaveFailure.clear();
        return true;
    } catch (const std::exception& e) {
        const QString cause = QString::fromUtf8(e.what());
        // The retry meets the same failure again and again while the disk
        // is full: it is logged once.
        if (!FPlacesSaveFailed || cause != FPlacesSaveFailure)
            TLogger::Instance().LogError(QStringLiteral("Failed to save \"MyPlaces\" database file. ") +
                                         cause);
        // Stored before the early return, so PlacesSaveFailure gives the latest cause even when no
        // event is sent.
        FPlacesSaveFailure = cause;
        if (FPlacesSaveFailed)
            return false;
        // Set before sending, so a handler that tries to save again and fails does not raise the
        // event a second time.
        FPlacesSaveFailed = true;
        FOnPlacesSaveFailed.Send(this, cause);
        return false;
    }
}

void TAppModel::SetMapPt(const gpn::TMapPoint& Value, bool OnItsMapsWorld)
{
    // The same coordinates with another OnItsMapsWorld still count as a change, because MapPlace
    // then gives a different answer.
    if (FHasMapPt && Value.Equals(FMapPt) && OnItsMapsWorld == FMapPtOnWorld)
        return;
    FMapPt = Value;
    FHasMapPt = true;
    FMapPtOnWorld = OnItsMapsWorld;
    FOnMapPtChanged.Send(this);
}

std::optional<gpn::TMapPoint> TAppModel::MapPlace() const
{
    if (!FHasMapPt || !FMapPtOnWorld)
        return std::nullopt;
    return FMapPt;
}

void TAppModel::SetCursorOnMap(bool Value)
{
    if (Value == FCursorOnMap)
        return;
    FCursorOnMap = Value;
    FOnMapPtChanged.Send(this);
}

// Compares pointers, so setting the same source again neither reloads the pins nor tells the
// views. The pin list is replaced, not emptied: a reference taken from PlaceNamesList before the
// call must not be used after it. The selected group is cleared without an event of its own.
void TAppModel::SetPackageSource(TPackageSource* Value)
{
    if (Value == FPackageSource)
        return;
    FPlaceNamesList = std::make_unique<sk::TPlaceNamePinsItemList>();
    FPackageSource = Value;
    FSelectedPlacesGroup.clear();
    // With no source, or one without base data, the new list stays empty. It is filled before the
    // event so that views redraw with the new pins.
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
