#include "trvMainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace trv {

namespace {

Q_LOGGING_CATEGORY(lcMainThread, "trv.mainthread")

// Hand-overs travel through a queue of our own, guarded by a std::mutex, and
// a waiting worker sleeps on a std::condition_variable; Qt only carries a
// plain event that tells the main thread to look at the queue. So every
// order between a worker and the main thread goes through locks that
// ThreadSanitizer sees (Debian's Qt is not built with it, and its event
// queue's futex-based locks are invisible to it).
class THandOverQueue : public QObject
{
public:
    static QEvent::Type WakeEventType()
    {
        static const int Type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(Type);
    }

    void Post(std::function<void()> Fn)
    {
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FJobs.push_back(std::move(Fn));
        }
        QCoreApplication::postEvent(this, NewWakeEvent());
    }

    // Runs (or, once hand-overs are closed, drops) every job queued so far.
    // Main thread only.
    void RunPending();
    int PendingCount()
    {
        std::lock_guard<std::mutex> Guard(FLock);
        return int(FJobs.size());
    }

private:
    // The wake event is read on the main thread by Qt and by application-wide
    // event filters (a dialog's keyboard handler reads every event's type),
    // ordered after the post only by Qt's event queue. So it is made by Qt's
    // own code, a copy of one made once, as Qt makes the events it posts
    // itself: ThreadSanitizer then records no write of the poster to race
    // with those reads (tools/sanitizers/tsan.supp leaves Qt's calls out).
    static QEvent* NewWakeEvent()
    {
        static const QEvent Wake(WakeEventType());
        return Wake.clone();
    }

protected:
    // QObject::event hands the wake event (a user type, the only one posted
    // here) to this handler. Its fields are left unread: the worker that
    // made it is ordered with this thread only through Qt's event queue,
    // which ThreadSanitizer cannot see; the jobs come through FLock.
    void customEvent(QEvent*) override;

private:
    std::mutex FLock;
    std::deque<std::function<void()>> FJobs;
};

std::atomic<bool> gClosed{false};
std::atomic<int> gWaiting{0}; // workers inside a hand-over

std::mutex gQueueLock;
THandOverQueue* gQueue = nullptr; // lives on the main thread, goes with the application

void THandOverQueue::customEvent(QEvent*)
{
    // Reads the queue under the lock it was made under: a worker may have
    // made it, and that lock orders this thread after the construction, as
    // Qt's event queue does unseen.
    DeliverMainThreadHandOvers();
}

void THandOverQueue::RunPending()
{
    for (;;) {
        std::function<void()> Job;
        {
            std::lock_guard<std::mutex> Guard(FLock);
            if (FJobs.empty())
                return;
            Job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        // A job catches its own exceptions; nothing reaches Qt's event code.
        Job();
    }
}

void CloseOnShutdown()
{
    CloseMainThreadHandOvers();
    std::lock_guard<std::mutex> Guard(gQueueLock);
    delete gQueue;
    gQueue = nullptr;
}

// The queue of the running application, made on first use from any thread
// and moved to the main thread. Null without an application.
THandOverQueue* HandOverQueue()
{
    QCoreApplication* App = QCoreApplication::instance();
    if (!App)
        return nullptr;
    std::lock_guard<std::mutex> Guard(gQueueLock);
    if (!gQueue && !gClosed) {
        gQueue = new THandOverQueue;
        gQueue->moveToThread(App->thread());
        QObject::connect(App, &QCoreApplication::aboutToQuit, gQueue, [] { CloseMainThreadHandOvers(); });
        // Also when the application object goes without a call of quit().
        qAddPostRoutine(CloseOnShutdown);
    }
    return gQueue;
}

} // namespace

bool IsMainThread()
{
    QCoreApplication* App = QCoreApplication::instance();
    return !App || QThread::currentThread() == App->thread();
}

bool SynchronizeWithMainThread(const std::function<void()>& Fn)
{
    if (IsMainThread()) {
        if (!QCoreApplication::instance() || gClosed)
            return false;
        Fn();
        return true;
    }
    ++gWaiting;
    struct TLeave
    {
        ~TLeave() { --gWaiting; }
    } Leave;
    // Checked after counting ourselves, so closing either sees us waiting or
    // we see it closed.
    THandOverQueue* Queue = HandOverQueue();
    if (gClosed || !Queue)
        return false;

    std::mutex DoneLock;
    std::condition_variable DoneSignal;
    bool Done = false;
    bool Ran = false;
    std::exception_ptr Raised;
    Queue->Post([&] {
        if (!gClosed) {
            Ran = true;
            try {
                Fn();
            } catch (...) {
                Raised = std::current_exception();
            }
        }
        std::lock_guard<std::mutex> Guard(DoneLock);
        Done = true;
        DoneSignal.notify_one();
    });
    std::unique_lock<std::mutex> Wait(DoneLock);
    DoneSignal.wait(Wait, [&] { return Done; });
    if (Raised)
        std::rethrow_exception(Raised);
    return Ran;
}

bool QueueToMainThread(std::function<void()> Fn)
{
    if (gClosed)
        return false;
    THandOverQueue* Queue = HandOverQueue();
    if (!Queue)
        return false;
    Queue->Post([Fn = std::move(Fn)] {
        if (gClosed)
            return;
        try {
            Fn();
        } catch (const std::exception& E) {
            qCWarning(lcMainThread) << "A queued hand-over to the main thread failed:" << E.what();
        } catch (...) {
            qCWarning(lcMainThread) << "A queued hand-over to the main thread failed";
        }
    });
    return true;
}

void CloseMainThreadHandOvers()
{
    gClosed = true;
    // Workers already waiting are released by delivering their calls, which
    // now return at once.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        DeliverMainThreadHandOvers();
        if (gWaiting == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < Deadline);
}

bool MainThreadHandOversClosed()
{
    return gClosed;
}

int MainThreadHandOversWaiting()
{
    return gWaiting;
}

int PendingMainThreadHandOvers()
{
    std::lock_guard<std::mutex> Guard(gQueueLock);
    return gQueue ? gQueue->PendingCount() : 0;
}

void DeliverMainThreadHandOvers()
{
    QCoreApplication* App = QCoreApplication::instance();
    if (!App || QThread::currentThread() != App->thread())
        return;
    THandOverQueue* Queue = nullptr;
    {
        std::lock_guard<std::mutex> Guard(gQueueLock);
        Queue = gQueue;
    }
    if (Queue)
        Queue->RunPending();
}

} // namespace trv
