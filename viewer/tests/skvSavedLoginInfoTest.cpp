/*
 * Checks two on-disk stores: the enciphered sign-in record and the folder of downloaded packages.
 * The sign-in tests write through one object, then read back through another object or straight
 * from the file bytes, so that the format on disk is tested and not just the fields in memory. The
 * cache tests fix the file names, the clearing and removing of packages, and the refusal of names
 * that would lead outside the folder. Tests work below the test user's home or a temporary folder,
 * and those that need a clean start remove their own folder first.
 */
#include "skvSavedLoginInfo.h"
#include "TestSupport.h"
#include "skSafePath.h"
#include "skvBasePkgLocalStore.h"
#include "skvPackageDownloadCache.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace skv;

namespace {

// Sixteen bytes, the key size of AES-128. The openssl check reads exactly 16 bytes from this
// array, so a shorter key would make it read past the end.
const trv::TByteArray Key{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// A file that cannot be opened gives an empty array, the same as an empty file; callers notice
// through their checks on size or content.
QByteArray ReadLoginBytes(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed open ends this helper but not the calling
// test. The parent folder must already exist, and the data is flushed when the QFile goes out of
// scope.
void WriteLoginBytes(const QString& FileName, const QByteArray& Data)
{
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Data);
}

class SavedLoginInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test's name is part of the path, so tests of this fixture do not see each
        // other's files.
        FDir = trvtest::UserHome() + QStringLiteral("/signin-") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is removed and not made again: Save() has to create it, which is what lets
        // the first test check the folder's mode.
        QDir(FDir).removeRecursively();
        FFile = FDir + QStringLiteral("/sinfo.dat");
    }
    QString FDir;
    QString FFile;
};

} // namespace

TEST_F(SavedLoginInfo, ReadsBackAndTheOpensslCommandDeciphersIt)
{
    TSavedLoginInfo info(Key, FFile);
    EXPECT_FALSE(info.Exists());
    info.SetUsername(QStringLiteral("jörg@example.com"));
    info.SetPassword(QStringLiteral("pa55 wörd"));
    info.Save();
    ASSERT_TRUE(info.Exists());
    EXPECT_EQ(trvtest::ModeOf(FFile), 0600u);
    EXPECT_EQ(trvtest::ModeOf(FDir), 0700u);

    // A second object with the same key has nothing in memory, so what it returns must have come
    // from the file.
    TSavedLoginInfo back(Key, FFile);
    back.Load();
    EXPECT_EQ(back.Username(), QStringLiteral("jörg@example.com"));
    EXPECT_EQ(back.Password(), QStringLiteral("pa55 wörd"));

    // The file is the vector, then plain AES-128-CBC with zero padding.
    const QByteArray file = ReadLoginBytes(FFile);
    ASSERT_GT(file.size(), 16);
    // The ö takes two bytes in UTF-8, so the record is 8 + 17 + 10 = 35 bytes and needs at least
    // 48 once padded to whole blocks.
    ASSERT_EQ((file.size() - 16) % 16, 0);
    // Needs the openssl program on the path. With -nopad it leaves the trailing zeros in place; by
    // default it would expect its own padding scheme and reject them.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-128-cbc"),
                   QStringLiteral("-nopad"), QStringLiteral("-K"),
                   QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(Key.data()), 16).toHex()),
                   QStringLiteral("-iv"), QString::fromLatin1(file.left(16).toHex())});
    ASSERT_TRUE(openssl.waitForStarted(int(trvtest::HangLimit.count())));
    openssl.write(file.mid(16));
    // Signals end of input. Without it openssl would go on waiting for more data and
    // waitForFinished() would time out.
    openssl.closeWriteChannel();
    ASSERT_TRUE(openssl.waitForFinished(int(trvtest::HangLimit.count())));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
    const QByteArray plain = openssl.readAllStandardOutput();
    const QByteArray user = QStringLiteral("jörg@example.com").toUtf8();
    const QByteArray password = QStringLiteral("pa55 wörd").toUtf8();
    ASSERT_EQ(plain.size(), file.size() - 16);
    // The record starts with two little-endian 32-bit lengths, counted in UTF-8 bytes and not
    // characters: 17 for the name, then 10 for the password. The two texts follow without a
    // separator, from offset 8.
    EXPECT_EQ(qFromLittleEndian<qint32>(plain.constData()), user.size());
    EXPECT_EQ(qFromLittleEndian<qint32>(plain.constData() + 4), password.size());
    EXPECT_EQ(plain.mid(8, user.size()), user);
    EXPECT_EQ(plain.mid(8 + user.size(), password.size()), password);
    EXPECT_EQ(plain.mid(8 + user.size() + password.size()),
              QByteArray(plain.size() - 8 - user.size() - password.size(), '\0'));
}

