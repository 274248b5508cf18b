/*
 * Runs operations on detached worker threads that serve one pool and delete themselves when they
 * end. Queue or GetThread moves a worker from the idle list to the busy list, StartOperation
 * signals it, and its Execute loop runs the operation, clears its state, then takes the next
 * pending operation or returns to the idle list. Pool and workers share a TThreadPoolCore whose
 * Lock guards the lists, while each worker's FEventLock guards its signal and cancel token. Where
 * both locks are held, the pool's is taken first; the reverse order could deadlock.
 */
#include "trvThreadPool.h"

#include "trvSysUtils.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace trv {

// ---------------------------------------------------------------------------
// The clock

IThreadPoolClock::~IThreadPoolClock() = default;

namespace {

class TSteadyThreadPoolClock : public IThreadPoolClock
{
public:
    TTimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TTimePoint Deadline) override { std::this_thread::sleep_until(Deadline); }
};

} // namespace

std::shared_ptr<IThreadPoolClock> SteadyThreadPoolClock()
{
    // Built once even when first calls race. The clock holds no state, so pools can share the one
    // object.
    static const auto Clock = std::make_shared<TSteadyThreadPoolClock>();
    return Clock;
}

// ---------------------------------------------------------------------------
// TThreadPool

TThreadPool::TThreadPool(TThreadPriority Priority, int32_t StartCount)
    : FCore(std::make_shared<TThreadPoolCore>())
{
    FCore->Priority = Priority;
    // Zero or less is filtered out here because CreateThreads raises for it.
    if (StartCount > 0) {
        std::lock_guard Guard(FCore->Lock);
        CreateThreads(StartCount);
    }
}

// A worker must take this lock in LeavePool before it deletes itself, so the pointers in both
// lists stay valid during the loops. Workers that end later find Destroyed set and leave the lists
// alone; their own references keep the core alive after the pool.
TThreadPool::~TThreadPool()
{
    std::lock_guard Guard(FCore->Lock);
    FCore->Destroyed = true;
    for (TThreadPoolThread* Thread : FCore->BusyThreads)
        Thread->Terminate();
    for (TThreadPoolThread* Thread : FCore->ThreadQueue)
        Thread->Terminate();
    FCore->BusyThreads.clear();
    FCore->ThreadQueue.clear();
    FCore->Pending.clear();
}

void TThreadPool::CreateThreads(int32_t Count)
{
    if (Count <= 0)
        throw EArgumentException(QStringLiteral("Count"));
    for (int32_t I = 0; I < Count; ++I) {
        // The worker sleeps until it is signalled, so listing it after its thread has started is
        // early enough. Indexes count from 0 and are not reused: a pool started with 3 threads has
        // 0, 1 and 2, and the next one gets 3.
        auto* Thread = new TThreadPoolThread(FCore, FCore->CreatedThreadIndex);
        FCore->ThreadQueue.push_back(Thread);
        ++FCore->CreatedThreadIndex;
    }
}

TThreadPoolThread* TThreadPool::GetThread()
{
    std::lock_guard Guard(FCore->Lock);
    if (FCore->ThreadQueue.empty())
        CreateThreads(1);
    TThreadPoolThread* Thread = FCore->ThreadQueue.front();
    FCore->ThreadQueue.pop_front();
    // A reserved thread counts as busy even before it is started, and so counts towards the bound
    // in Queue.
    FCore->BusyThreads.push_back(Thread);
    return Thread;
}

int32_t TThreadPool::MaxThreads() const
{
    std::lock_guard Guard(FCore->Lock);
    return FCore->MaxThreads;
}

void TThreadPool::SetMaxThreads(int32_t Value)
{
    std::lock_guard Guard(FCore->Lock);
    // A negative value becomes 0, which means no bound. Lowering the bound ends no thread; it only
    // keeps Queue from making more.
    FCore->MaxThreads = std::max<int32_t>(0, Value);
}

bool TThreadPool::Queue(TThreadCallbackEvent Execute, std::shared_ptr<ICancellationToken> Cancel)
{
    if (!Cancel)
        Cancel = TCancellationTokenFactory::GetObject();
    TThreadPoolThread* Thread = nullptr;
    {
        std::lock_guard Guard(FCore->Lock);
        if (FCore->Closed)
            return false;
        // With MaxThreads 2 and one busy thread, Alive is 1 and a second thread is made; with two
        // busy, Alive is 2 and the operation goes to Pending.
        const size_t Alive = FCore->ThreadQueue.size() + FCore->BusyThreads.size();
        if (FCore->ThreadQueue.empty() && (FCore->MaxThreads <= 0 || Alive < size_t(FCore->MaxThreads)))
            CreateThreads(1);
        if (FCore->ThreadQueue.empty()) {
            // A thread that finishes its operation takes this one.
            FCore->Pending.push_back({std::move(Execute), std::move(Cancel), FCore->Clock->Now()});
            return true;
        }
        Thread = FCore->ThreadQueue.front();
        FCore->ThreadQueue.pop_front();
        FCore->BusyThreads.push_back(Thread);
        // Under the pool's lock, so that a Close from now on cancels it.
        Thread->SetCancelToken(Cancel);
    }
    // Done after the pool's lock is released, since StartOperation reads the clock under that same
    // non-recursive mutex. The callback goes in first: the signal under FEventLock is what hands
    // it over to the worker.
    Thread->SetOnExecute(std::move(Execute));
    Thread->StartOperation(std::move(Cancel));
    return true;
}

