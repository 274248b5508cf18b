#include "trvMainThread.h"
#include "HttpTestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace trv;
using namespace std::chrono_literals;

TEST(MainThread, AWorkerRunsCodeOnTheMainThreadAndGetsItsException)
{
    std::atomic<bool> Done{false};
    bool RanOnMain = false;
    bool Returned = false;
    QString Caught;
    std::thread Worker([&] {
        Returned = SynchronizeWithMainThread([&] { RanOnMain = QThread::currentThread() == qApp->thread(); });
        try {
            SynchronizeWithMainThread([] { throw EInvalidOperation(QStringLiteral("raised on main")); });
        } catch (const Exception& E) {
            Caught = E.Message();
        }
        Done = true;
    });
    const bool Finished = trvtest::PumpUntil([&] { return Done.load(); });
    Worker.join();
    ASSERT_TRUE(Finished);
    EXPECT_TRUE(Returned);
    EXPECT_TRUE(RanOnMain);
    EXPECT_EQ(Caught, QStringLiteral("raised on main"));
}

TEST(MainThread, OnTheMainThreadItRunsAtOnce)
{
    EXPECT_TRUE(IsMainThread());
    int Runs = 0;
    EXPECT_TRUE(SynchronizeWithMainThread([&] { ++Runs; }));
    EXPECT_EQ(Runs, 1);
}

TEST(MainThread, AQueuedHandOverRunsLaterOnTheMainThreadWithoutBlockingTheWorker)
{
    std::atomic<int> Runs{0};
    std::atomic<bool> Queued{false};
    bool RanOnMain = false;
    // The worker returns while the main thread is not delivering anything:
    // it never waits for the main thread.
    std::thread Worker([&] {
        Queued = QueueToMainThread([&] {
            RanOnMain = QThread::currentThread() == qApp->thread();
            ++Runs;
        });
        QueueToMainThread([] { throw EInvalidOperation(QStringLiteral("raised in a hand-over")); });
        QueueToMainThread([&] { ++Runs; });
    });
    Worker.join();
    EXPECT_TRUE(Queued);
    EXPECT_EQ(Runs, 0);
    // A raising hand-over is logged and does not keep the next from running.
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Runs == 2; }));
    EXPECT_TRUE(RanOnMain);
}

// Closing hand-overs is for good, so it runs in a child process: a worker
// already waiting is let go without its function running, and later
// hand-overs, from a worker or from the main thread, run nothing.
TEST(MainThreadDeathTest, ClosingReleasesWaitingWorkersAndDropsLaterHandOvers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> RanInWorker{false};
            std::atomic<bool> Returned{true};
            std::thread Worker([&] { Returned = SynchronizeWithMainThread([&] { RanInWorker = true; }); });
            // The main thread does not deliver: the worker waits until closing.
            const bool Waited = trvtest::WaitUntil([] { return PendingMainThreadHandOvers() == 1; });
            CloseMainThreadHandOvers();
            Worker.join();
            bool RanOnMain = false;
            const bool MainReturned = SynchronizeWithMainThread([&] { RanOnMain = true; });
            bool RanLater = false;
            bool LaterReturned = true;
            std::thread Late([&] { LaterReturned = SynchronizeWithMainThread([&] { RanLater = true; }); });
            Late.join();
            const bool Good = Waited && PendingMainThreadHandOvers() == 0 && !Returned && !RanInWorker &&
                              !MainReturned && !RanOnMain && !LaterReturned && !RanLater &&
                              MainThreadHandOversClosed();
            std::exit(Good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
