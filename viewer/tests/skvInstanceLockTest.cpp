#include "skvInstanceLock.h"

#include "TestSupport.h"
#include "TestTools.h"
#include "skvTestLockFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace skv;

namespace {

using namespace std::chrono_literals;

class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dir = trvtest::UserHome() + "/instance-lock";
        QDir(Dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir));
    }

    QString Dir;
};

// Two copies on one lock file: the second is refused while the first holds
// it, and takes it once the first lets go.
// A wait runs OnBusy first; without a wait it returns at once.
TEST_F(InstanceLockTest, ASecondCopyIsRefusedWhileTheFirstHoldsTheLock)
{
    const QString file = Dir + "/copies.lock";
    TInstanceLock first(file);
    ASSERT_TRUE(first.TryLock());
    EXPECT_TRUE(first.IsLocked());

    TInstanceLock second(file);
    int busy = 0;
    second.OnBusy = [&] { ++busy; };
    EXPECT_FALSE(second.TryLock());
    EXPECT_EQ(second.Error(), QLockFile::LockFailedError);
    EXPECT_EQ(busy, 0) << "no wait, nothing to tell";
    EXPECT_TRUE(first.IsLocked());

    // A wait: the first lets go while the second waits for it.
    second.OnBusy = [&] {
        ++busy;
        first.Unlock();
    };
    EXPECT_TRUE(second.TryLock(trvtest::HangLimit));
    EXPECT_EQ(busy, 1);
    EXPECT_TRUE(second.IsLocked());
    EXPECT_FALSE(first.TryLock());

    // The lock goes with its holder.
    {
        TInstanceLock third(Dir + "/scoped.lock");
        ASSERT_TRUE(third.TryLock());
    }
    TInstanceLock fourth(Dir + "/scoped.lock");
    EXPECT_TRUE(fourth.TryLock());
}

// A lock left by a copy that ended without letting go (a crash) is taken
// over: the file names a process that no longer runs.
TEST_F(InstanceLockTest, ALockLeftByAnEndedCopyIsTakenOver)
{
    // The lock file as a running copy writes it, then the number of a
    // process that has ended in place of this one's.
    QByteArray contents;
    {
        TInstanceLock model(Dir + "/model.lock");
        ASSERT_TRUE(model.TryLock());
        QFile f(model.FileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contents = f.readAll();
    }
    const QByteArray ended = trvtest::RunTool("/bin/sh", {"-c", "echo $$"}).trimmed();
    ASSERT_FALSE(ended.isEmpty());
    const qsizetype eol = contents.indexOf('\n');
    ASSERT_GT(eol, 0) << contents.constData();
    ASSERT_EQ(contents.left(eol).toLongLong(), QCoreApplication::applicationPid());
    const QString left = Dir + "/left.lock";
    {
        QFile f(left);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ended + contents.mid(eol));
    }

    TInstanceLock next(left);
    EXPECT_TRUE(next.TryLock());
    EXPECT_TRUE(next.IsLocked());
}

// A lock whose holder cannot be looked for on this computer (a copy on
// another computer, or a file that does not name its holder) is taken over
// only when the user agrees, and is left as it is otherwise. A live holder of
// this computer is refused without a question, and a holder of this
// computer that ended is taken over without one.
TEST_F(InstanceLockTest, ALockOfAnotherComputerIsTakenOverWhenTheUserAgrees)
{
    // The lock file as a running copy of this computer writes it: number,
    // program, computer, then lines of its own.
    QList<QByteArray> lines;
    {
        TInstanceLock model(Dir + "/model.lock");
        ASSERT_TRUE(model.TryLock());
        QFile f(model.FileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lines = f.readAll().split('\n');
    }
    ASSERT_GE(lines.size(), 3);
    ASSERT_EQ(lines[2], QSysInfo::machineHostName().toUtf8());
    const QByteArray ended = trvtest::RunTool("/bin/sh", {"-c", "echo $$"}).trimmed();
    ASSERT_FALSE(ended.isEmpty());
    // Another computer has its own name and, on the line after it, its own
    // machine identity, which Qt also compares.
    const auto lockFile = [&](const QByteArray& Pid, const QByteArray& Host) {
        QList<QByteArray> l = lines;
        l[0] = Pid;
        if (Host != lines[2]) {
            l[2] = Host;
            if (l.size() > 3 && !l[3].isEmpty())
                l[3] = "0123456789abcdef0123456789abcdef";
        }
        return l.join('\n');
    };
    const QByteArray live = QByteArray::number(QCoreApplication::applicationPid());
    const struct
    {
        const char* Name;
        QByteArray Contents;
        bool Asked;
        QString Host;
    } cases[] = {
        {"another computer, a number running here", lockFile(live, "old-laptop"), true, "old-laptop"},
        {"another computer, a number not running here", lockFile(ended, "old-laptop"), true, "old-laptop"},
        {"a file that names no holder", "", true, ""},
        {"this computer, a live holder", lockFile(live, lines[2]), false, ""},
    };
    for (const auto& c : cases)
        for (const bool agree : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (agree ? ", taken over" : ", kept"));
            const QString file = Dir + "/held.lock";
            QFile::remove(file);
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.Contents);
            }
            TInstanceLock lock(file);
            QStringList asked;
            lock.OnHolderNotFound = [&](const QString& FileName, const QString& Host) {
                asked << FileName + " " + Host;
                return agree;
            };
            const bool locked = lock.TryLock();
            EXPECT_EQ(lock.AskedAboutHolder(), c.Asked);
            EXPECT_EQ(asked, c.Asked ? QStringList{file + " " + c.Host} : QStringList());
            EXPECT_EQ(locked, c.Asked && agree);
            EXPECT_EQ(lock.IsLocked(), locked);
            if (!locked) {
                EXPECT_EQ(lock.Error(), QLockFile::LockFailedError);
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), c.Contents);
            }
        }
}

// A lock file that names another computer while its holder still holds it
// (a shared home, that computer's copy running): agreeing to take it over
// does not, and says so with the holder's computer. Another lock object
// holds it here, as another process would.
TEST_F(InstanceLockTest, ALockOfAnotherComputerStillHeldIsNotTakenOver)
{
    const QString file = Dir + "/shared.lock";
    TInstanceLock holder(file);
    ASSERT_TRUE(holder.TryLock());
    ASSERT_TRUE(skvtest::NameAnotherComputer(file, "old-laptop"));
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "taken over" : "kept");
        TInstanceLock lock(file);
        lock.OnHolderNotFound = [&](const QString&, const QString&) { return agree; };
        EXPECT_FALSE(lock.TryLock());
        EXPECT_TRUE(lock.AskedAboutHolder());
        EXPECT_EQ(lock.HolderStillHolds(), agree);
        EXPECT_EQ(lock.HolderHost(), QStringLiteral("old-laptop"));
        EXPECT_EQ(lock.Error(), QLockFile::LockFailedError);
        EXPECT_TRUE(holder.IsLocked());
        EXPECT_TRUE(QFile::exists(file));
    }
}

} // namespace
