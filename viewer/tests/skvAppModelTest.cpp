/*
 * Exercises the application model, its list of opened shapefiles and the forecast panel model
 * through their public calls and events. The event tests share one pattern: subscribers append
 * short lines to a log, setters run, and the log is compared as a whole, so a missing, extra or
 * misplaced notification fails. The shapefile tests take sample files or write small ones, open
 * them under a named projection and check either the words of a refusal or the extent in degrees.
 * Files are written under the test user's home, and the model tests empty their store folder
 * first, so a run does not depend on an earlier one.
 */
#include "skvAppModel.h"
#include "FileModeScope.h"
#include "TestNZTM.h"
#include "TestPrjFixtures.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "skTestHelpers.h"
#include "skvBasePkgLocalStore.h"
#include "skvForecastPanelModel.h"
#include "skvOpenedShapeFile.h"
#include "skvPackageDownloadCache.h"
#include "skvPackageSource.h"
#include "trvShapeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>

using namespace skv;

namespace {

// Deletes whatever the named store folder holds and returns its path without creating the folder
// again. A second call with the same name returns the same path but deletes the contents once
// more, so call it before filling a store.
QString StoreDir(const char* Name)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/model-stores/") + QLatin1String(Name);
    QDir(dir).removeRecursively();
    return dir;
}

QString SampleShapeFile()
{
    return sktest::SampleDataDir() + QStringLiteral("/base/NZ/shp/coastline.shp");
}

// The package behind the "source NZ" entry that AnotherPackageKeepsTheShapefiles expects in its
// log.
QString ClimatologyPackage()
{
    return sktest::SampleDataDir() + QStringLiteral("/base/NZ/clm.skpkg");
}

} // namespace

// SettersNotifyOnlyOnAChange builds on these values: setting the pins on or the place names off is
// no change there because a new model starts that way.
TEST(AppModel, StartsWithItsDefaults)
{
    TAppModel model(StoreDir("defaults"));
    EXPECT_EQ(model.PackageSource(), nullptr);
    EXPECT_TRUE(model.ShowPins());
    EXPECT_FALSE(model.ShowPlaceNames());
    EXPECT_FALSE(model.IsUpdateAvailable());
    EXPECT_EQ(model.CustomMode(), csmAddPlace);
    EXPECT_EQ(model.OpenedShapeFiles().Count(), 0);
    EXPECT_EQ(model.ServiceState().UserInfo(), nullptr);
    // StoreDir deletes the folder again here, under the living model. Only the path text is
    // compared and nothing uses the store afterwards, so this check has to stay last.
    EXPECT_EQ(model.BasePkgLocalStore().Path(), StoreDir("defaults"));
}

