#pragma once

#include <QString>

namespace trvtest {

// While it lives, file modes bind the calling thread even when it runs as
// the superuser: the capabilities that let the superuser read, write and
// search past a file's modes are set aside from the thread's effective set
// (they stay permitted, and come back when the scope goes). Tests of an
// unreadable file or an unwritable folder then take the same path for every
// user. Capabilities belong to a thread, so only work done on this thread is
// bound.
class TFileModeScope
{
public:
    TFileModeScope();
    ~TFileModeScope();
    TFileModeScope(const TFileModeScope&) = delete;
    TFileModeScope& operator=(const TFileModeScope&) = delete;

    // Whether file modes bind this thread now; when not, Error says why.
    bool Active() const { return FActive; }
    const QString& Error() const { return FError; }

private:
    bool FActive = false;
    bool FChanged = false;
    unsigned FSavedEffective[2] = {0, 0};
    QString FError;
};

} // namespace trvtest
