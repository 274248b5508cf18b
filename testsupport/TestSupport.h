#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <ostream>

namespace trvtest {

// The temporary folder that stands in for HOME, XDG_DATA_HOME and
// XDG_CONFIG_HOME for the whole test run. Removed when the run ends.
QString UserHome();

// The source tree's root (for fixtures kept beside the tests).
QString SourceDir();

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
