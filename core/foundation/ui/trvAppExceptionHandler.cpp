/*
 * Keeps the one exception event of the application and turns exceptions into log entries and error
 * boxes. An exception caught in an event handler goes to ShowHandlerException, which logs it and
 * passes it to the installed event, or shows a plain box when there is none. A registered
 * TAppExceptionHandler is such an event: it words the exception by its class and presents it. The
 * event and its owner are stored together, so that a handler can later tell whether the installed
 * event is still its own. Nothing here locks that shared state.
 */
#include "trvAppExceptionHandler.h"

#include "trvSysUtils.h"

#include "trvExceptions.h"
#include "trvMessageBox.h"

#include <QLoggingCategory>

namespace trv {

namespace {

Q_LOGGING_CATEGORY(lcHandler, "trv.handler")

struct TInstalledEvent
{
    TExceptionEvent Event;
    // Null for an event set through SetApplicationOnException, so no handler takes that event for
    // its own and clears it.
    const TAppExceptionHandler* Owner = nullptr;
};

// The static local is built on first use, so the event can be set or read even while other static
// objects are still being initialized.
TInstalledEvent& Installed()
{
    static TInstalledEvent installed;
    return installed;
}

const QString kCrLf = QStringLiteral("\r\n");
const QString kTwoCrLf = QStringLiteral("\r\n\r\n");

} // namespace

const TExceptionEvent& ApplicationOnException()
{
    return Installed().Event;
}

void SetApplicationOnException(TExceptionEvent Event)
{
    // Replaces the whole record: a handler registered before loses its ownership, and its later
    // Unregister does nothing.
    Installed() = {std::move(Event), nullptr};
}

bool HandleApplicationException(QObject* Sender, const std::exception& E)
{
    // A copy: the handler may replace the event while it runs.
    const TExceptionEvent event = Installed().Event;
    if (!event)
        return false;
    event(Sender, E);
    return true;
}

void ShowHandlerException(QObject* Sender, const std::exception& E)
{
    try {
        // Logged first, with every cause, whoever tells the user. A fixed
        // message ("could not be written") carries its reason nested: the
        // box shows it below, as the application's handler does, unless
        // the message quotes it already.
        qCWarning(lcHandler).noquote() << MessageWithCauses(E);
        if (!HandleApplicationException(Sender, E))
            TMsgBox::ErrorWithDetail(ExceptionMessage(E), QStringLiteral("Error"),
                                     UntoldCauses(E).join(QLatin1Char('\n')));
    } catch (...) {
        // Reporting must not raise out of the handler it protects.
    }
}

TAppExceptionHandler::~TAppExceptionHandler()
{
    // The installed lambda holds this pointer, so it must be gone before the object is; otherwise
    // the next exception would call into a destroyed handler.
    Unregister();
}

void TAppExceptionHandler::Register()
{
    // The event that was installed before is dropped, not kept for restoring. The handler must
    // stay at its address while registered, which the deleted copy operations help to ensure.
    Installed() = {[this](QObject* Sender, const std::exception& E) { OnException(Sender, E); }, this};
}

void TAppExceptionHandler::Unregister()
{
    // With handlers A and B registered in that order, the owner is B, so unregistering or
    // destroying A leaves B's event in place.
    if (Installed().Owner == this)
        Installed() = {};
}

bool TAppExceptionHandler::IsRegistered() const
{
    return Installed().Owner == this;
}

// Both steps are virtual: a derived class can word more exception classes in GetMessage or show
// the result elsewhere in PresentError. Exceptions without a wording skip PresentError and go
// straight to a box with their own message.
void TAppExceptionHandler::OnException(QObject*, const std::exception& E)
{
    QString text;
    QString title;
    if (GetMessage(E, text, title))
        PresentError(E, text, title);
    else
        TMsgBox::ErrorWithDetail(ExceptionMessage(E), QStringLiteral("Error"),
                                 ExceptionCauses(E).join(QLatin1Char('\n')));
}

bool TAppExceptionHandler::GetMessage(const std::exception& E, QString& Text, QString& Title)
{
    // Cleared first, so both are empty when false is returned.
    Text.clear();
    Title.clear();
    // The first cast that matches decides the wording, so a class has to be tested before a class
    // it derives from. A new branch for a derived class belongs above the branch of its base.
    if (const auto* ex = dynamic_cast<const EExException*>(&E)) {
        Text = ex->Info() + kTwoCrLf + QStringLiteral("Method: ") + ex->TypeAndMethod();
        Title = QStringLiteral("Exception");
    } else if (const auto* nil = dynamic_cast<const EExArgumentNilException*>(&E)) {
        Text = QStringLiteral("A method was provided a null parameter.") + kTwoCrLf +
               QStringLiteral("Method: ") + nil->TypeAndMethod() + kCrLf + QStringLiteral("Parameter: ") +
               nil->ArgName();
        Title = QStringLiteral("Parameter null exception");
    } else if (const auto* arg = dynamic_cast<const EExArgumentException*>(&E)) {
        // Without further information the sentence ends in a colon and leads directly to the
        // method and parameter lines.
        if (!arg->Info().isEmpty())
            Text = QStringLiteral("A method was provided an invalid parameter.") + kTwoCrLf + arg->Info() +
                   kTwoCrLf;
        else
            Text = QStringLiteral("A method was provided an invalid parameter:") + kTwoCrLf;
        Text += QStringLiteral("Method: ") + arg->TypeAndMethod() + kCrLf + QStringLiteral("Parameter: ") +
                arg->ArgName();
        Title = QStringLiteral("Parameter invalid exception");
    } else if (const auto* pnil = dynamic_cast<const EArgumentNilException*>(&E)) {
        Text = QStringLiteral("A method was provided a null parameter:") + kTwoCrLf +
               QStringLiteral("Parameter: ") + pnil->Message();
        Title = QStringLiteral("Parameter null exception");
    } else if (const auto* parg = dynamic_cast<const EArgumentException*>(&E)) {
        Text = QStringLiteral("A method was provided an invalid parameter.") + kTwoCrLf + parg->Message();
        Title = QStringLiteral("Parameter invalid exception");
    } else if (const auto* notInit = dynamic_cast<const EExObjectNotInitializedException*>(&E)) {
        Text = QStringLiteral("An object is not initialized (is null): ") + kTwoCrLf;
        if (!notInit->Info().isEmpty())
            Text += notInit->Info() + kTwoCrLf;
        Text += QStringLiteral("Method: ") + notInit->TypeAndMethod() + kTwoCrLf +
                QStringLiteral("Object: ") + notInit->ItemName();
    } else {
        return false;
    }
    return true;
}

void TAppExceptionHandler::PresentError(const std::exception& E, const QString& Text, const QString& Title)
{
    // The causes nested in the exception show below the class's wording.
    TMsgBox::ErrorWithDetail(Text, Title, ExceptionCauses(E).join(QLatin1Char('\n')));
}

} // namespace trv
