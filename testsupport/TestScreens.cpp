/*
 * Puts a test on a screen of a chosen size and scale, then measures there whether windows and
 * controls lie within a user's reach. The screen is chosen through environment variables that Qt
 * reads as the application starts, so the test has to run again in a new process. RanOnScreen
 * describes an offscreen screen in a configuration file; RanOnFramedScreen starts an X server and
 * a window manager and keeps them while the new process runs. Both return true to the caller that
 * should stop and false where the checks should go on. The checks work in Qt's scaled pixels, in
 * global coordinates.
 */
#include "TestScreens.h"

#include "TestFreshProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <ostream>

namespace trvtest {

namespace {

QRect AvailableArea(const QWidget& Window)
{
    // Without any screen the result is a null rectangle, which contains nothing, so the checks
    // built on it fail rather than pass unnoticed.
    const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

std::string Text(const QRect& R)
{
    return QString::asprintf("%d,%d %dx%d", R.x(), R.y(), R.width(), R.height()).toStdString();
}

// A helper program that runs beside a test and is ended with it.
class TBackgroundProgram
{
public:
    // Asks the program to end first and kills it only when it has not ended within HangLimit. The
    // last wait collects the killed process before FProcess is destroyed.
    ~TBackgroundProgram()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(int(HangLimit.count())))
            FProcess.kill();
        FProcess.waitForFinished();
    }

    QProcess& Process() { return FProcess; }

    // Started, or why not. Its errors go to Log, and its output too unless
    // the test reads it: nobody reads a pipe while the test runs, and a full
    // pipe would stop the program.
    bool Start(const QString& Program, const QStringList& Arguments, const QString& Log, bool ReadOutput,
               const QString& Display = QString())
    {
        // Starts from this process's own environment, so the program still gets PATH and HOME.
        // DISPLAY changes for the program alone, not for the test process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!Display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), Display);
        FProcess.setProcessEnvironment(environment);
        FProcess.setStandardErrorFile(Log);
        // Both channels share one log, and Append keeps opening it for the output from emptying
        // it.
        if (!ReadOutput)
            FProcess.setStandardOutputFile(Log, QIODevice::Append);
        FProcess.start(Program, Arguments);
        // True means the program was launched, not that it is ready for use. RanOnFramedScreen
        // therefore still waits for the server's display number.
        if (FProcess.waitForStarted(int(HangLimit.count())))
            return true;
        ADD_FAILURE() << Program.toStdString() << " did not start: " << FProcess.errorString().toStdString();
        return false;
    }

private:
    QProcess FProcess;
};

} // namespace

void PrintTo(const TScreenSetup& Screen, std::ostream* Os)
{
    *Os << Screen.Width << "x" << Screen.Height << " at " << Screen.Scale;
}

bool RanOnScreen(const TScreenSetup& Screen)
{
    // The name holds the size but not the scale, which travels in QT_SCALE_FACTOR: 1280 x 720 at
    // 1.0 and at 1.25 share offscreen-1280x720.json, written once.
    const QString config =
        QDir(UserHome()).filePath(QString::asprintf("offscreen-%dx%d.json", Screen.Width, Screen.Height));
    QFile file(config);
    if (!file.exists()) {
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << config.toStdString();
        // Equal logicalDpi and logicalBaseDpi give the screen a factor of 1 of its own, so the
        // scale comes from QT_SCALE_FACTOR alone.
        file.write(QString::asprintf("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"small\", "
                                     "\"x\": 0, \"y\": 0, \"width\": %d, \"height\": %d, "
                                     "\"logicalDpi\": 96, \"logicalBaseDpi\": 96}]}",
                                     Screen.Width, Screen.Height)
                       .toUtf8());
        file.close();
    }
    // The file gives device pixels and Qt divides by the factor: 1280 x 720 at 1.25 leaves windows
    // 1024 x 576.
    return RanInFreshProcess({"QT_QPA_PLATFORM=offscreen:configfile=" + config.toStdString(),
                              "QT_SCALE_FACTOR=" + QString::number(Screen.Scale).toStdString()});
}

