#include "trvUserDataProtection.h"

#include "FileModeScope.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trv;

TEST(UserDataProtection, RoundTripsAndHidesTheClearText)
{
    const QString Secret = QStringLiteral("pässwörd 1");
    const QString Protected = TUserDataProtection::ProtectText(Secret);
    EXPECT_TRUE(Protected.startsWith(TUserDataProtection::Marker()));
    EXPECT_FALSE(Protected.contains(Secret));
    // A fresh nonce every time.
    EXPECT_NE(TUserDataProtection::ProtectText(Secret), Protected);

    QString Clear;
    ASSERT_TRUE(TUserDataProtection::UnprotectText(Protected, Clear));
    EXPECT_EQ(Clear, Secret);

    struct stat St
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(TUserDataProtection::KeyFileName()).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);
    EXPECT_EQ(St.st_size, 32);
}

TEST(UserDataProtection, RefusesTextsItCannotOpen)
{
    const QString Protected = TUserDataProtection::ProtectText(QStringLiteral("abc"));
    QString Tampered = Protected;
    const qsizetype At = TUserDataProtection::Marker().size() + 20;
    Tampered[At] = Tampered[At] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    const QString Cases[] = {
        QStringLiteral("plain old password"),                   // no marker: not protected
        Tampered,                                               // fails authentication
        TUserDataProtection::Marker() + QStringLiteral("AAAA"), // too short
    };
    for (const QString& Text : Cases) {
        QString Clear = QStringLiteral("untouched");
        EXPECT_FALSE(TUserDataProtection::UnprotectText(Text, Clear)) << Text.toStdString();
        EXPECT_EQ(Clear, QStringLiteral("untouched"));
    }
}

TEST(UserDataProtection, AnotherKeyCannotOpenTheText)
{
    const QString Protected = TUserDataProtection::ProtectText(QStringLiteral("abc"));
    // As for a value protected by another user (or a lost key): a new key is
    // made and the old text stays closed.
    ASSERT_TRUE(QFile::remove(TUserDataProtection::KeyFileName()));
    const QString Again = TUserDataProtection::ProtectText(QStringLiteral("abc"));
    QString Clear;
    EXPECT_FALSE(TUserDataProtection::UnprotectText(Protected, Clear));
    EXPECT_TRUE(TUserDataProtection::UnprotectText(Again, Clear));
}

