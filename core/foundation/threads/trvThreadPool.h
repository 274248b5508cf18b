#pragma once

// A pool of long-lived worker threads that run one operation at a time each.
//
// GetThread reserves an idle thread (or makes one more); the caller sets the
// operation and its data and calls StartOperation. The thread waits the
// pool's start delay, runs the operation unless it was cancelled meanwhile,
// reports completion, frees ObjectToFree, clears its state and goes back to
// the idle queue. Threads free themselves when they end; the pool only lists
// them, and its destruction asks every thread to end without waiting.
//
// An operation's cancel mark is a cancellation token: a fresh one for each
// StartOperation, or the caller's own given to Queue, so that whoever queued
// the work cancels it with the token it keeps.
//
// The start delay is counted on the pool's clock, the steady clock unless
// the pool is given another: a test gives one that only moves when told, so
// that what happens before and after the delay is the test's to order.

#include "trvCancellationToken.h"
#include "trvExecutor.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace trv {

enum TThreadPriority
{
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

class TThreadPoolThread;

// The time a pool counts its start delay on.
class IThreadPoolClock
{
public:
    using TTimePoint = std::chrono::steady_clock::time_point;
    virtual ~IThreadPoolClock();
    virtual TTimePoint Now() = 0;
    // Returns once Now() has reached Deadline (at once when it has).
    virtual void SleepUntil(TTimePoint Deadline) = 0;
};

// The steady clock and std::this_thread::sleep_until: what a pool uses
// unless it is given another clock.
std::shared_ptr<IThreadPoolClock> SteadyThreadPoolClock();

using TThreadCallbackEvent = std::function<void(TThreadPoolThread* Sender)>;
using TThreadCallbackExceptionEvent =
    std::function<void(TThreadPoolThread* Sender, const std::exception& Error)>;
using TThreadCallbackCompleteEvent = std::function<void(TThreadPoolThread* Sender, bool Success)>;

// What the pool and its threads share; it lives until the last of them goes,
// so a thread never touches a destroyed lock.
struct TThreadPoolCore
{
    std::mutex Lock;
    std::deque<TThreadPoolThread*> ThreadQueue; // idle, oldest first
    std::vector<TThreadPoolThread*> BusyThreads;
    struct TPendingOperation
    {
        std::function<void(TThreadPoolThread*)> Execute;
        std::shared_ptr<ICancellationToken> Cancel;
        IThreadPoolClock::TTimePoint Queued;
    };
    // Operations waiting for a thread while the pool is at MaxThreads.
    std::deque<TPendingOperation> Pending;
    int32_t MaxThreads = 0;
    std::atomic<int32_t> StartDelay{8};
    std::shared_ptr<IThreadPoolClock> Clock = SteadyThreadPoolClock();
    int32_t CreatedThreadIndex = 0;
    TThreadPriority Priority = tpNormal;
    bool Destroyed = false;
    // Set by Close: Queue takes nothing more.
    bool Closed = false;
};

class TThreadPool : public IExecutor
{
public:
    // StartCount <= 0 creates no thread.
    TThreadPool(TThreadPriority Priority, int32_t StartCount);
    ~TThreadPool() override;
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    // Reserves the longest-idle thread, or a new one when none is idle.
    // Nothing runs on it until StartOperation. The thread stays the pool's.
    TThreadPoolThread* GetThread();

    // The most threads Queue lets the pool have (0: no bound; GetThread is
    // never bounded).
    int32_t MaxThreads() const;
    void SetMaxThreads(int32_t Value);
    // Runs Execute on the longest-idle thread, on a new one below
    // MaxThreads, or else on the first thread to come free, queued
    // operations in their order. The operation's cancel mark is Cancel (a
    // new token when none is given): cancelling it skips the operation
    // still waiting for its start, or is seen through ShouldStop. Waits the
    // start delay as a started operation does. Operations still waiting
    // when the pool goes never run. False, and Execute is dropped unrun,
    // once the pool is closed.
    bool Queue(TThreadCallbackEvent Execute, std::shared_ptr<ICancellationToken> Cancel = nullptr);
    // Queue for a job that needs nothing of its thread.
    bool Execute(TExecutorJob Job, std::shared_ptr<ICancellationToken> Cancel) override;

    // For the end of the program: drops the operations waiting for a thread
    // (cancelling their tokens), cancels the running ones and refuses every
    // later Queue. The threads stay; GetThread still serves.
    void Close();
    bool Closed() const;

