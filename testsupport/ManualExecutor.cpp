/*
 * Queues jobs until a caller runs them on its own thread, oldest first. Jobs run and tokens are
 * cancelled outside the lock, so either may queue more work.
 */
#include "ManualExecutor.h"

namespace trvtest {

bool TManualExecutor::Execute(trv::TExecutorJob Job, std::shared_ptr<trv::ICancellationToken> Cancel)
{
    std::unique_lock Guard(FLock);
    if (FClosed) {
        Guard.unlock();
        // Dropped outside the lock: what it holds may queue again as it goes.
        Job = nullptr;
        return false;
    }
    FJobs.push_back({std::move(Job), std::move(Cancel)});
    return true;
}

int TManualExecutor::QueuedCount() const
{
    std::lock_guard Guard(FLock);
    return int(FJobs.size());
}

bool TManualExecutor::QueuedCancelled(int Index) const
{
    std::shared_ptr<trv::ICancellationToken> Cancel;
    {
        std::lock_guard Guard(FLock);
        Cancel = FJobs.at(size_t(Index)).Cancel;
    }
    return trv::IsCancelled(Cancel);
}

bool TManualExecutor::TakeNext(TJob& Job)
{
    std::lock_guard Guard(FLock);
    if (FJobs.empty())
        return false;
    Job = std::move(FJobs.front());
    FJobs.pop_front();
    return true;
}

bool TManualExecutor::RunNext()
{
    TJob Job;
    // A cancelled job is removed without running, and gives false just as an empty queue does.
    if (!TakeNext(Job) || trv::IsCancelled(Job.Cancel))
        return false;
    Job.Run();
    return true;
}

bool TManualExecutor::RunNextPastItsStartCheck()
{
    TJob Job;
    if (!TakeNext(Job))
        return false;
    Job.Run();
    return true;
}

int TManualExecutor::RunAll()
{
    int Ran = 0;
    // Loops on the count because false from RunNext may mean a cancelled job: of three queued with
    // one cancelled, it returns 2.
    while (QueuedCount() > 0)
        Ran += RunNext() ? 1 : 0;
    return Ran;
}

void TManualExecutor::Close()
{
    std::deque<TJob> Dropped;
    {
        std::lock_guard Guard(FLock);
        FClosed = true;
        // Emptied by swap, so tokens are cancelled and jobs destroyed after the lock is released.
        Dropped.swap(FJobs);
    }
    for (const TJob& Job : Dropped)
        trv::SetCancelled(Job.Cancel);
}

} // namespace trvtest
