#pragma once

// Tests of what is set for a whole process (the heap's policy) or measured
// of one (resident memory, page faults) run in a process of their own, so
// that no earlier test's settings or freed pages decide the result.

#include <string>
#include <vector>

namespace trvtest {

// In the test program as run: runs the calling test again, alone, in a new
// process of this program, fails the calling test unless that run passed
// (skips it when that run skipped), and returns true: the caller returns.
// In that new process: returns false, and the caller goes on with the test.
//
//     if (trvtest::RanInFreshProcess())
//         return;
// Environment: "NAME=value" entries the new process gets besides this one's
// (a screen of its own, a display scale).
bool RanInFreshProcess(const std::vector<std::string>& Environment = {});

// True in the new process that RanInFreshProcess started for the calling
// test: what the run in that process needs set up outside it is there.
bool IsFreshRun();

} // namespace trvtest
