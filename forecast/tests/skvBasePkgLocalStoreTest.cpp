/*
 * Exercises a store that unpacks one zip archive per country code into a folder of its own, using
 * real archives and a temporary directory. A test builds an archive, opens it through libzip,
 * hands it to AddData and then compares the folder tree and file bytes on disk with what should be
 * there. An update is first written to a hidden folder beside the data, and several tests stop it
 * part-way, by a full disk, a file-size limit or a kill, to show that a whole set stays in use.
 * Other tests plant files or links straight in the store folder, since the store answers from what
 * the disk holds. The last test reads layer descriptions on their own.
 */
#include "skvBasePkgLocalStore.h"
#include "skSafePath.h"
#include "skTestHelpers.h"
#include "skvLayerInfo.h"
#include "skvSkyrandelPackage.h"

#include "FullDisk.h"
#include "NoNameExchange.h"
#include "trvSysUtils.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace sk;
using sktest::ZipMember;

namespace {

// Opens a zip archive for reading and closes it with the scope.
class ZipReader
{
public:
    // A fatal assertion returns from its function and cannot be used in a constructor, so a failed
    // open is only recorded here and get() then returns null.
    explicit ZipReader(const QString& FileName)
    {
        int error = 0;
        FZip = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &error);
        EXPECT_NE(FZip, nullptr) << "cannot open " << FileName.toStdString();
    }
    ~ZipReader()
    {
        // zip_discard closes the archive without writing anything back to it. The check covers an
        // archive that failed to open.
        if (FZip)
            zip_discard(FZip);
    }
    zip_t* get() const { return FZip; }

private:
    zip_t* FZip = nullptr;
};

// Uses EXPECT because a fatal assertion needs a function returning void. A file that cannot be
// opened marks the test as failed and reads as empty.
QByteArray ReadAll(const QString& FileName)
{
    QFile f(FileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << FileName.toStdString();
    return f.readAll();
}

// Puts a file on disk without going through AddData, creating the folders above it first. The
// fatal assertion leaves only this function, so the calling test runs on after a failed open. The
// bytes are flushed when the file object closes at the end of the scope.
void WriteStoreFile(const QString& FileName, const QByteArray& Data)
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// Every file and link below Folder, relative to it, sorted.
QStringList Tree(const QString& Folder)
{
    QStringList out;
    // Hidden is needed to see the staging folder, whose name starts with a dot, and System to see
    // links whose target is gone. Without FollowSymlinks a link is listed but not entered, so
    // nothing behind it appears in the result.
    QDirIterator it(Folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(Folder).relativeFilePath(it.next()));
    // The iterator promises no order, so the list is sorted to be comparable. Upper case sorts
    // before lower case, which puts "Info.xml" ahead of "names" and "shp" in the expected lists.
    out.sort();
    return out;
}

// The tests make newer descriptions by replacing the text "<version>4" in this one, so a change of
// its version or layout would leave those replacements without effect.
const QByteArray GoodBaseInfo = "<basePkg><code>NZ</code><version>4</version><date>20131001</date></basePkg>";

// Gives each test a temporary directory and a store of its own, so no test sees another's files.
// The members are destroyed in reverse order, which lets the store go before the directory beneath
// it is removed.
class BaseStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTmp.isValid());
        // The store gets a subfolder rather than the temporary directory itself, so that archives
        // and anything written beside the store can be told apart from its contents.
        FStorePath = FTmp.filePath(QStringLiteral("store"));
        FStore = std::make_unique<TBasePkgLocalStore>(FStorePath);
    }
    // The counter gives each archive its own name within a test. The first is "archive0.zip", a
    // name that the tests listing the whole temporary directory expect.
    QString Zip(const std::vector<ZipMember>& members)
    {
        const QString name = FTmp.filePath(QStringLiteral("archive%1.zip").arg(FCount++));
        sktest::WriteZip(name, members);
        return name;
    }
    // The archive stays open for the whole of AddData and is closed on return, also when AddData
    // throws, so tests can expect exceptions from this call.
    void Add(const QString& code, const QString& zipName)
    {
        ZipReader zip(zipName);
        FStore->AddData(code, zip.get());
    }
    QTemporaryDir FTmp;
    QString FStorePath;
    std::unique_ptr<TBasePkgLocalStore> FStore;
    int FCount = 0;
};

