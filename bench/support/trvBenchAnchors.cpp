/*
 * Runs the registered benchmarks and sets the time of ours beside that of an anchor doing the same
 * work. Compare only queues pairs of benchmark names; the times arrive through ReportRuns while
 * the library runs, filed by function name. PrintTable then joins the two by name, so it has to
 * come after the run, as RunAnchored orders it.
 */
#include "trvBenchAnchors.h"

#include <algorithm>
#include <cstdio>

namespace trvbench {

// Sorts its own copy, so the caller's samples keep their order. An even count gives the mean of
// the middle two: 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

TAnchorReporter::TAnchorReporter(std::string Heading) : FHeading(std::move(Heading)) {}

void TAnchorReporter::Compare(std::string Work, std::string Ours, std::string Anchor)
{
    FRows.push_back({std::move(Work), std::move(Ours), std::move(Anchor)});
}

void TAnchorReporter::ReportRuns(const std::vector<Run>& Runs)
{
    ConsoleReporter::ReportRuns(Runs);
    // Aggregate rows (mean, median, stddev) are left out, as they would count as extra samples in
    // the medians.
    for (const Run& run : Runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
            const double n = double(run.iterations);
            // The accumulated time is in seconds over all iterations: 0.5 s in 10 iterations is 50
            // ms each. The function name carries no suffix such as "/real_time", so it matches the
            // plain names given to Compare.
            FMs[run.run_name.function_name].push_back(run.real_accumulated_time * 1000.0 / n);
            FCpuMs[run.run_name.function_name].push_back(run.cpu_accumulated_time * 1000.0 / n);
        }
}

void TAnchorReporter::PrintTable() const
{
    // The work column is as wide as its longest name.
    int work = 34;
    for (const TRow& row : FRows)
        work = std::max(work, int(row.Work.size()));
    std::printf("\n%s\n\n%-*s %10s %16s %10s %16s %7s %9s %5s\n", FHeading.c_str(), work, "work (ms per run)",
                "anchor", "anchor min-max", "ours", "ours min-max", "ratio", "cpu ratio", "reps");
    for (const TRow& row : FRows) {
        const auto ours = FMs.find(row.Ours);
        const auto anchor = FMs.find(row.Anchor);
        // A benchmark that was filtered out or ended in an error has no samples, hence no entry.
        if (ours == FMs.end() || anchor == FMs.end()) {
            std::printf("%-*s (not run: %s)\n", work, row.Work.c_str(),
                        ours == FMs.end() ? row.Ours.c_str() : row.Anchor.c_str());
            continue;
        }
        auto spread = [](const std::vector<double>& Ms) {
            char text[48];
            const auto [lo, hi] = std::minmax_element(Ms.begin(), Ms.end());
            std::snprintf(text, sizeof text, "%.3f-%.3f", *lo, *hi);
            return std::string(text);
        };
        const double a = Median(anchor->second), o = Median(ours->second);
        // at() finds both names, since ReportRuns fills the two maps together.
        const double cpu = Median(FCpuMs.at(row.Ours)) / Median(FCpuMs.at(row.Anchor));
        std::printf("%-*s %10.3f %16s %10.3f %16s %7.2f %9.2f %5zu\n", work, row.Work.c_str(), a,
                    spread(anchor->second).c_str(), o, spread(ours->second).c_str(), o / a, cpu,
                    std::min(ours->second.size(), anchor->second.size()));
    }
    std::printf("ratio = ours median / anchor median of the real times (below 1: ours is faster); cpu ratio\n"
                "the same for the CPU time of the benchmark's thread (work on other threads not counted);\n"
                "medians and spreads over the repetitions, interleaved at random in this run.\n");
}

int RunAnchored(int argc, char** argv, TAnchorReporter& Reporter)
{
    // These defaults go before the user's arguments, so that a repetition count given on the
    // command line is parsed later and wins.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=7"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}

} // namespace trvbench
