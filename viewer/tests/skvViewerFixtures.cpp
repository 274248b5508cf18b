/*
 * Sets up what the viewer's tests run against: sample packages looked up by identifier, a store
 * folder refilled from an archive, places, and a main window driven to a known state. The window
 * helpers build on the store and package helpers, so a store must be filled before a window opens
 * over it. Checks of saved state load from disk, and one class changes the per-user folder's
 * surroundings until it is destroyed.
 */
#include "skvViewerFixtures.h"

#include "FileModeScope.h"
#include "TestSupport.h"
#include "skTestHelpers.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvBasePkgLocalStore.h"
#include "skvForecastHost.h"
#include "skvMainForm.h"
#include "skvPlace.h"
#include "skvSidebarLayout.h"
#include "skvTestFormOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <zip.h>

namespace skvtest {

QString SamplePackage(const QString& Id)
{
    for (const QJsonValue& p : sktest::SampleManifest().value(QStringLiteral("packages")).toArray())
        if (p.toObject().value(QStringLiteral("id")).toString() == Id)
            return p.toObject().value(QStringLiteral("path")).toString();
    // The failure is recorded but does not stop the test, so the caller goes on with an empty
    // path.
    ADD_FAILURE() << "no sample package " << Id.toStdString();
    return QString();
}

QString ClimatologyPackage()
{
    return sktest::SampleDataDir() + QStringLiteral("/base/NZ/clm.skpkg");
}

void FillStore(const QString& Dir, bool WithClimatology)
{
    QDir(Dir).removeRecursively();
    sk::TBasePkgLocalStore store(Dir);
    int error = 0;
    const QString zipName = sktest::SampleDataDir() + QStringLiteral("/base/NZ.zip");
    zip_t* zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    store.AddData(QStringLiteral("NZ"), zip);
    zip_close(zip);
    if (!WithClimatology) {
        // The removal is checked, so an archive that lacks this file fails the test too.
        EXPECT_TRUE(QFile::remove(store.GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg")));
    }
}

TUserFolderOutOfReach::TUserFolderOutOfReach()
    : FDir(skv::TAppConfig::GetPrivateDir()), FParent(QFileInfo(FDir).absolutePath())
{
    // A sibling name: "/x/app" goes to "/x/app.aside", so both renames need a writable parent, and
    // the move must precede the lock.
    const QString aside = FDir + QStringLiteral(".aside");
    // A folder left here by an interrupted run would make the rename fail.
    QDir(aside).removeRecursively();
    // When the folder does not exist, FMoved stays false and the destructor has nothing to move
    // back.
    if (!QDir().mkpath(FParent) || (QFileInfo::exists(FDir) && !(FMoved = QDir().rename(FDir, aside)))) {
        FError = QStringLiteral("cannot move \"%1\" aside").arg(FDir);
        return;
    }
    // Read and execute still allow listing and entering the parent, but no entry can be created in
    // it.
    if (!(FLocked = QFile::setPermissions(FParent, QFile::ReadOwner | QFile::ExeOwner))) {
        FError = QStringLiteral("cannot make \"%1\" read-only").arg(FParent);
        return;
    }
    FModes = std::make_unique<trvtest::TFileModeScope>();
    if (!FModes->Active())
        FError = FModes->Error();
}

TUserFolderOutOfReach::~TUserFolderOutOfReach()
{
    // Undone in reverse order: the parent must be writable again before the folder can be renamed
    // back.
    FModes.reset();
    if (FLocked)
        QFile::setPermissions(FParent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (FMoved)
        QDir().rename(FDir + QStringLiteral(".aside"), FDir);
}

void AddSamplePlace(skv::TMyPlacesDatabase& Db)
{
    auto place = std::make_unique<skv::TPlace>(&Db);
    place->SetName("Taupo");
    place->SetLatitude(-38.69);
    place->SetLongitude(176.07);
    place->SetCountryCode("NZ");
    Db.Add(std::move(place));
}

void AddPlace(skv::TMainForm& Form, const QString& Name, double Lat, double Lon)
{
    skv::TMyPlacesDatabase& db = Form.Controller()->ViewModel().MyPlacesDb();
    auto place = std::make_unique<skv::TPlace>(&db);
    place->SetName(Name);
    place->SetLatitude(Lat);
    place->SetLongitude(Lon);
    place->SetCountryCode(QStringLiteral("NZ"));
    db.Add(std::move(place));
}

QStringList SavedPlaceNames()
{
    skv::TMyPlacesDatabase saved;
    if (QFile::exists(skv::TAppConfig::GetPlacesFileName()))
        saved.LoadFromFile(skv::TAppConfig::GetPlacesFileName());
    QStringList names;
    for (int i = 0; i < saved.Count(); ++i)
        names << saved.Item(i)->Name();
    return names;
}

bool FileSaysSlidesShown()
{
    // Cleared first, so that a true already held in memory cannot pass for one loaded from the
    // file.
    skv::TAppConfig::SetShownGettingStarted(false);
    skv::TAppConfig::LoadConfig();
    return skv::TAppConfig::ShownGettingStarted();
}

void ShowMainWindowWithSample(const QString& StoreDir, std::unique_ptr<skv::TMainForm>& Form)
{
    FillStore(StoreDir);
    ShowMainWindowOverStore(StoreDir, Form);
}

// The ASSERT macros need a void function, so the window is handed back through Form.
void ShowMainWindowOverStore(const QString& StoreDir, std::unique_ptr<skv::TMainForm>& Form)
{
    Form = std::make_unique<skv::TMainForm>(TestFormOptions(StoreDir));
    ASSERT_TRUE(Form->Created());
    Form->show();
    ASSERT_TRUE(trvtest::WaitForWindowExposed(Form.get()));
    Form->Controller()->OpenPackage(SamplePackage("E2.201311"), skv::psOffline);
    QCoreApplication::processEvents();
    ASSERT_GE(Form->ForecastHost()->NumPanels(), 1);
    // Toggling a sidebar already out would hide it.
    if (Form->Sidebar()->isHidden())
        Form->ToggleSidebar();
}

} // namespace skvtest
