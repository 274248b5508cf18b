#pragma once

// Tests of what the program's heap policy does: it is set for a whole
// process, so each such test runs in a new process of its own. Header only:
// for test programs that link the core library.

#include "TestFreshProcess.h"
#include "trvMemoryPolicy.h"

#include <gtest/gtest.h>

namespace programheap {

// True in the process that goes on with the test: a new one, in which the
// program's heap policy has been applied as its main() applies it. False
// where the test is done: in the test program as run (the test ran in the
// new process, see trvtest::RanInFreshProcess), and under a sanitizer, whose
// allocator takes the place of the C library's (skipped).
//
//     if (!programheap::RunsUnderTheProgramsHeap())
//         return;
inline bool RunsUnderTheProgramsHeap()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    [] { GTEST_SKIP() << "the sanitizer's allocator takes the place of the C library's"; }();
    return false;
#else
    if (trvtest::RanInFreshProcess())
        return false;
    trv::ApplyLargeBufferPolicy();
    return true;
#endif
}

} // namespace programheap
