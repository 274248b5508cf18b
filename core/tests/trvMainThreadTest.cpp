#include "trvMainThread.h"
#include "HttpTestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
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
