#include "skvInstanceLock.h"

#include "skvAppConfig.h"

#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace skv {

TInstanceLock::TInstanceLock(const QString& FileName)
    : FFileName(FileName.isEmpty() ? (TAppConfig::ForcePrivateDir(), UserFileName()) : FileName)
{}

QString TInstanceLock::UserFileName()
{
    return TAppConfig::GetPrivateDir() + QStringLiteral("/Skyrandel Viewer.lock");
}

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

QString TInstanceLock::WhyNotMade() const
{
    const QByteArray name = QFile::encodeName(FFileName);
    // Exclusive: a file that is there is another's, and left alone.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? QString() : trv::SystemErrorText(errno);
    // As many bytes as a lock's contents: a full disk may take the new file
    // and refuse what is written in it.
    const QByteArray contents = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                QCoreApplication::applicationName().toUtf8() + '\n' +
                                QSysInfo::machineHostName().toUtf8() + '\n';
    const ssize_t written = ::write(fd, contents.constData(), size_t(contents.size()));
    const int writeError = written < 0 ? errno : 0;
    ::close(fd);
    ::unlink(name.constData());
    if (writeError != 0)
        return trv::SystemErrorText(writeError);
    return QString();
}

bool TInstanceLock::TakeIfFree(QString* Why)
{
    if (!IsLocked() && !FRefused) {
        // Asking is for the start: a lock made since then is another copy's.
        const auto asked = std::exchange(OnHolderNotFound, nullptr);
        TryLock();
        OnHolderNotFound = asked;
        FRefused = Error() == QLockFile::LockFailedError;
    }
    if (IsLocked())
        return true;
    if (!Why)
        return false;
    if (FRefused) {
        *Why = QStringLiteral("Another copy of Skyrandel Viewer holds the lock file \"%1\"; this copy saves "
                              "nothing.")
                   .arg(FFileName);
        return false;
    }
    const QString reason = WhyNotMade();
    *Why = QStringLiteral("The lock file \"%1\" could not be made (%2); nothing is saved until it can be.")
               .arg(FFileName, reason.isEmpty() ? QStringLiteral("its cause is not known") : reason);
    return false;
}

void TInstanceLock::HoldBeforeSave()
{
    QString why;
    if (!TakeIfFree(&why))
        throw trv::EInOutError(why);
}

void TInstanceLock::Unlock()
{
    if (IsLocked())
        FLock->unlock();
}

} // namespace skv
