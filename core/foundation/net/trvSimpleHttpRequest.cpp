/*
 * Builds form-encoded requests and performs them on the caller's thread or on a worker. Both ways
 * meet in the internal Send, which prepares a new client, places the parameters in the address or
 * the body and returns the reply's bytes. The asynchronous way counts the request in its handle,
 * has the main thread run the outcome's callback, and only then queues the request's end. The
 * handle's lock guards the count and the end waiters; the abandon flag is a separate atomic shared
 * with the worker and its client.
 */
#include "trvSimpleHttpRequest.h"

#include "trvMainThread.h"

#include <QObject>
#include <QScopeGuard>

#include <exception>

namespace trv {

namespace {

bool IsSafeParamByte(uint8_t C)
{
    // Plain range checks keep this independent of the locale; bytes of 128 and above fail them all
    // and so get encoded.
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '*' ||
           C == '-' || C == '_';
}

void CheckMethod(const QString& Method)
{
    if (Method != QLatin1String("GET") && Method != QLatin1String("POST") && Method != QLatin1String("PUT") &&
        Method != QLatin1String("DELETE"))
        throw EArgumentException(QStringLiteral("Method"));
}

} // namespace

const QByteArray& HttpUserAgent()
{
    // Built once, at the first call, so the returned reference stays valid for later callers.
    static const QByteArray Agent("Mozilla/5.0 (Trevalonics)");
    return Agent;
}

QString HttpParamEncode(const QString& Text)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString Result;
    for (const char Ch : Text.toUtf8()) {
        // A plain char may be signed, and a negative value would give a negative index into Hex.
        // With the cast, "é" (bytes C3 A9) becomes "%C3%A9".
        const auto C = static_cast<uint8_t>(Ch);
        if (IsSafeParamByte(C)) {
            Result += QLatin1Char(Ch);
        } else {
            Result += QLatin1Char('%');
            Result += QLatin1Char(Hex[C >> 4]);
            Result += QLatin1Char(Hex[C & 15]);
        }
    }
    return Result;
}

QString HttpFormEncode(const QList<QPair<QString, QString>>& Pairs)
{
    QStringList Encoded;
    for (const auto& [Key, Value] : Pairs)
        Encoded.append(HttpParamEncode(Key) + QLatin1Char('=') + HttpParamEncode(Value));
    return Encoded.join(QLatin1Char('&'));
}

QString FormatUrl(const QString& Url, const THttpParams& Params)
{
    if (Params.isEmpty())
        return Url;
    QList<QPair<QString, QString>> Pairs;
    for (auto It = Params.cbegin(); It != Params.cend(); ++It)
        Pairs.append({It.key(), It.value()});
    // With parameters b=2 and a=1, the map's key order gives "?a=1&b=2" after the address,
    // whatever order they were inserted in.
    return Url.isEmpty() ? HttpFormEncode(Pairs) : Url + QLatin1Char('?') + HttpFormEncode(Pairs);
}

void PrepareHttpClient(THttpClient& Client)
{
    Client.UserAgent = HttpUserAgent();
    // Reads the settings file afresh, so a saved proxy change reaches the next client prepared
    // here, not one that exists already.
    TProxySettings::ApplyTo(Client.ProxyParams());
}

void TSimpleHttpRequestEventHandler::HandleWorkBegin(int64_t AWorkCountMax)
{
    FWorkPos = 0;
    // Kept because the later work events carry only the count, while the progress event wants the
    // maximum as well.
    FWorkMax = AWorkCountMax;
    if (OnProgressEvent)
        OnProgressEvent(0, AWorkCountMax);
}

void TSimpleHttpRequestEventHandler::HandleWork(int64_t AWorkCount)
{
    FWorkPos = AWorkCount;
    if (OnProgressEvent)
        OnProgressEvent(AWorkCount, FWorkMax);
}

namespace {

TByteArray Send(const QString& Method, const QString& Url, const THttpParams& Params,
                const THttpRequestProgressEvent& OnProgress, std::shared_ptr<std::atomic<bool>> AbortFlag)
{
    CheckMethod(Method);
    // Declared before the client, whose event lambdas refer to it: locals go in reverse order, so
    // the relay outlives the client.
    TSimpleHttpRequestEventHandler Relay;
    Relay.OnProgressEvent = OnProgress;
    THttpClient Client;
    PrepareHttpClient(Client);
    Client.OnWorkBegin = [&Relay](int64_t Max) { Relay.HandleWorkBegin(Max); };
    Client.OnWork = [&Relay](int64_t Count) { Relay.HandleWork(Count); };
    Client.AbortFlag = std::move(AbortFlag);

    THttpClientRequest Request;
    Request.Method = Method;
    const bool InBody = Method == QLatin1String("POST") || Method == QLatin1String("PUT");
    Request.Url = InBody ? Url : FormatUrl(Url, Params);
    if (InBody && !Params.isEmpty()) {
        // The empty address makes FormatUrl return the encoded pairs alone, without a "?".
        Request.Body = FormatUrl(QString(), Params).toUtf8();
        Request.ContentType = "application/x-www-form-urlencoded";
    }
    Request.DiscardReply = Method == QLatin1String("DELETE");
    const QByteArray Reply = Client.Perform(Request);
    return TByteArray(Reply.begin(), Reply.end());
}

} // namespace

