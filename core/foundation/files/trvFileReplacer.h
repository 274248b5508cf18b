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
    // cannot be made (no folder, no right to write there).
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
    // Writes out what waits in the buffer, puts the file on the disk and
    // renames it over the old one. EWriteError naming the file and why when
    // any of that, or an earlier write, failed: the old file then stays.
    void Commit();

    const QString& FileName() const { return FFileName; }

private:
    [[noreturn]] void Fail(const QString& Reason);

    class TDevice;
    QString FFileName;
    std::unique_ptr<TDevice> FFile;
};

// Replaces FileName with Bytes through a TFileReplacer.
void ReplaceFile(const QString& FileName, const QByteArray& Bytes, TSavedFileMode Mode = sfmUsual);

} // namespace trv
