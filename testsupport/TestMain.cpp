#include "TestSupport.h"
#include "TestUserFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace trvtest {
extern QString g_userHome;
}

int main(int argc, char** argv)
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    trvtest::g_userHome = home.path();

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
