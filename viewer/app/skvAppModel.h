#pragma once

// The viewer's shared state. Views change it (mostly through the controller)
// and subscribe to its change events; they never call each other.

#include "nrkMappingTypes.h"
#include "skSKViewerService.h"
#include "skvOpenedShapeFile.h"
#include "skvPlace.h"
#include "skvPlaceNamePinsItem.h"
#include "trvEventList.h"
#include "trvFolderOrRunOnly.h"
#include "trvUnreadFileKeeper.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sk {
class TBasePkgLocalStore;
}

namespace skv {

class TAppModel;
class TPackageDownloadCache;
class TPackageSource;

// Subscribers run in subscription order; one that raises is skipped and the
// rest still run.
using TAppModelEventList = trv::TEventList<TAppModel*>;
// The model and the failure's cause.
using TAppModelErrorEventList = trv::TEventList<TAppModel*, const QString&>;

// What the map's custom mouse mode does.
enum TCustomMode
{
    csmAddPlace,
    csmInfo
};

class TAppModel
{
public:
    // BasePkgStoreDir: the base-data store's folder, "BasePkgLocalStore" of
    // the per-user folder unless given.
    explicit TAppModel(const QString& BasePkgStoreDir = QString());
    ~TAppModel();
    TAppModel(const TAppModel&) = delete;
    TAppModel& operator=(const TAppModel&) = delete;

    // The point under the cursor on the map it was last on, and whether it
    // lies on that map's world. Until one is set there is none, and nothing
    // is read at the default point: the first set is sent to OnMapPtChanged
    // whatever its value.
    const gpn::TMapPoint& MapPt() const { return FMapPt; }
    bool HasMapPt() const { return FHasMapPt; }
    void SetMapPt(const gpn::TMapPoint& Value, bool OnItsMapsWorld = true);
    // The place under the cursor, which every map shows where its own world
    // measures it (panels may show grids measured from 0 and from -180);
    // none before the first set, or past the world of the map under the
    // cursor, where that map is blank.
    std::optional<gpn::TMapPoint> MapPlace() const;
    // Whether the cursor is on one of the maps; the maps mark MapPt only then.
    // A change is sent to OnMapPtChanged.
    bool CursorOnMap() const { return FCursorOnMap; }
    void SetCursorOnMap(bool Value);
    // The controller's; the model only refers to it.
    TPackageSource* PackageSource() const { return FPackageSource; }
    // Another source tells the views. The opened shapefiles stay: they are
    // the user's overlays, not the package's, and every panel shows them
    // again over the new package.
    void SetPackageSource(TPackageSource* Value);
    bool ShowPlaceNames() const { return FShowPlaceNames; }
    void SetShowPlaceNames(bool Value);
    bool ShowPins() const { return FShowPins; }
    void SetShowPins(bool Value);
    bool IsUpdateAvailable() const { return FIsUpdateAvailable; }
    void SetIsUpdateAvailable(bool Value);
    TCustomMode CustomMode() const { return FCustomMode; }
    void SetCustomMode(TCustomMode Value) { FCustomMode = Value; }
    const QString& SelectedPlacesGroup() const { return FSelectedPlacesGroup; }
    void SetSelectedPlacesGroup(const QString& Value) { FSelectedPlacesGroup = Value; }

    TMyPlacesDatabase& MyPlacesDb() { return *FMyPlacesDb; }
    // The places file: "MyPlaces.xml" of the per-user folder unless set.
    QString PlacesFileName() const;
    void SetPlacesFileName(const QString& Value) { FPlacesFileName = Value; }
    // Loads the places file without writing it back; a failure, whatever it
    // raises, is logged and leaves the list as the load left it. When the
    // file could not be read whole, PlacesUnreadText says so and the next
    // save first keeps it as it was beside it (a backup) and tells the user
    // once. WhileReading runs inside the read with the file's name (tests
    // raise there).
    void LoadPlacesDb(const std::function<void(const QString&)>& WhileReading = {});
    // The words that tell the user the places file did not read whole and
    // where the next save keeps it; empty when it did. Told here, the save
    // says no more.
    QString PlacesUnreadText() const { return FPlacesFileKeeper.UnreadText(); }
    // Raises when the file (or the backup it needs first) cannot be written;
    // the old file then stays whole.
    void SavePlacesDb();
    // Saves as SavePlacesDb does; a failure is logged and raises
    // OnPlacesSaveFailed with its cause (once, until a save succeeds again),
    // for the controller to tell the user. False when the save failed. Every
    // change of the places saves this way.
    bool TrySavePlacesDb();
    // Whether the places in the list are not those of the file: their last
    // save failed, for PlacesSaveFailure. They stay so until a save goes
    // (the next change, closing the program).
    bool PlacesUnsaved() const { return FPlacesSaveFailed; }
    static QString PlacesNotSavedText() { return QStringLiteral("Your places could not be saved."); }
    const QString& PlacesSaveFailure() const { return FPlacesSaveFailure; }
    // Runs before every save of the places, after their folder is made;
    // what it raises fails the save (the per-user lock not held).
    void SetBeforeSave(std::function<void()> Value) { FBeforeSave = std::move(Value); }
    // The file the last save kept as it was (empty when none was needed).
    const QString& PlacesBackupFileName() const { return FPlacesFileKeeper.BackupFileName(); }

