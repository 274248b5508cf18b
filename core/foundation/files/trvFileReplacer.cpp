#include "trvFileReplacer.h"

#include "trvFileIO.h"
#include "trvSysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace trv {

namespace {

// Marks a named temporary file while a save writes it; its value is the
// temporary's own name.
constexpr const char* SavingMark = "user.trv.saving";

// The file a QSaveFile on FileName replaces: its links followed, unless
// they go round.
QString SavedFileName(const QString& FileName)
{
    QFileInfo info(FileName);
    for (int depth = 0; depth < 128; ++depth) {
        if (!info.isSymLink())
            return info.filePath();
        info.setFile(info.symLinkTarget());
    }
    return FileName;
}

// "<file>." and six ASCII letters: the name QSaveFile links its temporary
// file to before the rename.
bool IsTemporaryName(const char* Name, const QByteArray& Prefix)
{
    if (std::strncmp(Name, Prefix.constData(), Prefix.size()) != 0)
        return false;
    const char* rest = Name + Prefix.size();
    int letters = 0;
    for (; rest[letters] != '\0'; ++letters)
        if (letters == 6 || !((rest[letters] >= 'a' && rest[letters] <= 'z') ||
                              (rest[letters] >= 'A' && rest[letters] <= 'Z')))
            return false;
    return letters == 6;
}

// Whether the open file Fd carries the saving mark with Name as its value.
bool IsMarkedAs(int Fd, const char* Name)
{
    char value[NAME_MAX + 1];
    const ssize_t size = ::fgetxattr(Fd, SavingMark, value, sizeof value);
    return size >= 0 && static_cast<size_t>(size) == std::strlen(Name) && std::memcmp(value, Name, size) == 0;
}

// The name of the open temporary file Fd when it has one of the shape a
// leftover is looked for under, beside SavedName; empty when it is unnamed
// (O_TMPFILE) or otherwise named.
QByteArray TemporaryNameOf(int Fd, const QString& SavedName)
{
    char path[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(Fd);
    const ssize_t size = ::readlink(link.constData(), path, sizeof path - 1);
    if (size <= 0)
        return QByteArray();
    path[size] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return IsTemporaryName(name, QFile::encodeName(QFileInfo(SavedName).fileName()) + '.') ? QByteArray(name)
                                                                                           : QByteArray();
}

// Removes Name from the folder Folder when it is a temporary file of ours
// that no save holds: a regular file of this user's, marked with Name,
// whose lock is free. A file that cannot be looked at, or cannot go, stays.
void RemoveWhenLeft(int Folder, const char* Name)
{
    struct stat seen
    {
    };
    if (::fstatat(Folder, Name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != ::geteuid() || seen.st_nlink != 1)
        return;
    const int fd = ::openat(Folder, Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened
    {
    };
    struct stat still
    {
    };
    // The mark before the lock: a save locks its temporary before it marks it.
    if (::fstat(fd, &opened) == 0 && IsSameFile(seen, opened) && IsMarkedAs(fd, Name) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(Folder, Name, &still, AT_SYMLINK_NOFOLLOW) == 0 &&
        IsSameFile(still, opened))
        ::unlinkat(Folder, Name, 0);
    ::close(fd);
}

// Removes the temporary files that killed saves of SavedName left beside it.
void RemoveLeftTemporaries(const QString& SavedName)
{
    const QFileInfo info(SavedName);
    DIR* folder = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!folder)
        return;
    const QByteArray prefix = QFile::encodeName(info.fileName()) + '.';
    while (const dirent* entry = ::readdir(folder))
        if (IsTemporaryName(entry->d_name, prefix))
            RemoveWhenLeft(::dirfd(folder), entry->d_name);
    ::closedir(folder);
}

} // namespace

// A QSaveFile, unbuffered, with a buffer of its own: QSaveFile's buffer
// would hide a write that fails when the buffer is written out. Each write
// takes all its bytes or fails with the system's reason.
class TFileReplacer::TDevice : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    // Why a write failed; empty while none has.
    const QString& Failure() const { return FFailure; }

    // Writes out what waits in the buffer; false (Failure says why) when it
    // cannot.
    bool WriteOut()
    {
        if (!FFailure.isEmpty())
            return false;
        QByteArray waiting = std::exchange(FBuffer, QByteArray());
        const bool written = WriteThrough(waiting.constData(), waiting.size());
        // What waited may be a secret (a key): wiped before it is freed.
        waiting.fill('\0');
        return written;
    }

    bool seek(qint64 Pos) override { return WriteOut() && QSaveFile::seek(Pos); }

protected:
    qint64 writeData(const char* Data, qint64 Size) override
    {
        if (!FFailure.isEmpty())
            return -1;
        if (FBuffer.size() + Size > BufferSize && !WriteOut())
            return -1;
        if (Size >= BufferSize)
            return WriteThrough(Data, Size) ? Size : -1;
        FBuffer.append(Data, Size);
        return Size;
    }

private:
    static constexpr qint64 BufferSize = 64 * 1024;

    bool WriteThrough(const char* Data, qint64 Size)
    {
        // A write the system takes in part is tried again for the rest: the
        // refusal that follows carries the reason.
        qint64 done = 0;
        while (done < Size) {
            const qint64 written = QSaveFile::writeData(Data + done, Size - done);
            if (written <= 0) {
                FFailure = error() != QFileDevice::NoError
                               ? errorString()
                               : QStringLiteral("the system took %1 of %2 bytes").arg(done).arg(Size);
                return false;
            }
            done += written;
        }
        return true;
    }

    QByteArray FBuffer;
    QString FFailure;
};

TFileReplacer::TFileReplacer(const QString& FileName, TSavedFileMode Mode)
    : FFileName(FileName), FSavedName(SavedFileName(FileName)), FFile(std::make_unique<TDevice>(FileName))
{
    // Before this save needs room of its own.
    RemoveLeftTemporaries(FSavedName);
    // QSaveFile refuses a file it may not write without the system's reason
    // (a read-only file system): ask the system, with the rights this save
    // has.
    const QByteArray native = QFile::encodeName(FileName);
    struct stat there
    {
    };
    if (::stat(native.constData(), &there) == 0 &&
        ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Existing file %1 is not writable: %2")
                                .arg(FileName, SystemErrorText(error)));
    }
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, FFile->errorString()));
    if (Mode == sfmOwnerOnly && ::fchmod(FFile->handle(), S_IRUSR | S_IWUSR) != 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Its mode cannot be set: %2")
                                .arg(FileName, SystemErrorText(errno)));
    // A descriptor of our own keeps the lock however QSaveFile closes its
    // one. Marked only once locked; unmarked, it is never taken for a left
    // one. An unnamed temporary is not marked: a kill leaves nothing of it.
    FHold = ::fcntl(FFile->handle(), F_DUPFD_CLOEXEC, 0);
    if (FHold >= 0 && ::flock(FHold, LOCK_EX | LOCK_NB) == 0) {
        const QByteArray name = TemporaryNameOf(FHold, FSavedName);
        FMarked = !name.isEmpty() && ::fsetxattr(FHold, SavingMark, name.constData(), name.size(), 0) == 0;
    }
}