// Clear Cache empties the download cache and the base-data store; a folder
// that cannot be written keeps what it holds, and the words name it, while
// the other is still emptied.
TEST(AppModel, ClearingCachesTellsWhatStays)
{
    const QString prefix = QStringLiteral("Skyrandel Viewer could not clear the download caches: ");
    // At most one flag is set per row. The code below picks a single folder to lock, so a row with
    // both flags set would lock the download cache alone.
    const struct
    {
        const char* Name;
        bool CacheLocked;
        bool StoreLocked;
    } cases[] = {
        {"both cleared", false, false},
        {"the download cache read-only", true, false},
        {"the store read-only", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied for each case, so the NZ folder that survives a locked store is gone before the
        // next case starts.
        const QString storeDir = StoreDir("clear");
        TAppModel model(storeDir);
        // The path Save returns is used three times below: in the expected message, in the check
        // of what stayed, and in the cleaning up.
        const QString cached = model.DownloadCache()->Save("NZ", "E2.201311", "2", trv::TByteArray{1, 2, 3});
        // A country folder with a file in it gives the store something to clear. The locked-store
        // message names this folder, not the file inside.
        const QString country = storeDir + QStringLiteral("/NZ");
        ASSERT_TRUE(QDir().mkpath(country));
        QFile info(country + QStringLiteral("/info.xml"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.close();
        // In the case that locks nothing this is the store folder, and the guard below then merely
        // sets its owner permissions.
        const QString locked = c.CacheLocked ? model.DownloadCache()->CacheDir() : storeDir;
        const bool lock = c.CacheLocked || c.StoreLocked;
        // Without write permission on the folder its entries can still be listed and entered but
        // not removed. The lock is on the parent: a read-only file in a writable folder could
        // still be deleted.
        if (lock)
            ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        // Runs at the end of each case, also when an assertion returns early. Permissions come
        // back first, because neither the cached file nor, in the next case, the store folder can
        // be removed while its parent is read-only. Removing a cached file that is already gone
        // does no harm.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(cached);
        });
        QString told;
        {
            // The scope surrounds the one call under test, so the checks and the guard's restoring
            // of permissions run after it has ended. If it is not active the test stops here with
            // its error text.
            const trvtest::TFileModeScope modesBind;
            ASSERT_TRUE(modesBind.Active()) << modesBind.Error().toStdString();
            told = model.ClearCaches();
        }
        // The two failures are worded differently: the cache names the file it could not delete
        // and the system's reason, the store names the country folder that is left.
        if (c.CacheLocked)
            EXPECT_EQ(told,
                      prefix + QStringLiteral("Cannot delete the cached packages \"%1\" (Permission denied).")
                                   .arg(cached));
        else if (c.StoreLocked)
            EXPECT_EQ(told, prefix + QStringLiteral("Cannot delete the base data folders \"%1\": not every "
                                                    "entry could be removed.")
                                         .arg(country));
        else
            EXPECT_EQ(told, QString());
        // Each item stays exactly when its own folder was locked, which also shows that a failure
        // in one place does not keep the other from being cleared.
        EXPECT_EQ(QFile::exists(cached), c.CacheLocked);
        EXPECT_EQ(QFileInfo::exists(country), c.StoreLocked);
    }
}

// Each setter notifies its own list once per change and never for the value
// it already has; the first map point is a change whatever it is.
TEST(AppModel, SettersNotifyOnlyOnAChange)
{
    TAppModel model(StoreDir("setters"));
    QStringList log;
    const trv::TEventSubscription MapPtChangedSub = model.OnMapPtChanged().Add([&](TAppModel* m) {
        EXPECT_EQ(m, &model);
        log << QStringLiteral("map %1").arg(m->MapPt().ToString());
    });
    // A bool passed to arg prints as 1 or 0, hence "pins 0" for pins switched off.
    const trv::TEventSubscription ShowPinsChangedSub = model.OnShowPinsChanged().Add(
        [&](TAppModel* m) { log << QStringLiteral("pins %1").arg(m->ShowPins()); });
    const trv::TEventSubscription ShowPlaceNamesChangedSub = model.OnShowPlaceNamesChanged().Add(
        [&](TAppModel* m) { log << QStringLiteral("names %1").arg(m->ShowPlaceNames()); });
    const trv::TEventSubscription IsUpdateAvailableChangedSub = model.OnIsUpdateAvailableChanged().Add(
        [&](TAppModel* m) { log << QStringLiteral("update %1").arg(m->IsUpdateAvailable()); });

    EXPECT_FALSE(model.HasMapPt());
    model.SetMapPt(gpn::TMapPoint(0, 0)); // the first point, though it is the starting one
    EXPECT_TRUE(model.HasMapPt());
    model.SetShowPins(true); // already on
    model.SetShowPins(false);
    model.SetShowPins(false);
    model.SetShowPlaceNames(false); // already off
    model.SetShowPlaceNames(true);
    model.SetIsUpdateAvailable(true);
    model.SetIsUpdateAvailable(true);
    model.SetMapPt(gpn::TMapPoint(174.5L, -41.25L));
    model.SetMapPt(gpn::TMapPoint(174.5L, -41.25L));
    // The same point as the first one, but a change now, since the map stands at 174.5, -41.25.
    // Notifying depends on the current value, not on values seen before.
    model.SetMapPt(gpn::TMapPoint(0, 0));
    // Eleven setter calls leave six entries; the other five set a value the model already had. A
    // point prints as longitude, then latitude, with three decimals.
    EXPECT_EQ(log, QStringList({"map 0.000, 0.000", "pins 0", "names 1", "update 1", "map 174.500, -41.250",
                                "map 0.000, 0.000"}));
}

// A setter of the application model keeps a subscriber's exception to itself. NotifyUpdated of the
// forecast panel model does the opposite and lets it through, as the last test shows.
TEST(AppModel, AFailingSubscriberDoesNotStopTheOthers)
{
    TAppModel model(StoreDir("failing"));
    QStringList log;
    const trv::TEventSubscription ShowPinsChangedSub =
        model.OnShowPinsChanged().Add([&](TAppModel*) { log << QStringLiteral("first"); });
    const trv::TEventSubscription ShowPinsChangedSub2 = model.OnShowPinsChanged().Add([&](TAppModel*) {
        log << QStringLiteral("raises");
        throw std::runtime_error("view failed");
    });
    const trv::TEventSubscription ShowPinsChangedSub3 =
        model.OnShowPinsChanged().Add([&](TAppModel*) { log << QStringLiteral("third"); });
    // Pins start switched on, so this is a real change and the event fires. The new value stays
    // set although a subscriber threw.
    EXPECT_NO_THROW(model.SetShowPins(false));
    EXPECT_EQ(log, QStringList({"first", "raises", "third"}));
    EXPECT_FALSE(model.ShowPins());
}

// Opening another package keeps the opened shapefiles: the user's overlays
// are no part of the package, and every view finds them when it hears of it.
TEST(AppModel, AnotherPackageKeepsTheShapefiles)
{
    TAppModel model(StoreDir("shapes"));
    TOpenedShpFileList& shapes = model.OpenedShapeFiles();
    QStringList log;
    const trv::TEventSubscription RemovedSub =
        shapes.OnRemoved().Add([&](TOpenedShpFileList* list, TOpenedShpFile* item) {
            // Gone from the list, still whole.
            EXPECT_EQ(list->IndexOf(item), -1);
            EXPECT_NE(item->ShpFile(), nullptr);
            log << QStringLiteral("removed ") + item->ShpLabel();
        });
    const trv::TEventSubscription PackageSourceChangedSub =
        model.OnPackageSourceChanged().Add([&](TAppModel* m) {
            log << QStringLiteral("view 1 sees %1 shapefiles").arg(m->OpenedShapeFiles().Count());
        });
    // Logs the source read back from the model, so the log proves that the new source is in place
    // before the subscribers are called.
    const trv::TEventSubscription PackageSourceChangedSub2 =
        model.OnPackageSourceChanged().Add([&](TAppModel* m) {
            log << QStringLiteral("view 2 sees source %1")
                       .arg(m->PackageSource() ? m->PackageSource()->CountryCode() : QStringLiteral("none"));
        });

    shapes.Open(SampleShapeFile(), QStringLiteral("coast"), QStringLiteral("WGS84"), trv::TColor(0x0000FF));
    shapes.Open(SampleShapeFile(), QStringLiteral("coast 2"), QStringLiteral("WGS84"), trv::TColor(0x00FF00));
    ASSERT_EQ(shapes.Count(), 2);

    // The model works with a pointer to this local object, which is declared after the model and
    // so destroyed before it. Setting the source to null further down keeps the model from
    // outliving a source it still points to.
    TPackageSource source;
    source.Open(ClimatologyPackage(), nullptr);
    // Set only so that the change of package has a selection to reset; the check after the change
    // expects it empty.
    model.SetSelectedPlacesGroup(QStringLiteral("Farms"));
    model.SetPackageSource(&source);
    EXPECT_EQ(log, QStringList({"view 1 sees 2 shapefiles", "view 2 sees source NZ"}));
    EXPECT_EQ(model.SelectedPlacesGroup(), QString());

    log.clear();
    model.SetPackageSource(&source); // the same source: nothing
    EXPECT_TRUE(log.isEmpty());
    model.SetPackageSource(nullptr);
    EXPECT_EQ(log, QStringList({"view 1 sees 2 shapefiles", "view 2 sees source none"}));
    shapes.Clear();
    // The first two entries come from closing the package, so mid(2) leaves those of Clear: one
    // removal for each shapefile, in list order.
    EXPECT_EQ(log.mid(2), QStringList({"removed coast", "removed coast 2"}));
}

// Follows one item through its life in the list. A change of colour, visibility or label made on
// the item itself is reported by the list that holds it, and stops being reported once the item is
// extracted.
TEST(OpenedShpFileList, EventsOfAddingChangingAndRemoving)
{
    TOpenedShpFileList list;
    QStringList log;
    const trv::TEventSubscription AddedSub =
        list.OnAdded().Add([&](TOpenedShpFileList* l, TOpenedShpFile* item) {
            log << QStringLiteral("added %1 at %2").arg(item->ShpLabel()).arg(l->IndexOf(item));
        });
    // The entry reads label, colour value, visibility: "changed a 2 1" is item a with colour 2,
    // shown.
    const trv::TEventSubscription ItemChangedSub =
        list.OnItemChanged().Add([&](TOpenedShpFileList*, TOpenedShpFile* item) {
            log << QStringLiteral("changed %1 %2 %3")
                       .arg(item->ShpLabel())
                       .arg(trv::ColorValue(item->ShpColor()))
                       .arg(item->Visible());
        });
    const trv::TEventSubscription RemovedSub =
        list.OnRemoved().Add([&](TOpenedShpFileList*, TOpenedShpFile* item) {
            log << QStringLiteral("removed ") + item->ShpLabel();
        });

    TOpenedShpFile* a =
        list.Open(SampleShapeFile(), QStringLiteral("a"), QStringLiteral("WGS84"), trv::TColor(1));
    EXPECT_EQ(a->ShpFileName(), SampleShapeFile());
    EXPECT_EQ(a->Projection(), QStringLiteral("WGS84"));
    EXPECT_TRUE(a->Visible());
    a->SetShpColor(trv::TColor(1)); // unchanged: no event
    a->SetShpColor(trv::TColor(2));
    a->SetVisible(false);
    a->SetShpLabel(QStringLiteral("b"));
    // Extract passes ownership to the caller and fires the removed event. The pointer a stays
    // valid only as long as out keeps the item.
    std::unique_ptr<TOpenedShpFile> out = list.Extract(0);
    out->SetVisible(true); // no longer in the list: no event
    EXPECT_EQ(log,
              QStringList({"added a at 0", "changed a 2 1", "changed a 2 0", "changed b 2 0", "removed b"}));

    const QString missing = trvtest::UserHome() + QStringLiteral("/missing.shp");
    EXPECT_FALSE(trvtest::MessageOf([&] {
                     list.Open(missing, QStringLiteral("x"), QStringLiteral("WGS84"), trv::TColor(0));
                 }).isEmpty());
    // The extraction had already emptied the list, so zero means the missing file left no entry
    // behind.
    EXPECT_EQ(list.Count(), 0);
}

// A NZGD2000 file is converted to degrees while it is read. Read in a
// projection that puts it wholly outside the world (grid metres taken as
// degrees), it is refused in words and nothing is listed.
TEST(OpenedShpFileList, TheProjectionChoosesTheConversion)
{
    TOpenedShpFileList list;
    const QString nztm = sktest::SampleDataDir() + QStringLiteral("/base/NZ/shp/islands_nztm.shp");
    const QString refusal = trvtest::MessageOf<trv::Exception>(
        [&] { list.Open(nztm, QStringLiteral("raw"), QStringLiteral("WGS84"), trv::TColor(0)); });
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("The shape file \"%1\" lies outside the world in the "
                                                  "projection WGS84: its extent as longitude 1094456.84")
                                       .arg(nztm)))
        << refusal.toStdString();
    EXPECT_EQ(list.Count(), 0);
    // The same file opens once its projection is named correctly, so the refusal above came from
    // the projection and not from the file.
    const TOpenedShpFile* deg =
        list.Open(nztm, QStringLiteral("deg"), QStringLiteral("NZGD2000"), trv::TColor(0));
    // Loose bounds around New Zealand in degrees. Unconverted grid metres, such as the 1094456.84
    // in the refusal, would be far beyond them.
    EXPECT_GT(deg->ShpFile()->MinX(), 165.0);
    EXPECT_LT(deg->ShpFile()->MaxX(), 180.0);
    EXPECT_LT(deg->ShpFile()->MaxY(), -33.0);
}

