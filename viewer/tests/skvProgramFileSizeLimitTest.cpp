// The program itself started under a file-size limit, as "ulimit -f" (a
// login's or a batch system's limits) leaves it: the limit's signal at its
// default, which ends a process that writes past the limit unless the
// process ignores it.

#include "TestChildProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        return QStringLiteral("ended by signal %1 (%2)").arg(WTERMSIG(*Status)).arg(strsignal(WTERMSIG(*Status)));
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
        ASSERT_TRUE(WriteFileBytes(Settings, QStringLiteral("<install><serviceBaseUrl>http://127.0.0.1:%1"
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
    // waits for an answer), under Limit when given, until it runs its event
    // loop or ends; then ended as a logout ends it (SIGTERM). Gives what it
    // wrote on its standard error, its status, and the size of its lock file
    // while it ran.
    struct TRun
    {
        QString ErrorOutput;
        std::optional<int> Status;
        qint64 LockSize = -1;
    };
    TRun RunProgram(std::optional<rlim_t> Limit)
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
        TRun run;
        const bool ready = trvtest::WaitUntil([&] {
            return program.ErrorOutput().contains("The update check failed: ") || !program.Running();
        });
        EXPECT_TRUE(ready) << "the program neither ran its event loop nor ended";
        if (program.Running()) {
            run.LockSize = QFileInfo(LockFile()).size();
            program.Signal(SIGTERM);
        }
        EXPECT_TRUE(program.WaitForEnd(trvtest::HangLimit)) << "the program did not end on SIGTERM";
        run.ErrorOutput = QString::fromLocal8Bit(program.ErrorOutput());
        run.Status = program.Status();
        return run;
    }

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
    // Without a limit, what the start saves: its size sets the limit.
    const TRun free = RunProgram(std::nullopt);
    ASSERT_TRUE(free.Status && WIFEXITED(*free.Status) && WEXITSTATUS(*free.Status) == 0)
        << StatusText(free.Status).toStdString() << "\n" << free.ErrorOutput.toStdString();
    const QByteArray saved = ReadFileBytes(ConfigFile());
    ASSERT_NE(saved, OldConfig) << "the start saved no settings";
    ASSERT_TRUE(saved.contains("<clearCacheOnStartup>False</clearCacheOnStartup>")) << saved.toStdString();
    const rlim_t limit = rlim_t(saved.size() - 1);
    // The lock file is written first, and must fit.
    ASSERT_GT(free.LockSize, 0);
    if (rlim_t(free.LockSize) > limit)
        GTEST_SKIP() << "The lock file (" << free.LockSize << " bytes on this computer) is larger than the "
                     << "settings (" << saved.size() << " bytes): no limit refuses one and lets the other be";

    ASSERT_TRUE(WriteFileBytes(ConfigFile(), OldConfig));
    const TRun limited = RunProgram(limit);
    EXPECT_TRUE(limited.Status && WIFEXITED(*limited.Status) && WEXITSTATUS(*limited.Status) == 0)
        << StatusText(limited.Status).toStdString() << "\n" << limited.ErrorOutput.toStdString();
    EXPECT_TRUE(limited.ErrorOutput.contains(
        QStringLiteral("forecastdesk: Ended without saving: Cannot write file \"%1\". File too large\n")
            .arg(ConfigFile())))
        << limited.ErrorOutput.toStdString();
    EXPECT_EQ(ReadFileBytes(ConfigFile()), OldConfig);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList({"config.xml"}))
        << "no lock or part-written file is left";
}
