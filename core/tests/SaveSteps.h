#pragma once

// What a save asks of the system, step by step, as the disk sees it: each
// sync of a file or folder and each rename, in order. This test program
// stands in for the C library's fsync and rename, passing every call on;
// while a TSaveSteps lives, the calls made on its thread are written down.
// It stands in for open64 too, to refuse unnamed files (O_TMPFILE) where a
// step asks it to, as a file system without them does.

#include <QString>
#include <QStringList>

#include <utility>

namespace coretest {

// Where a save is stopped.
enum TStopPoint
{
    // At the rename, before it is made: the temporary file has its name.
    spBeforeRename,
    // Right after the rename, before the save goes on.
    spAfterRename,
    // At the first sync of a file: the temporary file is still written.
    spFileSync
};

// Where the temporary file comes from.
enum TTemporaryKind
{
    // As the system gives it: unnamed until the save names it, where the
    // file system can.
    tkAsTheSystemGives,
    // Named from the start, as on a file system without unnamed files.
    tkNamedFromTheStart
};

class TSaveSteps
{
public:
    // StopSignal, when not 0, is raised once at Stop: SIGKILL ends the save
    // there, SIGSTOP holds it there until SIGCONT.
    explicit TSaveSteps(int StopSignal = 0, TStopPoint Stop = spBeforeRename,
                        TTemporaryKind Kind = tkAsTheSystemGives);
    ~TSaveSteps();
    TSaveSteps(const TSaveSteps&) = delete;
    TSaveSteps& operator=(const TSaveSteps&) = delete;

    // "sync a file", "sync the folder <path>", "rename to <name>" (the new
    // name without its folder).
    const QStringList& Steps() const { return FSteps; }

    // For the stand-ins.
    static TSaveSteps* Current();
    void Add(const QString& Step) { FSteps << Step; }
    // The signal to raise at Point, once; 0 for none.
    int TakeStopSignal(TStopPoint Point) { return Point == FStop ? std::exchange(FStopSignal, 0) : 0; }
    bool RefusesUnnamedFiles() const { return FKind == tkNamedFromTheStart; }

private:
    int FStopSignal;
    TStopPoint FStop;
    TTemporaryKind FKind;
    QStringList FSteps;
    TSaveSteps* FOuter;
};

} // namespace coretest
