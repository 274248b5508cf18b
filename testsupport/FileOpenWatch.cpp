#include "FileOpenWatch.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace trvtest {

TFileOpenWatch::TFileOpenWatch(const QString& Folder)
{
    FDescriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FDescriptor < 0) {
        FError = QStringLiteral("inotify_init1: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Closes are watched too: the kernel merges an event into the same one
    // before it while that is unread, and the close between two opens
    // keeps them apart.
    FWatch = inotify_add_watch(FDescriptor, QFile::encodeName(Folder).constData(), IN_OPEN | IN_CLOSE);
    if (FWatch < 0)
        FError = QStringLiteral("inotify_add_watch on %1: %2")
                     .arg(Folder, QString::fromLocal8Bit(std::strerror(errno)));
}

TFileOpenWatch::~TFileOpenWatch()
{
    if (FDescriptor >= 0)
        close(FDescriptor);
}

QStringList TFileOpenWatch::TakeOpened()
{
    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t size = read(FDescriptor, buffer, sizeof buffer);
        if (size <= 0)
            return opened;
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // The folder's own opens (a listing) carry no name.
            if ((event->mask & IN_OPEN) && event->len > 0)
                opened << QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

} // namespace trvtest
