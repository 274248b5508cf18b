#include "trvUnreadFileKeeper.h"

#include "FileModeScope.h"
#include "SaveSteps.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace trv;

namespace {

class UnreadFileKeeperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = trvtest::UserHome() + QStringLiteral("/keeper");
        QDir(Dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir));
    }
    void TearDown() override
    {
        QFile::setPermissions(Dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(Dir).removeRecursively();
    }

    QString File() const { return Dir + QStringLiteral("/Settings.xml"); }
    QString Backup(const char* Suffix = "") const
    {
        return Dir + QStringLiteral("/Settings-backup%1.xml").arg(QLatin1String(Suffix));
    }
    static void Write(const QString& Name, const QByteArray& Bytes, QFile::Permissions Mode)
    {
        // A file left read-only before takes no write; one made anew does.
        QFile::remove(Name);
        QFile f(Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
        f.close();
        ASSERT_TRUE(QFile::setPermissions(Name, Mode));
    }
    static QByteArray Read(const QString& Name)
    {
        QFile f(Name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static unsigned Mode(const QString& Name)
    {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(Name).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    }

    QString Dir;
};

constexpr QFile::Permissions OwnerRW = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// Whatever the old file's mode, its copy is its owner's alone, byte for
// byte; a file larger than one read of the copy loop comes over whole.
TEST_F(UnreadFileKeeperTest, TheCopyIsTheOwnersAloneWhateverTheFilesMode)
{
    QByteArray large;
    for (int i = 0; i < 50000; ++i)
        large += QByteArray::number(i) + ' ';
    const struct
    {
        const char* Why;
        QFile::Permissions Mode;
        QByteArray Bytes;
    } cases[] = {
        {"readable by all (0644)", OwnerRW | QFile::ReadGroup | QFile::ReadOther,
         "<p><password>x</password>"},
        {"writable by all (0666)",
         OwnerRW | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther, "<p/"},
        {"read-only for all (0444)", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, large},
        {"the owner's already (0600)", OwnerRW, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        QFile::remove(Backup());
        Write(File(), c.Bytes, c.Mode);
        EXPECT_EQ(TUnreadFileKeeper::KeepCopy(File()), Backup());
        EXPECT_EQ(Read(Backup()), c.Bytes);
        EXPECT_EQ(Mode(Backup()), 0600u);
        EXPECT_EQ(Read(File()), c.Bytes);
    }
}

// A name taken by a link to nowhere is passed over: nothing is written
// where the link points.
TEST_F(UnreadFileKeeperTest, ALinkAtTheBackupNameIsNotWrittenThrough)
{
    const QString target = Dir + QStringLiteral("/elsewhere.xml");
    ASSERT_TRUE(QFile::link(target, Backup()));
    Write(File(), "<settings", OwnerRW);
    EXPECT_EQ(TUnreadFileKeeper::FreeBackupName(File()), Backup("-2"));
    EXPECT_EQ(TUnreadFileKeeper::KeepCopy(File()), Backup("-2"));
    EXPECT_EQ(Read(Backup("-2")), "<settings");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(Backup()).isSymLink());
}

// A link put at the backup's name once it is chosen, to nowhere or to a
// file of the user's, is not written through: the copy fails and says why,
// the file stays unreplaced, and the link and what it leads to stay as
// they were.
TEST_F(UnreadFileKeeperTest, ALinkPlantedAtTheChosenNameIsNotWrittenThrough)
{
    const QString target = Dir + QStringLiteral("/elsewhere.xml");
    for (const bool targetThere : {false, true}) {
        SCOPED_TRACE(targetThere ? "a link to a file" : "a link to nowhere");
        QFile::remove(target);
        QFile::remove(Backup());
        if (targetThere)
            Write(target, "mine", OwnerRW);
        Write(File(), "<settings", OwnerRW);
        const auto plant = [&](const QString& Chosen) {
            ASSERT_EQ(Chosen, Backup());
            ASSERT_TRUE(QFile::remove(Chosen));
            ASSERT_TRUE(QFile::link(target, Chosen));
        };
        EXPECT_EQ(
            trvtest::MessageOf<EFCreateError>([&] { TUnreadFileKeeper::KeepCopy(File(), plant); }),
            QStringLiteral("Cannot keep a copy of \"%1\" as \"%2\" (something else took its name while it "
                           "was written), so it was not replaced.")
                .arg(File(), Backup()));
        EXPECT_EQ(Read(target), targetThere ? QByteArray("mine") : QByteArray("<missing>"));
        EXPECT_TRUE(QFileInfo(Backup()).isSymLink());
        EXPECT_EQ(Read(File()), "<settings");
    }
}

// The copy is on the disk with its name before the file is replaced: its
// bytes are synced, then the folder that holds its name.
TEST_F(UnreadFileKeeperTest, TheCopyAndItsNameAreOnTheDisk)
{
    Write(File(), "<settings", OwnerRW);
    coretest::TSaveSteps steps;
    EXPECT_EQ(TUnreadFileKeeper::KeepCopy(File()), Backup());
    EXPECT_EQ(steps.Steps(),
              QStringList({QStringLiteral("sync a file"),
                           QStringLiteral("sync the folder %1").arg(QFileInfo(Dir).canonicalFilePath())}));
    EXPECT_EQ(Read(Backup()), "<settings");
}

// A copy that cannot be made stops the save before the file is replaced, and
// says which copy of which file failed, and why; nothing is left of it.
TEST_F(UnreadFileKeeperTest, ACopyThatCannotBeMadeStopsTheSaveAndSaysWhy)
{
    const struct
    {
        const char* Why;
        QFile::Permissions FileMode;
        QFile::Permissions DirMode;
    } cases[] = {
        {"the file cannot be read", QFile::WriteOwner, OwnerRW | QFile::ExeOwner},
        {"the folder cannot be written", OwnerRW, QFile::ReadOwner | QFile::ExeOwner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Write(File(), "<settings", c.FileMode);
        ASSERT_TRUE(QFile::setPermissions(Dir, c.DirMode));
        TUnreadFileKeeper keeper(QStringLiteral("settings"), QStringLiteral("Settings"));
        keeper.SetUnread(File(), QStringLiteral("not XML"));
        bool written = false;
        QString error;
        {
            const trvtest::TFileModeScope modesBind;
            ASSERT_TRUE(modesBind.Active()) << modesBind.Error().toStdString();
            error = trvtest::MessageOf<EFCreateError>([&] { keeper.Save(File(), [&] { written = true; }); });
        }
        ASSERT_TRUE(QFile::setPermissions(Dir, OwnerRW | QFile::ExeOwner));
        ASSERT_TRUE(QFile::setPermissions(File(), OwnerRW));
        EXPECT_EQ(error, QStringLiteral("Cannot keep a copy of \"%1\" as \"%2\" (Permission denied), so it "
                                        "was not replaced.")
                             .arg(File(), Backup()));
        EXPECT_FALSE(written);
        EXPECT_EQ(Read(File()), "<settings");
        EXPECT_EQ(QDir(Dir).entryList(QDir::Files), QStringList{QStringLiteral("Settings.xml")});
    }
}