TFileReplacer::~TFileReplacer()
{
    // The temporary file goes first, then its lock.
    FFile.reset();
    Release();
}

void TFileReplacer::Unmark()
{
    if (FMarked && ::fremovexattr(FHold, SavingMark) != 0 && errno != ENODATA)
        Fail(QStringLiteral("Its temporary file's mark cannot be taken off: %1").arg(SystemErrorText(errno)));
    FMarked = false;
}

void TFileReplacer::Release()
{
    if (FHold < 0)
        return;
    if (FMarked)
        ::fremovexattr(FHold, SavingMark);
    FMarked = false;
    ::close(FHold);
    FHold = -1;
}

QIODevice& TFileReplacer::Device()
{
    return *FFile;
}

const QString& TFileReplacer::WriteFailure() const
{
    return FFile->Failure();
}

void TFileReplacer::Write(const QByteArray& Bytes)
{
    Write(Bytes.constData(), Bytes.size());
}

void TFileReplacer::Write(const char* Data, qint64 Size)
{
    if (!FFile->Failure().isEmpty())
        Fail(FFile->Failure());
    if (Size > 0 && FFile->write(Data, Size) != Size)
        Fail(FFile->Failure().isEmpty() ? FFile->errorString() : FFile->Failure());
}

void TFileReplacer::Finish()
{
    if (!FFile->WriteOut())
        Fail(FFile->Failure());
    // On the disk before it replaces anything: QSaveFile ignores a failed sync.
    if (::fsync(FFile->handle()) != 0)
        Fail(SystemErrorText(errno));
    // Before the rename: the saved file never carries the mark.
    Unmark();
}

void TFileReplacer::Commit()
{
    Finish();
    if (!FFile->commit())
        Fail(FFile->errorString());
    Release();
    SyncFolder();
}

bool TFileReplacer::CommitUnlessThere(const std::function<void()>& MakeRoom)
{
    Finish();
    if (MakeRoom)
        MakeRoom();
    // A link, unlike a rename, never replaces a file that is there. Through
    // /proc as QSaveFile links its unnamed temporary; a named one then
    // loses its own name as the save is dropped.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(FFile->handle());
    const bool linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                                 QFile::encodeName(FSavedName).constData(), AT_SYMLINK_FOLLOW) == 0;
    const int error = errno;
    if (!linked && error != EEXIST)
        Fail(SystemErrorText(error));
    FFile->cancelWriting();
    FFile->commit();
    Release();
    if (linked)
        SyncFolder();
    return linked;
}

void TFileReplacer::SyncFolder()
{
    const QString unsynced = SyncFolderOf(FSavedName);
    if (!unsynced.isEmpty())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". Its folder cannot be put on the disk: %2")
                              .arg(FFileName, unsynced));
}

void TFileReplacer::Fail(const QString& Reason)
{
    // The temporary file goes with this object; the old file is untouched.
    FFile->cancelWriting();
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, Reason));
}

QString SyncFolderOf(const QString& FileName)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(FileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return SystemErrorText(errno);
    // A file system that cannot sync a folder says so (EINVAL): there is
    // nothing more to do there.
    const int error = ::fsync(folder) == 0 ? 0 : errno;
    ::close(folder);
    return error == 0 || error == EINVAL ? QString() : SystemErrorText(error);
}

void ReplaceFile(const QString& FileName, const QByteArray& Bytes, TSavedFileMode Mode)
{
    TFileReplacer File(FileName, Mode);
    File.Write(Bytes);
    File.Commit();
}

} // namespace trv