    TOpenedShpFileList& OpenedShapeFiles() { return *FOpenedShapeFiles; }
    sk::TSKViewerServiceState& ServiceState() { return *FServiceState; }
    // The base-data store and the download cache are each in their folder;
    // when that cannot be made (a per-user folder that cannot be written, a
    // file of the folder's name in it), in a temporary folder that goes with
    // the model, and StoreNotes says so.
    sk::TBasePkgLocalStore& BasePkgLocalStore() { return *FBasePkgLocalStore; }
    // Shared: a download that ends after its dialog has gone still goes in.
    const std::shared_ptr<TPackageDownloadCache>& DownloadCache() const { return FDownloadCache.Shared(); }
    // What the user hears of each of them kept in a temporary folder, with
    // its cause (DownloadCacheRunOnlyText, BaseDataRunOnlyText); none when
    // both are in their folders. For when the per-user folder itself can be
    // written: the places and settings are saved there.
    QStringList StoreNotes() const;
    static QString DownloadCacheRunOnlyText(const QString& Why);
    static QString BaseDataRunOnlyText(const QString& Why);
    // Whether the base-data store is kept in a temporary folder because the
    // per-user folder, where its own is, cannot be read: base data missing
    // from it may well be on this computer, and the start has said why.
    bool BaseDataOutOfReach() const { return FBaseDataOutOfReach; }
    // Empties the download cache and the base-data store (Clear Cache). What
    // could not be cleared is told in the returned words (empty when all
    // went); a cache kept in a temporary folder for the run says why the
    // user's own could not be reached.
    QString ClearCaches();
    // The place-name pin sets of the open package's base data (loaded when
    // the package source changes; empty without base data).
    const sk::TPlaceNamePinsItemList& PlaceNamesList() const { return *FPlaceNamesList; }

    TAppModelEventList& OnMapPtChanged() { return FOnMapPtChanged; }
    TAppModelEventList& OnPackageSourceChanged() { return FOnPackageSourceChanged; }
    TAppModelEventList& OnShowPlaceNamesChanged() { return FOnShowPlaceNamesChanged; }
    TAppModelEventList& OnShowPinsChanged() { return FOnShowPinsChanged; }
    // Raised by the controller when the map tool or the navigation
    // synchronisation changes.
    TAppModelEventList& OnMapToolChanged() { return FOnMapToolChanged; }
    TAppModelEventList& OnIsUpdateAvailableChanged() { return FOnIsUpdateAvailableChanged; }
    TAppModelErrorEventList& OnPlacesSaveFailed() { return FOnPlacesSaveFailed; }

private:
    std::unique_ptr<TMyPlacesDatabase> FMyPlacesDb;
    bool FMyPlacesSuspendSaveEvent = false;
    QString FPlacesFileName;
    trv::TUnreadFileKeeper FPlacesFileKeeper{QStringLiteral("places"), QStringLiteral("My Places")};
    // The places could not be saved, and OnPlacesSaveFailed has said so.
    bool FPlacesSaveFailed = false;
    QString FPlacesSaveFailure;
    std::function<void()> FBeforeSave;
    TAppModelErrorEventList FOnPlacesSaveFailed{trv::epSwallow, "TAppModel.OnPlacesSaveFailed"};
    gpn::TMapPoint FMapPt;
    bool FHasMapPt = false;
    bool FMapPtOnWorld = false;
    bool FCursorOnMap = false;
    TPackageSource* FPackageSource = nullptr;
    TAppModelEventList FOnMapPtChanged{trv::epSwallow, "TAppModel.OnMapPtChanged"};
    TAppModelEventList FOnPackageSourceChanged{trv::epSwallow, "TAppModel.OnPackageSourceChanged"};
    TAppModelEventList FOnShowPlaceNamesChanged{trv::epSwallow, "TAppModel.OnShowPlaceNamesChanged"};
    TAppModelEventList FOnShowPinsChanged{trv::epSwallow, "TAppModel.OnShowPinsChanged"};
    TAppModelEventList FOnMapToolChanged{trv::epSwallow, "TAppModel.OnMapToolChanged"};
    TCustomMode FCustomMode = csmAddPlace;
    bool FShowPlaceNames = false;
    std::unique_ptr<TOpenedShpFileList> FOpenedShapeFiles;
    bool FIsUpdateAvailable = false;
    TAppModelEventList FOnIsUpdateAvailableChanged{trv::epSwallow, "TAppModel.OnIsUpdateAvailableChanged"};
    QString FSelectedPlacesGroup;
    std::unique_ptr<sk::TSKViewerServiceState> FServiceState;
    trv::TFolderOrRunOnly<sk::TBasePkgLocalStore> FBasePkgLocalStore;
    trv::TFolderOrRunOnly<TPackageDownloadCache> FDownloadCache;
    bool FBaseDataOutOfReach = false;
    std::unique_ptr<sk::TPlaceNamePinsItemList> FPlaceNamesList;
    bool FShowPins = true;
    // The model's own handlers on its parts: saving the places, clearing the
    // overlays.
    std::vector<trv::TEventSubscription> FOwnSubscriptions;
};

} // namespace skv
