#include "trvMainThread.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

namespace trv {

namespace {

Q_LOGGING_CATEGORY(lcMainThread, "trv.mainthread")

// Qt orders a blocking hand-over through its event queue and a semaphore
// built on futexes, which ThreadSanitizer cannot see in a Qt not built with
// it. These tell it the order: the worker's work before the hand-over comes
// before the call, and the call before the worker's work after it.
#if defined(__SANITIZE_THREAD__)
#define TRV_TSAN_HAND_OVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TRV_TSAN_HAND_OVER 1
#endif
#endif
#ifdef TRV_TSAN_HAND_OVER
extern "C" void __tsan_acquire(void* Addr);
extern "C" void __tsan_release(void* Addr);
void HandOverAcquire(void* Addr)
{
    __tsan_acquire(Addr);
}
void HandOverRelease(void* Addr)
{
    __tsan_release(Addr);
}
#else
void HandOverAcquire(void*) {}
void HandOverRelease(void*) {}
#endif

std::atomic<bool> gClosed{false};
std::atomic<int> gWaiting{0}; // workers inside a hand-over

void InstallShutdownHooks()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        QCoreApplication* App = QCoreApplication::instance();
        if (!App)
            return;
        QObject::connect(App, &QCoreApplication::aboutToQuit, App, [] { CloseMainThreadHandOvers(); });
        // Also when the application object goes without a call of quit().
        qAddPostRoutine([] { CloseMainThreadHandOvers(); });
    });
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
    InstallShutdownHooks();
    ++gWaiting;
    struct TLeave
    {
        ~TLeave() { --gWaiting; }
    } Leave;
    // Checked after counting ourselves, so closing either sees us waiting or
    // we see it closed.
    QCoreApplication* App = QCoreApplication::instance();
    if (gClosed || !App)
        return false;
    bool Ran = false;
    std::exception_ptr Raised;
    HandOverRelease(&Ran);
    QMetaObject::invokeMethod(
        App,
        [&] {
            HandOverAcquire(&Ran);
            struct TDone
            {
                bool* Ran;
                ~TDone() { HandOverRelease(Ran); }
            } Done{&Ran};
            if (gClosed)
                return;
            Ran = true;
            try {
                Fn();
            } catch (...) {
                Raised = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    HandOverAcquire(&Ran);
    if (Raised)
        std::rethrow_exception(Raised);
    return Ran;
}

bool QueueToMainThread(std::function<void()> Fn)
{
    QCoreApplication* App = QCoreApplication::instance();
    if (!App || gClosed)
        return false;
    InstallShutdownHooks();
    QMetaObject::invokeMethod(
        App,
        [Fn = std::move(Fn)] {
            if (gClosed)
                return;
            try {
                Fn();
            } catch (const std::exception& E) {
                qCWarning(lcMainThread) << "A queued hand-over to the main thread failed:" << E.what();
            } catch (...) {
                qCWarning(lcMainThread) << "A queued hand-over to the main thread failed";
            }
        },
        Qt::QueuedConnection);
    return true;
}

void CloseMainThreadHandOvers()
{
    gClosed = true;
    // Workers already waiting are released by delivering their calls, which
    // now return at once.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gWaiting > 0 && std::chrono::steady_clock::now() < Deadline) {
        DeliverMainThreadHandOvers();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool MainThreadHandOversClosed()
{
    return gClosed;
}

void DeliverMainThreadHandOvers()
{
    QCoreApplication* App = QCoreApplication::instance();
    if (App && QThread::currentThread() == App->thread())
        QCoreApplication::sendPostedEvents(App, QEvent::MetaCall);
}

} // namespace trv
