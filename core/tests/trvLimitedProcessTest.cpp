#include "trvLimitedProcess.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

// Limits that a loaded machine does not pass.
TProcessLimits Generous()
{
    TProcessLimits limits;
    limits.Deadline = trvtest::HangLimit;
    return limits;
}

TLimitedProcessResult RunShell(const QString& Script, const QByteArray& Input = {},
                               TProcessLimits Limits = Generous())
{
    return RunLimitedProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Script}, Input, Limits);
}

} // namespace

// Input and output larger than a pipe holds flow both ways at once: a child
// that writes before it has read all is not left waiting.
TEST(LimitedProcess, HandsTheInputOverAndTakesTheWholeOutput)
{
    QByteArray input;
    for (int i = 0; input.size() < 900 * 1024; ++i)
        input += QByteArray::number(i) + '\n';
    const TLimitedProcessResult echoed = RunShell(QStringLiteral("cat"), input);
    EXPECT_EQ(echoed.End, TLimitedProcessResult::lpeExited);
    EXPECT_EQ(echoed.ExitCode, 0);
    EXPECT_EQ(echoed.Output, input);
    // A child that takes none of its input and exits.
    const TLimitedProcessResult ignored = RunShell(QStringLiteral("echo done; exit 4"), input);
    EXPECT_EQ(ignored.Output, QByteArray("done\n"));
    EXPECT_EQ(ignored.ExitCode, 4);
}

// Every way a child ends is told apart, and it is reaped: its process is gone
// when the call returns.
TEST(LimitedProcess, TellsHowTheChildEnded)
{
    TProcessLimits shortDeadline;
    shortDeadline.Deadline = std::chrono::milliseconds(300);
    TProcessLimits oneSecond = Generous();
    oneSecond.CpuSeconds = 1;
    TProcessLimits littleOutput = Generous();
    littleOutput.MaxOutputBytes = 1000;
    const struct
    {
        const char* Name;
        const char* Script;
        TProcessLimits Limits;
        TLimitedProcessResult::TEnd End;
        int Signal;
    } cases[] = {
        {"past the deadline", "echo $$; exec sleep 60", shortDeadline, TLimitedProcessResult::lpeDeadline, 0},
        {"its output closed, past the deadline", "echo $$; exec sleep 60 >&-", shortDeadline,
         TLimitedProcessResult::lpeDeadline, 0},
        {"past its processor time", "echo $$; while :; do :; done", oneSecond,
         TLimitedProcessResult::lpeSignalled, SIGXCPU},
        {"writing without end", "echo $$; exec yes", littleOutput, TLimitedProcessResult::lpeOutputTooLong,
         0},
        {"crashed", "echo $$; kill -SEGV $$", Generous(), TLimitedProcessResult::lpeSignalled, SIGSEGV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLimitedProcessResult result = RunShell(QLatin1String(c.Script), {}, c.Limits);
        EXPECT_EQ(result.End, c.End);
        EXPECT_EQ(result.Signal, c.Signal);
        bool isPid = false;
        const pid_t pid = result.Output.left(result.Output.indexOf('\n')).toInt(&isPid);
        ASSERT_TRUE(isPid) << result.Output.left(100).toStdString();
        errno = 0;
        EXPECT_EQ(kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

// A descriptor of this process that exec would pass on is not the child's;
// its standard error is this process's.
TEST(LimitedProcess, TheChildGetsNoOtherDescriptor)
{
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 3);
    const TLimitedProcessResult result = RunShell(
        QStringLiteral(
            "[ -e /proc/self/fd/%1 ] && echo open || echo closed; [ -e /proc/self/fd/2 ] && echo error")
            .arg(open));
    close(open);
    EXPECT_EQ(result.Output, QByteArray("closed\nerror\n"));
}

TEST(LimitedProcess, ARefusedStartSaysWhy)
{
    EXPECT_TRUE(ThrowsWithMessage<Exception>(
        [] { RunLimitedProcess(QStringLiteral("/nonexistent/reader"), {}, "x", {}); },
        QStringLiteral("Cannot start \"/nonexistent/reader\": No such file or directory")));
}
