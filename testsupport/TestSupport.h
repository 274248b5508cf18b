#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <ostream>

namespace trvtest {

// The temporary folder that stands in for HOME, XDG_DATA_HOME and
// XDG_CONFIG_HOME for the whole test run. Removed when the run ends.
QString UserHome();

// The source tree's root (for fixtures kept beside the tests).
QString SourceDir();

// Processes the main thread's events until Done or the time-out; true when
// Done (hand-overs from worker threads need the events to flow).
bool PumpUntil(const std::function<bool()>& Done,
               std::chrono::milliseconds Timeout = std::chrono::seconds(10));
// Processes events for a while (to see that nothing more arrives).
void PumpFor(std::chrono::milliseconds Duration);
// Runs the call and returns the message of the exception it raised ("" when
// none).
template <typename F> QString MessageOf(F&& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace trvtest

// Lets GoogleTest print QStrings as text in failure messages (found by
// argument-dependent lookup, so include this header in the test file).
inline void PrintTo(const QString& S, std::ostream* Os)
{
    *Os << '"' << S.toStdString() << '"';
}
