#include "trvBackgroundPool.h"

#include "trvMainThread.h"
#include "trvProcessors.h"
#include "trvThreadPool.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

namespace trv {

namespace {

Q_LOGGING_CATEGORY(lcBackgroundPool, "trv.backgroundpool")

// Closes the pool when the application quits, or when it goes without a
// call of quit(). Tried again on each use until there is an application.
void InstallBackgroundPoolShutdown()
{
    static std::mutex Lock;
    static bool Installed = false;
    std::lock_guard Guard(Lock);
    if (Installed)
        return;
    QCoreApplication* App = QCoreApplication::instance();
    if (!App)
        return;
    Installed = true;
    QObject::connect(App, &QCoreApplication::aboutToQuit, App, [] { ShutDownBackgroundPool(); });
    qAddPostRoutine([] { ShutDownBackgroundPool(); });
}

} // namespace

TThreadPool& BackgroundPool()
{
    static TThreadPool* Pool = [] {
        auto* Made = new TThreadPool(tpNormal, 0);
        Made->SetMaxThreads(int32_t(UsableProcessors()));
        return Made;
    }();
    InstallBackgroundPoolShutdown();
    return *Pool;
}

std::shared_ptr<ICancellationToken> RunInBackground(const QString& Name, TBackgroundJob Job,
                                                    std::shared_ptr<ICancellationToken> Cancel)
{
    return RunInBackground(BackgroundPool(), Name, std::move(Job), std::move(Cancel));
}

std::shared_ptr<ICancellationToken> RunInBackground(IExecutor& Executor, const QString& Name,
                                                    TBackgroundJob Job,
                                                    std::shared_ptr<ICancellationToken> Cancel)
{
    if (!Cancel)
        Cancel = TCancellationTokenFactory::GetObject();
    const bool Queued = Executor.Execute(
        [Name, Job = std::move(Job), Cancel] {
            // Nothing may leave a pool thread's operation but the pool's own
            // report, which says nothing of the job.
            try {
                Job(Cancel);
            } catch (const std::exception& E) {
                qCWarning(lcBackgroundPool).noquote()
                    << "The background job" << Name << "failed:" << E.what();
            } catch (...) {
                qCWarning(lcBackgroundPool).noquote()
                    << "The background job" << Name << "failed with an exception of unknown type";
            }
        },
        Cancel);
    if (!Queued)
        SetCancelled(Cancel);
    return Cancel;
}

bool ShutDownBackgroundPool(int32_t TimeoutMs)
{
    // Hand-overs first: a job ending now delivers nothing to the windows.
    CloseMainThreadHandOvers();
    TThreadPool& Pool = BackgroundPool();
    Pool.Close();
    // It runs at quit and again as the application goes: jobs it has given
    // up on once are not waited for a second time.
    static bool GaveUp = false;
    if (GaveUp)
        return Pool.BusyCount() == 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Pool.BusyCount() > 0) {
        if (std::chrono::steady_clock::now() >= Deadline) {
            qCWarning(lcBackgroundPool)
                << Pool.BusyCount() << "background jobs were still running when the program ended";
            GaveUp = true;
            return false;
        }
        // A job may wait in a hand-over to this thread: release it (its
        // function does not run) so that the job can end.
        DeliverMainThreadHandOvers();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace trv
