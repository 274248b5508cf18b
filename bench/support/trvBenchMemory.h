#pragma once

// How a benchmark handles the heap: as the program does (its large-buffer
// policy applied at start), or with glibc's defaults to show what the policy
// changes; and the page faults a run pays. Every benchmark that applies the
// policy takes the one switch NoPolicySwitch to run without it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace trvbench {

inline constexpr const char* NoPolicySwitch = "--no-large-buffer-policy";

// Applies the program's large-buffer policy (trv::ApplyLargeBufferPolicy),
// as the program's main() does first thing, unless the command line holds
// "--no-large-buffer-policy", which is taken out of argv. Returns whether the
// policy is on. Call before any other work of the benchmark.
bool ApplyProgramHeapPolicy(int& argc, char** argv);

// A line for a benchmark's heading saying how the heap was handled.
std::string HeapPolicyText(bool PolicyOn);

// A field of /proc/self/status in kB ("VmRSS:" resident now, "VmHWM:" the
// resident peak so far); 0 when it cannot be read.
long StatusKb(const char* Field);

// Sets the counter "faults" to the page faults per iteration since
// FaultsBefore (trvtest::MinorFaults, taken before the timed loop).
void SetFaultsPerIteration(benchmark::State& State, int64_t FaultsBefore);

} // namespace trvbench