TEST_F(SavedLoginInfo, EachSaveTakesANewVector)
{
    TSavedLoginInfo info(Key, FFile);
    info.SetUsername(QStringLiteral("a"));
    info.SetPassword(QStringLiteral("b"));
    info.Save();
    const QByteArray first = ReadLoginBytes(FFile);
    // Nothing changed between the two saves, so a reused vector would give an identical file.
    info.Save();
    const QByteArray second = ReadLoginBytes(FFile);
    EXPECT_NE(first.left(16), second.left(16));
    EXPECT_NE(first, second);
    info.Load();
    EXPECT_EQ(info.Username(), QStringLiteral("a"));
    EXPECT_EQ(info.Password(), QStringLiteral("b"));
}

TEST_F(SavedLoginInfo, EmptyFieldsMakeA32ByteFile)
{
    TSavedLoginInfo info(Key, FFile);
    info.Save();
    // 16 bytes of vector plus one block: the two zero lengths take 8 bytes and padding fills the
    // other 8.
    EXPECT_EQ(ReadLoginBytes(FFile).size(), 32);
    // Load() must overwrite what is in memory, even when the stored fields are empty.
    info.SetUsername(QStringLiteral("left over"));
    info.Load();
    EXPECT_EQ(info.Username(), QString());
    EXPECT_EQ(info.Password(), QString());
}

TEST_F(SavedLoginInfo, UnreadableFilesReadAsNoSignIn)
{
    TSavedLoginInfo writer(Key, FFile);
    writer.SetUsername(QString(101, u'u')); // 101 UTF-8 bytes: written, but not read back
    writer.SetPassword(QStringLiteral("p"));
    writer.Save();
    const QByteArray tooLong = ReadLoginBytes(FFile);
    writer.SetUsername(QStringLiteral("user"));
    writer.Save();
    const QByteArray good = ReadLoginBytes(FFile);

    struct Case
    {
        const char* What;
        QByteArray Data;
        trv::TByteArray Key;
    };
    // Changes the first byte from 0x10 to 0xEF. Deciphering with a wrong key does not fail by
    // itself when the padding is plain zeros, so the reader has to reject the record by its
    // contents.
    trv::TByteArray otherKey = Key;
    otherKey[0] ^= 0xFF;
    const std::vector<Case> cases{
        {"name of 101 bytes", tooLong, Key},
        {"exactly 16 bytes", good.left(16), Key},
        {"empty", QByteArray(), Key},
        {"another key", good, otherKey},
        {"truncated record", good.left(16 + 4), Key},
        {"random bytes", QByteArray(48, '\x5A'), Key},
    };
    for (const Case& c : cases) {
        // The folder is there because the writer saved into it above; this helper would not create
        // it.
        WriteLoginBytes(FFile, c.Data);
        TSavedLoginInfo info(c.Key, FFile);
        // Stale values show that a rejected file clears both fields instead of leaving the earlier
        // sign-in in place.
        info.SetUsername(QStringLiteral("stale"));
        info.SetPassword(QStringLiteral("stale"));
        info.Load();
        EXPECT_EQ(info.Username(), QString()) << c.What;
        EXPECT_EQ(info.Password(), QString()) << c.What;
    }
}

