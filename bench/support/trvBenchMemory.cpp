#include "trvBenchMemory.h"

#include "trvMemoryPolicy.h"

#include <cstring>
#include <sys/resource.h>

namespace trvbench {

bool ApplyProgramHeapPolicy(int& argc, char** argv)
{
    bool policy = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-large-buffer-policy") == 0)
            policy = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    if (policy)
        trv::ApplyLargeBufferPolicy();
    return policy;
}

std::string HeapPolicyText(bool PolicyOn)
{
    return PolicyOn
               ? "Heap: as the program's, its large-buffer policy applied at start (no mapping of their own\n"
                 "for large blocks, no trim); --no-large-buffer-policy runs with glibc's defaults."
               : "Heap: glibc's defaults (--no-large-buffer-policy): large blocks in mappings of their own,\n"
                 "the heap trimmed; NOT as the program runs.";
}

int64_t MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_minflt);
}

void SetFaultsPerIteration(benchmark::State& State, int64_t FaultsBefore)
{
    if (State.iterations() > 0)
        State.counters["faults"] = double(MinorFaults() - FaultsBefore) / double(State.iterations());
}

} // namespace trvbench
