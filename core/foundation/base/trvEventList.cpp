/*
 * Hands out subscription tokens and logs the exceptions that event lists swallow.
 */
#include "trvEventList.h"

#include <QLoggingCategory>

#include <atomic>

namespace trv {

namespace {
Q_LOGGING_CATEGORY(lcEvents, "trv.events")
}

TEventToken NewEventToken()
{
    static std::atomic<TEventToken> Next{0};
    // Incrementing before the read makes the first token 1, and the atomic keeps tokens distinct
    // across threads.
    return ++Next;
}

void LogSwallowedEventError(const char* ListName, const char* Cause)
{
    const char* List = ListName ? ListName : "an unnamed list";
    if (Cause)
        qCWarning(lcEvents, "A subscriber of the event list %s failed: %s", List, Cause);
    else
        qCWarning(lcEvents, "A subscriber of the event list %s failed with an exception of unknown type",
                  List);
}

} // namespace trv
