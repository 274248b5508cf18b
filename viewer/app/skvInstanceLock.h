#pragma once

// One running copy of the program per user: two copies on the same per-user
// folders would each write their own places, settings and saved sign-in
// over the other's. The lock is a file in the per-user folder, held while
// the program runs. A live holder is never taken over however long it has
// run; a lock left by a copy that ended (a crash) is.

#include <QLockFile>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace skv {

class TInstanceLock
{
public:
    // FileName: the lock file ("Skyrandel Viewer.lock" of the per-user
    // folder, which is created, unless given).
    explicit TInstanceLock(const QString& FileName = QString());
    // Lets go of a lock held.
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock. When another running copy holds it, OnBusy runs and
    // this waits up to Wait for that copy to let go. False when the lock
    // was not taken; Error() says why.
    bool TryLock(std::chrono::milliseconds Wait = std::chrono::milliseconds(0));
    void Unlock();
    bool IsLocked() const { return FLock && FLock->isLocked(); }
    // LockFailedError: another copy holds it; PermissionError or
    // UnknownError: the file could not be made.
    QLockFile::LockError Error() const { return FLock ? FLock->error() : QLockFile::NoError; }
    const QString& FileName() const { return FFileName; }

    // Runs when another copy holds the lock and TryLock starts to wait.
    std::function<void()> OnBusy;

private:
    QString FFileName;
    std::unique_ptr<QLockFile> FLock;
};

} // namespace skv
