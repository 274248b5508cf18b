/*
 * Lets tests act on widgets as a user would, wait for results and see what was painted or logged.
 * Mouse events enter at the window system's level through DeliverMouseEvent, which handles them
 * before it returns. The waits poll a condition against a steady clock: PumpUntil runs the event
 * loop meanwhile, WaitUntil leaves it alone. TWarningCapture puts itself in front of the current
 * message handler and passes messages on to it.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace trvtest {

// Empty until RunTests in TestMain.cpp has made the temporary folder.
QString g_userHome;

QString UserHome()
{
    return g_userHome;
}

unsigned ModeOf(const QString& Path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0xFFFFu;
}

QImage Grab(QWidget& Widget)
{
    // One image pixel for each widget pixel, whatever the screen's scale.
    QImage image(Widget.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, which would show wherever the widget paints
    // nothing.
    image.fill(Qt::transparent);
    Widget.render(&image);
    return image;
}

namespace {

void DeliverMouseEvent(QWindow* Window, QPointF InWindow, QPointF Global, QEvent::Type Type,
                       Qt::MouseButton Button, Qt::MouseButtons Held)
{
    // A step of 1000 ms lies beyond Qt's default double-click interval of 400 ms. QTest's own
    // counter is used, so events sent through QTest stay in order with these.
    QTest::lastMouseTimestamp += 1000;
    qt_handleMouseEvent(Window, InWindow, Global, Held, Button, Type, Qt::NoModifier,
                        QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

} // namespace

void SendWindowMouseEvent(QWidget& Target, QEvent::Type Type, QPointF At, Qt::MouseButton Button,
                          Qt::MouseButtons Held)
{
    QWidget* window = Target.window();
    // A failed ASSERT leaves this function only; the calling test goes on, marked as failed.
    ASSERT_NE(window->windowHandle(), nullptr) << "the widget is not shown";
    // Whole pixels between the widget and its window: Qt's own mapping of
    // a fractional point (QWidget::mapTo) rounds it.
    const QPointF inWindow = At + QPointF(Target.mapTo(window, QPoint(0, 0)));
    DeliverMouseEvent(window->windowHandle(), inWindow, window->windowHandle()->mapToGlobal(inWindow), Type,
                      Button, Held);
}

void SendDeviceMouseEvent(QWidget& Window, QPoint Device, QPoint Origin, QEvent::Type Type,
                          Qt::MouseButton Button, Qt::MouseButtons Held)
{
    QWindow* window = Window.window()->windowHandle();
    ASSERT_NE(window, nullptr) << "the widget is not shown";
    // At ratio 2, Device 3,5 with Origin 101,40 is 1.5,2.5 in the window and 52,22.5 on the
    // screen. The points become QPointF before the division, since dividing a QPoint rounds to
    // whole pixels.
    const double ratio = window->devicePixelRatio();
    DeliverMouseEvent(window, QPointF(Device) / ratio, QPointF(Origin + Device) / ratio, Type, Button, Held);
}

bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (!Done()) {
        // Looked at after Done, so a condition met during the last round still counts and a zero
        // time-out still checks once.
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Gives worker threads time to run instead of spinning when no events are waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool WaitForWindowExposed(QWidget* Widget, std::chrono::milliseconds Timeout)
{
    return QTest::qWaitForWindowExposed(Widget, int(Timeout.count()));
}

bool WaitForWindowActive(QWidget* Widget, std::chrono::milliseconds Timeout)
{
    return QTest::qWaitForWindowActive(Widget, int(Timeout.count()));
}

void DeliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
}

bool WaitUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout)
{
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {

// The message handler is a plain function without an object, so it finds the living capture here,
// from whichever thread logs.
std::atomic<TWarningCapture*> g_capture{nullptr};

} // namespace

TWarningCapture::TWarningCapture()
{
    // Set before the handler is installed, so the first message already finds its capture.
    g_capture = this;
    FPrevious = qInstallMessageHandler(&TWarningCapture::Handler);
}

TWarningCapture::~TWarningCapture()
{
    // The earlier handler returns first; clearing the pointer before that would drop messages
    // logged in between.
    qInstallMessageHandler(FPrevious);
    g_capture = nullptr;
}

QStringList TWarningCapture::Messages() const
{
    std::lock_guard guard(FLock);
    return FMessages;
}

void TWarningCapture::Handler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    TWarningCapture* capture = g_capture;
    if (capture && (Type == QtWarningMsg || Type == QtCriticalMsg)) {
        // Held for the append alone, so a slow earlier handler does not block Messages or other
        // threads on this lock.
        std::lock_guard guard(capture->FLock);
        capture->FMessages.append(Message);
    }
    if (capture && capture->FPrevious)
        capture->FPrevious(Type, Context, Message);
}

} // namespace trvtest
