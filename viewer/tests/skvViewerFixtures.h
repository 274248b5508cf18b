#pragma once

// Fixtures of the viewer's tests: the generated sample packages, a
// base-data store holding the sample country, and a per-user folder out of
// reach.

#include <QString>
#include <QStringList>
#include <memory>

namespace sk {
class TBasePkgLocalStore;
}
namespace skv {
class TMainForm;
class TMyPlacesDatabase;
} // namespace skv

namespace trvtest {
class TFileModeScope;
}

namespace skvtest {

// The path of the sample package with that forecast identifier.
QString SamplePackage(const QString& Id);
// The climatology package of the sample base data.
QString ClimatologyPackage();
// Unpacks the sample base data of New Zealand into a store folder Dir
// (emptied first); WithClimatology false removes "clm.skpkg".
void FillStore(const QString& Dir, bool WithClimatology = true);
// Adds a place of the sample country to Db: Taupo, New Zealand.
void AddSamplePlace(skv::TMyPlacesDatabase& Db);
// Adds the place Name of the sample country at Lat, Lon to Form's places,
// which saves them as every change does.
void AddPlace(skv::TMainForm& Form, const QString& Name, double Lat = -41.29, double Lon = 174.78);
// The names of the places the places file holds, in its order; none when
// there is no file.
QStringList SavedPlaceNames();
// Whether the settings file says the Getting Started slides were shown:
// read from the file, not from what this run holds.
bool FileSaysSlidesShown();
// Makes Form the main window as a user meets it, over a store filled at
// StoreDir: shown, the sample forecast E2.201311 open, the sidebar out.
// Fails the test when any step does not.
void ShowMainWindowWithSample(const QString& StoreDir, std::unique_ptr<skv::TMainForm>& Form);
// The same over the store FillStore filled at StoreDir.
void ShowMainWindowOverStore(const QString& StoreDir, std::unique_ptr<skv::TMainForm>& Form);

// While it lives, the per-user folder cannot be made, as on a read-only file
// system, even for the superuser: the folder is moved aside, its parent is
// read-only, and file modes bind the thread that made this object (other
// threads are not bound). Everything goes back as it was at the end.
class TUserFolderOutOfReach
{
public:
    TUserFolderOutOfReach();
    ~TUserFolderOutOfReach();
    TUserFolderOutOfReach(const TUserFolderOutOfReach&) = delete;
    TUserFolderOutOfReach& operator=(const TUserFolderOutOfReach&) = delete;

    // Empty when in force, else why not.
    const QString& Error() const { return FError; }
    const QString& Folder() const { return FDir; }

private:
    QString FDir;
    QString FParent;
    bool FMoved = false;
    bool FLocked = false;
    std::unique_ptr<trvtest::TFileModeScope> FModes;
    QString FError;
};

} // namespace skvtest
