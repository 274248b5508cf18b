/*
 * Takes the place of the program's rename calls so that one folder behaves like a file system that
 * supports no rename flags. While a TNoNameExchange is alive, a flagged rename from or into its
 * folder fails with EINVAL, and a plain one is carried out with the watch told before and after.
 * Other renames go to the kernel unchanged. The atomic pointer holds a single mount: a later
 * object replaces it, and destroying either clears it.
 */
#include "NoNameExchange.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct TMount
{
    std::string Folder; // absolute, ending in "/"
    sktest::TNoNameExchange::TWatch Watch;
};

std::atomic<TMount*> g_mount{nullptr};
// Kept for the program's run, as the full disk's are.
std::deque<TMount> g_mounts;

// Path with its folder's links resolved (the name itself need not exist).
std::string Resolved(int DirFd, const char* Path)
{
    std::string path = Path;
    if (path.empty())
        return path;
    if (path[0] != '/') {
        char base[PATH_MAX];
        if (DirFd == AT_FDCWD) {
            if (!::getcwd(base, sizeof base))
                return path;
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", DirFd);
            // readlink writes no terminating zero, so one byte is held back for it.
            const ssize_t n = ::readlink(link, base, sizeof base - 1);
            if (n <= 0)
                return path;
            base[n] = 0;
        }
        path = std::string(base) + "/" + path;
    }
    // Only the folder is resolved, since rename acts on a link itself, not its target. For "/a"
    // the slash is at 0, so "/" is resolved instead of an empty text.
    const size_t slash = path.find_last_of('/');
    char folder[PATH_MAX];
    if (!::realpath(path.substr(0, slash == 0 ? 1 : slash).c_str(), folder))
        return path;
    return std::string(folder) + (std::string(folder) == "/" ? "" : "/") + path.substr(slash + 1);
}

bool OnMount(const TMount& Mount, const std::string& Path)
{
    // The closing "/" keeps "/tmp/ab/f" from matching the folder "/tmp/a/".
    return Path.rfind(Mount.Folder, 0) == 0;
}

int Rename(int OldFd, const char* Old, int NewFd, const char* New, unsigned Flags)
{
    TMount* mount = g_mount.load();
    // The system call is made directly, as calling rename() here would recurse.
    if (!mount)
        return int(::syscall(SYS_renameat2, OldFd, Old, NewFd, New, Flags));
    const std::string from = Resolved(OldFd, Old);
    const std::string to = Resolved(NewFd, New);
    if (!OnMount(*mount, from) && !OnMount(*mount, to))
        return int(::syscall(SYS_renameat2, OldFd, Old, NewFd, New, Flags));
    if (Flags != 0) {
        errno = EINVAL;
        return -1;
    }
    const auto watch = [&](bool Done) {
        if (mount->Watch)
            mount->Watch(QFile::decodeName(from.c_str()), QFile::decodeName(to.c_str()), Done);
    };
    watch(false);
    const int done = int(::syscall(SYS_renameat2, OldFd, Old, NewFd, New, 0u));
    if (done == 0) {
        // The watch may change errno, so it is put back. After a failed rename the watch gets no
        // second call.
        const int error = errno;
        watch(true);
        errno = error;
    }
    return done;
}

} // namespace

// The program's rename() and renameat2(): Qt's and the C++ library's renames
// come here too.
extern "C" int rename(const char* Old, const char* New) __THROW
{
    return Rename(AT_FDCWD, Old, AT_FDCWD, New, 0);
}

extern "C" int renameat(int OldFd, const char* Old, int NewFd, const char* New) __THROW
{
    return Rename(OldFd, Old, NewFd, New, 0);
}

extern "C" int renameat2(int OldFd, const char* Old, int NewFd, const char* New, unsigned Flags) __THROW
{
    return Rename(OldFd, Old, NewFd, New, Flags);
}

namespace sktest {

TNoNameExchange::TNoNameExchange(const QString& Folder, TWatch Watch)
{
    // A deque's growth at the end moves no element, and entries are not removed, so a rename still
    // running on another thread keeps a valid mount.
    TMount* mount = &g_mounts.emplace_back();
    mount->Folder = QFile::encodeName(QDir(Folder).canonicalPath()).toStdString() + "/";
    mount->Watch = std::move(Watch);
    // Published last, once both fields are filled.
    g_mount.store(mount);
}

TNoNameExchange::~TNoNameExchange()
{
    g_mount.store(nullptr);
}

} // namespace sktest
