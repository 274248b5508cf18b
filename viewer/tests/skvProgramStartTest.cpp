// The program itself, started as the user starts it (offscreen, its
// per-user folders in a folder of the test's own), with installation
// settings it cannot use.

#include "skvInstallSettings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace skv;

namespace {

enum TGivenBy
{
    gbOption,
    gbEnvironment
};

struct BadSettingsCase
{
    const char* Name;
    TGivenBy GivenBy;
    // The file's contents; null for a file that is not there.
    const char* Xml;
};

// Names the case in failure messages.
void PrintTo(const BadSettingsCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class ProgramStartTest : public ::testing::TestWithParam<BadSettingsCase>
{
protected:
    void SetUp() override
    {
        Home = trvtest::UserHome() + QStringLiteral("/program-start/") + GetParam().Name;
        QDir(Home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Home));
    }

    QString LockFileName() const
    {
        return Home + QStringLiteral("/data/Trevalonics/Skyrandel Viewer/Skyrandel Viewer.lock");
    }

    QString Home;
};

// The start ends with the box that says why, in the reader's own words,
// with an exit code (not a signal), and leaves no lock behind.
TEST_P(ProgramStartTest, SettingsThatCannotBeReadEndTheStartWithTheirReason)
{
    const BadSettingsCase& c = GetParam();
    const QString settings = Home + QStringLiteral("/install.xml");
    if (c.Xml) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.Xml), qint64(qstrlen(c.Xml)));
    }
    QString why;
    try {
        TInstallSettings::LoadFromFile(settings);
        FAIL() << "the settings read";
    } catch (const EInstallSettingsError& E) {
        why = QString::fromUtf8(E.what());
    }
    if (!c.Xml)
        ASSERT_EQ(why, QStringLiteral("Installation settings %1: cannot be read: No such file or directory")
                           .arg(settings));
    else
        ASSERT_TRUE(why.startsWith(QStringLiteral("Installation settings %1: ").arg(settings)))
            << why.toStdString();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("FORECASTDESK_INSTALL_SETTINGS"));
    QStringList args;
    if (c.GivenBy == gbOption)
        args << QStringLiteral("-install-settings") << settings;
    else
        env.insert(QStringLiteral("FORECASTDESK_INSTALL_SETTINGS"), settings);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(FORECASTDESK_PROGRAM), args);
    ASSERT_TRUE(program.waitForStarted(int(trvtest::HangLimit.count())))
        << program.errorString().toStdString();
    const bool ended = program.waitForFinished(int(trvtest::HangLimit.count()));
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(ended) << "the program did not end; its output: " << err.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
    // The box is logged on the offscreen platform, where nobody can see it.
    const QString box =
        QStringLiteral("trv.msgbox: The message box Skyrandel Viewer is not shown on the offscreen "
                       "platform | its text: Skyrandel Viewer could not start: ") +
        why;
    EXPECT_TRUE(err.split(QLatin1Char('\n')).contains(box)) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("terminate called"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(LockFileName())) << "the lock file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStartTest,
    ::testing::Values(BadSettingsCase{"NotXmlByOption", gbOption, "<install><serviceBaseUrl>"},
                      BadSettingsCase{"NotXmlByEnvironment", gbEnvironment, "<install><serviceBaseUrl>"},
                      BadSettingsCase{"NoAddressByOption", gbOption, "<install><signInKey/></install>"},
                      BadSettingsCase{"MissingByOption", gbOption, nullptr},
                      BadSettingsCase{"MissingByEnvironment", gbEnvironment, nullptr}),
    [](const ::testing::TestParamInfo<BadSettingsCase>& I) { return std::string(I.param.Name); });

} // namespace
