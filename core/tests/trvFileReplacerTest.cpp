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
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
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
// Stop (by default at its rename: after the temporary file has its name,
// before it replaces the file). Killed when the test leaves it stopped.
class TChildSave
{
public:
    TChildSave(const QString& Name, const QByteArray& Bytes, int Signal,
               coretest::TStopPoint Stop = coretest::spBeforeRename,
               coretest::TTemporaryKind Kind = coretest::tkAsTheSystemGives)
        : FPid(::fork())
    {
        if (FPid != 0)
            return;
        int code = 0;
        try {
            coretest::TSaveSteps steps(Signal, Stop, Kind);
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

// Whether the file system of Dir keeps user attributes: a save marks its
// temporary with one, and where none is kept every leftover stays.
bool KeepsUserAttributes(const QString& Dir)
{
    const QByteArray probe = QFile::encodeName(Dir + QStringLiteral("/probe"));
    QFile file(QFile::decodeName(probe));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    const bool kept = ::setxattr(probe.constData(), "user.trv.probe", "", 0, 0) == 0 || errno != ENOTSUP;
    QFile::remove(QFile::decodeName(probe));
    return kept;
}

// Every user attribute of Name with its value, sorted.
QStringList UserAttributes(const QString& Name)
{
    const QByteArray native = QFile::encodeName(Name);
    QByteArray names(4096, '\0');
    const ssize_t size = ::llistxattr(native.constData(), names.data(), names.size());
    QStringList attributes;
    for (ssize_t at = 0; at < size;) {
        const char* name = names.constData() + at;
        QByteArray value(4096, '\0');
        const ssize_t length = ::lgetxattr(native.constData(), name, value.data(), value.size());
        attributes << QStringLiteral("%1=%2").arg(QLatin1String(name),
                                                  QLatin1String(value.left(qMax<ssize_t>(length, 0))));
        at += std::strlen(name) + 1;
    }
    attributes.sort();
    return attributes;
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

// A save killed while it writes a temporary file named from the start (a
// file system without unnamed files) leaves that file beside the old one;
// the next save of the file removes it, and nothing else: not a file of
// another shape, not another file's, not the leftover under another name of
// the same shape, not a user's own copy of the same shape, not a link.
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
        {"another six letters", "Saved.xml.backup", false, false, false},
        {"another file's", "Other.xml.AbCdEf", false, false, false},
        {"a user's copy of the same shape", "Saved.xml.backup", true, false, false},
        {"a link of the same shape", "kept", false, true, false},
    };
    if (!KeepsUserAttributes(Dir))
        GTEST_SKIP() << "the file system of " << Dir.toStdString() << " holds no user attributes";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        QDir(Dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir));
        Write(File(), "old");
        {
            TChildSave killed(File(), "killed", SIGKILL, coretest::spFileSync, coretest::tkNamedFromTheStart);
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

// A saved file as a kill right after its save's rename leaves it, copied by
// the user with its attributes kept (cp -a) under a name of a temporary
// file's shape: the next save keeps the copy, byte for byte. So does a
// copy of a file that carries the mark an earlier save left on the file it
// renamed.
TEST_F(FileReplacerTest, AUsersCopyOfASavedFileStaysWithItsAttributes)
{
    const struct
    {
        const char* Why;
        // The saved file is left by a save killed right after its rename,
        // with its temporary file of this kind; none: it is written with
        // the mark set as an earlier save left it.
        std::optional<coretest::TTemporaryKind> Killed;
    } cases[] = {
        {"killed after the rename, the temporary unnamed", coretest::tkAsTheSystemGives},
        {"killed after the rename, the temporary named from the start", coretest::tkNamedFromTheStart},
        {"marked as an earlier save left it", std::nullopt},
    };
    if (!KeepsUserAttributes(Dir))
        GTEST_SKIP() << "the file system of " << Dir.toStdString() << " holds no user attributes";
    const QString copy = Dir + QStringLiteral("/Saved.xml.backup");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        QDir(Dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir));
        Write(File(), "old");
        if (c.Killed) {
            TChildSave killed(File(), "killed", SIGKILL, coretest::spAfterRename, *c.Killed);
            ASSERT_GT(killed.Pid(), 0);
            const int status = killed.Wait(0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        } else {
            Write(File(), "killed");
            ASSERT_EQ(::setxattr(QFile::encodeName(File()).constData(), "user.trv.saving", "", 0, 0), 0)
                << std::strerror(errno);
        }
        ASSERT_EQ(Read(File()), "killed");
        ASSERT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), File(), copy});
        ASSERT_TRUE(cp.waitForFinished()) << cp.errorString().toStdString();
        ASSERT_EQ(cp.exitCode(), 0) << cp.readAllStandardError().toStdString();
        ASSERT_EQ(UserAttributes(copy), UserAttributes(File()));

        ReplaceFile(File(), "new");

        EXPECT_EQ(Read(File()), "new");
        EXPECT_EQ(Read(copy), "killed");
        EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Saved.xml"), QStringLiteral("Saved.xml.backup")}));
    }
}

// Two saves of one file at once: the one that reaches its rename second
// does not take the other's temporary for a left one, whether the other is
// still written (named from the start) or at its rename. Both complete, the
// later rename's bytes win, and no temporary file is left.
TEST_F(FileReplacerTest, AnotherSavesTemporaryIsLeftToIt)
{
    const struct
    {
        const char* Why;
        coretest::TStopPoint Stop;
        coretest::TTemporaryKind Kind;
    } cases[] = {
        {"at its rename", coretest::spBeforeRename, coretest::tkAsTheSystemGives},
        {"still written, named from the start", coretest::spFileSync, coretest::tkNamedFromTheStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Write(File(), "old");
        TChildSave other(File(), "theirs", SIGSTOP, c.Stop, c.Kind);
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
}

// A file that must not change once made is linked in only where none is:
// one already there stays byte for byte, and nothing is left beside it,
// whether the temporary file was unnamed or named from the start.
TEST_F(FileReplacerTest, CommitUnlessThereNeverReplacesAFile)
{
    for (coretest::TTemporaryKind kind : {coretest::tkAsTheSystemGives, coretest::tkNamedFromTheStart})
        for (bool there : {false, true}) {
            SCOPED_TRACE(testing::Message() << (kind == coretest::tkNamedFromTheStart ? "named" : "unnamed")
                                            << (there ? ", a file there" : ", none there"));
            QFile::remove(File());
            if (there)
                Write(File(), "theirs");
            const QStringList before = Entries();
            bool linked = false;
            {
                coretest::TSaveSteps steps(0, coretest::spBeforeRename, kind);
                TFileReplacer file(File(), sfmOwnerOnly);
                file.Write("ours");
                // The temporary file is seen beside the file only when named.
                ASSERT_EQ(Entries().size(), before.size() + (kind == coretest::tkNamedFromTheStart ? 1 : 0))
                    << Entries().join(QLatin1Char(' ')).toStdString();
                linked = file.CommitUnlessThere();
            }
            EXPECT_EQ(linked, !there);
            EXPECT_EQ(Read(File()), there ? "theirs" : "ours");
            EXPECT_EQ(Entries(), QStringList{QStringLiteral("Saved.xml")});
            struct stat st
            {
            };
            ASSERT_EQ(::stat(QFile::encodeName(File()).constData(), &st), 0);
            if (!there)
                EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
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
