/*
 * Starts a program with fork and execvpe and keeps its process id until waitpid has collected it.
 * The constructor makes the arguments, the environment and the pipe before the fork, so the child
 * works on memory that is ready. Running, End and the destructor all go through WaitForEnd, the
 * one place that collects the process, stores its status and sets FPid back to -1. ErrorOutput
 * drains the pipe without blocking, during the run or after it.
 */
#include "TestChildProgram.h"

#include "TestSupport.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trvtest {

TExecArguments::TExecArguments(const QString& Program, const QStringList& Args)
{
    FTexts.push_back(Program.toLocal8Bit());
    for (const QString& arg : Args)
        FTexts.push_back(arg.toLocal8Bit());
    // FArgv owns nothing: its pointers lead into the arrays in FTexts, which must stay unchanged
    // while the vector is in use.
    for (QByteArray& text : FTexts)
        FArgv.push_back(text.data());
    FArgv.push_back(nullptr);
}

TChildProgram::TChildProgram(const QString& Program, const QStringList& Args, const TChildOptions& Options)
    : FProgram(Program)
{
    const TExecArguments argv(Program, Args);
    // The environment is made here: the child may only call what is safe in
    // a forked child of a threaded process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : Options.Environment)
        environment.insert(QString::fromLocal8Bit(name), QString::fromLocal8Bit(value));
    std::vector<QByteArray> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    int errorPipe[2] = {-1, -1};
    if (Options.KeepErrorOutput && pipe2(errorPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "No pipe for the standard error of " << Program.toStdString() << ": "
                      << strerror(errno);
        return;
    }
    // setrlimit writes both limits, so the present ones are read first and only the soft one is
    // replaced.
    rlimit fileSize{};
    getrlimit(RLIMIT_FSIZE, &fileSize);
    if (Options.FileSizeLimit)
        fileSize.rlim_cur = *Options.FileSizeLimit;
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Taken before the fork. If the parent dies before the child's prctl call, no death signal
    // comes; the child then sees another parent id and leaves.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe in a forked child of a threaded process.
        // The program goes with the test process however that ends: one that
        // stops at once (a sanitizer's finding, a crash) never runs End, and a
        // program left running would hold its standard error, which CTest
        // reads to the end, open until CTest's time-out.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        // The copy made by dup2 does not inherit O_CLOEXEC, so it outlives the exec while the
        // first descriptor closes.
        if (nowhere >= 0)
            dup2(nowhere, STDOUT_FILENO);
        if (errorPipe[1] >= 0)
            dup2(errorPipe[1], STDERR_FILENO);
        if (Options.FileSizeLimit) {
            // A signal that is ignored stays ignored across exec, so the default has to be set
            // here.
            signal(SIGXFSZ, SIG_DFL);
            if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                _exit(127);
        }
        execvpe(argv.Argv()[0], argv.Argv(), envp.data());
        // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers
        // copied from the test process.
        _exit(127);
    }
    if (nowhere >= 0)
        close(nowhere);
    // While this process held a write end, the pipe would never report its end.
    if (errorPipe[1] >= 0)
        close(errorPipe[1]);
    FErrorPipe = errorPipe[0];
    if (FErrorPipe >= 0)
        fcntl(FErrorPipe, F_SETFL, O_NONBLOCK);
    if (pid < 0)
        ADD_FAILURE() << Program.toStdString() << " did not start: " << strerror(errno);
    else
        FPid = pid;
}

TChildProgram::~TChildProgram()
{
    End();
    if (FErrorPipe >= 0)
        close(FErrorPipe);
}

void TChildProgram::Signal(int Signal)
{
    if (FPid >= 0)
        kill(FPid, Signal);
}

QByteArray TChildProgram::ErrorOutput()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = FErrorPipe >= 0 ? read(FErrorPipe, buffer, sizeof buffer) : 0;
        if (got > 0)
            FErrorOutput.append(buffer, got);
        else if (!(got < 0 && errno == EINTR))
            break;
    }
    return FErrorOutput;
}

bool TChildProgram::WaitForEnd(std::chrono::milliseconds For)
{
    if (FPid < 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + For;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(FPid, &status, WNOHANG);
        // An error other than an interruption counts as ended too, but leaves FStatus empty.
        if (ended == FPid || (ended < 0 && errno != EINTR)) {
            if (ended == FPid)
                FStatus = status;
            FPid = -1;
            return true;
        }
        // Checked after waitpid, so a wait of 0 ms still looks once, which Running relies on.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool TChildProgram::Running()
{
    return !WaitForEnd(std::chrono::milliseconds(0));
}

void TChildProgram::End()
{
    if (FPid < 0)
        return;
    kill(FPid, SIGTERM);
    if (WaitForEnd(HangLimit))
        return;
    kill(FPid, SIGKILL);
    if (!WaitForEnd(HangLimit))
        ADD_FAILURE() << FProgram.toStdString() << " did not end when killed";
}

} // namespace trvtest
