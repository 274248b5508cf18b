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
// A temporary file left by a killed save stays for good unless a save
// removes it, and a save must never take a user's file for one. The system
// gives QSaveFile an unnamed temporary file where the file system can
// (O_TMPFILE): it has a name only for the moment between its link and the
// rename, inside the commit, and a kill elsewhere leaves nothing. Elsewhere
// the temporary is named "<file>.XXXXXX" (six letters) from the start, and a
// kill while it is written leaves it there. Each save therefore first
// removes, beside the file it saves, such a file that is one of ours and
// that no save is writing any more:
// - ours: a save marks its named temporary with an extended attribute whose
//   value is the temporary's own name, and a file is taken for a leftover
//   only under the name its mark gives. A user's copy that keeps the
//   attributes (cp -a, rsync -X) has another name, and stays; so does a
//   file with the empty mark that earlier saves set.
// - the mark goes before the rename, so the saved file never carries it:
//   with the mark kept until after the rename, a kill right after it left
//   the mark on the saved file and on every copy of it. A kill in the
//   moment between the unmarking and the rename (and so between the link
//   and the rename of an unnamed temporary, which is never marked: it has
//   no name to give) leaves the temporary there for good, as everywhere on
//   a file system that keeps no extended attributes, where nothing is
//   marked and nothing is removed. Chosen so because it holds without
//   attributes too: no file is ever removed on a guess, and a leftover kept
//   costs room where a user's file taken for one is lost.
// - written no more: a save holds a lock (flock) on its temporary from
//   before the mark until after the rename, and the lock goes with the
//   process that held it; another save of the same file, in this process
//   or another, keeps its temporary.

#include <QByteArray>
#include <QString>

#include <functional>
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
    // As Commit, but the file is linked in only where no file has its name
    // yet: false, and the file there stays as it was, when one has. For a
    // file that two copies of the program may make at once and that must
    // not change once made (a key). MakeRoom, when given, runs once the file
    // is whole on the disk and before the link: it takes away what stands in
    // the name's place (a key that cannot be used), so that a refused write
    // leaves that as it was.
    bool CommitUnlessThere(const std::function<void()>& MakeRoom = nullptr);

    const QString& FileName() const { return FFileName; }

private:
    [[noreturn]] void Fail(const QString& Reason);
    // Writes out what waits and puts the temporary file on the disk, then
    // takes its mark off: what comes before the rename or link.
    void Finish();
    // Takes the mark off the temporary file; EWriteError when it stays.
    void Unmark();
    // Unmarks the temporary file, if it still is, and lets go of its lock.
    void Release();
    // Puts the folder on the disk; EWriteError naming the file when it
    // cannot be.
    void SyncFolder();

    class TDevice;
    QString FFileName;
    // The file the rename replaces: FileName with its links followed, as
    // QSaveFile follows them.
    QString FSavedName;
    std::unique_ptr<TDevice> FFile;
    // The temporary file, locked while it is ours; -1 when it could not be.
    int FHold = -1;
    // Whether the temporary file carries the mark.
    bool FMarked = false;
};

// Puts the folder that holds FileName on the disk, with the name just made
// or renamed there. Empty when done, else the system's reason.
QString SyncFolderOf(const QString& FileName);

// Replaces FileName with Bytes through a TFileReplacer.
void ReplaceFile(const QString& FileName, const QByteArray& Bytes, TSavedFileMode Mode = sfmUsual);

} // namespace trv
