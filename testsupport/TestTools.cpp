#include "TestTools.h"

#include "TestSourceTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trvtest {

namespace {

constexpr int ToolTimeoutMs = 120000;

// The child's side of RunTool, between fork and exec: only calls that are
// safe in a forked child of a threaded process.
[[noreturn]] void ExecTool(char* const* Argv, int OutFd, int ErrFd)
{
    dup2(OutFd, STDOUT_FILENO);
    dup2(ErrFd, STDERR_FILENO);
    execvp(Argv[0], Argv);
    // The error number in digits: strerror is not among the safe calls.
    char text[] = "cannot start: error number          ";
    char* end = text + sizeof text - 1;
    char* digit = end;
    for (int number = errno; digit > text + 27 && (number > 0 || digit == end); number /= 10)
        *--digit = char('0' + number % 10);
    (void)!write(STDERR_FILENO, text, 27);
    (void)!write(STDERR_FILENO, digit, size_t(end - digit));
    _exit(127);
}

} // namespace

// The program is started with fork and exec rather than QProcess:
// ThreadSanitizer follows fork, but not the clone call Qt starts processes
// with, after which it no longer sees the test thread's locks and reports
// races in the code under test that are not there.
QByteArray RunTool(const QString& Program, const QStringList& Args, QString* Error)
{
    std::vector<QByteArray> texts{Program.toLocal8Bit()};
    for (const QString& arg : Args)
        texts.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    QString failure;
    QByteArray output, errors;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        failure =
            Program + QStringLiteral(" did not start: no pipe: ") + QString::fromLocal8Bit(strerror(errno));
        for (int fd : out) // made when only the second pipe failed
            if (fd >= 0)
                close(fd);
    } else if (const pid_t pid = fork(); pid == 0) {
        ExecTool(argv.data(), out[1], err[1]);
    } else if (pid < 0) {
        failure = Program + QStringLiteral(" did not start: ") + QString::fromLocal8Bit(strerror(errno));
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
    } else {
        close(out[1]);
        close(err[1]);
        // Both pipes are drained together, so a program that fills one
        // while the other is read does not stall.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ToolTimeoutMs);
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        QByteArray* sinks[2] = {&output, &errors};
        int open = 2;
        bool timedOut = false;
        while (open > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            if (poll(fds, 2, int(left.count())) < 0 && errno != EINTR)
                break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                char buffer[65536];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, n);
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        if (timedOut)
            kill(pid, SIGKILL);
        for (const pollfd& fd : fds)
            if (fd.fd >= 0)
                close(fd.fd);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (timedOut)
            failure = Program + QStringLiteral(" did not run to its end in %1 s").arg(ToolTimeoutMs / 1000);
        else if (WIFSIGNALED(status))
            failure = Program +
                      QStringLiteral(" was stopped by signal %1 (%2): ")
                          .arg(WTERMSIG(status))
                          .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status)))) +
                      QString::fromLocal8Bit(errors);
        else if (!WIFEXITED(status))
            failure = Program + QStringLiteral(" crashed: ") + QString::fromLocal8Bit(errors);
        else if (WEXITSTATUS(status) != 0)
            failure = Program + QStringLiteral(" ended with code %1: ").arg(WEXITSTATUS(status)) +
                      QString::fromLocal8Bit(errors);
    }
    if (Error)
        *Error = failure;
    if (failure.isEmpty())
        return output;
    if (!Error)
        ADD_FAILURE() << failure.toStdString();
    return QByteArray();
}

bool WriteSampleData(const QString& Out, const QStringList& MoreArgs)
{
    QString error;
    RunTool(QStringLiteral("python3"),
            QStringList{ToolsDir() + QStringLiteral("/sk_sample_data.py"), QStringLiteral("--out"), Out} +
                MoreArgs,
            &error);
    if (error.isEmpty())
        return true;
    ADD_FAILURE() << "the sample-data generator failed: " << error.toStdString();
    return false;
}

} // namespace trvtest