// A key that cannot be made is told with the file or folder that could not
// be written and the system's reason; nothing is left in its place.
TEST(UserDataProtection, AKeyThatCannotBeMadeSaysWhereAndWhy)
{
    const QString Key = TUserDataProtection::KeyFileName();
    const QString Keys = QFileInfo(Key).absolutePath();
    const QString Above = QFileInfo(Keys).absolutePath();
    const QString Denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const struct
    {
        const char* Why;
        // The folder that may not be written: the key's, or the one above it
        // where the key's is still to be made.
        QString Locked;
        QString Words;
    } Cases[] = {
        {"the key's folder cannot be made", Above,
         QStringLiteral("Cannot create the folder \"%1\". %2").arg(Keys, Denied)},
        {"the key's folder may not be written", Keys,
         QStringLiteral("Cannot create file \"%1\". %2").arg(Key, Denied)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        QDir(Keys).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(C.Locked));
        ASSERT_TRUE(QFile::setPermissions(C.Locked, QFile::ReadOwner | QFile::ExeOwner));
        QString Told = QStringLiteral("<no exception>");
        {
            const trvtest::TFileModeScope ModesBind;
            ASSERT_TRUE(ModesBind.Active()) << ModesBind.Error().toStdString();
            try {
                TUserDataProtection::ProtectText(QStringLiteral("secret"));
            } catch (const std::exception& E) {
                Told = MessageWithCauses(E);
            }
        }
        ASSERT_TRUE(QFile::setPermissions(C.Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_EQ(Told, QStringLiteral("The per-user key could not be created\n") + C.Words);
        EXPECT_FALSE(QFileInfo::exists(Key));
    }
    // With the right to write, the key is made.
    QString Clear;
    EXPECT_TRUE(
        TUserDataProtection::UnprotectText(TUserDataProtection::ProtectText(QStringLiteral("abc")), Clear));
}

namespace {

QString KeysFolder()
{
    return QFileInfo(TUserDataProtection::KeyFileName()).absolutePath();
}

QString BackupKey()
{
    return KeysFolder() + QStringLiteral("/user-backup.key");
}

QByteArray Native(const QString& Path)
{
    return QFile::encodeName(Path);
}

// What a name leads to, not followed: its kind, mode, owner, and for a link
// where it points.
struct stat LookAt(const QString& Path)
{
    struct stat St
    {
    };
    if (::lstat(Native(Path).constData(), &St) != 0)
        St.st_mode = 0;
    return St;
}

QString LinkTarget(const QString& Path)
{
    return QFileInfo(Path).symLinkTarget();
}

QByteArray Bytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The Keys folder emptied of whatever a case left there, a link, a pipe or
// a folder too.
void ClearKeysFolder()
{
    QDir(KeysFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(KeysFolder()));
}

void WriteKey(const QByteArray& Bytes, mode_t Mode)
{
    QFile F(TUserDataProtection::KeyFileName());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(F.write(Bytes), Bytes.size());
    F.close();
    ASSERT_EQ(::chmod(Native(F.fileName()).constData(), Mode), 0);
}

// A save makes or takes a key that opens what it protects, and that key is
// a regular file of the owner's alone, 32 bytes, at the name in the Keys
// folder.
void ExpectAGoodKeyAtTheName()
{
    const QString Protected = TUserDataProtection::ProtectText(QStringLiteral("again"));
    QString Clear;
    EXPECT_TRUE(TUserDataProtection::UnprotectText(Protected, Clear));
    EXPECT_EQ(Clear, QStringLiteral("again"));
    const struct stat St = LookAt(TUserDataProtection::KeyFileName());
    EXPECT_TRUE(S_ISREG(St.st_mode));
    EXPECT_EQ(St.st_mode & 07777, 0600u);
    EXPECT_EQ(St.st_size, 32);
}

} // namespace

// Whatever lies at the key's name that is no regular file is told as what
// it is, read without waiting (a named pipe would make an open wait for a
// writer for good), and moved aside for a new key made in the Keys folder:
// nothing is written through a link.
TEST(UserDataProtection, WhatIsNoFileAtTheKeysNameIsToldAndSetAside)
{
    const QString Key = TUserDataProtection::KeyFileName();
    const QString Elsewhere = trvtest::UserHome() + QStringLiteral("/elsewhere");
    const QString GoodKey = Elsewhere + QStringLiteral("/good.key");
    const QString Nowhere = Elsewhere + QStringLiteral("/nowhere/user.key");
    const QByteArray GoodBytes(32, 'g');
    const struct
    {
        const char* What;
        std::function<void()> Put;
        QString Why;
        // Checks what was set aside, and that what a link leads to is as it was.
        std::function<void(const QString& Aside)> Then;
    } Cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(Native(Key).constData(), 0600), 0); },
         QStringLiteral("a named pipe"),
         [](const QString& Aside) { EXPECT_TRUE(S_ISFIFO(LookAt(Aside).st_mode)); }},
        {"a link to a good key",
         [&] {
             ASSERT_TRUE(QDir().mkpath(Elsewhere));
             QFile F(GoodKey);
             ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(F.write(GoodBytes), 32);
             F.close();
             ASSERT_TRUE(F.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
             ASSERT_EQ(::symlink(Native(GoodKey).constData(), Native(Key).constData()), 0);
         },
         QStringLiteral("a symbolic link"),
         [&](const QString& Aside) {
             EXPECT_EQ(LinkTarget(Aside), GoodKey);
             EXPECT_EQ(Bytes(GoodKey), GoodBytes);
             EXPECT_EQ(trvtest::ModeOf(GoodKey), 0600u);
             EXPECT_EQ(QDir(Elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                       QStringList{QStringLiteral("good.key")});
         }},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", Native(Key).constData()), 0); },
         QStringLiteral("a symbolic link"),
         [](const QString& Aside) {
             EXPECT_EQ(LinkTarget(Aside), QStringLiteral("/dev/zero"));
             EXPECT_TRUE(S_ISCHR(LookAt(QStringLiteral("/dev/zero")).st_mode));
         }},
        {"a link to nowhere",
         [&] { ASSERT_EQ(::symlink(Native(Nowhere).constData(), Native(Key).constData()), 0); },
         QStringLiteral("a symbolic link"),
         [&](const QString& Aside) {
             EXPECT_EQ(LinkTarget(Aside), Nowhere);
             EXPECT_FALSE(QFileInfo::exists(Nowhere));
             EXPECT_EQ(LookAt(Nowhere).st_mode, 0u);
         }},
        {"a folder",
         [&] {
             ASSERT_TRUE(QDir().mkpath(Key));
             QFile F(Key + QStringLiteral("/inside"));
             ASSERT_TRUE(F.open(QIODevice::WriteOnly));
         },
         QStringLiteral("a folder"),
         [](const QString& Aside) { EXPECT_TRUE(QFileInfo(Aside + QStringLiteral("/inside")).isFile()); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        ClearKeysFolder();
        QDir(Elsewhere).removeRecursively();
        const QString Stored = TUserDataProtection::ProtectText(QStringLiteral("saved before"));
        ASSERT_TRUE(QFile::remove(Key));
        C.Put();

        QString Clear = QStringLiteral("untouched");
        QString WhyNot;
        EXPECT_FALSE(TUserDataProtection::UnprotectText(Stored, Clear, &WhyNot));
        EXPECT_EQ(Clear, QStringLiteral("untouched"));
        EXPECT_EQ(WhyNot, QStringLiteral("the per-user key \"%1\" cannot be used (%2)").arg(Key, C.Why));

        QString Told;
        const QString Protected = TUserDataProtection::ProtectText(QStringLiteral("secret"), &Told);
        EXPECT_EQ(Told,
                  QStringLiteral("The per-user key \"%1\" could not be used (%2). It is kept as \"%3\", "
                                 "and a new key is made.")
                      .arg(Key, C.Why, BackupKey()));
        ASSERT_TRUE(TUserDataProtection::UnprotectText(Protected, Clear));
        EXPECT_EQ(Clear, QStringLiteral("secret"));
        ExpectAGoodKeyAtTheName();
        C.Then(BackupKey());
    }
    ClearKeysFolder();
    QDir(Elsewhere).removeRecursively();
}

// A link moved away for a new key that the disk then refuses comes back to
// the key's name as it was, nothing is made where it leads, and the refusal
// names the key and gives the reason.
TEST(UserDataProtection, ALinkMovedAwayForANewKeyThatCannotBeWrittenComesBack)
{
    const QString Key = TUserDataProtection::KeyFileName();
    const QString Elsewhere = trvtest::UserHome() + QStringLiteral("/elsewhere");
    for (const QString& Target : {Elsewhere + QStringLiteral("/good.key"), QStringLiteral("/dev/zero"),
                                  Elsewhere + QStringLiteral("/nowhere/user.key")}) {
        SCOPED_TRACE(Target.toStdString());
        ClearKeysFolder();
        QDir(Elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Elsewhere));
        QFile Good(Elsewhere + QStringLiteral("/good.key"));
        ASSERT_TRUE(Good.open(QIODevice::WriteOnly));
        ASSERT_EQ(Good.write(QByteArray(32, 'g')), 32);
        Good.close();
        ASSERT_TRUE(Good.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_EQ(::symlink(Native(Target).constData(), Native(Key).constData()), 0);
        QString Told = QStringLiteral("<no exception>");
        {
            const trvtest::TFileSizeLimit Full(0);
            ASSERT_TRUE(Full.Active());
            try {
                TUserDataProtection::ProtectText(QStringLiteral("secret"));
            } catch (const std::exception& E) {
                Told = MessageWithCauses(E);
            }
        }
        EXPECT_EQ(Told,
                  QStringLiteral("The per-user key \"%1\" cannot be used (a symbolic link), and a new one "
                                 "could not be created\nCannot write file \"%1\". %2")
                      .arg(Key, QString::fromLocal8Bit(std::strerror(EFBIG))));
        EXPECT_EQ(LinkTarget(Key), Target);
        EXPECT_EQ(QDir(KeysFolder())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("user.key")});
        EXPECT_EQ(
            QDir(Elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("good.key")});
        EXPECT_EQ(Bytes(Good.fileName()), QByteArray(32, 'g'));
    }
    ClearKeysFolder();
    QDir(Elsewhere).removeRecursively();
}

