#pragma once

// Runs the body of an event handler, slot or paint so that no exception
// leaves it: the error goes to the application's exception event, or to an
// error box when no event is installed, and the widget stays usable.

#include <functional>

class QObject;

namespace trw {

// True when Fn finished without raising.
bool GuardEvent(QObject* Sender, const std::function<void()>& Fn);

} // namespace trw
