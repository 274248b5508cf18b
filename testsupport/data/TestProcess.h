#pragma once

// What tests and benchmarks measure of their own process (page faults,
// resident memory), and running a program in a new process without a shell.

#include <cstdint>
#include <string>
#include <vector>

namespace trvtest {

// The minor page faults of this process so far (getrusage, ru_minflt): one
// per page first touched, fewer where the pages were filled in on request.
int64_t MinorFaults();

// The bytes of this process resident now (/proc/self/statm); -1 when it
// cannot be read.
int64_t ResidentBytes();

// A field of /proc/self/status given in kB ("VmRSS:", "VmHWM:"), in kB; 0
// when it cannot be read.
long StatusKb(const char* Field);

// The bytes the C library's heap has handed out and not yet taken back, in
// every arena and in blocks of their own mappings (mallinfo2): what the
// objects of the process hold, whatever of the freed memory stays resident.
// -1 under a sanitizer, whose allocator takes the C library's place.
int64_t HeapBytesInUse();

// The file of the program this process runs (/proc/self/exe).
std::string ThisProgram();

struct TProgramRun
{
    // The exit code; -1 when the program could not be started or did not
    // end by itself (Failure then says why).
    int ExitCode = -1;
    std::string Output;
    std::string Failure;
};

// Runs Args[0] with the argument vector Args (no shell: nothing is quoted or
// expanded), this process's environment plus ExtraEnvironment ("NAME=value"
// entries, replacing the same names), to its end. Its standard output is
// collected; its standard error is this process's.
TProgramRun RunProgram(const std::vector<std::string>& Args,
                       const std::vector<std::string>& ExtraEnvironment = {});

} // namespace trvtest
