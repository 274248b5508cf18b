/*
 * Copies, moves, deletes, names and probes files and folders on Linux, using Qt for listings,
 * std::filesystem for whole trees and system calls where a step must be atomic or a file is known
 * by its inode. CopyDir, MoveDir and DelDir go through one dispatcher that answers failure with
 * false, while MakeFolder, PutFolderInPlace and the temporary names throw EInOutError. Nothing is
 * kept between calls: the file system is the only state, so the functions need no particular
 * order.
 */
#include "trvFileIO.h"

#include "trvFormat.h"
#include "trvString.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TRV_PROGRAM_VERSION
#define TRV_PROGRAM_VERSION "0.0.0"
#endif

namespace fs = std::filesystem;

namespace trv {

// Both numbers are needed, since an inode number is unique only within its device.
bool IsSameFile(const struct stat& A, const struct stat& B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

namespace {

// Bounds the draws in CreateUnique. A mask without "*" gives the same name on every draw, so when
// that name is taken the call fails only after all of them.
constexpr int kMaxTempAttempts = 10000;

fs::path ToPath(const QString& path)
{
    return fs::path(NormalizePathSeparators(path).toStdString());
}

bool IsOwnProgram(const QString& fileName)
{
    if (fileName.isEmpty())
        return true;
    const QString own = QCoreApplication::applicationFilePath();
    // Canonical paths are compared so that a symbolic link or a relative path to the executable
    // also counts as the program.
    return !own.isEmpty() && QFileInfo(NormalizePathSeparators(fileName)).canonicalFilePath() ==
                                 QFileInfo(own).canonicalFilePath();
}

// "1.0" or "1.0.0" padded to four numbers.
QString FourPartVersion(const QString& version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    bool ok = !version.isEmpty() && parts.size() <= 4;
    for (const QString& part : parts) {
        part.toInt(&ok);
        if (!ok)
            return {};
    }
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.join(QLatin1Char('.'));
}

// A name not yet taken beside target: "<name> (2)", "<name> (3)", ...
fs::path FreeName(const fs::path& target)
{
    std::error_code ec;
    // Starts at 2 because the taken target counts as the first. The number follows the whole name,
    // extension included: "Maps.old" becomes "Maps.old (2)".
    for (int n = 2;; ++n) {
        fs::path candidate =
            target.parent_path() / (target.filename().string() + " (" + std::to_string(n) + ")");
        if (!fs::exists(candidate, ec))
            return candidate;
    }
}

fs::path TargetFor(const fs::path& source, const fs::path& destination, bool renameOnCollision)
{
    std::error_code ec;
    fs::path target = destination;
    // Settles the folder before looking for a collision: "/a/Maps" copied to an existing "/b" aims
    // at "/b/Maps", and only if that exists too does renaming give "/b/Maps (2)".
    if (fs::is_directory(destination, ec))
        target = destination / source.filename();
    if (renameOnCollision && fs::exists(target, ec))
        target = FreeName(target);
    return target;
}

// Every folder is made here: 0, or the system's error number.
int MakeFolderError(const fs::path& Folder)
{
    std::error_code error;
    // A folder that is already there is no error and gives 0. The function's own result would be
    // false in that case, so only the error code is used.
    fs::create_directories(Folder, error);
    return error.value();
}

bool CopyTree(const fs::path& source, const fs::path& target)
{
    // Makes the missing parents as well, which the copy below does not do.
    if (MakeFolderError(target) != 0)
        return false;
    std::error_code ec;
    // Merges into an existing target: files of the same name are overwritten and files found only
    // in the target stay. Links are copied as links, not followed.
    fs::copy(source, target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks,
             ec);
    return !ec;
}

bool MoveTree(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    // A rename is tried only onto a free name, because it could replace an empty folder standing
    // there.
    if (!fs::exists(target, ec)) {
        // The result can be ignored: without the parent the rename fails, and CopyTree then
        // reports the failure.
        MakeFolderError(target.parent_path());
        fs::rename(source, target, ec);
        if (!ec)
            return true;
    }
    // Across file systems, or into an existing folder: copy, then remove.
    if (!CopyTree(source, target))
        return false;
    // Reached only after a complete copy, so a failed move never costs the source. If the removal
    // fails, the answer is false although the copy is in place.
    fs::remove_all(source, ec);
    return !ec;
}

QString TempRoot(const QString& subFolder)
{
    QString folder = QDir::tempPath();
    if (subFolder.isEmpty())
        return folder;
    folder = QDir(folder).filePath(NormalizePathSeparators(subFolder));
    MakeFolder(folder);
    // The temporary folder is shared: a sub-folder that someone else made (or
    // a link planted in its place) must not receive our files.
    struct stat info
    {
    };
    // MakeFolder accepts a folder that already exists, so the owner is checked afterwards. lstat
    // looks at the entry itself; stat would follow a link and report on the folder behind it.
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != geteuid())
        throw EInOutError(Format("The temporary folder \"%s\" is not the user's own", folder));
    return folder;
}

QString FillMask(const QString& mask)
{
    QString name;
    for (const QChar c : mask) {
        // Each star draws its own number: "map*_*.tmp" may become "map17_4021.tmp".
        if (c == QLatin1Char('*'))
            name += QString::number(QRandomGenerator::system()->bounded(9999));
        else
            name += c;
    }
    return name;
}

// The callable create must return 0 once it has made the path, and otherwise leave errno as the
// failing call set it: EEXIST leads to another draw, any other error ends the search.
template <typename Create> QString CreateUnique(const QString& subFolder, const QString& mask, Create create)
{
    const QString folder = TempRoot(subFolder);
    if (mask.isEmpty())
        return folder;
    const QString safeMask = NormalizePathSeparators(mask);
    // Checking once before the loop is enough, since stars turn into digits only and no draw can
    // add a separator or form "..".
    if (safeMask.contains(QLatin1Char('/')) || safeMask == QLatin1String("..") ||
        safeMask == QLatin1String("."))
        throw EArgumentException(QStringLiteral("The name mask must not hold a folder"));
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        const QString path = QDir(folder).filePath(FillMask(safeMask));
        const int result = create(QFile::encodeName(path).constData());
        if (result == 0)
            return path;
        if (errno != EEXIST)
            break;
    }
    throw EInOutError(Format("Unable to create a temporary name in \"%s\"", folder), errno);
}

} // namespace