bool TThreadPool::Execute(TExecutorJob Job, std::shared_ptr<ICancellationToken> Cancel)
{
    return Queue([Job = std::move(Job)](TThreadPoolThread*) { Job(); }, std::move(Cancel));
}

void TThreadPool::SetClock(std::shared_ptr<IThreadPoolClock> Clock)
{
    std::lock_guard Guard(FCore->Lock);
    FCore->Clock = Clock ? std::move(Clock) : SteadyThreadPoolClock();
}

void TThreadPool::Close()
{
    std::deque<TThreadPoolCore::TPendingOperation> Dropped;
    {
        // Closing and cancelling share one hold of the lock, so a concurrent Queue either sees
        // Closed or has already listed its operation where this call finds it.
        std::lock_guard Guard(FCore->Lock);
        FCore->Closed = true;
        Dropped.swap(FCore->Pending);
        for (TThreadPoolThread* Thread : FCore->BusyThreads)
            Thread->CancelOperation();
    }
    // Outside the lock: what the operations hold may do anything as it goes.
    for (const auto& Op : Dropped)
        SetCancelled(Op.Cancel);
}

bool TThreadPool::Closed() const
{
    std::lock_guard Guard(FCore->Lock);
    return FCore->Closed;
}

int32_t TThreadPool::PendingCount() const
{
    std::lock_guard Guard(FCore->Lock);
    return static_cast<int32_t>(FCore->Pending.size());
}

int32_t TThreadPool::IdleCount() const
{
    std::lock_guard Guard(FCore->Lock);
    return static_cast<int32_t>(FCore->ThreadQueue.size());
}

int32_t TThreadPool::BusyCount() const
{
    std::lock_guard Guard(FCore->Lock);
    return static_cast<int32_t>(FCore->BusyThreads.size());
}

int32_t TThreadPool::CreatedCount() const
{
    std::lock_guard Guard(FCore->Lock);
    return FCore->CreatedThreadIndex;
}

// ---------------------------------------------------------------------------
// TThreadPoolThread

TThreadPoolThread::TThreadPoolThread(std::shared_ptr<TThreadPoolCore> Core, int32_t CreatedIndex)
    : FCore(std::move(Core)), FCreatedIndex(CreatedIndex)
{
    // The thread priority is kept by the pool; normal scheduling on this
    // platform gives every thread the same share.
    std::thread([this] { Execute(); }).detach();
}

// Covers a thread that ends without reaching ClearState, such as one terminated before its
// operation started.
TThreadPoolThread::~TThreadPoolThread()
{
    FreeObjectToFree();
}

void TThreadPoolThread::StartOperation()
{
    StartOperation(TCancellationTokenFactory::GetObject());
}

void TThreadPoolThread::StartOperation(std::shared_ptr<ICancellationToken> Cancel)
{
    // Read before FEventLock is taken, because Clock() takes the pool's lock and that one must
    // come first.
    const IThreadPoolClock::TTimePoint Now = Clock()->Now();
    std::lock_guard Guard(FEventLock);
    // Still signalled from an earlier start or a Terminate: the token and hand-over time already
    // set are kept.
    if (FSignalled)
        return;
    FCancel = std::move(Cancel);
    FHandedOver = Now;
    FSignalled = true;
    FEventChanged.notify_all();
}

void TThreadPoolThread::SetCancelToken(std::shared_ptr<ICancellationToken> Cancel)
{
    std::lock_guard Guard(FEventLock);
    FCancel = std::move(Cancel);
}

void TThreadPoolThread::CancelOperation()
{
    // Works on a copy of the pointer, so the token stays alive if the worker clears its own
    // meanwhile.
    SetCancelled(CancelToken());
}

std::shared_ptr<ICancellationToken> TThreadPoolThread::CancelToken() const
{
    std::lock_guard Guard(FEventLock);
    return FCancel;
}

bool TThreadPoolThread::ShouldStop() const
{
    return FTerminated || IsCancelled(CancelToken());
}

void TThreadPoolThread::Terminate()
{
    // The marks are set under the lock the worker takes before it frees
    // itself, so the worker cannot free the lock and the condition while
    // they are still in use here.
    std::lock_guard Guard(FEventLock);
    FTerminated = true;
    // Uses FCancel directly, as CancelToken() would lock FEventLock a second time.
    SetCancelled(FCancel);
    FSignalled = true;
    FEventChanged.notify_all();
}

