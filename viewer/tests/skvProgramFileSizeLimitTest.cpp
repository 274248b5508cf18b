// The program itself started under a file-size limit, as "ulimit -f" (a
// login's or a batch system's limits) leaves it: the limit's signal at its
// default, which ends a process that writes past the limit unless the
// process ignores it.

#include "TestChildProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace programlimit {

// A loopback port that refuses every connection while this lives: bound,
// never listening, so no other program can take it meanwhile.
class TRefusingPort
{
public:
    TRefusingPort() : FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            FPort = ntohs(address.sin_port);
    }
    ~TRefusingPort()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TRefusingPort(const TRefusingPort&) = delete;
    TRefusingPort& operator=(const TRefusingPort&) = delete;

    // 0 when none could be bound.
    int Port() const { return FPort; }

private:
    int FSocket;
    int FPort = 0;
};

QByteArray ReadFileBytes(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile file(FileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Bytes) == Bytes.size();
}

QString StatusText(const std::optional<int>& Status)
{
    if (!Status)
        return QStringLiteral("still running");
    if (WIFSIGNALED(*Status))
        return QStringLiteral("ended by signal %1 (%2)")
            .arg(WTERMSIG(*Status))
            .arg(strsignal(WTERMSIG(*Status)));
    return QStringLiteral("exited with code %1").arg(WEXITSTATUS(*Status));
}

class ProgramFileSizeLimitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Home = trvtest::UserHome() + QStringLiteral("/program-file-size-limit");
        QDir(Home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_NE(Refusing.Port(), 0) << "no loopback port could be bound";
        // The update check asks a port that refuses it: its failure, told
        // from a job the event loop starts, says the program is running.
        Settings = Home + QStringLiteral("/install.xml");
        ASSERT_TRUE(
            WriteFileBytes(Settings, QStringLiteral("<install><serviceBaseUrl>http://127.0.0.1:%1"
                                                    "</serviceBaseUrl><signInKey>"
                                                    "DAB20D7A4639D41FF6A18C53F4F35F53</signInKey></install>")
                                         .arg(Refusing.Port())
                                         .toUtf8()));
        // The last run asked for the caches to be emptied at the next start:
        // this start empties them and saves the settings with the flag down.
        ASSERT_TRUE(WriteFileBytes(ConfigFile(), OldConfig));
    }

    QString Folder() const { return Home + QStringLiteral("/data/Trevalonics/Skyrandel Viewer"); }
    QString ConfigFile() const { return Folder() + QStringLiteral("/config.xml"); }
    QString LockFile() const { return Folder() + QStringLiteral("/Skyrandel Viewer.lock"); }

    // The program started in the test's folders (offscreen, where no box
    // waits for an answer) under Limit, until it runs its event loop or
    // ends; then ended as a logout ends it (SIGTERM). Gives what it wrote on
    // its standard error and its status.
    struct TRun
    {
        QString ErrorOutput;
        std::optional<int> Status;
    };
    TRun RunProgram(rlim_t Limit)
    {
        trvtest::TChildOptions options;
        options.Environment = {{"HOME", QFile::encodeName(Home)},
                               {"XDG_DATA_HOME", QFile::encodeName(Home + "/data")},
                               {"XDG_CONFIG_HOME", QFile::encodeName(Home + "/config")},
                               {"QT_QPA_PLATFORM", "offscreen"}};
        options.FileSizeLimit = Limit;
        options.KeepErrorOutput = true;
        trvtest::TChildProgram program(QStringLiteral(FORECASTDESK_PROGRAM),
                                       {QStringLiteral("-install-settings"), Settings}, options);
        const bool ready = trvtest::WaitUntil([&] {
            return program.ErrorOutput().contains("The update check failed: ") || !program.Running();
        });
        EXPECT_TRUE(ready) << "the program neither ran its event loop nor ended";
        program.Signal(SIGTERM);
        EXPECT_TRUE(program.WaitForEnd(trvtest::HangLimit)) << "the program did not end on SIGTERM";
        return {QString::fromLocal8Bit(program.ErrorOutput()), program.Status()};
    }

    // The settings as the program writes them, the caches to be emptied at
    // the next start.
    const QByteArray OldConfig = "<?xml version=\"1.0\"?>\n<config>\n"
                                 "  <shownGettingStarted>True</shownGettingStarted>\n"
                                 "  <clearCacheOnStartup>True</clearCacheOnStartup>\n</config>\n";
    QString Home;
    QString Settings;
    TRefusingPort Refusing;
};

} // namespace programlimit

using namespace programlimit;

// The settings the start saves, refused by a limit just short of them: the
// program is not ended by the limit's signal, tells the refused save as it
// tells one a full disk refuses (the file and the reason) when it ends, and
// the old settings file is left whole.
TEST_F(ProgramFileSizeLimitTest, ASaveRefusedByTheLimitIsToldAndTheProgramGoesOn)
{
    // What the start saves, the flag put down.
    const QByteArray newConfig =
        QByteArray(OldConfig).replace("<clearCacheOnStartup>True", "<clearCacheOnStartup>False");
    const TRun run = RunProgram(rlim_t(newConfig.size() - 1));
    // The lock file is written first, and must fit.
    if (run.ErrorOutput.contains(
            QStringLiteral("Could not make the lock file \"%1\" (File too large)").arg(LockFile())))
        GTEST_SKIP() << "The lock file is larger on this computer than the settings (" << newConfig.size()
                     << " bytes): no limit refuses one and lets the other be";
    EXPECT_TRUE(run.Status && WIFEXITED(*run.Status) && WEXITSTATUS(*run.Status) == 0)
        << StatusText(run.Status).toStdString() << "\n"
        << run.ErrorOutput.toStdString();
    EXPECT_TRUE(run.ErrorOutput.contains(
        QStringLiteral("forecastdesk: Ended without saving: Cannot write file \"%1\". File too large\n")
            .arg(ConfigFile())))
        << run.ErrorOutput.toStdString();
    EXPECT_EQ(ReadFileBytes(ConfigFile()), OldConfig);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList({"config.xml"}))
        << "no lock or part-written file is left";
}
