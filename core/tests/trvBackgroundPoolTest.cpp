#include "trvBackgroundPool.h"
#include "trvMainThread.h"
#include "trvSysUtils.h"
#include "trvThreadPool.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

using namespace trv;
using namespace std::chrono_literals;

// Twice as many jobs as cores: no more threads than cores, the rest wait
// their turn, and every job runs.
TEST(BackgroundPool, IsBoundedToTheCores)
{
    TThreadPool& Pool = BackgroundPool();
    const int Cores = std::max(1, QThread::idealThreadCount());
    EXPECT_EQ(Pool.MaxThreads(), Cores);
    std::promise<void> Release;
    std::shared_future<void> Released = Release.get_future().share();
    std::atomic<int> Ran{0};
    for (int I = 0; I < 2 * Cores; ++I)
        RunInBackground(QStringLiteral("bound test"),
                        [&, Released](const std::shared_ptr<ICancellationToken>&) {
                            Released.wait();
                            ++Ran;
                        });
    EXPECT_LE(Pool.CreatedCount(), Cores);
    EXPECT_GE(Pool.PendingCount(), Cores);
    Release.set_value();
    EXPECT_TRUE(trvtest::PumpUntil([&] { return Ran == 2 * Cores; }));
    EXPECT_LE(Pool.CreatedCount(), Cores);
}

TEST(BackgroundPool, AJobStopsOnItsTokenAndItsFailureIsLoggedWithItsCause)
{
    std::promise<void> Started;
    std::atomic<bool> Stopped{false};
    const auto Token =
        RunInBackground(QStringLiteral("long job"), [&](const std::shared_ptr<ICancellationToken>& Cancel) {
            Started.set_value();
            while (!Cancel->IsCancelled())
                std::this_thread::sleep_for(1ms);
            Stopped = true;
        });
    ASSERT_EQ(Started.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(Stopped);
    Token->Cancel();
    EXPECT_TRUE(trvtest::PumpUntil([&] { return Stopped.load(); }));

    trvtest::TWarningCapture Warnings;
    std::atomic<bool> Raised{false};
    RunInBackground(QStringLiteral("report build"), [&](const std::shared_ptr<ICancellationToken>&) {
        Raised = true;
        throw EInvalidOperation(QStringLiteral("the package is closed"));
    });
    ASSERT_TRUE(trvtest::PumpUntil([&] { return Warnings.Text().contains(QLatin1String("report build")); }));
    EXPECT_TRUE(Raised);
    EXPECT_EQ(Warnings.Messages(),
              QStringList{QStringLiteral("The background job report build failed: the package is closed")});
}

// The program's end is for good, so it runs in a child process: a running
// job sees its token cancelled and its hand-over never runs, a waiting one
// is dropped unrun, and a job queued later is refused with its token
// cancelled.
TEST(BackgroundPoolDeathTest, TheProgramsEndCancelsRunningJobsAndDropsTheRest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int Cores = std::max(1, QThread::idealThreadCount());
            std::atomic<int> Started{0};
            std::atomic<int> SawCancel{0};
            std::atomic<bool> HandOverRan{false};
            std::vector<std::shared_ptr<ICancellationToken>> Running;
            for (int I = 0; I < Cores; ++I)
                Running.push_back(RunInBackground(QStringLiteral("running"),
                                                  [&](const std::shared_ptr<ICancellationToken>& Cancel) {
                                                      ++Started;
                                                      while (!Cancel->IsCancelled())
                                                          std::this_thread::sleep_for(1ms);
                                                      ++SawCancel;
                                                      QueueToMainThread([&] { HandOverRan = true; });
                                                  }));
            std::atomic<bool> WaitingRan{false};
            const auto Waiting =
                RunInBackground(QStringLiteral("waiting"),
                                [&](const std::shared_ptr<ICancellationToken>&) { WaitingRan = true; });
            const auto Deadline = std::chrono::steady_clock::now() + 5s;
            while (Started < Cores && std::chrono::steady_clock::now() < Deadline)
                std::this_thread::sleep_for(1ms);

            const bool AllEnded = ShutDownBackgroundPool(5000);
            QCoreApplication::processEvents();
            std::atomic<bool> LateRan{false};
            const auto Late = RunInBackground(
                QStringLiteral("late"), [&](const std::shared_ptr<ICancellationToken>&) { LateRan = true; });
            std::this_thread::sleep_for(50ms);
            QCoreApplication::processEvents();
            const bool Good = Started == Cores && AllEnded && SawCancel == Cores && !HandOverRan &&
                              !WaitingRan && Waiting->IsCancelled() && Late->IsCancelled() && !LateRan;
            std::exit(Good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
