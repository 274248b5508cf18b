#pragma once

// A program of our own run once for work that must not run in the calling
// process (a text handed to a library that may crash on it): it gets its
// input on its standard input and answers on its standard output, within
// limits the kernel keeps. Started with fork and exec from an argument list,
// no shell; in the child, before exec, every descriptor but its standard
// input, output and error is closed, processor time and address space are
// limited, core dumps are off, and it is killed when the thread that started
// it ends (so when the calling process ends, however it does). The caller
// waits for it, up to a deadline of wall time after which it is killed; it
// is always reaped.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace trv {

// Whether a program of this build starts under an address-space limit. A
// sanitizer's runtime reserves terabytes of address space for its shadow
// memory as the program starts, so a sanitizer build of a helper cannot run
// under one: its limit is left as it is there (RLIMIT_AS is set only by
// callers that ask for it and know what they start).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool AddressSpaceLimitLetsThisBuildStart = false;
#else
inline constexpr bool AddressSpaceLimitLetsThisBuildStart = true;
#endif

struct TProcessLimits
{
    // Wall time from the start to the end of its output.
    std::chrono::milliseconds Deadline{5000};
    // Processor time (RLIMIT_CPU, whole seconds, at least 1): SIGXCPU past it.
    int CpuSeconds = 5;
    // Address space (RLIMIT_AS) in bytes; 0 leaves it as it is.
    uint64_t AddressSpaceBytes = 0;
    // Output beyond this many bytes ends the child as the deadline does.
    qsizetype MaxOutputBytes = 1024 * 1024;
};

struct TLimitedProcessResult
{
    enum TEnd
    {
        lpeExited,       // ExitCode says how
        lpeSignalled,    // Signal killed it (SIGXCPU past the processor time)
        lpeDeadline,     // killed at the deadline
        lpeOutputTooLong // killed for writing more than MaxOutputBytes
    };
    TEnd End = lpeExited;
    int ExitCode = 0;
    int Signal = 0;
    QByteArray Output;
};

// Runs Program with Args, Input on its standard input (then closed); waits
// for it within Limits. Raises Exception, with the cause, when it cannot be
// started (no such program, no processes left).
TLimitedProcessResult RunLimitedProcess(const QString& Program, const QStringList& Args,
                                        const QByteArray& Input, const TProcessLimits& Limits);

} // namespace trv
