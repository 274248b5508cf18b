/*
 * Reads this process's own counters from getrusage, /proc/self and the C library's heap, and runs
 * other programs through posix_spawn. RunProgram works in a fixed order: argument and environment
 * arrays, pipe, spawn, reading the output to its end, and last the exit status.
 */
#include "TestProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trvtest {

int64_t MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_minflt);
}

int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return -1;
    // statm counts in pages: 2560 resident pages of 4096 bytes give 10485760.
    return resident * int64_t(sysconf(_SC_PAGESIZE));
}

long StatusKb(const char* Field)
{
    std::ifstream status("/proc/self/status");
    const std::string field = Field;
    // strtol skips the blanks after the field's name and stops before "kB". Field needs its colon,
    // or a longer name with the same start could match.
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size(), field) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return 0;
}

int64_t HeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return -1;
#else
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks) + int64_t(info.hblkhd);
#endif
}

std::string ThisProgram()
{
    char path[4096] = {};
    // readlink adds no terminating NUL, so the string is built from the returned length; on
    // failure it is empty.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

TProgramRun RunProgram(const std::vector<std::string>& Args, const std::vector<std::string>& ExtraEnvironment)
{
    TProgramRun run;
    if (Args.empty()) {
        run.Failure = "no program to run";
        return run;
    }
    // argv and env borrow the characters of Args, ExtraEnvironment and environ, and both end in
    // the null pointer that posix_spawn looks for.
    std::vector<char*> argv;
    for (const std::string& a : Args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        // The compared name includes its '=': for "HOME=/a" 5 characters count, so an extra
        // "HOME=/b" replaces it and "HOMEDIR=/b" does not.
        const size_t name = equals ? size_t(equals - *e) + 1 : std::strlen(*e);
        bool replaced = false;
        for (const std::string& extra : ExtraEnvironment)
            replaced = replaced || extra.compare(0, name, *e, name) == 0;
        if (!replaced)
            env.push_back(*e);
    }
    for (const std::string& extra : ExtraEnvironment)
        env.push_back(const_cast<char*>(extra.c_str()));
    env.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        run.Failure = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, Args[0].c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the loop below: while it is open, read never reports
    // the end of the output.
    close(out[1]);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (spawned != 0) {
        close(out[0]);
        run.Failure = "cannot start " + Args[0] + ": " + std::strerror(spawned);
        return run;
    }
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        run.Output.append(chunk, size_t(n));
    }
    close(out[0]);
    int status = 0;
    // Waiting comes after reading, since a child blocked on a full pipe would never end.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.ExitCode = WEXITSTATUS(status);
    else
        run.Failure =
            Args[0] + " ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return run;
}

} // namespace trvtest
