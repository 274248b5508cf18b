#pragma once

// Where work that must not hold up the caller runs. The thread pools run it
// on their threads, after their start delay; an object that starts such work
// takes the executor as an option, so that a test can give it one that runs
// each job only when the test says (testsupport's manual executor). The
// order in which jobs start, end and hand over to the main thread is then
// the test's own, never the scheduler's.
//
// Every executor keeps the pools' promise to whoever queued a job: a job
// whose token is cancelled before it starts is dropped unrun, and once
// started it runs to its end (it sees the token itself and stops early).

#include "trvCancellationToken.h"

#include <functional>
#include <memory>

namespace trv {

using TExecutorJob = std::function<void()>;

class IExecutor
{
public:
    virtual ~IExecutor();
    // Runs Job later (never within this call) under Cancel, which must not be
    // empty. False, and Job is dropped unrun, when the executor takes no more
    // work (a pool closed for the program's end).
    virtual bool Execute(TExecutorJob Job, std::shared_ptr<ICancellationToken> Cancel) = 0;
};

// Runs each job on a thread of its own that nothing waits for: work that may
// never end (a call into a library that cannot be stopped) holds no pool's
// thread, and the program ends without it (its hand-overs to the main
// thread are dropped once they close). Refuses jobs once they are closed.
// An exception leaving a job is dropped.
IExecutor& OwnThreadExecutor();

// Ends the process at once with Status, its output flushed, when a job of
// OwnThreadExecutor still runs: it may be inside a library whose static
// objects the process's end would destroy under it. Returns otherwise. Call
// at the end of main, once the application and main's objects have gone.
void EndProcessIfOwnThreadsRun(int Status);

} // namespace trv