    int32_t StartDelay() const { return FCore->StartDelay; }
    void SetStartDelay(int32_t Milliseconds) { FCore->StartDelay = Milliseconds; }
    // The clock the start delay is counted on; set it before the first
    // operation is handed over. Null gives the steady clock back.
    void SetClock(std::shared_ptr<IThreadPoolClock> Clock);

    int32_t IdleCount() const;
    int32_t BusyCount() const;
    int32_t CreatedCount() const;
    int32_t PendingCount() const;

private:
    // Raises EArgumentException "Count" for Count <= 0. Call under the lock.
    void CreateThreads(int32_t Count);

    std::shared_ptr<TThreadPoolCore> FCore;
};

class TThreadPoolThread
{
public:
    // Wakes the thread with a clear cancel mark (a new token). A second call
    // before the operation has ended does nothing.
    void StartOperation();
    // Marks the current operation cancelled; it sees this through ShouldStop.
    void CancelOperation();
    // True when the operation was cancelled or the thread is ending.
    bool ShouldStop() const;
    // The current operation's cancel mark; none between operations.
    std::shared_ptr<ICancellationToken> CancelToken() const;
    // Asks the thread to end: an idle thread wakes and ends, a busy one sees
    // ShouldStop and ends after its operation.
    void Terminate();

    void SetOnExecute(TThreadCallbackEvent Value) { FOnExecute = std::move(Value); }
    void SetOnComplete(TThreadCallbackCompleteEvent Value) { FOnComplete = std::move(Value); }
    void SetOnException(TThreadCallbackExceptionEvent Value) { FOnException = std::move(Value); }
    const TThreadCallbackEvent& OnExecute() const { return FOnExecute; }
    const TThreadCallbackCompleteEvent& OnComplete() const { return FOnComplete; }
    const TThreadCallbackExceptionEvent& OnException() const { return FOnException; }

    // Freed by the thread after the operation, and on every other path by
    // which the thread leaves it (termination, the thread's end).
    template <class T> void SetObjectToFree(std::unique_ptr<T> Obj)
    {
        FObjectToFree = TOwned(Obj.release(), [](void* P) { delete static_cast<T*>(P); });
    }
    void* ObjectToFree() const { return FObjectToFree.get(); }

    // Caller data, not owned, cleared after each operation.
    QString StringData1, StringData2, StringData3, StringData4;
    int32_t IntData1 = 0, IntData2 = 0, IntData3 = 0, IntData4 = 0;
    void* DataObject1 = nullptr;
    void* DataObject2 = nullptr;
    void* DataObject3 = nullptr;
    void* DataObject4 = nullptr;
    void* Data1 = nullptr;
    void* Data2 = nullptr;
    void* Data3 = nullptr;
    void* Data4 = nullptr;

    int32_t CreatedIndex() const { return FCreatedIndex; }

private:
    friend class TThreadPool;
    using TOwned = std::unique_ptr<void, void (*)(void*)>;

    TThreadPoolThread(std::shared_ptr<TThreadPoolCore> Core, int32_t CreatedIndex);
    ~TThreadPoolThread();

    void StartOperation(std::shared_ptr<ICancellationToken> Cancel);
    // The pool's clock (taken under the pool's lock).
    std::shared_ptr<IThreadPoolClock> Clock() const;
    void SetCancelToken(std::shared_ptr<ICancellationToken> Cancel);
    void Execute();
    void RunOperation();
    void ClearState();
    void FreeObjectToFree();
    // Takes the thread out of the pool's lists (unless the pool is gone).
    void LeavePool();

    // Guards FSignalled and FCancel.
    mutable std::mutex FEventLock;
    std::condition_variable FEventChanged;
    bool FSignalled = false;
    std::shared_ptr<ICancellationToken> FCancel;
    // When the operation was handed over (started, or queued for a thread):
    // the start delay counts from then.
    IThreadPoolClock::TTimePoint FHandedOver;

    TThreadCallbackEvent FOnExecute;
    TThreadCallbackCompleteEvent FOnComplete;
    TThreadCallbackExceptionEvent FOnException;
    std::atomic<bool> FTerminated{false};
    std::shared_ptr<TThreadPoolCore> FCore;
    TOwned FObjectToFree{nullptr, [](void*) {}};
    int32_t FCreatedIndex = 0;
};

} // namespace trv
