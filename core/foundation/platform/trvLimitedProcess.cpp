/*
 * Runs a program with limits on its time, memory and output, feeds it Input and collects what it
 * writes to standard output. RunLimitedProcess prepares the arguments, limits and descriptors,
 * forks, and learns through a report pipe whether the exec worked. One poll loop then serves
 * input, output and the child's end together, since handling them one after another could leave
 * both sides waiting on full buffers. The child is reaped last, and its status fills in the result
 * unless a limit ended the run.
 */
#include "trvLimitedProcess.h"

#include "trvSysUtils.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trv {

namespace {

// Descriptors closed with the holder.
class TFd
{
public:
    TFd() = default;
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    int* Out() { return &FFd; }
    // Can be called early and again by the destructor. Get gives -1 afterwards, which poll skips,
    // so a closed descriptor also drops out of the wait.
    void Close()
    {
        if (FFd >= 0)
            close(FFd);
        FFd = -1;
    }

private:
    int FFd = -1;
};

QString ErrorText(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

// Runs in the child between fork and exec: system calls only, nothing that
// takes a lock another thread of the parent may have held at the fork.
[[noreturn]] void ExecChild(pid_t Parent, int Input, int Output, int Report, const rlimit& Cpu,
                            const rlimit& AddressSpace, bool LimitAddressSpace, char* const* Argv)
{
    // The signal mask outlives fork and exec, so signals blocked in the calling thread would stay
    // blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Killed when the thread that started it ends; the parent may have
    // ended before this took hold.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != Parent)
        _exit(127);
    // Descriptor 3 may be Input or Output itself, so both are copied before the report takes that
    // number.
    if (dup2(Input, STDIN_FILENO) < 0 || dup2(Output, STDOUT_FILENO) < 0)
        _exit(127);
    // The report of a failed exec goes on descriptor 3, closed by the exec.
    if (Report != 3 && dup3(Report, 3, O_CLOEXEC) < 0)
        _exit(127);
    // Where the kernel lacks close_range the descriptors are closed one by one, up to 1024 when
    // the system names no limit.
    if (syscall(SYS_close_range, 4U, ~0U, 0U) != 0) {
        const long most = sysconf(_SC_OPEN_MAX);
        for (long fd = 4; fd < (most > 0 ? most : 1024); ++fd)
            close(int(fd));
    }
    const rlimit noCore{0, 0};
    int error = 0;
    if (setrlimit(RLIMIT_CPU, &Cpu) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0 ||
        (LimitAddressSpace && setrlimit(RLIMIT_AS, &AddressSpace) != 0))
        error = errno;
    else {
        execv(Argv[0], Argv);
        error = errno;
    }
    // Reached only when a limit or the exec failed. _exit then skips the exit handlers and
    // unwritten stream buffers copied from the parent.
    [[maybe_unused]] const ssize_t written = write(3, &error, sizeof error);
    _exit(127);
}

// Waits for Pid's end, however long; its status.
int Reap(pid_t Pid)
{
    int status = 0;
    while (waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

TLimitedProcessResult RunLimitedProcess(const QString& Program, const QStringList& Args,
                                        const QByteArray& Input, const TProcessLimits& Limits)
{
    // One fixed point on the steady clock, so repeated waits do not extend it and a change of the
    // system time does not move it.
    const auto deadline = std::chrono::steady_clock::now() + Limits.Deadline;
    // Everything the child uses is made before the fork.
    std::vector<QByteArray> texts{QFile::encodeName(Program)};
    for (const QString& arg : Args)
        texts.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    // The pointers lead into texts, which must stay unchanged until the child has used them.
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const rlim_t cpu = rlim_t(std::max(1, Limits.CpuSeconds));
    // The soft limit sends SIGXCPU and the hard one, a second later, SIGKILL, for a program that
    // ignores the first. CpuSeconds 0 is raised to 1, giving limits of 1 and 2.
    const rlimit cpuLimit{cpu, cpu + 1};
    const rlimit asLimit{rlim_t(Limits.AddressSpaceBytes), rlim_t(Limits.AddressSpaceBytes)};

    // The input goes through a socket, so that writing to a child that has
    // ended raises no SIGPIPE here.
    int input[2], output[2], report[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        throw Exception(QStringLiteral("Cannot start \"%1\": %2").arg(Program, ErrorText(errno)));
    // Each pair gets its owners at once, so that a throw further down closes it.
    TFd inParent(input[0]), inChild(input[1]);
    if (pipe2(output, O_CLOEXEC) != 0)
        throw Exception(QStringLiteral("Cannot start \"%1\": %2").arg(Program, ErrorText(errno)));
    TFd outParent(output[0]), outChild(output[1]);
    if (pipe2(report, O_CLOEXEC) != 0)
        throw Exception(QStringLiteral("Cannot start \"%1\": %2").arg(Program, ErrorText(errno)));
    TFd reportParent(report[0]), reportChild(report[1]);

    // Taken before the fork, so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw Exception(QStringLiteral("Cannot start \"%1\": %2").arg(Program, ErrorText(errno)));
    if (pid == 0)
        ExecChild(parent, inChild.Get(), outChild.Get(), reportChild.Get(), cpuLimit, asLimit,
                  Limits.AddressSpaceBytes > 0, argv.data());
    // The parent must give up its copies of the child's ends, or the reads from the report and
    // output pipes would never come to an end of file.
    inChild.Close();
    outChild.Close();
    reportChild.Close();

    int execError = 0;
    ssize_t got;
    // Blocks until the exec closes the pipe, which reads as 0 bytes, or an error number arrives,
    // such as ENOENT for a missing program.
    while ((got = read(reportParent.Get(), &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        // Reaped before the throw, or the failed child would stay behind as a zombie.
        Reap(pid);
        throw Exception(QStringLiteral("Cannot start \"%1\": %2").arg(Program, ErrorText(execError)));
    }

    TLimitedProcessResult result;
    fcntl(inParent.Get(), F_SETFL, fcntl(inParent.Get(), F_GETFL) | O_NONBLOCK);
    fcntl(outParent.Get(), F_SETFL, fcntl(outParent.Get(), F_GETFL) | O_NONBLOCK);
    // Its end, as a descriptor that polls readable then.
    TFd ended(int(syscall(SYS_pidfd_open, pid, 0)));
    qsizetype written = 0;
    // With nothing to send, closing at once lets the child read an end of file.
    if (Input.isEmpty())
        inParent.Close();
    bool outputOpen = true;
    bool exited = false;
    int status = 0;
    // A closed output is not enough, as the child may run on without it; its end is waited for too
    // when there is a descriptor for that.
    while (outputOpen || (!exited && ended.Get() >= 0)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.End = TLimitedProcessResult::lpeDeadline;
            break;
        }
        // Poll ignores negative descriptors and leaves their revents 0, so finished parts drop out
        // while the indexes below stay the same.
        pollfd fds[3] = {{inParent.Get(), POLLOUT, 0},
                         {outputOpen ? outParent.Get() : -1, POLLIN, 0},
                         {exited ? -1 : ended.Get(), POLLIN, 0}};
        // Waits at most a second and then works out the rest anew: 2500 ms left become waits of up
        // to 1000, 1000 and 500. The cap also keeps a long deadline within an int.
        const int ready = poll(fds, 3, int(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            throw Exception(QStringLiteral("Cannot wait for \"%1\": %2").arg(Program, ErrorText(errno)));
        if (ready <= 0)
            continue;
        if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
            const ssize_t n = send(inParent.Get(), Input.constData() + written,
                                   size_t(Input.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                written += n;
            // Closing after the last byte is what gives the child its end of file.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written >= Input.size())
                inParent.Close(); // what it did not take it does not want
        }
        if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) {
            char buffer[16384];
            const ssize_t n = read(outParent.Get(), buffer, sizeof buffer);
            if (n > 0) {
                result.Output.append(buffer, qsizetype(n));
                // Checked after appending, so Output can end up longer than the limit: with a
                // limit of 20000 and 16384 bytes held, a full read makes it 32768.
                if (result.Output.size() > Limits.MaxOutputBytes) {
                    result.End = TLimitedProcessResult::lpeOutputTooLong;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                outputOpen = false;
        }
        if (fds[2].revents & POLLIN)
            exited = true;
    }
    // The kill comes before the reaping, as until then the process number cannot pass to another
    // process.
    if (result.End != TLimitedProcessResult::lpeExited)
        kill(pid, SIGKILL);
    status = Reap(pid);
    if (result.End == TLimitedProcessResult::lpeExited) {
        if (WIFSIGNALED(status)) {
            result.End = TLimitedProcessResult::lpeSignalled;
            result.Signal = WTERMSIG(status);
        } else
            result.ExitCode = WEXITSTATUS(status);
    }
    return result;
}

} // namespace trv