namespace {

bool WriteAll(int Fd, const QByteArray& Bytes)
{
    for (qsizetype Done = 0; Done < Bytes.size();) {
        const ssize_t N = ::write(Fd, Bytes.constData() + Done, Bytes.size() - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return false;
        Done += N;
    }
    return true;
}

// Starts a child process that runs First (given Out), then protects a
// password of its own, writes the protected text after a '+' (or why not,
// after a '-') to Out, and ends.
pid_t StartSaver(int Out, const std::function<void(int Out)>& First)
{
    const pid_t Pid = ::fork();
    if (Pid != 0)
        return Pid;
    First(Out);
    QByteArray Answer;
    try {
        Answer =
            "+" + TUserDataProtection::ProtectText(QStringLiteral("password of %1").arg(::getpid())).toUtf8();
    } catch (const std::exception& E) {
        Answer = "-" + MessageWithCauses(E).toUtf8();
    }
    ::_exit(WriteAll(Out, Answer) ? 0 : 3);
}

// Waits until a byte comes on Fd or every writer has closed it.
void ReadOneByte(int Fd)
{
    char Byte = 0;
    while (::read(Fd, &Byte, 1) < 0 && errno == EINTR) {
    }
}

// A saver that waits until the parent closes the pipe Go, so that every
// child goes at once.
pid_t StartChild(const int (&Go)[2], int Out)
{
    return StartSaver(Out, [&](int) {
        ::close(Go[1]);
        ReadOneByte(Go[0]);
    });
}

QByteArray ReadAll(int Fd)
{
    QByteArray All;
    char Buffer[4096];
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            return All;
        All.append(Buffer, N);
    }
}

// What went wrong with the save of the saver Pid that ended with Status and
// answered Answer: how it ended, the error it was told, or a password that
// the key at the name does not open. Empty when its password reads back.
QString SaveFailure(pid_t Pid, int Status, const QByteArray& Answer)
{
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 || Answer.isEmpty())
        return QStringLiteral("the child ended with status %1").arg(Status);
    if (Answer.startsWith('-'))
        return QString::fromUtf8(Answer.mid(1));
    QString Clear;
    QString WhyNot;
    const QString Password = QStringLiteral("password of %1").arg(Pid);
    if (TUserDataProtection::UnprotectText(QString::fromUtf8(Answer.mid(1)), Clear, &WhyNot) &&
        Clear == Password)
        return QString();
    return QStringLiteral("not read back: %1")
        .arg(WhyNot.isEmpty() ? QStringLiteral("read as \"%1\"").arg(Clear) : WhyNot);
}

