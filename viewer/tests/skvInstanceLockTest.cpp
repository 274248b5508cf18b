#include "skvInstanceLock.h"

#include "TestSupport.h"
#include "TestTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

} // namespace
