#pragma once

// The one way the program saves a file: written to a temporary file beside
// it, and renamed over the old file only once every byte is written and on
// the disk. A full disk, a file-size limit or any other failed write leaves
// the old file as it was, byte for byte, and raises an error that names the
// file and gives the system's reason ("No space left on device").
//
// QSaveFile alone does not hold this in Qt 6.4: bytes that wait in its
// buffer and are refused when commit() writes them out are renamed into
// place all the same, cut short; and a write the system takes only in part
// sets no error at all.
//
// Once renamed, the folder is synced too: the rename lives in the folder,
// and without that a power cut soon after the save can bring the old file
// back.
//
// QSaveFile gives its temporary file a name ("<file>.XXXXXX", six letters)
// just before the rename; a save killed between the two leaves it there for
// good. Each save therefore first removes such a file beside the file it
// saves, when it is one of ours that no save is writing any more. Ours: the
// temporary carries a mark (an extended attribute) for as long as it is
// written, so a user's "<file>.backup" of the same shape is never taken for
// one. Written no more: a save holds a lock (flock) on its temporary from
// before the mark until after the rename, and the lock goes with the
// process that held it; another save of the same file, in this process or
// another, keeps its temporary. Where the file system keeps no extended
// attributes nothing is marked, and nothing is removed.

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace trv {

// Who may read the saved file. Usual: the mode the old file had, or the
// umask's for a new one. Owner only: mode 0600 from before the first byte
// (the file holds a password, a token, or a copy of a file that may).
enum TSavedFileMode
{
    sfmUsual,
    sfmOwnerOnly
};

class TFileReplacer
{
public:
    // Opens the temporary file; EFCreateError naming FileName and why when it
    // cannot be made (no folder, no right to write there, a read-only file
    // system).
    explicit TFileReplacer(const QString& FileName, TSavedFileMode Mode = sfmUsual);
    // Without a successful Commit the temporary file goes and the old file
    // stays.
    ~TFileReplacer();
    TFileReplacer(const TFileReplacer&) = delete;
    TFileReplacer& operator=(const TFileReplacer&) = delete;

    // For writers that take a device (a stream writer, an image writer). A
    // write there takes every byte or fails; a failure is raised by Commit.
    QIODevice& Device();
    // Why a write was refused, in the system's words; empty while none was.
    // For a writer that reports only that it failed.
    const QString& WriteFailure() const;
    // Raise EWriteError naming the file and why at the first refused write.
    void Write(const QByteArray& Bytes);
    void Write(const char* Data, qint64 Size);
    // Writes out what waits in the buffer, puts the file on the disk,
    // renames it over the old one and puts the folder on the disk. EWriteError
    // naming the file and why when any of that, or an earlier write, failed:
    // the old file then stays, unless only the folder's sync failed.
    void Commit();

    const QString& FileName() const { return FFileName; }

private:
    [[noreturn]] void Fail(const QString& Reason);
    // Unmarks the temporary file (the saved file, once renamed) and lets go
    // of its lock.
    void Release();

    class TDevice;
    QString FFileName;
    // The file the rename replaces: FileName with its links followed, as
    // QSaveFile follows them.
    QString FSavedName;
    std::unique_ptr<TDevice> FFile;
    // The temporary file, locked and marked while it is ours; -1 when it
    // could not be.
    int FHold = -1;
};

// Puts the folder that holds FileName on the disk, with the name just made
// or renamed there. Empty when done, else the system's reason.
QString SyncFolderOf(const QString& FileName);

// Replaces FileName with Bytes through a TFileReplacer.
void ReplaceFile(const QString& FileName, const QByteArray& Bytes, TSavedFileMode Mode = sfmUsual);

} // namespace trv
