#include "TestChildProgram.h"

#include "TestSupport.h"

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
    for (QByteArray& text : FTexts)
        FArgv.push_back(text.data());
    FArgv.push_back(nullptr);
}

TChildProgram::TChildProgram(const QString& Program, const QStringList& Args) : FProgram(Program)
{
    const TExecArguments argv(Program, Args);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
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
        if (nowhere >= 0)
            dup2(nowhere, STDOUT_FILENO);
        execvp(argv.Argv()[0], argv.Argv());
        _exit(127);
    }
    if (nowhere >= 0)
        close(nowhere);
    if (pid < 0)
        ADD_FAILURE() << Program.toStdString() << " did not start: " << strerror(errno);
    else
        FPid = pid;
}

TChildProgram::~TChildProgram()
{
    End();
}

bool TChildProgram::WaitForEnd(std::chrono::milliseconds For)
{
    if (FPid < 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + For;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(FPid, &status, WNOHANG);
        if (ended == FPid || (ended < 0 && errno != EINTR)) {
            FPid = -1;
            return true;
        }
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