TEST_F(BaseStore, UnpacksAndOpensTheGeneratedBaseData)
{
    const QJsonObject base = sktest::SampleManifest()[QStringLiteral("base")].toObject();
    Add(QStringLiteral("NZ"), base[QStringLiteral("zip")].toString());
    ASSERT_TRUE(FStore->HasData(QStringLiteral("NZ")));

    // The unpacked folder is exactly what the generator laid out.
    const QString reference = base[QStringLiteral("folder")].toString();
    const QString unpacked = FStore->GetPath(QStringLiteral("NZ"));
    EXPECT_EQ(unpacked, FStorePath + QStringLiteral("/NZ"));
    // The trees must match before any bytes are compared, so the loop below reads only files that
    // exist on both sides. Folders are in the tree as well and are skipped there.
    ASSERT_EQ(Tree(unpacked), Tree(reference));
    for (const QString& rel : Tree(reference)) {
        if (QFileInfo(reference + QLatin1Char('/') + rel).isFile()) {
            EXPECT_EQ(ReadAll(unpacked + QLatin1Char('/') + rel), ReadAll(reference + QLatin1Char('/') + rel))
                << rel.toStdString();
        }
    }

    auto info = FStore->GetInfo(QStringLiteral("NZ"));
    EXPECT_EQ(info->CountryCode, QStringLiteral("NZ"));
    EXPECT_EQ(info->Version, base[QStringLiteral("version")].toInt());
    // The date is a count of days from 30 December 1899 held as a double, so 1 October 2013 is
    // 41548.
    EXPECT_EQ(info->Date, double(QDate(1899, 12, 30).daysTo(QDate(2013, 10, 1))));

    auto pkg = FStore->Open(QStringLiteral("NZ"));
    // Checks that each listed path lies directly in the expected subfolder, then keeps only the
    // file name, which is the form the manifest lists them in.
    auto names = [&](const QStringList& files, const char* folder) {
        QStringList out;
        for (const QString& f : files) {
            EXPECT_EQ(QFileInfo(f).absolutePath(), unpacked + QLatin1Char('/') + QLatin1String(folder));
            out.append(QFileInfo(f).fileName());
        }
        return out;
    };
    auto expected = [&](const char* key) {
        QStringList out;
        for (const auto v : base[QLatin1String(key)].toArray())
            out.append(v.toString());
        return out;
    };
    EXPECT_EQ(names(pkg->ShapeFiles(), "shp"), expected("shapefiles"));
    EXPECT_EQ(names(pkg->PlaceNameLayers(), "names"), expected("names"));
    EXPECT_EQ(names(pkg->DataLayers(), "layers"), expected("layers"));
    EXPECT_TRUE(pkg->HasShapeFiles() && pkg->HasPlaceNamesLayers() && pkg->HasDataLayers());

    // The layer is looked up by its file name without the extension and without regard to case:
    // "TOWNS" finds names/Towns.shp.
    QString towns;
    EXPECT_TRUE(pkg->GetPlaceNameLayer(QStringLiteral("TOWNS"), towns));
    EXPECT_EQ(towns, unpacked + QStringLiteral("/names/Towns.shp"));

    // This has to hold before the package is opened, because HistoricalFileName returns a path
    // even when there is no such file.
    ASSERT_TRUE(pkg->HasHistorical());
    auto clm = TSkyrandelPackage::OpenPackage(pkg->HistoricalFileName());
    EXPECT_TRUE(clm->Info()->ForecastID.IsCLM);
    EXPECT_EQ(clm->GetFileCount(QStringLiteral("precip")), 12);

    auto layer = TLayerInfoFactory::LoadObject(pkg->DataLayers().at(0));
    EXPECT_EQ(layer->GetTitle(), QStringLiteral("Elevation"));
    EXPECT_EQ(layer->GetLegendType(), QStringLiteral("classes"));
    EXPECT_TRUE(layer->GetLegendData().startsWith(
        QStringLiteral("(\"Coast and lowland\":0.0000:200.0000:#2E8B57FF)")));
    EXPECT_TRUE(QFileInfo::exists(unpacked + QStringLiteral("/layers/") + layer->GetSource()));
}

TEST_F(BaseStore, HostileMembersWriteNothingOutside)
{
    const QString outside = FTmp.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The first six names would leave the country folder if taken literally: by climbing with
    // either kind of slash, by an absolute path or by a drive letter. The link member has the
    // outside folder as its target, and the member after it would be written through that link.
    // The last three are ordinary members, one spelled with a backslash and one with a leading
    // "./", which must still be unpacked.
    const QString zipName = Zip({
        {QStringLiteral("../evil1.txt"), "x"},
        {QStringLiteral("..\\evil2.txt"), "x"},
        {QStringLiteral("shp/../../evil3.txt"), "x"},
        {QStringLiteral("shp\\..\\..\\outside\\evil4.txt"), "x"},
        {FTmp.filePath(QStringLiteral("outside/abs.txt")), "x"},
        {QStringLiteral("C:\\outside\\drive.txt"), "x"},
        {QStringLiteral("link"), outside.toUtf8(), true},
        {QStringLiteral("link/through.txt"), "x"},
        {QStringLiteral("names\\Peaks.xml"), "<names/>"},
        {QStringLiteral("./shp/ok.shp"), "shape"},
        {QStringLiteral("Info.xml"), GoodBaseInfo},
    });
    Add(QStringLiteral("NZ"), zipName);
    EXPECT_EQ(Tree(outside), QStringList()) << "nothing lands outside the store";
    // Lists the whole temporary directory, so a file dropped beside the store would show as well
    // as one inside it. "names\Peaks.xml" arrives as names/Peaks.xml and "./shp/ok.shp" as
    // shp/ok.shp, while the six names that lead out leave no entry at all.
    EXPECT_EQ(Tree(FTmp.path()),
              (QStringList{QStringLiteral("archive0.zip"), QStringLiteral("outside"), QStringLiteral("store"),
                           QStringLiteral("store/NZ"), QStringLiteral("store/NZ/Info.xml"),
                           QStringLiteral("store/NZ/link"), QStringLiteral("store/NZ/link/through.txt"),
                           QStringLiteral("store/NZ/names"), QStringLiteral("store/NZ/names/Peaks.xml"),
                           QStringLiteral("store/NZ/shp"), QStringLiteral("store/NZ/shp/ok.shp")}));
    EXPECT_FALSE(QFileInfo(FStorePath + QStringLiteral("/NZ/link")).isSymLink())
        << "the link entry is skipped; the later member makes a plain folder";
    EXPECT_TRUE(FStore->HasData(QStringLiteral("NZ")));
}

