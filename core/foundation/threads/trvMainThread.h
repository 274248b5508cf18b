#pragma once

// Hand-overs from worker threads to the main (GUI) thread.
//
// SynchronizeWithMainThread runs a function on the main thread through a
// blocking queued call to the application object and waits for it. An
// exception the function raises is caught on the main thread (it never
// crosses Qt's event code) and raised again in the waiting worker.
//
// When the program shuts down, CloseMainThreadHandOvers (called on the main
// thread; it runs by itself when the application quits or is destroyed)
// drops every later hand-over and lets the workers already waiting in one go
// without running their function. So the main thread never blocks on a
// worker that waits for it.

#include <functional>

namespace trv {

// True when the caller runs on the main thread (also true without an
// application object, where there is no other thread to hand over to).
bool IsMainThread();

// Runs Fn on the main thread and returns true once it has run; runs it at
// once on the main thread itself. Returns false without running it when
// there is no application or hand-overs are closed.
bool SynchronizeWithMainThread(const std::function<void()>& Fn);

// Queues Fn to run later on the main thread (a queued call to the
// application object) and returns at once, so neither side ever waits for
// the other. Returns false, and Fn never runs, without an application or
// once hand-overs are closed; a queued Fn is also dropped unrun when they
// close before it is delivered. Fn is destroyed on the main thread after it
// ran (or when dropped, wherever the queue is discarded). An exception of Fn
// is logged, never passed into Qt's event code.
bool QueueToMainThread(std::function<void()> Fn);

// Closes hand-overs for good and releases the workers waiting in one.
// Call on the main thread.
void CloseMainThreadHandOvers();
bool MainThreadHandOversClosed();

// How many workers are inside SynchronizeWithMainThread now, waiting for the
// main thread to run their function (a test that must act while a worker
// waits there reads it without processing events).
int MainThreadHandOversWaiting();
// The hand-overs queued and not yet delivered (or dropped), from any thread.
int PendingMainThreadHandOvers();

// Delivers the hand-overs waiting for the main thread now (for code that
// waits on the main thread for workers and must not block them).
void DeliverMainThreadHandOvers();

} // namespace trv
