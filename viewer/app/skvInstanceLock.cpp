#include "skvInstanceLock.h"

#include "skvAppConfig.h"

#include <QFile>
#include <QSysInfo>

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
    FAskedAboutHolder = false;
    FHolderStillHolds = false;
    FHolderHost.clear();
    FLock = std::make_unique<QLockFile>(FFileName);
    // A live holder keeps the lock however long it has run: where Qt
    // cannot test the holder's file lock (network file systems) it would
    // otherwise count a lock older than 30 seconds as left behind.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0))
        return true;
    if (FLock->error() != QLockFile::LockFailedError)
        return false;
    if (HolderIsElsewhere(FHolderHost)) {
        FAskedAboutHolder = bool(OnHolderNotFound);
        if (!FAskedAboutHolder || !OnHolderNotFound(FFileName, FHolderHost))
            return false;
        // Qt removes the file only when it can lock it itself: a holder that
        // still runs keeps it locked.
        if (FLock->removeStaleLockFile() && FLock->tryLock(0))
            return true;
        FHolderStillHolds = true;
        return false;
    }
    FHolderHost.clear();
    if (Wait.count() <= 0)
        return false;
    if (OnBusy)
        OnBusy();
    return FLock->tryLock(int(Wait.count()));
}

bool TInstanceLock::HolderIsElsewhere(QString& Host) const
{
    qint64 pid = 0;
    QString app;
    if (!FLock->getLockInfo(&pid, &Host, &app)) {
        Host.clear();
        // Gone since tryLock looked: the next start takes it as it is.
        return QFile::exists(FFileName);
    }
    // Qt has already looked for a holder of this computer: it runs.
    return Host != QSysInfo::machineHostName();
}

void TInstanceLock::Unlock()
{
    if (IsLocked())
        FLock->unlock();
}

} // namespace skv
