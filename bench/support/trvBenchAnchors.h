#pragma once

// The closing table of a benchmark program: each measured work beside its
// anchor (the same work done by a library or a plain loop), from repetitions
// interleaved at random in one run, with the spread of each side.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace trvbench {

// The real time per iteration (ms) of each repetition, by benchmark name,
// and the CPU time of the calling thread beside it: on a loaded machine the
// ratio of CPU times tells single-threaded work apart from waiting for a core.
class TAnchorReporter : public benchmark::ConsoleReporter
{
public:
    // Heading: what the anchors are, how they run (in this process or as a
    // separate program) and how memory is handled (fresh or reused).
    explicit TAnchorReporter(std::string Heading);

    // A row of the table: Ours beside Anchor (benchmark names as registered).
    void Compare(std::string Work, std::string Ours, std::string Anchor);

    void ReportRuns(const std::vector<Run>& Runs) override;
    void PrintTable() const;

private:
    struct TRow
    {
        std::string Work, Ours, Anchor;
    };
    std::string FHeading;
    std::vector<TRow> FRows;
    std::map<std::string, std::vector<double>> FMs, FCpuMs;
};

// Runs the registered benchmarks with 7 repetitions interleaved at random
// (flags on the command line come after these defaults and win), then
// prints the reporter's table.
int RunAnchored(int argc, char** argv, TAnchorReporter& Reporter);

double Median(std::vector<double> Values);

} // namespace trvbench