TEST_F(SavedLoginInfo, DeleteEmptiesAndRemoves)
{
    TSavedLoginInfo info(Key, FFile);
    info.SetUsername(QStringLiteral("u"));
    info.SetPassword(QStringLiteral("p"));
    info.Save();
    // Clears the fields in memory as well as the file, so the same object cannot go on offering
    // the old sign-in.
    info.Delete();
    EXPECT_FALSE(info.Exists());
    EXPECT_EQ(info.Username(), QString());
    EXPECT_EQ(info.Password(), QString());
    info.Delete(); // no file: nothing to report
}

TEST_F(SavedLoginInfo, AFailedWriteNamesTheFile)
{
    // A folder standing where the file belongs cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(FFile));
    TSavedLoginInfo info(Key, FFile);
    info.SetUsername(QStringLiteral("u"));
    const QString msg = trvtest::MessageOf([&] { info.Save(); });
    // Compares just the start of the message, up to the file name; the reason that follows is left
    // open.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Cannot create file \"") + FFile + QStringLiteral("\". ")))
        << qPrintable(msg);
}

TEST(PackageDownloadCache, NamesSavesAndClears)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/cache-test/DownloadCache");
    QDir(dir).removeRecursively();
    TPackageDownloadCache cache(dir);
    // The constructor makes the folder, before anything is saved.
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_EQ(cache.GetFileName(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QStringLiteral("3")),
              dir + QStringLiteral("/_ci_NZ_E1.201805_3.cachedskpkg"));
    EXPECT_FALSE(cache.Exists(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QStringLiteral("3")));

    const trv::TByteArray data{'P', 'K', 3, 4, 0, 1};
    const QString name =
        cache.Save(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QStringLiteral("3"), data);
    EXPECT_EQ(name, dir + QStringLiteral("/_ci_NZ_E1.201805_3.cachedskpkg"));
    EXPECT_TRUE(cache.Exists(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QStringLiteral("3")));
    EXPECT_FALSE(cache.Exists(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QStringLiteral("2")));
    // The length 6 is given because the data holds a zero byte; without it the array would end
    // after the first four bytes.
    EXPECT_EQ(ReadLoginBytes(name), QByteArray("PK\x03\x04\x00\x01", 6));
    // Only the finished file is in the folder: no temporary copy stays.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("_ci_NZ_E1.201805_3.cachedskpkg")});

    // One package goes, the others stay; a package already gone is no error.
    const QString other =
        cache.Save(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QStringLiteral("2"), data);
    cache.Remove(name);
    EXPECT_FALSE(cache.Exists(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QStringLiteral("3")));
    EXPECT_TRUE(QFile::exists(other));
    cache.Remove(name);

    // A file the cache did not name must survive Clear(), while the two packages still in the
    // folder go.
    WriteLoginBytes(dir + QStringLiteral("/keep.txt"), "x");
    cache.Save(QStringLiteral("AU"), QStringLiteral("E2.201806"), QStringLiteral("1"), data);
    cache.Clear();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.txt")});
}

TEST(PackageDownloadCache, RefusesNamesThatLeaveTheFolder)
{
    TPackageDownloadCache cache(trvtest::UserHome() + QStringLiteral("/cache-test2"));
    // An empty code is refused here, whereas an empty service level is accepted and gives a name
    // ending in "_.cachedskpkg".
    for (const char* code : {"../NZ", "a/b", "", ".."})
        EXPECT_THROW(
            cache.GetFileName(QString::fromLatin1(code), QStringLiteral("E1.201805"), QStringLiteral("3")),
            sk::EUnsafeName)
            << code;
    // Save() must apply the same check as GetFileName(), since it builds its path from the same
    // parts.
    EXPECT_THROW(cache.Save(QStringLiteral("NZ"), QStringLiteral("../../x"), QStringLiteral("3"), {}),
                 sk::EUnsafeName);
    // Removing deletes only what lies in the cache folder.
    const QString outside = trvtest::UserHome() + QStringLiteral("/not-cached.skpkg");
    // The file has to exist, so that finding it afterwards proves that Remove() refused before
    // deleting.
    WriteLoginBytes(outside, "x");
    EXPECT_EQ(trvtest::MessageOf<trv::EArgumentException>([&] { cache.Remove(outside); }),
              QStringLiteral("\"%1\" is not in the download cache \"%2\"").arg(outside, cache.CacheDir()));
    EXPECT_TRUE(QFile::exists(outside));
    // The service level is text from the service too.
    for (const char* level : {"../gold", "a/b", "..", "gold\n"})
        EXPECT_THROW(
            cache.GetFileName(QStringLiteral("NZ"), QStringLiteral("E1.201805"), QString::fromLatin1(level)),
            sk::EUnsafeName)
            << level;
}