// A ".prj" that the list reads itself is read off the window's thread: the
// window's events go on meanwhile. One whose reading stops the projection
// library states nothing, as one that cannot be read, and the file opens.
TEST(OpenedShpFileList, APrjIsReadOffTheWindowsThreadAndOneThatStopsTheLibraryStatesNothing)
{
    const QString stem = trvtest::UserHome() + QStringLiteral("/stopping-prj/line");
    QDir().mkpath(QFileInfo(stem).path());
    trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {{{{174.7, -41.3}, {174.85, -41.18}}}},
                                trvtest::PrjTextsStoppingTheLibrary().front().Text);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A timer with interval 0 fires whenever events are processed. The test never runs an event
    // loop itself, so ticks can grow only if Open lets events through while it waits.
    ticker.start(0);
    TOpenedShpFileList list;
    list.Open(stem + QStringLiteral(".shp"), QStringLiteral("x"), QStringLiteral("WGS84"), trv::TColor(0));
    EXPECT_GT(ticks, 0) << "the window's events wait for the reading";
    ASSERT_EQ(list.Count(), 1);
    // The longitude comes back as written, since the file is read in the WGS84 passed to Open when
    // its ".prj" states nothing.
    EXPECT_NEAR(list.Item(0)->ShpFile()->MinX(), 174.7, 1e-9);
}