struct TRaceCounts
{
    int Races = 0;
    int ReadBack = 0;
    // The words of every failure, the child's or the read-back's.
    QStringList Failures;
};

// Two processes save a password at once over a key that others may read,
// Races times; each password is then read back with the key at the name.
TRaceCounts RaceOverAKeyOpenToOthers(int Races)
{
    TRaceCounts Counts;
    for (int Race = 0; Race < Races; ++Race) {
        ClearKeysFolder();
        WriteKey(QByteArray(32, char('a' + Race % 26)), 0644);
        int Go[2];
        if (::pipe2(Go, O_CLOEXEC) != 0) {
            Counts.Failures << QStringLiteral("no pipe: %1").arg(SystemErrorText(errno));
            return Counts;
        }
        struct
        {
            int Out[2];
            pid_t Pid;
        } Children[2];
        for (auto& Child : Children) {
            if (::pipe2(Child.Out, O_CLOEXEC) != 0) {
                Counts.Failures << QStringLiteral("no pipe: %1").arg(SystemErrorText(errno));
                return Counts;
            }
            Child.Pid = StartChild(Go, Child.Out[1]);
            ::close(Child.Out[1]);
        }
        ::close(Go[0]);
        ::close(Go[1]);
        ++Counts.Races;
        for (auto& Child : Children) {
            const QByteArray Answer = ReadAll(Child.Out[0]);
            ::close(Child.Out[0]);
            int Status = 0;
            ::waitpid(Child.Pid, &Status, 0);
            const QString Failure = SaveFailure(Child.Pid, Status, Answer);
            if (Failure.isEmpty())
                ++Counts.ReadBack;
            else
                Counts.Failures << QStringLiteral("race %1: %2").arg(Race).arg(Failure);
        }
    }
    return Counts;
}

void ExpectEveryPasswordReadBack(int Races)
{
    const TRaceCounts Counts = RaceOverAKeyOpenToOthers(Races);
    std::cout << "races: " << Counts.Races << ", passwords read back: " << Counts.ReadBack << " of "
              << 2 * Counts.Races << ", failures: " << Counts.Failures.size() << std::endl;
    EXPECT_EQ(Counts.Races, Races);
    EXPECT_EQ(Counts.ReadBack, 2 * Races);
    EXPECT_EQ(Counts.Failures.join(QLatin1Char('\n')).toStdString(), "");
    ClearKeysFolder();
}

} // namespace

