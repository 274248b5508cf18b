#include "TestScreens.h"

#include "TestFreshProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QWidget>

#include <ostream>

namespace trvtest {

namespace {

QRect AvailableArea(const QWidget& Window)
{
    const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

std::string Text(const QRect& R)
{
    return QString::asprintf("%d,%d %dx%d", R.x(), R.y(), R.width(), R.height()).toStdString();
}

} // namespace

void PrintTo(const TScreenSetup& Screen, std::ostream* Os)
{
    *Os << Screen.Width << "x" << Screen.Height << " at " << Screen.Scale;
}

bool RanOnScreen(const TScreenSetup& Screen)
{
    const QString config =
        QDir(UserHome()).filePath(QString::asprintf("offscreen-%dx%d.json", Screen.Width, Screen.Height));
    QFile file(config);
    if (!file.exists()) {
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << config.toStdString();
        file.write(QString::asprintf("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"small\", "
                                     "\"x\": 0, \"y\": 0, \"width\": %d, \"height\": %d, "
                                     "\"logicalDpi\": 96, \"logicalBaseDpi\": 96}]}",
                                     Screen.Width, Screen.Height)
                       .toUtf8());
        file.close();
    }
    return RanInFreshProcess({"QT_QPA_PLATFORM=offscreen:configfile=" + config.toStdString(),
                              "QT_SCALE_FACTOR=" + QString::number(Screen.Scale).toStdString()});
}

void ExpectFitsScreen(const QWidget& Window)
{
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
    const QRect global(Control.mapToGlobal(QPoint(0, 0)), Control.size());
    const QRect area = AvailableArea(*Control.window());
    EXPECT_TRUE(area.contains(global))
        << name << " at " << Text(global) << " outside the screen's available " << Text(area);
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
    const QString file =
        QDir(dir).filePath(QString::asprintf("%s-%dx%d-at-%s.png", Name, screen.width(), screen.height(),
                                             qPrintable(QString::number(Window.devicePixelRatioF()))));
    EXPECT_TRUE(Grab(Window).save(file)) << file.toStdString();
}

} // namespace trvtest