// Shapes that lie in the world in part are listed, on either side of the
// antimeridian; shapes wholly outside it, or that do not convert, are not;
// nor are shapes read as NZTM whose extent New Zealand's NZTM data cannot
// have.
TEST(OpenedShpFileList, ShapesWhollyOutsideTheWorldAreRefused)
{
    const struct
    {
        const char* Name;
        // Two opposite corners of the extent, written as a line between them. For the UTM row the
        // eastings 307439.4 to 319668.8 lie below the least allowed 1000000, so it is refused
        // although its northings are in range; the Chatham row, 2440000 to 2470000, is within
        // 2700000 and is listed.
        QPointF From, To;
        const char* Projection;
        const char* Refusal; // a part of the message, none when listed
    } cases[] = {
        {"new zealand", {166, -47}, {178, -34}, "WGS84", nullptr},
        {"chatham islands east of 180", {183, -44.5}, {184, -43.5}, "WGS84", nullptr},
        {"across the south pole's latitude", {170, -95}, {175, -80}, "WGS84", nullptr},
        {"north of the pole", {170, 91}, {175, 95}, "WGS84", "latitude 91 to 95 is not within"},
        {"beyond 360", {361, -44}, {365, -43}, "WGS84", "longitude 361 to 365, latitude -44 to -43"},
        {"west of -180", {-200, -44}, {-190, -43}, "WGS84", "lies outside the world in the projection WGS84"},
        {"grid metres far beyond the grid",
         {1e300, 1e300},
         {1e300, 1e300},
         "NZGD2000",
         "cannot be in New Zealand Transverse Mercator (the projection NZGD2000): its extent, easting 1e+300 "
         "to 1e+300 and northing 1e+300 to 1e+300, is not within New Zealand's range of easting 1000000 to "
         "2700000 and northing 3800000 to 7000000."},
        {"utm metres taken as grid metres",
         {307439.4, 5425387.6},
         {319668.8, 5439032.6},
         "NZGD2000",
         "easting 307439.4 to 319668.8 and northing 5425387.6 to 5439032.6"},
        {"grid metres of the chatham islands", {2440000, 5000000}, {2470000, 5040000}, "NZGD2000", nullptr},
        {"degrees at infinity",
         {std::numeric_limits<double>::infinity(), -44},
         {std::numeric_limits<double>::infinity(), -43},
         "WGS84",
         "in the projection WGS84: its extent does not convert to latitude and longitude"},
    };
    const QString dir = trvtest::UserHome() + QStringLiteral("/outside-world");
    QDir().mkpath(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenedShpFileList list;
        // Each case writes its own file, named after it with underscores for spaces: "new zealand"
        // becomes new_zealand.shp.
        const QString stem = dir + QLatin1Char('/') + QString::fromLatin1(c.Name).replace(' ', '_');
        trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {{{c.From, c.To}}});
        const QString message = trvtest::MessageOf<trv::Exception>([&] {
            list.Open(stem + ".shp", QStringLiteral("x"), QLatin1String(c.Projection), trv::TColor(0));
        });
        // MessageOf returns this fixed text when nothing is thrown, so comparing with it shows the
        // reason for an unexpected refusal.
        if (!c.Refusal) {
            EXPECT_EQ(message, QStringLiteral("<no exception>"));
            EXPECT_EQ(list.Count(), 1);
            continue;
        }
        EXPECT_TRUE(message.contains(QLatin1String(c.Refusal))) << message.toStdString();
        EXPECT_TRUE(message.contains(stem + ".shp")) << message.toStdString();
        EXPECT_EQ(list.Count(), 0);
    }
}

