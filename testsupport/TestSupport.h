#pragma once

#include "TestSourceTree.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>

class QWidget;

namespace trvtest {

// The temporary folder that stands in for HOME, XDG_DATA_HOME and
// XDG_CONFIG_HOME for the whole test run. Removed when the run ends.
QString UserHome();

// The permission bits (mode & 0777) of the file or folder Path; 0xFFFF when
// it is not there.
unsigned ModeOf(const QString& Path);

// What Widget paints, in Format_ARGB32 (transparent where it paints
// nothing).
QImage Grab(QWidget& Widget);

// A mouse event at At in Target (shown) as the window system hands it to
// Target's window, so Qt maps it to the widget as it does a real one. At
// may have fractions, as it has on a scaled screen (a device pixel is half
// a pixel at scale 2), which QTest's whole-pixel positions cannot give.
// Button is the one that changed (none for a move), Held those down after
// the event. Events are apart in time, so no two make a double click.
void SendWindowMouseEvent(QWidget& Target, QEvent::Type Type, QPointF At, Qt::MouseButton Button,
                          Qt::MouseButtons Held);
// As SendWindowMouseEvent, the pointer on device pixel Device of Window's
// window, which lies at device pixel Origin of the screen, given as Qt's
// xcb platform gives a real pointer: its position in the window and on the
// screen are its device positions over the window's ratio. Qt keeps the
// window's own place in whole pixels, which Origin over the ratio need not
// be (at 110 %, device pixel 41 is pixel 37.27).
void SendDeviceMouseEvent(QWidget& Window, QPoint Device, QPoint Origin, QEvent::Type Type,
                          Qt::MouseButton Button, Qt::MouseButtons Held);

// How long a wait for an event goes on before the test fails: only there to
// turn a hang into a failure, well inside CTest's limit for one test, and far
// beyond what a loaded machine needs. No test asserts that anything came
// within a time; a time that is itself the behaviour under test is measured
// on a clock the test steps.
inline constexpr std::chrono::milliseconds HangLimit = std::chrono::minutes(2);

// Processes the main thread's events until Done or the time-out; true when
// Done (hand-overs from worker threads need the events to flow).
bool PumpUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout = HangLimit);
// Waits, processing events, until Widget's window is exposed (shown and
// painted on its screen) or is the active window: Qt Test's waits with the
// hang limit in place of Qt's 5 s, which a loaded machine can pass. True
// when it is.
bool WaitForWindowExposed(QWidget* Widget, std::chrono::milliseconds Timeout = HangLimit);
bool WaitForWindowActive(QWidget* Widget, std::chrono::milliseconds Timeout = HangLimit);
// Delivers the events posted to the main thread so far (hand-overs from
// workers among them). After a wait for a worker's end, whatever the worker
// posted has run or been dropped when this returns: to see that nothing more
// arrives, wait for the event that settles it, then call this.
void DeliverPostedEvents();
// Waits on any thread, without processing events, until Done or the
// time-out (a wait for the very state asserted next, looked at each
// millisecond: a worker waiting in a hand-over while the main thread holds
// still); true when Done.
bool WaitUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout = HangLimit);

// The message (what(), as UTF-8) of the exception of class E that Call
// raises; "<no exception>" when it raises none. Exceptions of other classes
// pass on and fail the test.
template <typename E = std::exception, typename F> QString MessageOf(F&& Call)
{
    try {
        std::forward<F>(Call)();
    } catch (const E& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no exception>");
}

// Whether Call raises an exception of class E whose message is exactly
// Message; says what happened instead when not.
template <typename E, typename F>
::testing::AssertionResult ThrowsWithMessage(F&& Call, const QString& Message)
{
    try {
        std::forward<F>(Call)();
    } catch (const E& e) {
        if (QString::fromUtf8(e.what()) == Message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "message was \"" << e.what() << "\", expected \"" << Message.toStdString() << "\"";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "threw another exception type: " << e.what();
    }
    return ::testing::AssertionFailure() << "nothing was thrown";
}

// Puts a process-wide value back when it goes: read with Get when made and
// written back with Set. Only for what cannot be an option of an object
// (the process number format, the screen width, the environment).
template <typename T> class TRestoreGuard
{
public:
    TRestoreGuard(const std::function<T()>& Get, std::function<void(const T&)> Set)
        : FSet(std::move(Set)), FSaved(Get())
    {}
    ~TRestoreGuard() { FSet(FSaved); }
    TRestoreGuard(const TRestoreGuard&) = delete;
    TRestoreGuard& operator=(const TRestoreGuard&) = delete;
    const T& Saved() const { return FSaved; }

private:
    std::function<void(const T&)> FSet;
    T FSaved;
};

// Collects the warnings and critical messages logged (qWarning, qCWarning,
// ...) while it lives, from any thread; the handler before it comes back when
// it goes. One at a time.
class TWarningCapture
{
public:
    TWarningCapture();
    ~TWarningCapture();
    TWarningCapture(const TWarningCapture&) = delete;
    TWarningCapture& operator=(const TWarningCapture&) = delete;

    QStringList Messages() const;
    // The messages joined by new lines: for "contains" checks.
    QString Text() const { return Messages().join(QLatin1Char('\n')); }

private:
    static void Handler(QtMsgType Type, const QMessageLogContext& Context, const QString& Message);

    mutable std::mutex FLock;
    QStringList FMessages;
    QtMessageHandler FPrevious = nullptr;
};

} // namespace trvtest

// Lets GoogleTest print QStrings as text in failure messages (found by
// argument-dependent lookup, so include this header in the test file).
inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}
