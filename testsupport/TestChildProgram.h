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
#include <vector>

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

class TChildProgram
{
public:
    // Starts Program (looked up on PATH) with Args; its standard output goes
    // nowhere, its standard error is this process's. Fails the test when it
    // cannot start. The program is killed when the thread that starts it
    // ends, and so when the test process ends however it does: start it on
    // the test's main thread.
    TChildProgram(const QString& Program, const QStringList& Args);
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

private:
    QString FProgram;
    pid_t FPid = -1;
};

} // namespace trvtest
