/*
 * Offers an exception to the application's handler first and shows a message box only if that
 * returns false.
 */
#include "trwGuard.h"

#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"

#include <QObject>

namespace trw {

void ReportHandlerException(QObject* Sender, const std::exception& E)
{
    // Guarded is noexcept, so an exception escaping from here would reach std::terminate.
    try {
        if (trv::HandleApplicationException(Sender, E))
            return;
        const auto* Own = dynamic_cast<const trv::Exception*>(&E);
        trv::TMsgBox::Error(Own ? Own->Message() : QString::fromUtf8(E.what()), QStringLiteral("Error"));
    } catch (...) {
        // Reporting must not throw into Qt's event code either.
    }
}

void ReportUnknownHandlerException(QObject* Sender)
{
    // With this type the cast above succeeds and Message() supplies the text.
    ReportHandlerException(Sender, trv::Exception(QStringLiteral("Unknown exception in an event handler")));
}

} // namespace trw
