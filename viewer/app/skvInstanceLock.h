#pragma once

// One running copy of the program per user: two copies on the same per-user
// folders would each write their own places, settings and saved sign-in
// over the other's. The lock is a file in the per-user folder, held while
// the program runs. A live holder is never taken over however long it has
// run; a lock left by a copy that ended (a crash) is. A lock whose holder
// cannot be looked for here, one left by a copy on another computer (a
// profile copied from an old machine, a network home after a crash there)
// or a file that does not say who holds it, would otherwise refuse every
// start for good: it is taken over when OnHolderNotFound agrees.
//
// A start that could not make the file (a full disk, a read-only folder)
// runs without it, but saves nothing until it holds it: HoldBeforeSave takes
// it first, and TakeIfFree tries meanwhile, so that a second copy started
// once the file can be made finds it held and is refused. A copy that finds
// another holding it by then never takes it for the rest of its run: its
// places, read before that copy's, would write over the ones that copy adds.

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
    // The lock file of the per-user folder (the folder is not made).
    static QString UserFileName();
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
    // Why the lock file cannot be made, in the system's words ("No space
    // left on device"): tried as the lock makes it, a new file written
    // there, which is removed again. Empty when it can be made now.
    QString WhyNotMade() const;

    // Takes the lock, without waiting or asking, unless it is held or
    // Refused(). False when it is not held afterwards; Why (when given) then
    // says why, naming the file. Finding another copy holding it makes this
    // Refused().
    bool TakeIfFree(QString* Why = nullptr);
    // Whether another copy held the lock when TakeIfFree tried: this copy
    // does not take it again.
    bool Refused() const { return FRefused; }
    // Before a save of the user's files: TakeIfFree, raising EInOutError
    // with its words when the lock is not held.
    void HoldBeforeSave();

    // Runs when another copy holds the lock and TryLock starts to wait.
    std::function<void()> OnBusy;
    // Runs when the lock's holder is not of this computer: given the lock
    // file and the holder's computer (empty when the file does not say);
    // true takes the lock over. Without it such a lock is refused as a live
    // one.
    std::function<bool(const QString& FileName, const QString& Host)> OnHolderNotFound;
    // Whether the last TryLock ran OnHolderNotFound.
    bool AskedAboutHolder() const { return FAskedAboutHolder; }
    // Whether the last TryLock was to take the lock over, as
    // OnHolderNotFound agreed, and could not: its holder still holds it (a
    // copy on that computer runs on the same folder, a shared home).
    bool HolderStillHolds() const { return FHolderStillHolds; }
    // The holder's computer as the lock file named it in the last TryLock
    // that asked (empty when the file does not say).
    const QString& HolderHost() const { return FHolderHost; }

private:
    // Whether the lock's holder cannot be looked for here; Host is its
    // computer as the file names it.
    bool HolderIsElsewhere(QString& Host) const;

    QString FFileName;
    std::unique_ptr<QLockFile> FLock;
    bool FAskedAboutHolder = false;
    bool FHolderStillHolds = false;
    QString FHolderHost;
    bool FRefused = false;
};

} // namespace skv