// Points and vertices that are no place (not finite, or with a latitude
// beyond the poles, as stored or once converted) neither refuse a file with
// places nor widen its extent: it is listed where its places lie. Some
// writers take a NaN met first as their least value: the header's box then
// holds NaN.
TEST(OpenedShpFileList, VerticesThatAreNoPlaceLeaveTheFileToItsPlaces)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The two real places in every row. Whatever else a line holds, the extent must come out as
    // longitude 174.7 to 174.85 and latitude -41.3 to -41.18.
    const QPointF from(174.7, -41.3), to(174.85, -41.18);
    // The same two places in grid metres, for the rows read as NZGD2000; after conversion they
    // must give the same extent in degrees.
    const std::vector<QPointF> grid = trvtest::NZTMOf(std::vector<QPointF>{from, to});
    const struct
    {
        const char* Name;
        std::vector<QPointF> Line;
        const char* Projection;
        const char* Prj;        // none when empty
        bool NaNHeader = false; // the header's box written as NaN
    } cases[] = {
        {"an infinite longitude", {from, {inf, -41}, to}, "WGS84", ""},
        {"an infinite latitude", {from, {174.8, -inf}, to}, "WGS84", ""},
        {"a latitude far north", {from, {174.8, 1e17}, to}, "WGS84", ""},
        {"a latitude far south", {from, {174.8, -1e300}, to}, "WGS84", ""},
        {"NaN first", {{nan, -41}, from, to}, "WGS84", "", true},
        {"infinite first", {{-inf, -41}, from, to}, "WGS84", ""},
        {"grid metres far north", {grid[0], {1.6e6, 1e17}, grid[1]}, "NZGD2000", trvtest::NztmPrj},
        {"infinite grid metres first", {{inf, 5.4e6}, grid[0], grid[1]}, "NZGD2000", trvtest::NztmPrj},
        // read as NZTM with no ".prj" to say so: the coordinates that land
        // on places are those that must lie in New Zealand's range
        {"grid metres far north, unstated", {grid[0], {1.6e6, 1e17}, grid[1]}, "NZGD2000", ""},
        {"NaN grid metres first, unstated", {{nan, 5.4e6}, grid[0], grid[1]}, "NZGD2000", "", true},
    };
    const QString dir = trvtest::UserHome() + QStringLiteral("/no-place");
    QDir().mkpath(dir);
    // One case; a failed assertion ends that case only.
    auto check = [&](const auto& c) {
        TOpenedShpFileList list;
        // Commas are dropped as well, so "NaN first" becomes NaN_first and the unstated rows get
        // plain file names too.
        const QString stem =
            dir + QLatin1Char('/') + QString::fromLatin1(c.Name).replace(' ', '_').remove(QLatin1Char(','));
        trvtest::WriteTestShapeFile(stem, trvtest::tstPolyLine, {{c.Line}}, QLatin1String(c.Prj));
        // The file must be closed before Open reads it, which the end of this block does by
        // destroying shp.
        if (c.NaNHeader) {
            QFile shp(stem + ".shp");
            // ReadWrite keeps the contents; opening with WriteOnly would empty the file before the
            // patch.
            ASSERT_TRUE(shp.open(QIODevice::ReadWrite));
            // A shapefile's header holds its box from byte 36 as four little-endian doubles: least
            // x, least y, greatest x, greatest y. The loop writes 4 times 8 bytes, so bytes 36 to
            // 67 change and the shapes stay as written.
            ASSERT_TRUE(shp.seek(36));
            for (int i = 0; i < 4; ++i) {
                const double le = qToLittleEndian(nan);
                ASSERT_EQ(shp.write(reinterpret_cast<const char*>(&le), 8), 8);
            }
        }
        const QString message = trvtest::MessageOf<trv::Exception>([&] {
            list.Open(stem + ".shp", QStringLiteral("x"), QLatin1String(c.Projection), trv::TColor(0));
        });
        EXPECT_EQ(message, QStringLiteral("<no exception>"));
        ASSERT_EQ(list.Count(), 1);
        const trv::TShpFile& shapes = *list.Item(0)->ShpFile();
        // The tolerance of 1e-7 degrees is about a centimetre on the ground. It leaves room for
        // the rounding of a conversion to grid metres and back.
        EXPECT_NEAR(shapes.MinX(), from.x(), 1e-7);
        EXPECT_NEAR(shapes.MaxX(), to.x(), 1e-7);
        EXPECT_NEAR(shapes.MinY(), from.y(), 1e-7);
        EXPECT_NEAR(shapes.MaxY(), to.y(), 1e-7);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        check(c);
    }
}

