#include "trvBackgroundPool.h"
#include "trvMainThread.h"
#include "trvProcessors.h"
#include "trvSysUtils.h"
#include "trvThreadPool.h"

#include "ManualExecutor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
    const int Cores = int(UsableProcessors());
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

// On the real pool: the job runs on a pool thread and stops once the token
// that RunInBackground returned is cancelled.
TEST(BackgroundPool, AJobStopsOnItsToken)
{
    std::promise<void> Started;
    std::atomic<bool> Stopped{false};
    const auto Token =
        RunInBackground(QStringLiteral("long job"), [&](const std::shared_ptr<ICancellationToken>& Cancel) {
            Started.set_value();
            trvtest::WaitUntil([&] { return Cancel->IsCancelled(); });
            Stopped = true;
        });
    Started.get_future().wait();
    EXPECT_FALSE(Stopped);
    Token->Cancel();
    EXPECT_TRUE(trvtest::WaitUntil([&] { return Stopped.load(); }));
}

// Stepped through: what leaves a job is logged with the job's name and its
// cause, once, and nothing else is; a job cancelled before it starts never
// runs; a refused job comes back with its token cancelled.
TEST(BackgroundPool, AFailedJobIsLoggedWithItsCauseAndACancelledOneNeverRuns)
{
    trvtest::TManualExecutor Executor;
    trvtest::TWarningCapture Warnings;
    bool Raised = false;
    const auto Failing = RunInBackground(Executor, QStringLiteral("report build"),
                                         [&](const std::shared_ptr<ICancellationToken>&) {
                                             Raised = true;
                                             throw EInvalidOperation(QStringLiteral("the package is closed"));
                                         });
    bool UnknownRaised = false;
    RunInBackground(Executor, QStringLiteral("odd job"), [&](const std::shared_ptr<ICancellationToken>&) {
        UnknownRaised = true;
        throw 42;
    });
    bool CancelledRan = false;
    const auto Cancelled =
        RunInBackground(Executor, QStringLiteral("superseded"),
                        [&](const std::shared_ptr<ICancellationToken>&) { CancelledRan = true; });
    std::shared_ptr<ICancellationToken> Seen;
    const auto Given = TCancellationTokenFactory::GetObject();
    const auto Returned = RunInBackground(
        Executor, QStringLiteral("quiet"),
        [&](const std::shared_ptr<ICancellationToken>& Cancel) { Seen = Cancel; }, Given);
    EXPECT_EQ(Returned, Given);
    EXPECT_EQ(Executor.QueuedCount(), 4);
    EXPECT_TRUE(Warnings.Messages().isEmpty()) << "nothing runs before the executor runs it";

    Cancelled->Cancel();
    EXPECT_EQ(Executor.RunAll(), 3);
    EXPECT_TRUE(Raised);
    EXPECT_TRUE(UnknownRaised);
    EXPECT_FALSE(CancelledRan);
    EXPECT_EQ(Seen, Given);
    EXPECT_FALSE(Failing->IsCancelled());
    EXPECT_EQ(
        Warnings.Messages(),
        (QStringList{QStringLiteral("The background job report build failed: the package is closed"),
                     QStringLiteral("The background job odd job failed with an exception of unknown type")}));

    Executor.Close();
    bool LateRan = false;
    const auto Late = RunInBackground(Executor, QStringLiteral("late"),
                                      [&](const std::shared_ptr<ICancellationToken>&) { LateRan = true; });
    EXPECT_TRUE(Late->IsCancelled());
    EXPECT_EQ(Executor.RunAll(), 0);
    EXPECT_FALSE(LateRan);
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
            const int Cores = int(UsableProcessors());
            std::atomic<int> Started{0};
            std::atomic<int> SawCancel{0};
            std::atomic<bool> HandOverRan{false};
            std::vector<std::shared_ptr<ICancellationToken>> Running;
            for (int I = 0; I < Cores; ++I)
                Running.push_back(RunInBackground(
                    QStringLiteral("running"), [&](const std::shared_ptr<ICancellationToken>& Cancel) {
                        ++Started;
                        trvtest::WaitUntil([&] { return Cancel->IsCancelled(); });
                        ++SawCancel;
                        QueueToMainThread([&] { HandOverRan = true; });
                    }));
            std::atomic<bool> WaitingRan{false};
            const auto Waiting =
                RunInBackground(QStringLiteral("waiting"),
                                [&](const std::shared_ptr<ICancellationToken>&) { WaitingRan = true; });
            const bool AllStarted = trvtest::WaitUntil([&] { return Started == Cores; });

            const bool AllEnded = ShutDownBackgroundPool(int32_t(trvtest::HangLimit.count()));
            QCoreApplication::processEvents();
            // Refused: the job is let go before RunInBackground returns.
            auto Held = std::make_shared<int>(0);
            const std::weak_ptr<int> LateHeld = Held;
            const auto Late = RunInBackground(QStringLiteral("late"),
                                              [Held](const std::shared_ptr<ICancellationToken>&) {});
            Held.reset();
            const bool Good = AllStarted && AllEnded && SawCancel == Cores && !HandOverRan && !WaitingRan &&
                              Waiting->IsCancelled() && Late->IsCancelled() && LateHeld.expired();
            std::exit(Good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