std::shared_ptr<IThreadPoolClock> TThreadPoolThread::Clock() const
{
    std::lock_guard Guard(FCore->Lock);
    return FCore->Clock;
}

void TThreadPoolThread::FreeObjectToFree()
{
    // Emptied before the deleter runs, so ObjectToFree() gives null during the deletion and
    // nothing is freed twice.
    TOwned Obj = std::move(FObjectToFree);
    FObjectToFree = TOwned(nullptr, [](void*) {});
    try {
        Obj.reset();
    } catch (...) {
        // A failing destructor must not stop the thread serving the pool.
    }
}

// Must finish before the thread is listed as idle: from then on a new caller may reserve it and
// set data that a late clearing would wipe out. It also runs without the pool's lock, since
// destroying callbacks or the owned object can run foreign code.
void TThreadPoolThread::ClearState()
{
    FOnExecute = nullptr;
    FOnComplete = nullptr;
    FOnException = nullptr;
    StringData1.clear();
    StringData2.clear();
    StringData3.clear();
    StringData4.clear();
    IntData1 = IntData2 = IntData3 = IntData4 = 0;
    DataObject1 = DataObject2 = DataObject3 = DataObject4 = nullptr;
    Data1 = Data2 = Data3 = Data4 = nullptr;
    FreeObjectToFree();
    std::lock_guard Guard(FEventLock);
    FCancel.reset();
    FSignalled = false;
}

void TThreadPoolThread::LeavePool()
{
    std::lock_guard Guard(FCore->Lock);
    if (FCore->Destroyed)
        return;
    auto& Busy = FCore->BusyThreads;
    Busy.erase(std::remove(Busy.begin(), Busy.end(), this), Busy.end());
    auto& Idle = FCore->ThreadQueue;
    Idle.erase(std::remove(Idle.begin(), Idle.end(), this), Idle.end());
}

void TThreadPoolThread::RunOperation()
{
    // Turns false only when the operation raises a std::exception. An operation skipped by
    // cancelling still reports completion, with true.
    bool Success = true;
    if (FOnExecute) {
        // The delay counts from the hand-over: an operation that waited for
        // a thread has spent it in the queue, and one cancelled meanwhile is
        // dropped at once. Otherwise a burst of renders queued behind busy
        // threads would each sleep the delay in turn.
        const int32_t Delay = FCore->StartDelay;
        // With a delay of 8 ms, an operation handed over at 0 and picked up at 5 sleeps 3 ms more;
        // picked up at 20, it starts at once. Cancelling does not cut the sleep short, so the mark
        // is checked again afterwards.
        if (Delay > 0 && !ShouldStop())
            Clock()->SleepUntil(FHandedOver + std::chrono::milliseconds(Delay));
        if (!ShouldStop()) {
            try {
                FOnExecute(this);
            } catch (const std::exception& E) {
                if (FOnException)
                    FOnException(this, E);
                Success = false;
            }
        }
    }
    if (FOnComplete)
        FOnComplete(this, Success);
}

void TThreadPoolThread::Execute()
{
    try {
        for (;;) {
            {
                std::unique_lock Guard(FEventLock);
                FEventChanged.wait(Guard, [this] { return FSignalled; });
            }
            // Checked before any operation runs, because Terminate raises the same signal as a
            // start.
            if (FTerminated)
                break;
            bool Idle = false;
            while (!Idle) {
                RunOperation();
                if (FTerminated)
                    break;
                ClearState();
                std::lock_guard Guard(FCore->Lock);
                // FTerminated is checked again because ClearState may just have reset the signal a
                // Terminate set; going back to wait would then sleep for ever.
                if (FCore->Destroyed || FTerminated)
                    break;
                if (!FCore->Pending.empty()) {
                    // Straight on with a queued operation, still busy.
                    FOnExecute = std::move(FCore->Pending.front().Execute);
                    // Keeps the time of the Queue call, so the wait in Pending counts towards the
                    // start delay.
                    FHandedOver = FCore->Pending.front().Queued;
                    SetCancelToken(std::move(FCore->Pending.front().Cancel));
                    FCore->Pending.pop_front();
                    continue;
                }
                // Reached only with Pending empty, under the same hold of the lock. Queue
                // therefore cannot slip an operation in between the check and the listing and
                // leave it with no thread to take it.
                FCore->ThreadQueue.push_back(this);
                auto& Busy = FCore->BusyThreads;
                Busy.erase(std::remove(Busy.begin(), Busy.end(), this), Busy.end());
                Idle = true;
            }
            if (!Idle)
                break;
        }
    } catch (...) {
        // An operation raising something other than an exception, or a
        // raising completion event, ends the thread.
    }
    // Unlists the thread before it is deleted, so that the pool cannot hand out or terminate a
    // dangling pointer.
    LeavePool();
    {
        // A Terminate that set the marks may still hold the lock.
        std::lock_guard Guard(FEventLock);
    }
    delete this;
}

} // namespace trv
