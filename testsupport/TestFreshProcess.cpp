/*
 * Runs the current test again in a new process of the same program and turns that run's result
 * into the caller's. An environment variable with the test's full name marks the new process:
 * there IsFreshRun finds its own test's name in it, so RanInFreshProcess starts no further
 * process.
 */
#include "TestFreshProcess.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace trvtest {

namespace {

// Names the one test a new process runs for its parent.
constexpr const char* FreshTestVariable = "TRV_TEST_FRESH_PROCESS";

// The parent's verdict on the new process's run of Name.
void CheckFreshRun(const std::string& Name, const TProgramRun& Run)
{
    // A skipped test also exits with 0, so the skip is looked for before the pass is judged.
    if (Run.ExitCode == 0 && Run.Output.find("[  SKIPPED ] 1 test") != std::string::npos)
        GTEST_SKIP() << "in a fresh process:\n" << Run.Output;
    // The exit code alone is not enough: a filter that matches no test can end with 0 too.
    EXPECT_TRUE(Run.ExitCode == 0 && Run.Output.find("[  PASSED  ] 1 test") != std::string::npos)
        << Name << " in a fresh process (exit code " << Run.ExitCode
        << (Run.Failure.empty() ? "" : "; " + Run.Failure) << "):\n"
        << Run.Output;
}

std::string CurrentTestName()
{
    // The info is null outside a running test, so callers must be inside one.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

} // namespace

bool IsFreshRun()
{
    const char* fresh = std::getenv(FreshTestVariable);
    return fresh && CurrentTestName() == fresh;
}

bool RanInFreshProcess(const std::vector<std::string>& Environment)
{
    const std::string name = CurrentTestName();
    if (IsFreshRun())
        return false;
    std::vector<std::string> environment = Environment;
    environment.push_back(std::string(FreshTestVariable) + "=" + name);
    const TProgramRun run =
        RunProgram({ThisProgram(), "--gtest_filter=" + name, "--gtest_brief=0"}, environment);
    CheckFreshRun(name, run);
    return true;
}

} // namespace trvtest
