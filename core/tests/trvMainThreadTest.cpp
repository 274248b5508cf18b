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
            std::this_thread::sleep_for(100ms);
            CloseMainThreadHandOvers();
            Worker.join();
            bool RanOnMain = false;
            const bool MainReturned = SynchronizeWithMainThread([&] { RanOnMain = true; });
            bool RanLater = false;
            bool LaterReturned = true;
            std::thread Late([&] { LaterReturned = SynchronizeWithMainThread([&] { RanLater = true; }); });
            Late.join();
            const bool Good = !Returned && !RanInWorker && !MainReturned && !RanOnMain && !LaterReturned &&
                              !RanLater && MainThreadHandOversClosed();
            std::exit(Good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