TEST_F(BaseStore, ALinkAlreadyInTheStoreIsNotFollowed)
{
    const QString outside = FTmp.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(FStorePath + QStringLiteral("/NZ")));
    // The link stands where the archive wants its names folder. Were it followed, Peaks.xml would
    // land in the outside folder, which must stay empty.
    ASSERT_TRUE(QFile::link(outside, FStorePath + QStringLiteral("/NZ/names")));
    Add(QStringLiteral("NZ"),
        Zip({{QStringLiteral("names/Peaks.xml"), "<names/>"}, {QStringLiteral("Info.xml"), GoodBaseInfo}}));
    EXPECT_EQ(Tree(outside), QStringList());
    EXPECT_TRUE(FStore->HasData(QStringLiteral("NZ")));
}

// The stored data of every file below Folder, by name.
std::map<QString, QByteArray> Contents(const QString& Folder)
{
    // The keys are paths relative to Folder. Folders themselves are left out, so a stray empty one
    // goes unnoticed here, and tests that care about it compare Tree too.
    std::map<QString, QByteArray> out;
    for (const QString& rel : Tree(Folder))
        if (QFileInfo(Folder + QLatin1Char('/') + rel).isFile())
            out[rel] = ReadAll(Folder + QLatin1Char('/') + rel);
    return out;
}

// The copy is needed because replace works in place and GoodBaseInfo is constant. This must stay
// below GoodBaseInfo, as constants in one source file are initialised in the order they are
// written.
const QByteArray NewerBaseInfo = QByteArray(GoodBaseInfo).replace("<version>4", "<version>5");

// An update that cannot be written whole leaves the stored data byte for
// byte and still open, whichever member the disk refuses (the description,
// written last, too) or when the archive is too large; with room it lands
// whole, keeping the files the archive no longer holds.
TEST_F(BaseStore, AnUpdateRefusedAtAnyMemberKeepsTheStoredData)
{
    Add(QStringLiteral("NZ"), Zip({{QStringLiteral("Info.xml"), GoodBaseInfo},
                                   {QStringLiteral("shp/a.shp"), "old a"},
                                   {QStringLiteral("names/Towns.xml"), "<old/>"},
                                   {QStringLiteral("shp/kept.shp"), "kept"}}));
    const QString nz = FStorePath + QStringLiteral("/NZ");
    const auto before = Contents(nz);
    // The tree of the whole store is kept besides the contents of NZ, so that a leftover staging
    // folder is caught even when it is empty.
    const QStringList beforeTree = Tree(FStorePath);
    // Written in this order, the description last.
    const std::vector<ZipMember> members = {{QStringLiteral("shp/a.shp"), QByteArray(3000, 'a')},
                                            {QStringLiteral("names/Towns.xml"), QByteArray(2000, 'n')},
                                            {QStringLiteral("layers/new.layer"), QByteArray(1000, 'l')},
                                            {QStringLiteral("Info.xml"), NewerBaseInfo}};
    const QString update = Zip(members);
    EXPECT_EQ(FStore->GetUpdatePath(QStringLiteral("NZ")), FStorePath + QStringLiteral("/.NZ.update"));

    // Counts the bytes of the members before the refused one. With sizes 3000, 2000 and 1000 the
    // disk has room for 1500, then 4000, then 5500 bytes, and at the last member for 6000 plus
    // half of the description.
    int64_t written = 0;
    for (const ZipMember& refused : members) {
        SCOPED_TRACE(refused.Name.toStdString());
        try {
            // Room for the members before it and half of this one.
            trvtest::TFullDisk disk(FStorePath, written + refused.Data.size() / 2);
            Add(QStringLiteral("NZ"), update);
            ADD_FAILURE() << "the update was taken";
        } catch (const trv::Exception& e) {
            // The path in the message lies in the staging folder, which shows that the member was
            // being written there and not over the stored file.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Cannot write file \"%1/.NZ.update/%2\". No space left on device")
                          .arg(FStorePath, refused.Name));
        }
        // Moved on only after the attempt, so the next round has room for this member in full and
        // fails at the one after it.
        written += refused.Data.size();
        EXPECT_EQ(Tree(FStorePath), beforeTree) << "nothing of the update is left";
        EXPECT_EQ(Contents(nz), before);
        EXPECT_EQ(FStore->Open(QStringLiteral("NZ"))->Info().Version, 4);
    }

    // The three members before the description hold 3000 + 2000 + 1000 = 6000 bytes, one more than
    // this limit, so the archive is too large even without its description.
    FStore->SetMaxExtractSize(5999);
    EXPECT_THROW(Add(QStringLiteral("NZ"), update), trv::Exception);
    EXPECT_EQ(Tree(FStorePath), beforeTree);
    EXPECT_EQ(Contents(nz), before);

    // The limit stays with the store between calls, so it has to be raised again before the update
    // that should succeed.
    FStore->SetMaxExtractSize(TBasePkgLocalStore::DefaultMaxExtractSize);
    Add(QStringLiteral("NZ"), update);
    // The expected result is the new members plus the one stored file that the update does not
    // hold. The old a.shp and Towns.xml are replaced.
    std::map<QString, QByteArray> after = {{QStringLiteral("shp/kept.shp"), "kept"}};
    for (const ZipMember& m : members)
        after[m.Name] = m.Data;
    EXPECT_EQ(Contents(nz), after);
    EXPECT_EQ(FStore->Open(QStringLiteral("NZ"))->Info().Version, 5);
    EXPECT_FALSE(QFileInfo::exists(FStore->GetUpdatePath(QStringLiteral("NZ"))));
}