// The exception leaves NotifyUpdated for its caller, and subscribers after the failing one are not
// called.
TEST(ForecastPanelModel, NotifyUpdatedStopsAtAFailingSubscriber)
{
    TForecastPanelModel panel;
    EXPECT_EQ(panel.SelectedMonthIndex(), 0);
    EXPECT_EQ(panel.SelectedSource(), ssForecast);
    EXPECT_EQ(panel.Map(), nullptr);
    QStringList log;
    const trv::TEventSubscription UpdatedSub = panel.OnUpdated().Add([&](TForecastPanelModel* p) {
        log << QStringLiteral("first %1 %2").arg(p->VarName()).arg(p->SelectedMonthIndex());
    });
    const trv::TEventSubscription UpdatedSub2 = panel.OnUpdated().Add([&](TForecastPanelModel*) {
        log << QStringLiteral("raises");
        throw trv::Exception(QStringLiteral("panel failed"));
    });
    const trv::TEventSubscription UpdatedSub3 =
        panel.OnUpdated().Add([&](TForecastPanelModel*) { log << QStringLiteral("never"); });
    // The setters of this model notify nobody. Otherwise the log would hold entries from before
    // NotifyUpdated, and the raising subscriber would already have run.
    panel.SetVarName(QStringLiteral("precip"));
    panel.SetSelectedMonthIndex(3);
    EXPECT_EQ(trvtest::MessageOf([&] { panel.NotifyUpdated(); }), QStringLiteral("panel failed"));
    EXPECT_EQ(log, QStringList({"first precip 3", "raises"}));
}
