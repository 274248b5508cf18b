#pragma once

// A program a test starts and leaves running (the fake web service), started
// with fork and exec rather than QProcess. Qt starts a program with a clone
// call that runs the child in the test process's memory, on the calling
// thread's state, until the exec; ThreadSanitizer does not follow that call,
// and afterwards it no longer sees that thread's locks and reports races in
// the code under test that are not there. It follows fork.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace trvtest {

// Program and Args as the argument vector exec takes (null-terminated).
class TExecArguments
{
public:
    TExecArguments(const QString& Program, const QStringList& Args);
    TExecArguments(const TExecArguments&) = delete;
    TExecArguments& operator=(const TExecArguments&) = delete;
    char* const* Argv() const { return FArgv.data(); }

private:
    std::vector<QByteArray> FTexts;
    std::vector<char*> FArgv;
};

// How a program is started, beyond its arguments.
struct TChildOptions
{
    // Variables set in its environment, over this process's.
    std::vector<std::pair<QByteArray, QByteArray>> Environment;
    // No file of the program may grow past this many bytes (RLIMIT_FSIZE),
    // the limit's signal, SIGXFSZ, at its default whatever this process
    // does with it: the program starts as "ulimit -f" leaves it.
    std::optional<rlim_t> FileSizeLimit;
    // Its standard error is kept for ErrorOutput rather than passed on, in
    // a pipe: a program that writes much there stops once the pipe is full
    // until ErrorOutput reads it.
    bool KeepErrorOutput = false;
};

class TChildProgram
{
public:
    // Starts Program (looked up on PATH) with Args as Options say; its
    // standard output goes nowhere, its standard error is this process's
    // unless Options keep it. Fails the test when it cannot start. The
    // program is killed when the thread that starts it ends, and so when the
    // test process ends however it does: start it on the test's main thread.
    TChildProgram(const QString& Program, const QStringList& Args, const TChildOptions& Options = {});
    // Ends it as End does.
    ~TChildProgram();
    TChildProgram(const TChildProgram&) = delete;
    TChildProgram& operator=(const TChildProgram&) = delete;

    // Started and not ended.
    bool Running();
    // Waits until it has ended or For has passed; true when it has ended.
    bool WaitForEnd(std::chrono::milliseconds For);
    // Asks it to end, kills it when it has not ended within the hang limit,
    // and fails the test when even the kill does not end it within that.
    void End();

    // Sends it Signal while it runs.
    void Signal(int Signal);
    // What it wrote on its standard error so far (KeepErrorOutput).
    QByteArray ErrorOutput();
    // How it ended (a waitpid status); none while it runs.
    std::optional<int> Status() const { return FStatus; }

private:
    QString FProgram;
    pid_t FPid = -1;
    std::optional<int> FStatus;
    int FErrorPipe = -1;
    QByteArray FErrorOutput;
};

} // namespace trvtest