// Two copies of the program that save a password at once over a key that
// others may read agree on one new key: each password opens with the key
// at the name, and neither is told of a fault of the other's making.
TEST(UserDataProtection, TwoProcessesSavingOverAKeyOpenToOthersAgreeOnOneKey)
{
    ExpectEveryPasswordReadBack(100);
}

// The same, a thousand times: run on demand with
// --gtest_also_run_disabled_tests.
TEST(UserDataProtection, DISABLED_TwoProcessesSavingOverAKeyOpenToOthersAThousandTimes)
{
    ExpectEveryPasswordReadBack(1000);
}

namespace {

// A saver (see StartSaver) that the test kills and reaps if it leaves it
// running.
class TSaver
{
public:
    explicit TSaver(const std::function<void(int Out)>& First)
    {
        if (::pipe2(FOut, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe: " << SystemErrorText(errno).toStdString();
            return;
        }
        FPid = StartSaver(FOut[1], First);
        ::close(FOut[1]);
    }
    ~TSaver()
    {
        if (FPid > 0 && !FStatus) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        if (FOut[0] >= 0)
            ::close(FOut[0]);
    }
    TSaver(const TSaver&) = delete;
    TSaver& operator=(const TSaver&) = delete;

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    // What it writes: its answer, after anything First writes.
    int Out() const { return FOut[0]; }
    bool Ended()
    {
        int Status = 0;
        if (!FStatus && ::waitpid(FPid, &Status, WNOHANG) == FPid)
            FStatus = Status;
        return FStatus.has_value();
    }
    // Once ended: what went wrong with its save, as SaveFailure says.
    QString Failure() { return SaveFailure(FPid, *FStatus, ReadAll(FOut[0])); }

private:
    int FOut[2] = {-1, -1};
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

// Whether Pid waits for the lock of the Keys folder: a waiter is listed in
// /proc/locks with "->" before the lock's kind, its process and the locked
// file's device and inode.
bool WaitsForTheKeysLock(pid_t Pid)
{
    const struct stat Keys = LookAt(KeysFolder());
    QFile Locks(QStringLiteral("/proc/locks"));
    if (!Locks.open(QIODevice::ReadOnly))
        return false;
    const QString Inode = QStringLiteral(":%1").arg(Keys.st_ino);
    for (const QByteArray& Line : Locks.readAll().split('\n')) {
        const QStringList Fields = QString::fromLatin1(Line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (Fields.size() > 6 && Fields[1] == QStringLiteral("->") && Fields[2] == QStringLiteral("FLOCK") &&
            Fields[5] == QString::number(Pid) && Fields[6].endsWith(Inode))
            return true;
    }
    return false;
}

} // namespace

// Two copies of the program save a password over a key that others may
// read, the first held at each step of setting that key aside while the
// second saves (or, as it should, waits for the first). Each password then
// opens with the key at the name, every file in the Keys folder is the
// owner's alone, and the old key is kept in a backup.
TEST(UserDataProtection, ASaveWhileAnotherCopyIsAtAnyStepOfTheSetAsideAgreesOnOneKey)
{
    const QByteArray Old(32, 'o');
    const struct
    {
        int Step;
        const char* What;
    } Cases[] = {
        {1, "the new key is whole on the disk, the old one still at the name"},
        {2, "the owner-only copy of the old key is whole, not yet named"},
        {3, "the copy is named beside the key, the old one still at the name"},
        {4, "the old key has left the name, the new one is not there yet"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "copy A held at step " << C.Step << ": " << C.What);
        ClearKeysFolder();
        WriteKey(Old, 0644);
        int Go[2];
        ASSERT_EQ(::pipe2(Go, O_CLOEXEC), 0) << SystemErrorText(errno).toStdString();
        const auto CloseGo = qScopeGuard([&] {
            ::close(Go[0]);
            ::close(Go[1]);
        });
        // Copy A says 'H' once held at the step, and goes on at a byte on Go.
        TSaver A([&](int Out) {
            TUserDataProtection::SetStepHook([&, Out, Calls = 0]() mutable {
                if (++Calls == C.Step && WriteAll(Out, "H"))
                    ReadOneByte(Go[0]);
            });
        });
        ASSERT_TRUE(A.Started());
        pollfd Held{A.Out(), POLLIN, 0};
        ASSERT_TRUE(trvtest::WaitUntil([&] { return ::poll(&Held, 1, 0) > 0; }));
        char First = 0;
        if (::read(A.Out(), &First, 1) != 1 || First != 'H') {
            ADD_FAILURE() << "copy A was never held: it ended first";
            continue;
        }

        TSaver B([](int) {});
        ASSERT_TRUE(B.Started());
        // B saves to its end, or waits for A's lock, which A's going on
        // lets go.
        EXPECT_TRUE(trvtest::WaitUntil([&] { return B.Ended() || WaitsForTheKeysLock(B.Pid()); }))
            << "copy B neither ended nor waited for the Keys folder's lock";
        ASSERT_TRUE(WriteAll(Go[1], "g"));
        ASSERT_TRUE(trvtest::WaitUntil([&] { return A.Ended() && B.Ended(); }))
            << "the copies did not both end";

        EXPECT_EQ(A.Failure().toStdString(), "") << "copy A";
        EXPECT_EQ(B.Failure().toStdString(), "") << "copy B";
        bool OldKept = false;
        for (const QString& Name :
             QDir(KeysFolder())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const QString Path = KeysFolder() + QLatin1Char('/') + Name;
            EXPECT_EQ(LookAt(Path).st_mode & 077, 0u) << Name.toStdString() << " is open to others";
            OldKept = OldKept || (Path != TUserDataProtection::KeyFileName() && Bytes(Path) == Old);
        }
        EXPECT_TRUE(OldKept) << "the old key is in no backup";
    }
    ClearKeysFolder();
}

// A process killed at any step of setting a key aside and making a new one
// leaves no copy of the key that others may read, and loses no key: the old
// bytes are at the name as they were, or in a backup of the owner's alone.
// The next save then makes a good key.
TEST(UserDataProtection, AKillAtAnyStepOfTheSetAsideLeavesNoReadableCopyAndNoLostKey)
{
    const QString Key = TUserDataProtection::KeyFileName();
    const QByteArray Old(32, 'o');
    const struct
    {
        const char* What;
        std::function<void()> Put;
        // Whether Name (at the key's name or a backup's) is the old key, as
        // it may lie there.
        std::function<bool(const QString& Name, bool AtTheName)> IsTheOld;
    } Cases[] = {
        {"a key readable by others", [&] { WriteKey(Old, 0644); },
         [&](const QString& Name, bool AtTheName) {
             const struct stat St = LookAt(Name);
             return S_ISREG(St.st_mode) && Bytes(Name) == Old &&
                    (St.st_mode & 07777) == (AtTheName ? 0644u : 0600u);
         }},
        {"a link", [&] { ASSERT_EQ(::symlink("/dev/zero", Native(Key).constData()), 0); },
         [](const QString& Name, bool) { return LinkTarget(Name) == QStringLiteral("/dev/zero"); }},
    };
    for (const auto& C : Cases) {
        int Steps = 0;
        for (int KillAt = 1;; ++KillAt) {
            SCOPED_TRACE(testing::Message() << C.What << ", killed at step " << KillAt);
            ClearKeysFolder();
            C.Put();
            const pid_t Pid = ::fork();
            if (Pid == 0) {
                int Calls = 0;
                TUserDataProtection::SetStepHook([&] {
                    if (++Calls == KillAt)
                        ::raise(SIGKILL);
                });
                try {
                    TUserDataProtection::ProtectText(QStringLiteral("secret"));
                } catch (...) {
                    ::_exit(2);
                }
                ::_exit(0);
            }
            ASSERT_GT(Pid, 0);
            int Status = 0;
            ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
            const bool Killed = WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL;
            ASSERT_TRUE(Killed || (WIFEXITED(Status) && WEXITSTATUS(Status) == 0)) << "status " << Status;

            // Every name in the Keys folder: the key's, or a backup's.
            bool OldKept = false;
            for (const QString& Name :
                 QDir(KeysFolder())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                const QString Path = KeysFolder() + QLatin1Char('/') + Name;
                const bool AtTheName = Path == Key;
                EXPECT_TRUE(AtTheName || Name.startsWith(QStringLiteral("user-backup")))
                    << Name.toStdString();
                const struct stat St = LookAt(Path);
                if (!AtTheName && S_ISREG(St.st_mode))
                    EXPECT_EQ(St.st_mode & 077, 0u) << Name.toStdString() << " is readable by others";
                OldKept = OldKept || C.IsTheOld(Path, AtTheName);
            }
            EXPECT_TRUE(OldKept);
            ExpectAGoodKeyAtTheName();
            if (!Killed)
                break;
            Steps = KillAt;
        }
        // The hook was reached: the kills above happened between steps.
        EXPECT_GT(Steps, 0) << C.What;
    }
    ClearKeysFolder();
}
