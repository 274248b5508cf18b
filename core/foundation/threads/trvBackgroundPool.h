#pragma once

// The process's one pool for background work: map renders, reports, the
// update check. At most one thread per processor the program may run on
// (UsableProcessors; the spare jobs wait their turn in order); every job
// runs under a cancellation token that whoever queued it keeps.
//
// The end of the program is one story for all of them: when the application
// quits (or goes without quitting) the main thread's hand-overs are closed,
// then the pool: jobs still waiting are dropped unrun, running ones see
// their token cancelled, and the main thread waits a bounded time for them,
// releasing any that waits in a hand-over. So no job's hand-over runs once
// the windows are going.

#include "trvCancellationToken.h"
#include "trvExecutor.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace trv {

class TThreadPool;

// A job sees its own token: it stops soon after the token is cancelled.
using TBackgroundJob = std::function<void(const std::shared_ptr<ICancellationToken>& Cancel)>;

// Made on first use with the pool's usual start delay (a burst of renders
// cancels itself before drawing) and as many threads as processors at most;
// never freed, as a job may still run when the process ends.
TThreadPool& BackgroundPool();

// Queues Job on the background pool under Cancel (a new token when none is
// given) and returns that token. An exception leaving Job is logged with its
// cause under Name (what the job is, for the log). Once the pool is closed
// the job is dropped unrun and the token comes back cancelled.
std::shared_ptr<ICancellationToken> RunInBackground(const QString& Name, TBackgroundJob Job,
                                                    std::shared_ptr<ICancellationToken> Cancel = nullptr);
// The same on another executor (an object's option; tests step through
// theirs): a refused job comes back with its token cancelled.
std::shared_ptr<ICancellationToken> RunInBackground(IExecutor& Executor, const QString& Name,
                                                    TBackgroundJob Job,
                                                    std::shared_ptr<ICancellationToken> Cancel = nullptr);

// The program's end as told above (it runs by itself when the application
// quits): closes the hand-overs and the pool for good and waits at most
// TimeoutMs for the running jobs. True when none was left running. Call on
// the main thread.
bool ShutDownBackgroundPool(int32_t TimeoutMs = 10000);

} // namespace trv