TByteArray HttpRequestSync(const QString& Method, const QString& Url, const THttpParams& Params,
                           const THttpRequestProgressEvent& OnProgress)
{
    // Without an abandon flag, nothing outside can stop this transfer through the flag.
    return Send(Method, Url, Params, OnProgress, nullptr);
}

THttpRequestHandle::THttpRequestHandle() = default;

bool THttpRequestHandle::Running() const
{
    std::lock_guard Guard(FLock);
    return FRunning > 0;
}

void THttpRequestHandle::WhenEnded(std::function<void()> Fn)
{
    {
        // Testing the count and adding the waiter under one lock keeps RequestEnded from slipping
        // in between, which would leave the waiter unrun.
        std::lock_guard Guard(FLock);
        if (FRunning > 0) {
            FEndWaiters.push_back(std::move(Fn));
            return;
        }
    }
    // Runs with the lock released: Fn may call Running or start a request on this handle, and the
    // mutex is not recursive.
    if (Fn)
        Fn();
}

void THttpRequestHandle::RequestStarted()
{
    std::lock_guard Guard(FLock);
    ++FRunning;
}

void THttpRequestHandle::RequestEnded()
{
    std::vector<std::function<void()>> Waiters;
    {
        std::lock_guard Guard(FLock);
        // In a chain, the first request's callback starts the second before the first one's end is
        // queued. The count thus goes 1, 2, 1, 0, and the waiters run only at 0.
        if (--FRunning > 0)
            return;
        // Takes the waiters out under the lock, so each runs once, and one that registers another
        // waiter does not alter the list being walked.
        Waiters.swap(FEndWaiters);
    }
    // Every waiter runs, also after one has raised; the first exception then
    // goes on to the hand-over, which logs it.
    std::exception_ptr Raised;
    for (const std::function<void()>& Fn : Waiters) {
        try {
            if (Fn)
                Fn();
        } catch (...) {
            if (!Raised)
                Raised = std::current_exception();
        }
    }
    if (Raised)
        std::rethrow_exception(Raised);
}

std::shared_ptr<THttpRequestHandle> HttpRequest(const QString& Method, const QString& Url,
                                                const THttpParams& Params, THttpRequestSuccessEvent OnSuccess,
                                                THttpRequestErrorEvent OnError,
                                                THttpRequestProgressEvent OnProgress, const QObject* Owner)
{
    CheckMethod(Method);
    auto Handle = std::make_shared<THttpRequestHandle>();
    HttpRequest(Handle, Method, Url, Params, std::move(OnSuccess), std::move(OnError), std::move(OnProgress),
                Owner);
    return Handle;
}

void HttpRequest(const std::shared_ptr<THttpRequestHandle>& Handle, const QString& Method, const QString& Url,
                 const THttpParams& Params, THttpRequestSuccessEvent OnSuccess,
                 THttpRequestErrorEvent OnError, THttpRequestProgressEvent OnProgress, const QObject* Owner)
{
    CheckMethod(Method);
    if (!Handle)
        throw EArgumentNilException(QStringLiteral("Handle"));
    if (Handle->Abandoned())
        return;
    const std::shared_ptr<std::atomic<bool>> Abandoned = Handle->FAbandoned;
    // QPointer turns null when the owner is destroyed. It is null without an owner too, so Guarded
    // tells the two cases apart.
    QPointer<QObject> Guard(const_cast<QObject*>(Owner));
    const bool Guarded = Owner != nullptr;
    // Decided on the main thread, right before the callback would run.
    auto Wanted = [Abandoned, Guard, Guarded] { return !Abandoned->load() && (!Guarded || !Guard.isNull()); };

    // Counted before the worker starts, so that its end cannot be told before its start and
    // Running is already true when this function returns.
    Handle->RequestStarted();
    try {
        // Copies everything, the handle included, because the caller's arguments may be gone while
        // the worker still runs.
        THttpWorkers::Start(Abandoned, [=] {
            TByteArray Data;
            QString Error;
            bool Ok = false;
            try {
                // The client, and with it the connection, goes before Send
                // returns.
                Data = Send(Method, Url, Params, OnProgress, Abandoned);
                Ok = true;
            } catch (const std::exception& E) {
                Error = QString::fromUtf8(E.what());
            } catch (...) {
                Error = QStringLiteral("Unknown failure");
            }
            // The end is told after the outcome, also when the outcome's
            // callback raised (which then ends the worker without another).
            const auto TellEnd =
                qScopeGuard([Handle] { QueueToMainThread([Handle] { Handle->RequestEnded(); }); });
            // The lambdas may capture Data and Error by reference because the worker waits here
            // until the main thread has run them.
            if (Ok && OnSuccess)
                SynchronizeWithMainThread([&] {
                    if (Wanted())
                        OnSuccess(Data);
                });
            else if (!Ok && OnError)
                SynchronizeWithMainThread([&] {
                    if (Wanted())
                        OnError(Error);
                });
        });
    } catch (...) {
        // No worker will tell the end if the start failed, so the count is taken back here. If it
        // drops to 0, the waiters run on the caller's thread before the exception goes on.
        Handle->RequestEnded();
        throw;
    }
}

} // namespace trv
