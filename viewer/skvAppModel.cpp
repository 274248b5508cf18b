/*
 * Holds the state the viewer's windows share: the user's places, the open package with its place
 * names and overlays, the map point and the display switches. Each setter ignores an equal value,
 * stores a new one and then sends its event, so listeners find the new state in the model. Changes
 * the places database reports are saved at once, except during a load. A places file that could
 * not be read completely is copied aside before a save replaces it.
 */
#include "skvAppModel.h"

#include "skvBasePkg.h"
#include "skvPackageSource.h"

#include "skvAppConfig.h"
#include "skvBasePkgLocalStore.h"
#include "skvLogger.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QFile>
#include <QFileInfo>

namespace skv {

TAppModel::TAppModel(const QString& BasePkgStoreDir)
    : FOpenedShapeFiles(std::make_unique<TOpenedShpFileList>()),
      FServiceState(std::make_unique<sk::TSKViewerServiceState>()),
      FPlaceNamesList(std::make_unique<sk::TPlaceNamePinsItemList>())
{
    FMyPlacesDb = std::make_unique<TMyPlacesDatabase>();
    // One handler serves change, add and remove, so each of these events writes the places file.
    const auto saveOnChange = [this](TMyPlacesDatabase*, TPlace*) {
        if (!FMyPlacesSuspendSaveEvent)
            SavePlacesDb();
    };
    FMyPlacesDb->OnPlaceChanged().Add(saveOnChange);
    FMyPlacesDb->OnAdded().Add(saveOnChange);
    FMyPlacesDb->OnRemoved().Add(saveOnChange);
    FBasePkgLocalStore = std::make_unique<sk::TBasePkgLocalStore>(
        BasePkgStoreDir.isEmpty() ? TAppConfig::ForcePrivateDir() + QStringLiteral("/BasePkgLocalStore")
                                  : BasePkgStoreDir);
    // Subscribed first, so the overlays of the old package are gone before
    // any view learns of the new one.
    FOnPackageSourceChanged.Add([this](TAppModel*) { FOpenedShapeFiles->Clear(); });
    FShowPins = true;
}

TAppModel::~TAppModel() = default;

QString TAppModel::PlacesFileName() const
{
    return FPlacesFileName.isEmpty() ? TAppConfig::GetPlacesFileName() : FPlacesFileName;
}

void TAppModel::LoadPlacesDb()
{
    // Keeps events raised by the load from writing the file while it is being read. The destructor
    // lifts the block even when the load throws.
    struct TSuspend
    {
        bool& Flag;
        explicit TSuspend(bool& F) : Flag(F) { Flag = true; }
        ~TSuspend() { Flag = false; }
    } suspend(FMyPlacesSuspendSaveEvent);

    FPlacesUnreadReason.clear();
    // Declared outside the try so the handler can tell a failure to get the name, which leaves it
    // empty, from a failure to read the file.
    QString fileName;
    try {
        fileName = PlacesFileName();
        FMyPlacesDb->LoadFromFile(fileName);
        if (!FMyPlacesDb->LoadProblems().isEmpty()) {
            // A partly read file counts as unread too, as the next save would otherwise lose the
            // skipped places.
            FPlacesUnreadReason = FMyPlacesDb->LoadProblems().join(QStringLiteral("; "));
            TLogger::Instance().LogError(
                QStringLiteral("Skipped places of \"%1\": %2").arg(fileName, FPlacesUnreadReason));
        }
    } catch (const trv::Exception& e) {
        TLogger::Instance().LogError(QStringLiteral("Failed to load \"MyPlaces\" database file. ") +
                                     e.Message());
        // A missing file has nothing to keep.
        if (!fileName.isEmpty() && QFile::exists(fileName))
            FPlacesUnreadReason = e.Message();
    }
}

void TAppModel::SavePlacesDb()
{
    const QString fileName = PlacesFileName();
    const bool keepOld = !FPlacesUnreadReason.isEmpty() && QFile::exists(fileName);
    // Throws when the copy fails, which leaves the file untouched and the reason set, so the next
    // save tries the copy again.
    if (keepOld)
        KeepUnreadPlacesFile(fileName);
    FMyPlacesDb->SaveToFile(fileName);
    if (keepOld) {
        const QString reason = FPlacesUnreadReason;
        // Cleared after the save has succeeded but before the message opens, so a save made while
        // it is showing does not make a second backup.
        FPlacesUnreadReason.clear();
        trv::TMsgBox::Info(QStringLiteral("Some of your places could not be read from \"%1\" (%2). "
                                          "The file as it was is kept as \"%3\".")
                               .arg(fileName, reason, FPlacesBackupFileName),
                           QStringLiteral("My Places"));
    }
}

void TAppModel::KeepUnreadPlacesFile(const QString& FileName)
{
    const QFileInfo info(FileName);
    const QString stem =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-backup");
    QString backup = stem + QStringLiteral(".xml");
    // For places.xml the names tried are places-backup.xml, places-backup-2.xml,
    // places-backup-3.xml and so on, so earlier backups are kept.
    for (int n = 2; QFile::exists(backup); ++n)
        backup = stem + QStringLiteral("-%1.xml").arg(n);
    if (!QFile::copy(FileName, backup))
        throw trv::EFCreateError(
            QStringLiteral("Cannot keep a copy of \"%1\" as \"%2\", so the places were not saved.")
                .arg(FileName, backup));
    FPlacesBackupFileName = backup;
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
    // Shares the map point's event, so its listeners hear of both kinds of change.
    FOnMapPtChanged.Send(this);
}

void TAppModel::SetPackageSource(TPackageSource* Value)
{
    if (Value == FPackageSource)
        return;
    // A fresh list drops the old package's names and stays empty without a base package. It is
    // filled before the event goes out.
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
