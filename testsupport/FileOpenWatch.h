#pragma once

// The files of one folder that are opened while a watch stands, told by the
// kernel (inotify): a test's oracle for "this was never opened".

#include <QString>
#include <QStringList>

namespace trvtest {

class TFileOpenWatch
{
public:
    explicit TFileOpenWatch(const QString& Folder);
    ~TFileOpenWatch();
    TFileOpenWatch(const TFileOpenWatch&) = delete;
    TFileOpenWatch& operator=(const TFileOpenWatch&) = delete;

    // False, with the reason, when the kernel would not set the watch.
    bool Active() const { return FDescriptor >= 0 && FWatch >= 0; }
    const QString& Error() const { return FError; }
    // Readable (poll) when an open has been told and not yet taken.
    int Descriptor() const { return FDescriptor; }
    // The names of the files opened since the last call, in order, once per
    // open, without waiting.
    QStringList TakeOpened();

private:
    int FDescriptor = -1;
    int FWatch = -1;
    QString FError;
};

} // namespace trvtest
