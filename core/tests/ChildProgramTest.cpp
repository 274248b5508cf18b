// The programs tests start and leave running (the fake web service).

#include "TestChildProgram.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// A test process that stops at once (as a sanitizer's finding stops it) never
// ends its programs itself; they go with it all the same, so the standard
// error they share with it, which CTest reads to its end, closes.
TEST(ChildProgram, GoesWithATestProcessThatStopsAtOnce)
{
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(err[0]);
        dup2(err[1], STDERR_FILENO);
        close(err[1]);
        const trvtest::TChildProgram program(QStringLiteral("sleep"), {QStringLiteral("1000")});
        _exit(66);
    }
    close(err[1]);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    EXPECT_EQ(WEXITSTATUS(status), 66);
    // The pipe reads its end once no process holds it open any more.
    pollfd ended{err[0], POLLIN, 0};
    const int ready = poll(&ended, 1, int(trvtest::HangLimit.count()));
    char byte = 0;
    EXPECT_EQ(ready, 1) << "the program outlived the test process";
    if (ready == 1)
        EXPECT_EQ(read(err[0], &byte, 1), 0);
    close(err[0]);
}
