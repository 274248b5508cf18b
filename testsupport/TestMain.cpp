#include "TestSupport.h"
#include "TestUserFolders.h"
#include "trvExecutor.h"
#include "trvPrjHelper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace trvtest {
extern QString g_userHome;
}

namespace {

int RunTests(int argc, char** argv)
{
    // No test may touch the real user's folders or need a display.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    trvtest::MoveUserFoldersInto(home.path());
    // Texts the user's locale writes (month names) read the same on every
    // machine: the C locale, whatever the shell that runs the tests has.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    // The offscreen platform's own screen (800 x 600) is smaller than the
    // program's windows, which keep to their screen: the tests' screen holds
    // them at their design sizes, as the road test's X screen does. A test
    // of another screen names its own (TestScreens.h).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString screen = home.filePath("offscreen-screen.json");
        QFile config(screen);
        if (!config.open(QIODevice::WriteOnly) ||
            config.write(
                R"({"screens": [{"name": "tests", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96}]})") <
                0)
            return 2;
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen));
    }
    trvtest::g_userHome = home.path();

    // A ".prj" read through the helper is not told too long on a loaded
    // machine; tests of the deadline set their own.
    trv::TPrjHelperOptions prj;
    prj.Limits.Deadline = trvtest::HangLimit;
    prj.Limits.CpuSeconds = int(std::chrono::duration_cast<std::chrono::seconds>(trvtest::HangLimit).count());
    trv::SetDefaultPrjHelperOptions(prj);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace

int main(int argc, char** argv)
{
    const int result = RunTests(argc, argv);
    trv::EndProcessIfOwnThreadsRun(result);
    return result;
}
