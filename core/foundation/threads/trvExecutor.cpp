/*
 * Runs each job on a detached thread and counts the unfinished ones in GOwnThreadJobs, which
 * EndProcessIfOwnThreadsRun reads to choose between returning and ending the process.
 */
#include "trvExecutor.h"

#include "trvMainThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace trv {

IExecutor::~IExecutor() = default;

namespace {

std::atomic<int> GOwnThreadJobs{0};

class TOwnThreadExecutor : public IExecutor
{
public:
    bool Execute(TExecutorJob Job, std::shared_ptr<ICancellationToken> Cancel) override
    {
        if (MainThreadHandOversClosed())
            return false;
        // Counted before the thread exists, so a job is never running uncounted; a failed thread
        // start takes it back.
        ++GOwnThreadJobs;
        try {
            std::thread([Job = std::move(Job), Cancel = std::move(Cancel)]() mutable {
                if (!IsCancelled(Cancel)) {
                    try {
                        Job();
                    } catch (...) { // nothing may leave a thread's entry function
                    }
                }
                // Destroys what the job captured while it still counts as running.
                Job = nullptr;
                --GOwnThreadJobs;
            }).detach();
        } catch (const std::system_error&) {
            --GOwnThreadJobs;
            return false;
        }
        return true;
    }
};

} // namespace

IExecutor& OwnThreadExecutor()
{
    // Never freed: its threads may outlive the static objects.
    static IExecutor& executor = *new TOwnThreadExecutor;
    return executor;
}

void EndProcessIfOwnThreadsRun(int Status)
{
    if (GOwnThreadJobs.load() == 0)
        return;
    // _Exit runs no static destructors and need not flush stdio, hence the explicit flush.
    std::fflush(nullptr);
    std::_Exit(Status);
}

} // namespace trv
