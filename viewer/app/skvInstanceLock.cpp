#include "skvInstanceLock.h"

#include "skvAppConfig.h"

namespace skv {

TInstanceLock::TInstanceLock(const QString& FileName)
    : FFileName(FileName.isEmpty() ? TAppConfig::ForcePrivateDir() + QStringLiteral("/Skyrandel Viewer.lock")
                                   : FileName)
{}

TInstanceLock::~TInstanceLock()
{
    Unlock();
}

bool TInstanceLock::TryLock(std::chrono::milliseconds Wait)
{
    if (IsLocked())
        return true;
    FLock = std::make_unique<QLockFile>(FFileName);
    // A live holder keeps the lock however long it has run: where Qt
    // cannot test the holder's file lock (network file systems) it would
    // otherwise count a lock older than 30 seconds as left behind.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0))
        return true;
    if (FLock->error() != QLockFile::LockFailedError || Wait.count() <= 0)
        return false;
    if (OnBusy)
        OnBusy();
    return FLock->tryLock(int(Wait.count()));
}

void TInstanceLock::Unlock()
{
    if (IsLocked())
        FLock->unlock();
}

} // namespace skv
