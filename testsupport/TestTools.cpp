#include "TestTools.h"

#include "TestChildProgram.h"
#include "TestSourceTree.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trvtest {

namespace {

// The child's side of RunTool, between fork and exec: only calls that are
// safe in a forked child of a threaded process.
[[noreturn]] void ExecTool(char* const* Argv, int OutFd, int ErrFd, rlim_t CpuSeconds)
{
    dup2(OutFd, STDOUT_FILENO);
    dup2(ErrFd, STDERR_FILENO);
    // Processor time, not time on the clock: a loaded machine slows a tool
    // down without bringing it nearer this limit. SIGXCPU at the limit,
    // SIGKILL a few seconds after it.
    const rlimit Limit{CpuSeconds, CpuSeconds + 5};
    setrlimit(RLIMIT_CPU, &Limit);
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

void EndProgram(QProcess& Process)
{
    if (Process.state() == QProcess::NotRunning)
        return;
    const int limit = int(HangLimit.count());
    Process.terminate();
    if (Process.waitForFinished(limit))
        return;
    Process.kill();
    if (!Process.waitForFinished(limit))
        ADD_FAILURE() << Process.program().toStdString()
                      << " did not end when killed: " << Process.errorString().toStdString();
}

// The program is started with fork and exec rather than QProcess:
// ThreadSanitizer follows fork, but not the clone call Qt starts processes
// with, after which it no longer sees the test thread's locks and reports
// races in the code under test that are not there.
QByteArray RunTool(const QString& Program, const QStringList& Args, QString* Error,
                   std::chrono::seconds CpuLimit)
{
    const TExecArguments argv(Program, Args);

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
        ExecTool(argv.Argv(), out[1], err[1],
                 rlim_t(std::max<std::chrono::seconds::rep>(1, CpuLimit.count())));
    } else if (pid < 0) {
        failure = Program + QStringLiteral(" did not start: ") + QString::fromLocal8Bit(strerror(errno));
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
    } else {
        close(out[1]);
        close(err[1]);
        // Both pipes are drained together, so a program that fills one
        // while the other is read does not stall.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        QByteArray* sinks[2] = {&output, &errors};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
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
        for (const pollfd& fd : fds)
            if (fd.fd >= 0)
                close(fd.fd);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
            failure =
                Program +
                QStringLiteral(" did not run to its end in %1 s of processor time: ").arg(CpuLimit.count()) +
                QString::fromLocal8Bit(errors);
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

QString WriteScript(const QString& Dir, const QString& Name, const QByteArray& Body)
{
    QDir().mkpath(Dir);
    const QString path = QDir(Dir).filePath(Name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("#!/bin/sh\n" + Body) < 0) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << file.errorString().toStdString();
        return path;
    }
    file.close();
    EXPECT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        << path.toStdString();
    return path;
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

TGeneratedFolder::TGeneratedFolder(std::function<bool(const QString& Folder)> Write)
    : FPath(FDir.path()), FWrite(std::move(Write))
{}

const QString& TGeneratedFolder::Path()
{
    if (!FWritten)
        FWritten = FWrite(FPath);
    return FPath;
}

} // namespace trvtest
