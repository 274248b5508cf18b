#pragma once

// An executor that runs nothing by itself: the test runs the queued jobs one
// by one on its own thread, so every order of start, cancellation and end
// that a test checks is the order the test set. It keeps the pools' promise
// (trvExecutor.h): a job whose token was cancelled before it starts is
// dropped unrun, as a pool drops one cancelled within its start delay.

#include "trvExecutor.h"

#include <deque>
#include <memory>
#include <mutex>

namespace trvtest {

class TManualExecutor : public trv::IExecutor
{
public:
    // Queues the job; false, and the job dropped unrun, once closed.
    bool Execute(trv::TExecutorJob Job, std::shared_ptr<trv::ICancellationToken> Cancel) override;

    // Jobs waiting, cancelled ones included, oldest first.
    int QueuedCount() const;
    // Whether the waiting job at Index (0: the oldest) has been cancelled.
    bool QueuedCancelled(int Index) const;

    // Takes the oldest job and runs it here unless it was cancelled. True
    // when it ran; false when it was dropped or nothing was waiting.
    bool RunNext();
    // Runs the oldest job even though it was cancelled: the pool's thread had
    // already passed its start check when the cancel came. False when
    // nothing was waiting.
    bool RunNextPastItsStartCheck();
    // Runs (or drops) jobs until none is waiting, those queued meanwhile
    // included; the number that ran.
    int RunAll();
    // Drops the waiting jobs unrun (cancelling their tokens) and refuses
    // later ones, as a pool closed for the program's end does.
    void Close();

private:
    struct TJob
    {
        trv::TExecutorJob Run;
        std::shared_ptr<trv::ICancellationToken> Cancel;
    };
    bool TakeNext(TJob& Job);

    mutable std::mutex FLock;
    std::deque<TJob> FJobs;
    bool FClosed = false;
};

} // namespace trvtest
