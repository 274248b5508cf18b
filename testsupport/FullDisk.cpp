#include "FullDisk.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct TDisk
{
    std::string Folder; // absolute, ending in "/"
    std::atomic<int64_t> Free{0};
};

std::atomic<TDisk*> g_disk{nullptr};
// Every disk a scope made, kept for the program's run: a write under way on
// another thread when its scope goes may still read it.
std::deque<TDisk> g_disks;

// Whether Fd is a regular file inside the disk's folder.
bool OnDisk(const TDisk& Disk, int Fd)
{
    struct stat st
    {
    };
    if (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", Fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return n > 0 && std::string(path, size_t(n)).rfind(Disk.Folder, 0) == 0;
}

// Whether the folder that would hold Path is the disk's folder or below it.
bool InFolder(const TDisk& Disk, const char* Path)
{
    std::string path = Path;
    if (path.empty())
        return false;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        path = std::string(cwd) + "/" + path;
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    char parent[PATH_MAX];
    const size_t slash = path.find_last_of('/');
    if (!::realpath(path.substr(0, slash == 0 ? 1 : slash).c_str(), parent))
        return false;
    return (std::string(parent) + "/").rfind(Disk.Folder, 0) == 0;
}

} // namespace

// The program's write(): the C library's calls it through here too, and so
// does Qt's file device.
extern "C" ssize_t write(int Fd, const void* Buf, size_t Count)
{
    TDisk* disk = g_disk.load();
    if (disk && Count > 0 && OnDisk(*disk, Fd)) {
        const int64_t free = disk->Free.load();
        if (free <= 0) {
            errno = ENOSPC;
            return -1;
        }
        Count = size_t(std::min<int64_t>(free, int64_t(Count)));
        const ssize_t done = ssize_t(::syscall(SYS_write, Fd, Buf, Count));
        if (done > 0)
            disk->Free -= done;
        return done;
    }
    return ssize_t(::syscall(SYS_write, Fd, Buf, Count));
}

// The program's mkdir(): a new folder takes room on a disk, and a full one
// (no byte left) has none.
extern "C" int mkdir(const char* Path, mode_t Mode) __THROW
{
    TDisk* disk = g_disk.load();
    if (disk && disk->Free.load() <= 0 && InFolder(*disk, Path)) {
        errno = ENOSPC;
        return -1;
    }
    return int(::syscall(SYS_mkdirat, AT_FDCWD, Path, Mode));
}

namespace trvtest {

TFullDisk::TFullDisk(const QString& Folder, int64_t Free)
{
    TDisk* disk = &g_disks.emplace_back();
    disk->Folder = QFile::encodeName(QDir(Folder).canonicalPath()).toStdString() + "/";
    disk->Free = Free;
    g_disk.store(disk);
}

TFullDisk::~TFullDisk()
{
    g_disk.store(nullptr);
}

} // namespace trvtest
