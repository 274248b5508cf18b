/*
 * Runs a callback and turns whatever it throws into a false result, once the error has been
 * offered to the application's handler or else shown in a box.
 */
#include "trwEventGuard.h"

#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QString>

#include <stdexcept>

namespace trw {

namespace {

void Report(QObject* Sender, const std::exception& E)
{
    if (trv::HandleApplicationException(Sender, E))
        return;
    const auto* own = dynamic_cast<const trv::Exception*>(&E);
    trv::TMsgBox::Error(own ? own->Message() : QString::fromUtf8(E.what()), QStringLiteral("Error"));
}

} // namespace

bool GuardEvent(QObject* Sender, const std::function<void()>& Fn)
{
    try {
        Fn();
        return true;
    } catch (const std::exception& E) {
        // Reporting can itself throw, so that second exception is swallowed and the caller still
        // gets false.
        try {
            Report(Sender, E);
        } catch (...) {
        }
    } catch (...) {
        try {
            Report(Sender, std::runtime_error("Unknown error in an event handler"));
        } catch (...) {
        }
    }
    return false;
}

} // namespace trw
