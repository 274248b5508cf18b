/*
 * Sets up and reports the memory side of a benchmark run: it strips the heap switch from the
 * arguments, applies the policy, words the heading, and reads resident memory and page faults.
 */
#include "trvBenchMemory.h"

#include "TestProcess.h"
#include "trvMemoryPolicy.h"

#include <QFile>

#include <cstring>

namespace trvbench {

bool ApplyProgramHeapPolicy(int& argc, char** argv)
{
    bool policy = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], NoPolicySwitch) == 0)
            policy = false;
        else
            argv[kept++] = argv[i];
    }
    // Other arguments have moved down in place, order kept: {program, switch, "--memory=5"} leaves
    // argc at 2. The null restores the ending that argv has in main().
    argc = kept;
    argv[argc] = nullptr;
    if (policy)
        trv::ApplyLargeBufferPolicy();
    return policy;
}

std::string HeapPolicyText(bool PolicyOn)
{
    return PolicyOn
               ? "Heap: as the program's, its large-buffer policy applied at start (blocks under 32 MiB "
                 "from\n"
                 "one heap, its free top trimmed past 64 MiB); --no-large-buffer-policy: glibc's defaults."
               : "Heap: glibc's defaults (--no-large-buffer-policy): large blocks in mappings of their own,\n"
                 "a heap per thread, trimmed early; NOT as the program runs.";
}

long StatusKb(const char* Field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Field needs its colon: after "VmRSS:" the first word left is the number, but after "VmRSS"
    // it would be ":" and convert to 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(qsizetype(std::strlen(Field))).trimmed().split(' ').front().toLong();
    return 0;
}

void SetFaultsPerIteration(benchmark::State& State, int64_t FaultsBefore)
{
    if (State.iterations() > 0)
        State.counters["faults"] = double(trvtest::MinorFaults() - FaultsBefore) / double(State.iterations());
}

} // namespace trvbench
