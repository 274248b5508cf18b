/*
 * Sends one line over a fresh TCP connection and returns the line that comes back. Both Send
 * overloads go through Exchange; the asynchronous one runs it on a detached thread and turns its
 * exceptions into an error callback. Report chooses the thread for the callback, and CallGuarded
 * logs what it throws instead of letting it go further.
 */
#include "trvNetworkMessage.h"

#include "trvMainThread.h"
#include "trvTcpClient.h"

#include <QLoggingCategory>

#include <chrono>
#include <thread>

namespace trv {

Q_LOGGING_CATEGORY(lcNetworkMessage, "trv.networkmessage")

namespace {

struct TExchange
{
    QString Host;
    int32_t Port;
    int ConnectTimeoutMs;
    int ReadTimeoutMs;
};

QString Exchange(const TExchange& Settings, const QString& Message)
{
    if (Message.contains(QLatin1Char('\r')) || Message.contains(QLatin1Char('\n')))
        throw EArgumentException(QStringLiteral("The message must be a single line"));
    TTcpClient client;
    // Together the two pauses add at least 200 ms to an exchange that gets through, spent on the
    // caller's thread in the synchronous Send.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!client.Connect(Settings.Host.toLatin1(), QByteArray::number(Settings.Port),
                        Settings.ConnectTimeoutMs))
        throw Exception(QStringLiteral("Connection failed"));
    client.SendAll(Message.toLatin1() + "\r\n", Settings.ReadTimeoutMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return QString::fromLatin1(client.ReceiveLine(Settings.ReadTimeoutMs, TNetworkMessage::MaxReplyLength));
}

// Runs a callback where no exception may escape (a thread's entry, Qt's
// event code).
void CallGuarded(const std::function<void(const QString&)>& Callback, const QString& Text)
{
    try {
        Callback(Text);
    } catch (const std::exception& e) {
        qCWarning(lcNetworkMessage, "A reply callback failed: %s", e.what());
    } catch (...) {
        qCWarning(lcNetworkMessage, "A reply callback failed");
    }
}

void Report(const std::function<void(const QString&)>& Callback, const QString& Text, bool SyncToMainThread)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!Callback)
        return;
    if (!SyncToMainThread) {
        CallGuarded(Callback, Text);
        return;
    }
    // Both are captured by value because Report returns, and the worker may end, before the queued
    // call runs.
    QueueToMainThread([Callback, Text] { CallGuarded(Callback, Text); });
}

} // namespace

TNetworkMessage::TNetworkMessage(const QString& Host, int32_t Port) : FHost(Host), FPort(Port) {}

QString TNetworkMessage::Send(const QString& Message)
{
    return Exchange({FHost, FPort, FConnectTimeoutMs, FReadTimeoutMs}, Message);
}

void TNetworkMessage::Send(const QString& Message, const TNetworkMessageSuccessProc& OnSuccess,
                           const TNetworkMessageErrorProc& OnError, bool SyncToMainThread)
{
    const TExchange settings{FHost, FPort, FConnectTimeoutMs, FReadTimeoutMs};
    // An exception leaving a thread's function would end the program through std::terminate, so
    // errors from Exchange become reports in here.
    std::thread([settings, Message, OnSuccess, OnError, SyncToMainThread] {
        QString reply;
        try {
            reply = Exchange(settings, Message);
        } catch (const Exception& e) {
            Report(OnError, e.Message(), SyncToMainThread);
            return;
        } catch (const std::exception& e) {
            Report(OnError, QString::fromUtf8(e.what()), SyncToMainThread);
            return;
        }
        // Reached only when Exchange returned, so one call reports a reply or an error, not both.
        Report(OnSuccess, reply, SyncToMainThread);
    }).detach();
}

} // namespace trv