// Each service level has a file of its own, by the level's text: a user whose
// level changed is never given the package of the old one.
TEST(PackageDownloadCache, EveryServiceLevelNamesItsOwnFile)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/cache-levels");
    QDir(dir).removeRecursively();
    TPackageDownloadCache cache(dir);
    const struct
    {
        const char* Level;
        const char* File;
    } cases[] = {{"gold", "_ci_NZ_E1.201805_gold.cachedskpkg"},
                 {"silver", "_ci_NZ_E1.201805_silver.cachedskpkg"},
                 {"3", "_ci_NZ_E1.201805_3.cachedskpkg"},
                 {"", "_ci_NZ_E1.201805_.cachedskpkg"}};
    // The files of earlier rounds stay in place, so each Exists() check also proves that a level
    // does not match another level's package.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        const QString level = QString::fromLatin1(c.Level);
        EXPECT_FALSE(cache.Exists(QStringLiteral("NZ"), QStringLiteral("E1.201805"), level))
            << "no other level's file";
        const trv::TByteArray data{'P', 'K'};
        EXPECT_EQ(cache.Save(QStringLiteral("NZ"), QStringLiteral("E1.201805"), level, data),
                  dir + QLatin1Char('/') + QLatin1String(c.File));
        EXPECT_TRUE(cache.Exists(QStringLiteral("NZ"), QStringLiteral("E1.201805"), level));
    }
    // Four levels must leave four files; two levels sharing a name would leave fewer.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(std::size(cases)));
}

TEST(PackageDownloadCache, DefaultsToThePrivateFolder)
{
    TPackageDownloadCache cache;
    EXPECT_TRUE(cache.CacheDir().endsWith(QStringLiteral("/Trevalonics/Skyrandel Viewer/DownloadCache")));
    EXPECT_TRUE(QDir(cache.CacheDir()).exists());
    // The parent of the cache folder is checked, as it is the one that closes the whole tree to
    // other users.
    EXPECT_EQ(trvtest::ModeOf(cache.CacheDir() + QStringLiteral("/..")), 0700u);
}

// A store whose folder cannot be made (here under a regular file, which
// refuses even the superuser) names the folder and the system's reason.
TEST(PackageDownloadCache, AFolderThatCannotBeMadeSaysWhy)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString blocker = tmp.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        const char* Name;
        // Wraps each constructor so that one loop can test both stores. The object is dropped at
        // once, as the constructor itself must throw.
        std::function<void(const QString&)> Make;
    } stores[] = {
        {"the download cache", [](const QString& Dir) { TPackageDownloadCache cache(Dir); }},
        {"the base-data store", [](const QString& Dir) { sk::TBasePkgLocalStore store(Dir); }},
    };
    for (const auto& s : stores) {
        SCOPED_TRACE(s.Name);
        // The path runs through a regular file, as in "blocker/the download cache", so the system
        // answers "Not a directory".
        const QString dir = blocker + QStringLiteral("/") + QLatin1String(s.Name);
        EXPECT_EQ(trvtest::MessageOf<trv::EInOutError>([&] { s.Make(dir); }),
                  QStringLiteral("Cannot create the folder \"%1\". Not a directory").arg(dir));
    }
}
