#pragma once

// Ends the program as Exit does, but without a box, when the desktop
// session ends around it: SIGTERM (a logout, a shutdown), SIGHUP (its
// terminal gone) and SIGINT (Ctrl+C) save what waits and let go of the lock
// (TUserSession::EndWithoutAsking), then leave the event loop. The display
// connection lost is ended by Qt with exit() on the main thread, which runs
// no window code: a thread-local object of that thread ends the session
// then, before exit() destroys any static the save may reach.
//
// The signal handlers only write the signal's number to a pipe; the event
// loop reads it, so that no Qt or file code runs inside a handler.

#include <QSocketNotifier>

#include <memory>

namespace skv {

class TUserSession;

// A write past the process's file-size limit (ulimit -f, a login's or a
// batch system's limits) ends the process by SIGXFSZ unless the signal is
// ignored: from then on such a write fails with EFBIG ("File too large"), as
// a full disk refuses one, and is told as every refused write is. The
// program's first step; what it starts inherits the signal ignored.
void RefuseWritesPastFileSizeLimit();

class TSessionEnd
{
public:
    // One at a time in a process; the handlers before it come back when it
    // goes. Raises EInOutError when the pipe cannot be made.
    explicit TSessionEnd(TUserSession& Session);
    ~TSessionEnd();
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

    // The signal that ended the session; 0 while none has.
    int EndedBy() const { return FEndedBy; }

private:
    void SignalArrived();

    TUserSession& FSession;
    std::unique_ptr<QSocketNotifier> FNotifier;
    int FEndedBy = 0;
};

} // namespace skv