QString GetVersion(const QString& FileName)
{
    if (!IsOwnProgram(FileName))
        return {};
    const QString appVersion = FourPartVersion(QCoreApplication::applicationVersion());
    // An application version that is not made of numbers counts as none, and the built-in one
    // takes its place.
    return appVersion.isEmpty() ? FourPartVersion(QStringLiteral(TRV_PROGRAM_VERSION)) : appVersion;
}

QString GetVersionInitalString(const QString& FileName)
{
    const QString version = GetVersion(FileName);
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() >= 2)
        return parts[0] + QLatin1Char('.') + parts[1];
    return version;
}

QString FindCompanionFile(const QString& FileName, const QString& Ext)
{
    const QString exact = ChangeFileExt(FileName, Ext);
    const QFileInfo info(exact);
    if (info.isFile())
        return exact;
    // Only now is the folder listed. For "roads.shp" and ".dbf" this finds "ROADS.DBF" where file
    // names are case-sensitive.
    const QDir dir = info.dir();
    const QString wanted = info.fileName();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (SameText(name, wanted))
            return dir.filePath(name);
    return exact;
}

int FindFiles(const QString& Path, const QString& Mask, bool Recurse, QStringList& List)
{
    const QDir dir(NormalizePathSeparators(Path));
    const QStringList files =
        dir.entryList({Mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files)
        List.append(Path + name);
    if (Recurse) {
        // Links to folders are left out, so a link to a parent folder cannot make the recursion
        // endless.
        const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                  QDir::Name | QDir::IgnoreCase);
        // The appended slash keeps the rule that Path ends with a separator, as names are joined
        // to it as plain text. The inner results are ignored because all levels fill the same
        // List, whose size is returned at the end.
        for (const QString& name : folders)
            FindFiles(Path + name + QLatin1Char('/'), Mask, true, List);
    }
    return int(List.size());
}