// A kill part-way through an update, at each member in turn (the signal of
// a file-size limit at its default, which ends the process at the write; the
// program ignores it), leaves the stored data byte for byte and in use; the
// next update lands whole.
TEST_F(BaseStore, AKillPartWayThroughAnUpdateLeavesTheStoredData)
{
    Add(QStringLiteral("NZ"),
        Zip({{QStringLiteral("Info.xml"), GoodBaseInfo}, {QStringLiteral("shp/a.shp"), "old a"}}));
    const QString nz = FStorePath + QStringLiteral("/NZ");
    const auto before = Contents(nz);
    // Each member larger than those before it, the description (last) too.
    const std::vector<ZipMember> members = {
        {QStringLiteral("shp/a.shp"), QByteArray(100, 'a')},
        {QStringLiteral("names/Towns.xml"), QByteArray(200, 'n')},
        {QStringLiteral("layers/new.layer"), QByteArray(300, 'l')},
        {QStringLiteral("Info.xml"), NewerBaseInfo + "<!--" + QByteArray(400, ' ') + "-->"}};
    const QString update = Zip(members);
    // Each round starts with whatever the previous kill left in the staging folder, so this also
    // covers an update begun on top of an earlier interrupted one.
    for (const ZipMember& killed : members) {
        SCOPED_TRACE(killed.Name.toStdString());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on the same directory through its own copy of the fixture. It leaves by
        // _exit, which runs no destructors, since otherwise it would delete the temporary
        // directory the parent still uses. Exceptions are swallowed so that an update that merely
        // fails ends with status 0 and is told apart from a kill.
        if (child == 0) {
            // The limit applies to each file separately and is 50 bytes short of the chosen
            // member: 50, 150 and 250 for the first three. The members before it are smaller than
            // that and pass, so 100 bytes fit under 150 and 200 under 250. The description is over
            // 400 bytes, which leaves a limit above the 300 of the member before it.
            const rlimit limit{rlim_t(killed.Data.size() - 50), rlim_t(killed.Data.size() - 50)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_DFL);
            try {
                Add(QStringLiteral("NZ"), update);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        // Waiting comes before any look at the disk, so the checks see the state the child left
        // and not one still changing.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
        EXPECT_EQ(Contents(nz), before);
        EXPECT_EQ(FStore->Open(QStringLiteral("NZ"))->Info().Version, 4);
    }
    Add(QStringLiteral("NZ"), update);
    std::map<QString, QByteArray> after;
    for (const ZipMember& m : members)
        after[m.Name] = m.Data;
    EXPECT_EQ(Contents(nz), after);
    // The filter matches anywhere in a relative path, so it finds the staging folder, the name
    // used for setting data aside and anything inside either.
    EXPECT_EQ(Tree(FStorePath).filter(QStringLiteral(".update")), QStringList());
}

// Where the file system cannot exchange two names, an update passes the
// stored set through a third name in three renames. A kill at each step in
// turn leaves a whole set in use, put back when the store is next opened or
// updated, and the next two updates land.
TEST_F(BaseStore, AKillAtEachRenameWhereNamesCannotBeExchanged)
{
    // The hook below compares paths as text, so the store path is resolved first. A temporary
    // directory reached through a link would otherwise never match.
    const QString store = QDir(FStorePath).canonicalPath();
    const QString nz = store + QStringLiteral("/NZ");
    const QString staged = store + QStringLiteral("/.NZ.update");
    const QString aside = staged + QStringLiteral("~");
    // Held for the whole test and inherited by the children, so the updates made by the parent
    // after a kill go without a name exchange as well.
    const sktest::TNoNameExchange noExchange(store);
    using TSet = std::map<QString, QByteArray>;
    // Builds an archive from a set with the description as its last member. The map alone would
    // put "Info.xml" first, because upper case sorts before lower case. A set without a
    // description makes at() throw.
    const auto zipOf = [&](const TSet& Set) {
        std::vector<ZipMember> members;
        for (const auto& [name, data] : Set)
            if (name != QLatin1String("Info.xml"))
                members.push_back({name, data});
        members.push_back({QStringLiteral("Info.xml"), Set.at(QStringLiteral("Info.xml"))});
        return Zip(members);
    };
    const auto info = [](int Version) {
        return QByteArray(GoodBaseInfo).replace("<version>4", "<version>" + QByteArray::number(Version));
    };
    const TSet stored = {{QStringLiteral("Info.xml"), info(4)},
                         {QStringLiteral("shp/a.shp"), "4"},
                         {QStringLiteral("shp/kept.shp"), "kept"}};
    // Each archive carries its own version and its own bytes, so the contents found later tell
    // which updates landed: 5 is the one killed, 6 and 7 follow it.
    const QString killed = zipOf({{QStringLiteral("Info.xml"), info(5)}, {QStringLiteral("shp/a.shp"), "5"}});
    const QString next = zipOf({{QStringLiteral("Info.xml"), info(6)}, {QStringLiteral("shp/a.shp"), "6"}});
    const QString last = zipOf({{QStringLiteral("Info.xml"), info(7)}, {QStringLiteral("names/n.xml"), "7"}});
    // The renames run from the data to the aside name, from staging to the data, and from aside to
    // staging. The first three rows stop just before one of them, the last row just after the
    // third. Until the second rename has happened the stored version 4 is what must come back, and
    // from then on the new version 5 stays.
    const struct
    {
        const char* Name;
        QString From, To;
        bool Done;
        int Version; // in use after the kill
    } steps[] = {
        {"before the stored set goes aside", nz, aside, false, 4},
        {"with the stored set aside and no folder", staged, nz, false, 4},
        {"with the new set in place and the old aside", aside, staged, false, 5},
        {"after the three renames", aside, staged, true, 5},
    };
    for (const auto& step : steps) {
        // Recovery has two ways in, and both are tried after each kill: building a new store on
        // the folder, or simply updating through the store that already exists.
        for (const bool reopen : {true, false}) {
            SCOPED_TRACE(std::string(step.Name) + (reopen ? ", the store opened" : ", the store updated"));
            // Each round starts from an empty root. The folder is made again here because the
            // store object built in SetUp is kept and its constructor does not run a second time.
            ASSERT_TRUE(QDir(store).removeRecursively() && QDir().mkpath(store));
            Add(QStringLiteral("NZ"), zipOf(stored));
            ASSERT_EQ(Contents(nz), stored);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Stops the child at exactly one rename. SIGKILL cannot be caught, so no cleanup
                // code runs. If no rename matches the step, the child exits normally and the
                // signal check in the parent fails, so a step that is never reached does not pass
                // unnoticed.
                const sktest::TNoNameExchange killAtStep(
                    store, [&](const QString& From, const QString& To, bool Done) {
                        if (From == step.From && To == step.To && Done == step.Done)
                            ::kill(::getpid(), SIGKILL);
                    });
                try {
                    Add(QStringLiteral("NZ"), killed);
                } catch (...) {
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            if (reopen) {
                // Nothing but the constructor has run when the contents are read, so it alone must
                // have put a whole set back in place.
                const TBasePkgLocalStore opened(FStorePath);
                // Version 5 still includes shp/kept.shp, since an update carries over stored files
                // that its archive does not hold.
                TSet inUse = stored;
                if (step.Version == 5) {
                    inUse[QStringLiteral("Info.xml")] = info(5);
                    inUse[QStringLiteral("shp/a.shp")] = "5";
                }
                EXPECT_EQ(Contents(nz), inUse);
                EXPECT_EQ(opened.Open(QStringLiteral("NZ"))->Info().Version, step.Version);
            }
            Add(QStringLiteral("NZ"), next);
            EXPECT_EQ(Contents(nz), (TSet{{QStringLiteral("Info.xml"), info(6)},
                                          {QStringLiteral("shp/a.shp"), "6"},
                                          {QStringLiteral("shp/kept.shp"), "kept"}}));
            // This archive has no a.shp, so the "6" from the update before must survive. The
            // contents are read from the store root, which makes any stray file beside NZ show up
            // as an extra key.
            Add(QStringLiteral("NZ"), last);
            EXPECT_EQ(Contents(store), (TSet{{QStringLiteral("NZ/Info.xml"), info(7)},
                                             {QStringLiteral("NZ/names/n.xml"), "7"},
                                             {QStringLiteral("NZ/shp/a.shp"), "6"},
                                             {QStringLiteral("NZ/shp/kept.shp"), "kept"}}));
            EXPECT_EQ(FStore->Open(QStringLiteral("NZ"))->Info().Version, 7);
            EXPECT_EQ(Tree(store).filter(QStringLiteral(".update")), QStringList());
        }
    }
}

// What an update ended by a kill left beside the data does not pass into
// the next update, and Clear takes it with the data.
TEST_F(BaseStore, WhatAKilledUpdateLeftIsNotTakenForData)
{
    Add(QStringLiteral("NZ"),
        Zip({{QStringLiteral("Info.xml"), GoodBaseInfo}, {QStringLiteral("shp/a.shp"), "1"}}));
    const QString left = FStore->GetUpdatePath(QStringLiteral("NZ"));
    // Imitates a half-written update. One file is unknown to both the stored data and the next
    // archive, the other shares its name with a stored file that the next archive does not bring.
    // The first must vanish, and the second must come out as the stored "1", not as "half".
    WriteStoreFile(left + QStringLiteral("/shp/half.shp"), "half");
    WriteStoreFile(left + QStringLiteral("/shp/a.shp"), "half");
    Add(QStringLiteral("NZ"),
        Zip({{QStringLiteral("names/n.xml"), "<n/>"}, {QStringLiteral("Info.xml"), NewerBaseInfo}}));
    EXPECT_EQ(Contents(FStorePath),
              (std::map<QString, QByteArray>{{QStringLiteral("NZ/Info.xml"), NewerBaseInfo},
                                             {QStringLiteral("NZ/names/n.xml"), "<n/>"},
                                             {QStringLiteral("NZ/shp/a.shp"), "1"}}));

    WriteStoreFile(left + QStringLiteral("/shp/half.shp"), "half");
    // With "~" added this is the name under which a stored set is put aside during the renames, so
    // Clear has to remove both leftovers along with NZ.
    WriteStoreFile(left + QStringLiteral("~/shp/a.shp"), "1");
    FStore->Clear();
    EXPECT_EQ(Tree(FStorePath), QStringList());
}

TEST_F(BaseStore, ANewerArchiveKeepsFilesItNoLongerHolds)
{
    Add(QStringLiteral("NZ"), Zip({{QStringLiteral("Info.xml"), GoodBaseInfo},
                                   {QStringLiteral("shp/a.shp"), "1"},
                                   {QStringLiteral("shp/b.shp"), "1"}}));
    Add(QStringLiteral("NZ"),
        Zip({{QStringLiteral("shp/a.shp"), "2"},
             {QStringLiteral("Info.xml"), QByteArray(GoodBaseInfo).replace("<version>4", "<version>5")}}));
    // The file held by both archives takes the newer bytes, and b.shp, which only the first one
    // holds, stays as it was.
    EXPECT_EQ(ReadAll(FStorePath + QStringLiteral("/NZ/shp/a.shp")), QByteArray("2"));
    EXPECT_EQ(ReadAll(FStorePath + QStringLiteral("/NZ/shp/b.shp")), QByteArray("1"));
    EXPECT_EQ(FStore->GetInfo(QStringLiteral("NZ"))->Version, 5);
}

// The stored description goes only when the archive brings a new one,
// whatever the case of its name; it is stored under its usual name.
TEST_F(BaseStore, TheDescriptionIsReplacedOnlyByANewOne)
{
    const QByteArray newer = QByteArray(GoodBaseInfo).replace("<version>4", "<version>5");
    struct TCase
    {
        const char* Name;
        std::vector<ZipMember> Members;
        int Version;
    };
    const std::vector<TCase> cases = {
        {"no description", {{QStringLiteral("shp/a.shp"), "2"}}, 4},
        {"upper-case name", {{QStringLiteral("INFO.XML"), newer}, {QStringLiteral("shp/a.shp"), "2"}}, 5},
        {"usual name", {{QStringLiteral("shp/a.shp"), "2"}, {QStringLiteral("Info.xml"), newer}}, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The position in the vector makes the codes C0, C1 and C2, so every case has a country
        // folder of its own. This relies on the loop variable being a reference into the vector.
        const QString code = QStringLiteral("C%1").arg(&c - cases.data());
        Add(code, Zip({{QStringLiteral("Info.xml"), GoodBaseInfo}, {QStringLiteral("shp/a.shp"), "1"}}));
        Add(code, Zip(c.Members));
        EXPECT_TRUE(FStore->HasData(code));
        EXPECT_EQ(ReadAll(FStorePath + "/" + code + "/shp/a.shp"), QByteArray("2"));
        EXPECT_EQ(FStore->GetInfo(code)->Version, c.Version);
        // An exact list shows that "INFO.XML" replaced the stored description and did not end up
        // beside it as a second file.
        EXPECT_EQ(Tree(FStorePath + "/" + code), QStringList({"Info.xml", "shp", "shp/a.shp"}));
    }
}

TEST_F(BaseStore, CountryCodesThatLeaveTheStoreAreRefused)
{
    const QString zipName = Zip({{QStringLiteral("Info.xml"), GoodBaseInfo}});
    // Covers climbing, either kind of separator and an absolute path. The empty code and "." are
    // refused as well, because they would name the store folder itself instead of one inside it.
    for (const char* code : {"..", "../NZ", "a/b", "a\\b", "", "/tmp", "."}) {
        const QString c = QString::fromLatin1(code);
        EXPECT_THROW(FStore->GetPath(c), EUnsafeName) << code;
        EXPECT_THROW(FStore->HasData(c), EUnsafeName) << code;
        EXPECT_THROW(Add(c, zipName), EUnsafeName) << code;
    }
    // No refused call has created a folder, neither in the store nor beside it.
    EXPECT_EQ(Tree(FTmp.path()), (QStringList{QStringLiteral("archive0.zip"), QStringLiteral("store")}));
}

TEST_F(BaseStore, ArgumentChecks)
{
    try {
        // The message of the exception is just the name of the argument at fault. An empty path is
        // refused by the constructor.
        TBasePkgLocalStore store(QString{});
        FAIL();
    } catch (const trv::EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Path"));
    }
    try {
        FStore->AddData(QStringLiteral("NZ"), nullptr);
        FAIL();
    } catch (const trv::EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ZipFile"));
    }
    // The constructor creates the folder together with the missing ones above it.
    EXPECT_TRUE(QFileInfo(TBasePkgLocalStore(FTmp.filePath(QStringLiteral("a/b/c"))).Path()).isDir());
}

TEST_F(BaseStore, FolderWithoutInfo)
{
    // A country folder without Info.xml counts as having no data, the same as a country with no
    // folder. HasData reports this quietly, while GetInfo and Open throw.
    ASSERT_TRUE(QDir().mkpath(FStorePath + QStringLiteral("/AU/shp")));
    EXPECT_FALSE(FStore->HasData(QStringLiteral("AU")));
    EXPECT_FALSE(FStore->HasData(QStringLiteral("FJ")));
    try {
        FStore->GetInfo(QStringLiteral("AU"));
        FAIL();
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No data available"));
    }
    EXPECT_THROW(FStore->Open(QStringLiteral("AU")), trv::Exception);
}

TEST_F(BaseStore, InfoFailures)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // The cases are a root name in the wrong case, a version that is not a whole number, a date in
    // month 13, and a missing version node.
    for (const Case& c :
         {Case{"<basepkg><code>NZ</code><version>1</version><date>20130101</date></basepkg>",
               "Root node name is invalid"},
          Case{"<basePkg><code>NZ</code><version>3.1</version><date>20130101</date></basePkg>",
               "One or more values is invalid"},
          Case{"<basePkg><code>NZ</code><version>3</version><date>2013-13-01</date></basePkg>",
               "One or more values is invalid"},
          Case{"<basePkg><code>NZ</code><date>20130101</date></basePkg>",
               "One or more required nodes is missing"}}) {
        TBasePkgInfo info;
        // Set beforehand so that the check after the failed Parse shows the old value being
        // cleared and not merely left at its default.
        info.CountryCode = QStringLiteral("old");
        try {
            info.Parse(QString::fromLatin1(c.xml));
            ADD_FAILURE() << c.xml;
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message)) << c.xml;
        }
        EXPECT_TRUE(info.CountryCode.isEmpty()) << c.xml;
        EXPECT_EQ(info.Version, 0) << c.xml;
    }
}

TEST_F(BaseStore, ListsOnlyTheRightExtensions)
{
    const QString nz = FStorePath + QStringLiteral("/NZ");
    // The files are placed by hand because the listing is what matters here: extensions in upper
    // case, a wrong extension, a file one folder deeper and a folder named like a layer.
    WriteStoreFile(nz + QStringLiteral("/Info.xml"), GoodBaseInfo);
    WriteStoreFile(nz + QStringLiteral("/names/Towns.SHP"), "s");
    WriteStoreFile(nz + QStringLiteral("/names/towns.dbf"), "d");
    WriteStoreFile(nz + QStringLiteral("/names/Capitals.xml"), "<x/>");
    WriteStoreFile(nz + QStringLiteral("/names/deeper/Other.xml"), "<x/>");
    WriteStoreFile(nz + QStringLiteral("/layers/a.LAYER"), "<l/>");
    ASSERT_TRUE(QDir().mkpath(nz + QStringLiteral("/layers/dir.layer")));
    auto pkg = FStore->Open(QStringLiteral("NZ"));
    // Extensions match in any case and the result is sorted. The .dbf file, the file in
    // names/deeper and the folder dir.layer are left out.
    EXPECT_EQ(pkg->PlaceNameLayers(), (QStringList{nz + QStringLiteral("/names/Capitals.xml"),
                                                   nz + QStringLiteral("/names/Towns.SHP")}));
    EXPECT_EQ(pkg->DataLayers(), (QStringList{nz + QStringLiteral("/layers/a.LAYER")}));
    EXPECT_FALSE(pkg->HasShapeFiles());
    EXPECT_FALSE(pkg->HasHistorical());
    // The path is formed even though the file does not exist, so callers have to ask HasHistorical
    // first.
    EXPECT_EQ(pkg->HistoricalFileName(), nz + QStringLiteral("/clm.skpkg"));
    // The argument is the layer name without its extension, so "towns.shp" finds nothing although
    // Towns.SHP exists. A failed lookup also empties the output string, so no earlier value
    // remains in it.
    QString found = QStringLiteral("stale");
    EXPECT_FALSE(pkg->GetPlaceNameLayer(QStringLiteral("towns.shp"), found));
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(BaseStore, ClearRemovesOnlyCountryFolders)
{
    const QString outside = FTmp.filePath(QStringLiteral("outside"));
    WriteStoreFile(outside + QStringLiteral("/INFO.XML"), "keep");
    WriteStoreFile(FStorePath + QStringLiteral("/NZ/Info.xml"), GoodBaseInfo);
    WriteStoreFile(FStorePath + QStringLiteral("/NZ/shp/a.shp"), "s");
    WriteStoreFile(FStorePath + QStringLiteral("/AU/info.XML"), GoodBaseInfo);
    WriteStoreFile(FStorePath + QStringLiteral("/tmp/other.txt"), "t");
    WriteStoreFile(FStorePath + QStringLiteral("/loose.txt"), "l");
    // The folder behind the link holds a description and would pass for a country folder if the
    // link were followed. Both the link and its target must outlive Clear.
    ASSERT_TRUE(QFile::link(outside, FStorePath + QStringLiteral("/linked")));
    FStore->Clear();
    // What makes a folder a country folder is a description in it, whatever the case of its name:
    // AU with "info.XML" goes, tmp without one stays, and so does the loose file.
    EXPECT_EQ(Tree(FStorePath), (QStringList{QStringLiteral("linked"), QStringLiteral("loose.txt"),
                                             QStringLiteral("tmp"), QStringLiteral("tmp/other.txt")}));
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/INFO.XML")), QByteArray("keep"));
}

TEST(LayerInfo, ReadsTheDescription)
{
    struct Case
    {
        const char* xml;
        const char *title, *source, *type, *data;
    };
    // The name of the root element does not matter, and an attribute or legend that is absent
    // reads as an empty string.
    for (const Case& c :
         {Case{"<layer title=\"Elevation\" source=\"e.img\"><legend type=\"basic\">k</legend></layer>",
               "Elevation", "e.img", "basic", "k"},
          Case{"<Anything title=\"T\" source=\"s\"><legend type=\"classes\">d</legend></Anything>", "T", "s",
               "classes", "d"},
          Case{"<layer source=\"s\"><legend>only text</legend></layer>", "", "s", "", "only text"},
          Case{"<layer title=\"x\"/>", "x", "", "", ""}}) {
        auto info = TLayerInfoFactory::GetObject(QString::fromLatin1(c.xml));
        EXPECT_EQ(info->GetTitle(), QString::fromLatin1(c.title)) << c.xml;
        EXPECT_EQ(info->GetSource(), QString::fromLatin1(c.source)) << c.xml;
        EXPECT_EQ(info->GetLegendType(), QString::fromLatin1(c.type)) << c.xml;
        EXPECT_EQ(info->GetLegendData(), QString::fromLatin1(c.data)) << c.xml;
    }
    auto info = TLayerInfoFactory::GetObject();
    EXPECT_TRUE(info->GetTitle().isEmpty());
    // The second document has only a title, so source, legend type and legend data must turn empty
    // rather than keep 2, 3 and 4.
    info->Load(QStringLiteral("<a title=\"1\" source=\"2\"><legend type=\"3\">4</legend></a>"));
    info->Load(QStringLiteral("<b title=\"5\"/>"));
    EXPECT_EQ(info->GetTitle(), QStringLiteral("5"));
    EXPECT_TRUE(info->GetSource().isEmpty() && info->GetLegendType().isEmpty() &&
                info->GetLegendData().isEmpty())
        << "a second load overwrites every value";
    EXPECT_THROW(info->Load(QStringLiteral("<a")), trv::Exception);
    EXPECT_THROW(TLayerInfoFactory::LoadObject(QStringLiteral("/nonexistent/x.layer")), trv::Exception);
}

} // namespace
