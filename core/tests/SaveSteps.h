#pragma once

// What a save asks of the system, step by step, as the disk sees it: each
// sync of a file or folder and each rename, in order. This test program
// stands in for the C library's fsync and rename, passing every call on;
// while a TSaveSteps lives, the calls made on its thread are written down.

#include <QString>
#include <QStringList>

#include <utility>

namespace coretest {

class TSaveSteps
{
public:
    // StopSignal, when not 0, is raised in place of a rename, once, before
    // it is made: SIGKILL ends the save between the temporary file's name
    // and its rename, SIGSTOP holds it there until SIGCONT.
    explicit TSaveSteps(int StopSignal = 0);
    ~TSaveSteps();
    TSaveSteps(const TSaveSteps&) = delete;
    TSaveSteps& operator=(const TSaveSteps&) = delete;

    // "sync a file", "sync the folder <path>", "rename to <name>" (the new
    // name without its folder).
    const QStringList& Steps() const { return FSteps; }

    // For the stand-ins.
    static TSaveSteps* Current();
    void Add(const QString& Step) { FSteps << Step; }
    int TakeStopSignal() { return std::exchange(FStopSignal, 0); }

private:
    int FStopSignal;
    QStringList FSteps;
    TSaveSteps* FOuter;
};

} // namespace coretest