bool RanOnFramedScreen(const TScreenSetup& Screen, const std::vector<std::string>& Environment)
{
    // Must come before the programs are started: the new process already runs on the display its
    // parent set up, and would otherwise start a second pair.
    if (IsFreshRun())
        return false;
    // The server picks a free display and writes its number to standard
    // output: tests run side by side each get their own.
    const QString serverLog = QDir(UserHome()).filePath(QStringLiteral("xvfb.log"));
    // Declared before the manager, so it is destroyed after it: the window manager ends while its
    // display still exists.
    TBackgroundProgram server;
    // A failed start has already been recorded as a test failure. Returning true then keeps the
    // test body from going on here, on the wrong screen.
    if (!server.Start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QString::asprintf("%dx%dx24", Screen.Width, Screen.Height)},
                      serverLog, true))
        return true;
    QProcess& x = server.Process();
    // The number may arrive in pieces, so this waits for a whole line. It gives up when the server
    // exits or sends nothing for HangLimit; the number is then empty and the log is shown.
    while (!x.canReadLine() && x.state() == QProcess::Running)
        if (!x.waitForReadyRead(int(HangLimit.count())))
            break;
    const QString number = QString::fromLatin1(x.readLine()).trimmed();
    if (number.isEmpty()) {
        QFile log(serverLog);
        ADD_FAILURE() << "Xvfb told no display: "
                      << (log.open(QIODevice::ReadOnly) ? log.readAll().toStdString()
                                                        : serverLog.toStdString());
        return true;
    }
    const QString display = QLatin1Char(':') + number;
    TBackgroundProgram manager;
    if (!manager.Start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")},
                       QDir(UserHome()).filePath(QStringLiteral("openbox.log")), false, display))
        return true;
    // The test waits there for the window manager to frame its windows.
    std::vector<std::string> environment = {"DISPLAY=" + display.toStdString(), "QT_QPA_PLATFORM=xcb",
                                            "QT_SCALE_FACTOR=" + QString::number(Screen.Scale).toStdString()};
    environment.insert(environment.end(), Environment.begin(), Environment.end());
    // The result is not needed, since the check at the top has settled that this is the parent
    // process. Both helper programs must still be alive during this call.
    RanInFreshProcess(environment);
    return true;
}

void ExpectFitsScreen(const QWidget& Window)
{
    // frameGeometry counts the title bar and borders; geometry would let a title bar above the
    // screen's edge pass.
    const QRect area = AvailableArea(Window);
    EXPECT_TRUE(area.contains(Window.frameGeometry()))
        << Window.metaObject()->className() << " " << Window.windowTitle().toStdString() << ": frame "
        << Text(Window.frameGeometry()) << " outside the screen's available " << Text(area);
}

void ExpectReachable(const QWidget& Control)
{
    const std::string name = Control.metaObject()->className() + std::string(" ") +
                             Control.objectName().toStdString() + " in " +
                             Control.window()->windowTitle().toStdString();
    EXPECT_TRUE(Control.isVisible()) << name;
    // A widget's own position is relative to its parent, so it is mapped to the screen before it
    // is compared.
    const QRect global(Control.mapToGlobal(QPoint(0, 0)), Control.size());
    const QRect area = AvailableArea(*Control.window());
    EXPECT_TRUE(area.contains(global))
        << name << " at " << Text(global) << " outside the screen's available " << Text(area);
    // A control laid out past its window's edge is cut off there, yet could still lie inside the
    // screen's area.
    EXPECT_TRUE(Control.window()->geometry().contains(global))
        << name << " at " << Text(global) << " outside its window " << Text(Control.window()->geometry());
    // What a user pointing at the control's middle gets.
    const QWidget* hit = QApplication::widgetAt(global.center());
    EXPECT_TRUE(hit && (hit == &Control || Control.isAncestorOf(hit)))
        << name << ": a click on its middle reaches "
        << (hit ? hit->metaObject()->className() : std::string("nothing"));
}

void SaveShot(QWidget& Window, const char* Name)
{
    const QString dir = qEnvironmentVariable("TRV_TEST_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QSize screen = Window.screen() ? Window.screen()->size() : QSize();
    // The screen's size is in scaled pixels here: 1280 x 720 at 1.25 gives
    // "Name-1024x576-at-1.25.png". Size and ratio in the name keep shots of several screens apart.
    const QString file =
        QDir(dir).filePath(QString::asprintf("%s-%dx%d-at-%s.png", Name, screen.width(), screen.height(),
                                             qPrintable(QString::number(Window.devicePixelRatioF()))));
    EXPECT_TRUE(Grab(Window).save(file)) << file.toStdString();
}

} // namespace trvtest

// Stands in the global namespace because QRect does, and argument-dependent lookup searches there.
void PrintTo(const QRect& R, std::ostream* Os)
{
    *Os << trvtest::Text(R);
}
