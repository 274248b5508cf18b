#pragma once

// Every event handler, slot and paint of the controls runs its body through
// Guarded, so an exception never crosses Qt's event code: it is shown the way
// the application's exception event or, without one, the default error box
// shows it, and the control stays usable.

#include <exception>
#include <utility>

class QObject;

namespace trw {

void ReportHandlerException(QObject* Sender, const std::exception& E);
void ReportUnknownHandlerException(QObject* Sender);

template <typename F> void Guarded(QObject* Sender, F&& Body) noexcept
{
    try {
        std::forward<F>(Body)();
    } catch (const std::exception& E) {
        ReportHandlerException(Sender, E);
    } catch (...) {
        ReportUnknownHandlerException(Sender);
    }
}

} // namespace trw
