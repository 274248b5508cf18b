#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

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

// Fn wrapped for a place where Qt's event loop calls it (a
// QTimer::singleShot, a queued QMetaObject::invokeMethod, a slot or lambda
// given to connect): runs Fn with the arguments it gets through
// GuardHandler, so an exception Fn raises is reported and the program goes
// on. Sender is passed on to the report; the context object of the timer or
// connection keeps it alive. Made by Guarded.
template <typename F> class TGuarded
{
public:
    TGuarded(QObject* Sender, F Fn) : FSender(Sender), FFn(std::move(Fn)) {}

    // Callable only with the arguments Fn takes: Qt counts a slot's
    // arguments by trying it with fewer and fewer of the signal's.
    template <typename... A>
    requires std::invocable<F&, A...>
    void operator()(A&&... Args)
    {
        GuardHandler(FSender, [&] { FFn(std::forward<A>(Args)...); });
    }

private:
    QObject* FSender;
    F FFn;
};

template <typename F> TGuarded<F> Guarded(QObject* Sender, F Fn)
{
    return TGuarded<F>(Sender, std::move(Fn));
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
