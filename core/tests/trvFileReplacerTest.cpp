#include "trvFileReplacer.h"

#include "FileModeScope.h"
#include "FileSizeLimit.h"
#include "SaveSteps.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace trv;

namespace {

class FileReplacerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Dir = trvtest::UserHome() + QStringLiteral("/replacer");
        QDir(Dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir));
    }
    void TearDown() override { QDir(Dir).removeRecursively(); }

    QString File() const { return Dir + QStringLiteral("/Saved.xml"); }
    static QByteArray Read(const QString& Name)
    {
        QFile f(Name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void Write(const QString& Name, const QByteArray& Bytes)
    {
        QFile f(Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(Bytes), Bytes.size());
    }
    QStringList Entries() const { return QDir(Dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString Dir;
};

QByteArray Text(int Size)
{
    QByteArray bytes;
    while (bytes.size() < Size)
        bytes += "<place name=\"" + QByteArray::number(bytes.size()) + "\"/>\n";
    bytes.truncate(Size);
    return bytes;
}

// The ways the program's writers hand their bytes over.
struct TWay
{
    const char* Name;
    std::function<void(TFileReplacer&, const QByteArray&)> Write;
};

const TWay Ways[] = {
    {"at once", [](TFileReplacer& F, const QByteArray& B) { F.Write(B); }},
    // A stream writer on the device: many small writes.
    {"in small pieces through the device",
     [](TFileReplacer& F, const QByteArray& B) {
         for (qsizetype i = 0; i < B.size(); i += 7)
             F.Device().write(B.mid(i, 7));
     }},
    // An archive writes its count again at the start once it knows it.
    {"with a seek back over the start",
     [](TFileReplacer& F, const QByteArray& B) {
         F.Device().write(QByteArray(qMin<qsizetype>(4, B.size()), '?'));
         F.Device().write(B.mid(4));
         // Refused when what waits cannot be written out; the commit says why.
         F.Device().seek(0);
         F.Device().write(B.left(4));
     }},
};

// A save of Bytes to Name in a child process, stopped or ended by Signal at
// its rename: after the temporary file has its name, before it replaces
// the file. Killed when the test leaves it stopped.
class TChildSave
{
public:
    TChildSave(const QString& Name, const QByteArray& Bytes, int Signal) : FPid(::fork())
    {
        if (FPid != 0)
            return;
        int code = 0;
        try {
            coretest::TSaveSteps steps(Signal);
            ReplaceFile(Name, Bytes);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the child's save failed: %s\n", e.what());
            code = 2;
        }
        ::_exit(code);
    }
    ~TChildSave()
    {
        if (FPid > 0 && !FEnded) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    TChildSave(const TChildSave&) = delete;
    TChildSave& operator=(const TChildSave&) = delete;

    pid_t Pid() const { return FPid; }
    // Waits until the child stops or ends; its status.
    int Wait(int Options)
    {
        int status = 0;
        if (::waitpid(FPid, &status, Options) == FPid && !WIFSTOPPED(status))
            FEnded = true;
        return status;
    }

private:
    pid_t FPid;
    bool FEnded = false;
};

// "Saved.xml." and six letters: the name a temporary file has at the rename.
bool IsTemporaryOfSaved(const QString& Name)
{
    static const QRegularExpression pattern(QStringLiteral("^Saved\\.xml\\.[A-Za-z]{6}$"));
    return pattern.match(Name).hasMatch();
}

} // namespace

// Whatever way the bytes come, and whether they wait in the buffer until the
// commit or go straight out, the file holds exactly them.
TEST_F(FileReplacerTest, TheFileHoldsEveryByteWritten)
{
    for (const TWay& way : Ways)
        for (int size : {0, 300, 200 * 1024}) {
            SCOPED_TRACE(testing::Message() << way.Name << ", " << size << " bytes");
            Write(File(), "old");
            const QByteArray bytes = Text(size);
            {
                TFileReplacer file(File());
                way.Write(file, bytes);
                file.Commit();
            }
            EXPECT_TRUE(Read(File()) == bytes) << Read(File()).size() << " bytes";
            EXPECT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
        }
}

// A write the system refuses, from the first byte or part-way (a file-size
// limit, as a full disk refuses one), leaves the old file byte for byte and
// no temporary file, and the error names the file and gives the system's
// reason. The small file waits in the buffer until the commit; the large
// one goes out while it is written.
TEST_F(FileReplacerTest, ARefusedWriteLeavesTheOldFileAndSaysWhy)
{
    const QByteArray old = Text(336);
    const QString expected = QStringLiteral("Cannot write file \"%1\". %2")
                                 .arg(File(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    for (const TWay& way : Ways)
        for (int size : {600, 200 * 1024})
            for (rlim_t limit : {rlim_t(0), rlim_t(128), rlim_t(size / 2)}) {
                SCOPED_TRACE(testing::Message()
                             << way.Name << ", " << size << " bytes, refused past " << limit);
                Write(File(), old);
                const QByteArray bytes = Text(size);
                QString message = QStringLiteral("<no exception>");
                {
                    trvtest::TFileSizeLimit full(limit);
                    ASSERT_TRUE(full.Active());
                    try {
                        TFileReplacer file(File());
                        way.Write(file, bytes);
                        file.Commit();
                    } catch (const EWriteError& e) {
                        message = e.Message();
                    }
                }
                EXPECT_EQ(message, expected);
                EXPECT_TRUE(Read(File()) == old) << Read(File()).size() << " bytes";
                EXPECT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
            }
}

// A file kept from others is theirs to read at no moment: the temporary file
// is the owner's alone before its first byte, and so is the file it becomes.
TEST_F(FileReplacerTest, AnOwnersFileIsNeverReadableByOthers)
{
    Write(File(), "old");
    ASSERT_TRUE(QFile::setPermissions(File(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    TFileReplacer file(File(), sfmOwnerOnly);
    struct stat st
    {
    };
    ASSERT_EQ(::fstat(static_cast<QFileDevice&>(file.Device()).handle(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file.Write("secret");
    file.Commit();
    ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(File()), "secret");
}

// The save is on the disk, folder and all, when Commit returns: the file is
// synced before its rename, and the folder, which holds the rename, after
// it. A new file is linked in without a rename.
TEST_F(FileReplacerTest, TheFolderIsSyncedAfterTheNewFileHasItsName)
{
    const QString folder = QStringLiteral("sync the folder %1").arg(QFileInfo(Dir).canonicalFilePath());
    const struct
    {
        const char* Why;
        bool OldFile;
        QStringList Steps;
    } cases[] = {
        {"over an old file",
         true,
         {QStringLiteral("sync a file"), QStringLiteral("rename to Saved.xml"), folder}},
        {"a new file", false, {QStringLiteral("sync a file"), folder}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        QFile::remove(File());
        if (c.OldFile)
            Write(File(), "old");
        coretest::TSaveSteps steps;
        ReplaceFile(File(), "new");
        EXPECT_EQ(steps.Steps(), c.Steps);
        EXPECT_EQ(Read(File()), "new");
    }
}

// A save killed between its temporary file's name and the rename leaves
// that file beside the old one; the next save of the file removes it, and
// nothing else: not a file of another shape, not another file's, not a
// user's own copy of the same shape, not a link.
TEST_F(FileReplacerTest, ATemporaryLeftByAKilledSaveGoesAtTheNextSave)
{
    const struct
    {
        const char* Why;
        // The killed save's temporary is renamed to this; empty: kept as left.
        const char* Name;
        // A user's copy of the file is put there under Name in its place.
        bool UsersCopy;
        // A link is put at the name the killed save left, to Name.
        bool Link;
        bool Goes;
    } cases[] = {
        {"as the killed save left it", "", false, false, true},
        {"five letters", "Saved.xml.AbCdE", false, false, false},
        {"seven letters", "Saved.xml.AbCdEfG", false, false, false},
        {"a digit among the letters", "Saved.xml.AbC1Ef", false, false, false},
        {"another file's", "Other.xml.AbCdEf", false, false, false},
        {"a user's copy of the same shape", "Saved.xml.backup", true, false, false},
        {"a link of the same shape", "kept", false, true, false},
    };
    // A save marks its temporary with a user attribute; a file system that
    // holds none leaves every leftover, by design.
    ASSERT_TRUE(QDir().mkpath(Dir));
    Write(File(), "old");
    if (::setxattr(QFile::encodeName(File()).constData(), "user.trv.probe", "", 0, 0) != 0 &&
        errno == ENOTSUP)
        GTEST_SKIP() << "the file system of " << Dir.toStdString() << " holds no user attributes";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        QDir(Dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir));
        Write(File(), "old");
        {
            TChildSave killed(File(), "killed", SIGKILL);
            ASSERT_GT(killed.Pid(), 0);
            const int status = killed.Wait(0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        }
        ASSERT_EQ(Entries().size(), 2) << Entries().join(QLatin1Char(' ')).toStdString();
        const QString left =
            Entries().at(0) == QStringLiteral("Saved.xml") ? Entries().at(1) : Entries().at(0);
        ASSERT_TRUE(IsTemporaryOfSaved(left)) << left.toStdString();
        ASSERT_EQ(Read(File()), "old");
        const QString name = *c.Name ? QLatin1String(c.Name) : left;
        if (c.UsersCopy) {
            ASSERT_TRUE(QFile::remove(Dir + QLatin1Char('/') + left));
            Write(Dir + QLatin1Char('/') + name, "old");
        } else if (name != left)
            ASSERT_TRUE(QFile::rename(Dir + QLatin1Char('/') + left, Dir + QLatin1Char('/') + name));
        if (c.Link)
            ASSERT_TRUE(QFile::link(name, Dir + QLatin1Char('/') + left));
        QStringList stays = Entries();

        ReplaceFile(File(), "new");

        EXPECT_EQ(Read(File()), "new");
        if (c.Goes)
            stays.removeAll(name);
        EXPECT_EQ(Entries(), stays);
    }
}

// Two saves of one file at once: the one that reaches its rename second
// does not take the other's temporary for a left one. Both complete, the
// later rename's bytes win, and no temporary file is left.
TEST_F(FileReplacerTest, AnotherSavesTemporaryIsLeftToIt)
{
    Write(File(), "old");
    TChildSave other(File(), "theirs", SIGSTOP);
    ASSERT_GT(other.Pid(), 0);
    int status = other.Wait(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
    const QStringList during = Entries();
    ASSERT_EQ(during.size(), 2) << during.join(QLatin1Char(' ')).toStdString();

    ReplaceFile(File(), "ours");
    EXPECT_EQ(Entries(), during);
    EXPECT_EQ(Read(File()), "ours");

    ASSERT_EQ(::kill(other.Pid(), SIGCONT), 0);
    status = other.Wait(0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(Read(File()), "theirs");
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
}

// A file this save may not write is refused before anything is written,
// with the system's reason (a read-only file system gives "Read-only file
// system"), and stays as it was.
TEST_F(FileReplacerTest, AFileThatMayNotBeWrittenIsRefusedWithTheSystemsReason)
{
    Write(File(), "old");
    ASSERT_TRUE(QFile::setPermissions(File(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString message;
    {
        const trvtest::TFileModeScope modesBind;
        ASSERT_TRUE(modesBind.Active()) << modesBind.Error().toStdString();
        message = trvtest::MessageOf<EFCreateError>([&] { ReplaceFile(File(), "new"); });
    }
    EXPECT_EQ(message, QStringLiteral("Cannot create file \"%1\". Existing file %1 is not writable: %2")
                           .arg(File(), QString::fromLocal8Bit(std::strerror(EACCES))));
    EXPECT_EQ(Read(File()), "old");
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
}
