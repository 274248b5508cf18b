/*
 * Gives the projection library a context that can read just its own data folder, and runs a
 * caller's work with it on a short-lived thread. ReadInProjContext starts the thread, builds a
 * TProjContext there, lets the database open, seals the thread's file opens and then calls Read.
 * The constructor installs a table of file functions, through which the library's file requests
 * come back to OpenFile and its neighbours. Errors the library logs land in FLastError, which
 * LastError returns. An exception thrown on the thread is carried back and rethrown to the caller.
 */
#include "trvProjContext.h"

#include "trvFileOpenSeal.h"
#include "trvSysUtils.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trv {

namespace {

Q_LOGGING_CATEGORY(lcProjContext, "trv.projcontext")

// Whether Name, its links followed, is a file below the data folder.
bool InDataFolder(const char* Name)
{
    const QByteArray& folder = ProjLibrary().DataFolder;
    if (folder.isEmpty() || !Name)
        return false;
    // Resolving a name opens nothing: it reads links and looks at folders.
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(Name, nullptr), &std::free);
    // The slash check stops a sibling folder from passing: with the folder "/usr/share/proj",
    // "/usr/share/proj/a" matches, but "/usr/share/proj-old/a" has '-' at that place. The index
    // stays within the string, as equal prefixes mean the name is at least that long.
    return real && std::strncmp(real.get(), folder.constData(), size_t(folder.size())) == 0 &&
           real.get()[folder.size()] == '/';
}

// The library's file access in a reading context: a regular file in the
// data folder, read only; nothing else opens, nothing is written, made,
// removed or renamed.
PROJ_FILE_HANDLE* OpenFile(PJ_CONTEXT*, const char* Name, PROJ_OPEN_ACCESS Access, void*)
{
    if (Access != PROJ_OPEN_ACCESS_READ_ONLY || !InDataFolder(Name))
        return nullptr;
    // Not blocking on a pipe or device that took a file's place meanwhile.
    const int fd = open(Name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat status = {};
    FILE* file = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? fdopen(fd, "rb") : nullptr;
    // Until fdopen succeeds the descriptor is still owned here; afterwards the stream owns it and
    // CloseFile's fclose releases both.
    if (!file)
        close(fd);
    return reinterpret_cast<PROJ_FILE_HANDLE*>(file);
}

size_t ReadFile(PJ_CONTEXT*, PROJ_FILE_HANDLE* File, void* Buffer, size_t Size, void*)
{
    return std::fread(Buffer, 1, Size, reinterpret_cast<FILE*>(File));
}

size_t WriteFile(PJ_CONTEXT*, PROJ_FILE_HANDLE*, const void*, size_t, void*)
{
    return 0;
}

int SeekFile(PJ_CONTEXT*, PROJ_FILE_HANDLE* File, long long Offset, int Whence, void*)
{
    // fseeko gives 0 on success, while the library expects nonzero, hence the comparison.
    return fseeko(reinterpret_cast<FILE*>(File), off_t(Offset), Whence) == 0;
}

unsigned long long TellFile(PJ_CONTEXT*, PROJ_FILE_HANDLE* File, void*)
{
    const off_t at = ftello(reinterpret_cast<FILE*>(File));
    // ftello's -1 would turn into a huge offset if cast to unsigned.
    return at < 0 ? 0 : static_cast<unsigned long long>(at);
}

void CloseFile(PJ_CONTEXT*, PROJ_FILE_HANDLE* File, void*)
{
    std::fclose(reinterpret_cast<FILE*>(File));
}

int FileExists(PJ_CONTEXT*, const char* Name, void*)
{
    struct stat status = {};
    return InDataFolder(Name) && stat(Name, &status) == 0 && S_ISREG(status.st_mode);
}

int Refuse(PJ_CONTEXT*, const char*, void*)
{
    return 0;
}

// A rename passes two names, so it needs a signature of its own beside Refuse.
int RefuseRename(PJ_CONTEXT*, const char*, const char*, void*)
{
    return 0;
}

// The entries are matched by position, so their order must follow the library's struct.
constexpr PROJ_FILE_API kDataFolderFiles = {
    1, OpenFile, ReadFile, WriteFile, SeekFile, TellFile, CloseFile, FileExists, Refuse, Refuse, RefuseRename,
};

} // namespace

TProjContext::TProjContext() : FProj(ProjLibrary()), FContext(FProj.ContextCreate())
{
    const QByteArray& folder = FProj.DataFolder;
    if (!FContext)
        throw Exception(QStringLiteral("The projection library cannot make a context"));
    if (!FProj.ContextSetFileapi(FContext, &kDataFolderFiles, nullptr)) {
        // A destructor does not run for an object whose constructor throws, so the context is
        // released by hand.
        FProj.ContextDestroy(FContext);
        throw Exception(QStringLiteral("The projection library takes no file access of ours"));
    }
    if (!folder.isEmpty()) {
        const char* paths[] = {folder.constData()};
        FProj.ContextSetSearchPaths(FContext, 1, paths);
    }
    // Whatever the user's proj.ini says, reading a ".prj" reaches no
    // network.
    FProj.ContextSetEnableNetwork(FContext, 0);
    FProj.LogLevel(FContext, PJ_LOG_ERROR);
    // The library keeps this object's address, so the object must stay where it is while the
    // context lives. A later error replaces an earlier one.
    FProj.LogFunc(FContext, this, [](void* Self, int Level, const char* Message) {
        if (Level != PJ_LOG_ERROR || !Message)
            return;
        try {
            static_cast<TProjContext*>(Self)->FLastError = QString::fromUtf8(Message);
        } catch (...) { // nothing crosses the library's call
        }
    });
}

TProjContext::~TProjContext()
{
    FProj.ContextDestroy(FContext);
}

QString TProjContext::LastError() const
{
    static const QRegularExpression& routine = *new QRegularExpression(QStringLiteral("^[A-Za-z_]+: "));
    QString message = Trim(FLastError);
    message.remove(routine);
    // The leading routine name is cut, so "proj_create: bad text" reads "bad text"; with nothing
    // logged, the library's own last error is asked for.
    return message.isEmpty() ? FProj.LastError(FContext) : message;
}

bool TProjContext::HasDatabase() const
{
    return FProj.ContextGetDatabasePath(FContext) != nullptr;
}

void ReadInProjContext(const std::function<void(TProjContext& Context)>& Read)
{
    // An exception leaving a thread's function would end the program, so it is kept here. The join
    // makes it visible to the caller's thread before it is looked at.
    std::exception_ptr error;
    const auto body = [&] {
        try {
            TProjContext context;
            // The database opens now, before the seal.
            context.HasDatabase();
            // Drops what opening the database may have logged, so that LastError speaks of Read's
            // own work.
            context.SetLastError(QString());
            QString why;
            if (!SealFileOpensOfThisThread(why)) {
                static std::once_flag told;
                std::call_once(told, [&] {
                    qCWarning(lcProjContext) << "A \".prj\" is read on a thread that may open files:" << why;
                });
            }
            // The context dies with the thread's body, so Read must not keep a reference to it.
            Read(context);
        } catch (...) {
            error = std::current_exception();
        }
    };
    try {
        std::thread(body).join();
    } catch (const std::system_error& e) {
        throw Exception(
            QStringLiteral("The projection library cannot read on a thread of its own: %1").arg(e.what()));
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace trv
