#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

class QObject;

namespace trv {

// The application's exception event: what the program's event loop calls
// for an exception that escaped an event handler. Empty by default.
using TExceptionEvent = std::function<void(QObject* Sender, const std::exception& E)>;

const TExceptionEvent& ApplicationOnException();
void SetApplicationOnException(TExceptionEvent Event);
// Calls the application's exception event when one is set; true when it did.
bool HandleApplicationException(QObject* Sender, const std::exception& E);

// Reports an exception that reached an event handler, slot or paint: logs
// it with its causes under "trv.handler", then tells it through the
// application's exception event when one is set, else in an error box with
// the exception's message and its nested causes below it.
void ShowHandlerException(QObject* Sender, const std::exception& E);

// Runs Fn and keeps any exception from leaving it (Qt's event code must never
// see one): the exception is reported by ShowHandlerException. True when Fn
// ran without raising.
template <typename F> bool GuardHandler(QObject* Sender, F&& Fn)
{
    try {
        Fn();
        return true;
    } catch (const std::exception& E) {
        ShowHandlerException(Sender, E);
    } catch (...) {
        ShowHandlerException(Sender, std::runtime_error("Unknown exception in an event handler"));
    }
    return false;
}

// Shows one error box per exception, worded by the exception's class.
class TAppExceptionHandler
{
public:
    TAppExceptionHandler() = default;
    virtual ~TAppExceptionHandler();
    TAppExceptionHandler(const TAppExceptionHandler&) = delete;
    TAppExceptionHandler& operator=(const TAppExceptionHandler&) = delete;

    // Installs OnException as the application's exception event.
    void Register();
    // Clears the application's exception event if it is still this handler's.
    void Unregister();
    bool IsRegistered() const;

    void OnException(QObject* Sender, const std::exception& E);

    // The text and title for an exception of a known class; false for others.
    virtual bool GetMessage(const std::exception& E, QString& Text, QString& Title);
    virtual void PresentError(const std::exception& E, const QString& Text, const QString& Title);
};

} // namespace trv