bool File_DirOperations_Datail(const QString& Operation, bool RenameOnCollision, bool, bool, bool,
                               const QString& Source, const QString& Destination)
{
    try {
        std::error_code ec;
        const fs::path source = ToPath(Source);
        // Holds for all four operations, so asking to delete a plain file also gives false.
        if (Source.isEmpty() || !fs::is_directory(source, ec))
            return false;
        const fs::path destination = ToPath(Destination);
        if (SameText(Operation, QStringLiteral("COPY")))
            return CopyTree(source, TargetFor(source, destination, RenameOnCollision));
        if (SameText(Operation, QStringLiteral("MOVE")))
            return MoveTree(source, TargetFor(source, destination, RenameOnCollision));
        if (SameText(Operation, QStringLiteral("DELETE"))) {
            // When Source is a link to a folder, only the link goes, not what it leads to.
            fs::remove_all(source, ec);
            return !ec;
        }
        if (SameText(Operation, QStringLiteral("RENAME"))) {
            // Here Destination is the full new name, not a folder to move into, and anything
            // already there is a refusal; a bare rename could replace an empty folder.
            if (fs::exists(destination, ec))
                return false;
            fs::rename(source, destination, ec);
            return !ec;
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool CopyDir(const QString& Source, const QString& Destination)
{
    // Without renaming on collision, copying "/a/Maps" into a "/b" that already holds "Maps"
    // merges the two folders.
    return File_DirOperations_Datail(QStringLiteral("COPY"), false, true, true, false, Source, Destination);
}

bool MoveDir(const QString& Source, const QString& Destination)
{
    return File_DirOperations_Datail(QStringLiteral("MOVE"), false, true, true, false, Source, Destination);
}

bool DelDir(const QString& Folder)
{
    return File_DirOperations_Datail(QStringLiteral("DELETE"), false, true, true, false, Folder, QString());
}

namespace {

QString CannotMakeFolderText(const QString& Folder, int Error)
{
    return QStringLiteral("Cannot create the folder \"%1\". %2").arg(Folder, SystemErrorText(Error));
}

} // namespace

void MakeFolder(const QString& Folder)
{
    if (const int error = MakeFolderError(ToPath(Folder)))
        throw EInOutError(CannotMakeFolderText(Folder, error), error);
}

QString TryMakeFolder(const QString& Folder)
{
    const int error = MakeFolderError(ToPath(Folder));
    return error ? CannotMakeFolderText(Folder, error) : QString();
}

void PutFolderInPlace(const QString& Staged, const QString& Folder)
{
    const QByteArray staged = QFile::encodeName(NormalizePathSeparators(Staged));
    const QByteArray folder = QFile::encodeName(NormalizePathSeparators(Folder));
    // Always throws, so no return follows its calls. It takes the error as an argument because
    // later calls may change errno.
    const auto fail = [&](int Error) {
        throw EInOutError(QStringLiteral("Cannot put the folder \"%1\" in the place of \"%2\". %3")
                              .arg(Staged, Folder, SystemErrorText(Error)),
                          Error);
    };
    struct stat st
    {
    };
    // lstat makes a dangling link count as something to replace.
    if (::lstat(folder.constData(), &st) != 0) {
        if (errno != ENOENT)
            fail(errno);
        // Nothing to replace: the new folder only takes the name.
        if (::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, folder.constData(), RENAME_NOREPLACE) == 0 ||
            (errno == EINVAL && ::rename(staged.constData(), folder.constData()) == 0))
            return;
        fail(errno);
    }
    if (::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, folder.constData(), RENAME_EXCHANGE) == 0)
        return;
    // EINVAL and ENOSYS say that the exchange itself is not supported, so the slower way may still
    // work. Other errors are final.
    if (errno != EINVAL && errno != ENOSYS)
        fail(errno);
    // No exchange here (a network file system): three renames.
    const QByteArray aside = QFile::encodeName(NormalizePathSeparators(FolderPutAside(Staged)));
    // With Staged "Maps.new" and Folder "Maps": "Maps" becomes "Maps.new~", "Maps.new" becomes
    // "Maps", then "Maps.new~" becomes "Maps.new".
    if (::rename(folder.constData(), aside.constData()) != 0)
        fail(errno);
    if (::rename(staged.constData(), folder.constData()) != 0) {
        // Saved first, because the rename back may overwrite errno and hide the real reason.
        const int error = errno;
        ::rename(aside.constData(), folder.constData());
        fail(error);
    }
    ::rename(aside.constData(), staged.constData());
}

QString FolderPutAside(const QString& Staged)
{
    // Staged must not end with a slash: "/d/new" gives "/d/new~", but "/d/new/" would give a name
    // inside the folder.
    return Staged + QLatin1Char('~');
}

bool ForceFileDelete(const QString& FileName)
{
    const QString path = NormalizePathSeparators(FileName);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // Adds the owner's bits and keeps the others. Its result is not looked at; the removal alone
    // decides the answer.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return QFile::remove(path);
}

bool DelFiles(const QString& Mask)
{
    const QString mask = NormalizePathSeparators(Mask);
    const QFileInfo maskInfo(mask);
    // Wild cards count only in the last part of the path: "/tmp/a*.bak" lists "/tmp" for "a*.bak".
    const QDir dir(maskInfo.path());
    const QStringList names = dir.entryList({maskInfo.fileName()},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (names.isEmpty())
        return false;
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
    return true;
}

bool DelDirTree(const QString& Folder)
{
    // An empty path stands for the current folder in QDir, which would otherwise be emptied.
    if (Folder.isEmpty())
        return false;
    const QDir dir(NormalizePathSeparators(Folder));
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A link to a folder is removed as a link and its target left alone. Only direct
        // subfolders are tested for the dot; deeper ones go with their parent in DelDir.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!entry.fileName().startsWith(QLatin1Char('.')))
                DelDir(entry.absoluteFilePath());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
    // rmdir refuses a folder that is not empty, so anything left behind turns the answer to false.
    return QDir().rmdir(dir.absolutePath());
}

bool IsFileInUse(const QString& FileName)
{
    const QString path = NormalizePathSeparators(FileName);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    {
        // The probe lives in its own block so that it is closed before the scan below, which would
        // otherwise find this very handle and call the file in use.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadWrite))
            return true;
    }
    // Linux has no exclusive opens: look for open handles on the file among
    // the processes we may inspect.
    struct stat target
    {
    };
    if (stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    QDirIterator procs(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (procs.hasNext()) {
        const QString pidFolder = procs.next();
        bool isPid = false;
        // Processes are the entries of /proc with a number for a name; the others are skipped.
        procs.fileName().toLongLong(&isPid);
        if (!isPid)
            continue;
        QDirIterator fds(pidFolder + QStringLiteral("/fd"), QDir::Files | QDir::System);
        while (fds.hasNext()) {
            struct stat handle
            {
            };
            // stat follows the handle's link to the open file. Comparing inodes also finds a file
            // opened under another name, such as a hard link.
            if (stat(QFile::encodeName(fds.next()).constData(), &handle) == 0 && IsSameFile(handle, target))
                return true;
        }
    }
    return false;
}

QString GetTempFileName(const QString& SubFolder, const QString& Mask)
{
    return CreateUnique(SubFolder, Mask, [](const char* path) {
        // O_EXCL makes the test for a free name and the creation one step, so two processes cannot
        // get the same file.
        const int fd = ::open(path, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        ::close(fd);
        return 0;
    });
}

QString GetTempFolder(const QString& SubFolder, const QString& Mask)
{
    // mkdir itself fails with EEXIST on a taken name, which is what CreateUnique needs to draw
    // again.
    return CreateUnique(SubFolder, Mask, [](const char* path) { return ::mkdir(path, 0700); });
}

QString FreeFileName(const QString& File, const TFilesOfName& FilesOf)
{
    const QFileInfo info(File);
    // Only the last extension is split off, so "map.v2.pdf" leads to "map.v2 (2).pdf".
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const int tries = 10000;
    for (int n = 1; n <= tries; ++n) {
        const QString candidate = n == 1 ? File : stem + QStringLiteral(" (%1)").arg(n) + ext;
        // All files of one write must be free together: a single taken page rules out the
        // candidate. Nothing is created here, so the name is free only as of this check.
        const QStringList files = FilesOf ? FilesOf(candidate) : QStringList{candidate};
        if (std::none_of(files.begin(), files.end(), [](const QString& name) {
                const QFileInfo existing(name);
                return existing.exists() || existing.isSymLink();
            }))
            return candidate;
    }
    throw EInOutError(QStringLiteral("No free file name for \"%1\": it and %2 numbered names are taken")
                          .arg(File)
                          .arg(tries - 1));
}

QString WritableFileName(const QString& File)
{
    const QFileInfo info(File);
    // Only the folder is tried, not whether File itself can be written.
    if (TryMakeFolder(info.path()).isEmpty())
        return File;
    return QDir::home().filePath(info.fileName());
}

QString GetFinalDirectoryName(const QString& Path)
{
    QString path = NormalizePathSeparators(Path);
    const QFileInfo info(path);
    // For an existing "/data/maps/a.shp" the answer is thus "maps", the same as for "/data/maps/".
    if (!path.isEmpty() && info.exists() && info.isFile())
        path = ExtractFilePath(path);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Tested after the closing slash is cut, so "/" and one-letter names both give the empty text.
    if (path.size() < 2)
        return {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace trv
