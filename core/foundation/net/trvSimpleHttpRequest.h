#pragma once

// The two routines every web request of the system travels through, and the
// text routines that build query strings and form bodies.
//
// HttpRequestSync performs one request on the calling thread and returns the
// reply's body. HttpRequest performs it on a worker thread of its own and
// hands the outcome to the main thread (the worker waits until the callback
// has run); progress is reported on the worker. Every request gets a new
// client with the stored proxy settings; see trvHttpTransport.h for the
// transport rules (TLS, loopback-only plain http, no redirects, 2xx only,
// the read stall limit).

#include "trvHttpTransport.h"
#include "trvType.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

namespace trv {

// Parameter name to value. Iterated in key order.
using THttpParams = QMap<QString, QString>;

using THttpRequestSuccessEvent = std::function<void(const TByteArray& Data)>;
using THttpRequestErrorEvent = std::function<void(const QString& Error)>;
using THttpRequestProgressEvent = std::function<void(int64_t ProgPos, int64_t ProgMax)>;

// Percent-encodes one parameter value: letters A-Z a-z, digits and "*", "-",
// "_" stay; every other byte of the text's UTF-8 form becomes "%XX" (upper
// case). A space is "%20", never "+".
QString HttpParamEncode(const QString& Text);

// The "key=value" pairs, key and value each encoded by HttpParamEncode,
// joined by "&" in the order given: a query or a form body.
QString HttpFormEncode(const QList<QPair<QString, QString>>& Pairs);

// Url followed by "?" and HttpFormEncode of the parameters in key order. No
// parameters: Url unchanged. An empty Url gives a bare form body.
QString FormatUrl(const QString& Url, const THttpParams& Params);

// Relays the client's work events to the caller's progress event.
class TSimpleHttpRequestEventHandler
{
public:
    int64_t FWorkMax = 0;
    int64_t FWorkPos = 0;
    THttpRequestProgressEvent OnProgressEvent;

    void HandleWorkBegin(int64_t AWorkCountMax);
    void HandleWork(int64_t AWorkCount);
};

// Method: exactly "GET", "POST", "PUT" or "DELETE", else EArgumentException
// "Method" and nothing is sent. GET and DELETE carry the parameters in the
// address; POST and PUT in an "application/x-www-form-urlencoded" body (no
// body and no content type without parameters). DELETE returns an empty
// array. Any failure raises (EHttpException, EAbort, or what OnProgress
// raised).
TByteArray HttpRequestSync(const QString& Method, const QString& Url, const THttpParams& Params,
                           const THttpRequestProgressEvent& OnProgress = {});

class THttpRequestHandle;

// Checks the method in the caller's thread (EArgumentException "Method", no
// callback), then starts a worker and returns at once. Exactly one of
// OnSuccess or OnError runs on the main thread for an accepted request,
// unless the request was abandoned, Owner (when given) has been destroyed,
// or the program is shutting down. Any event may be empty.
std::shared_ptr<THttpRequestHandle> HttpRequest(const QString& Method, const QString& Url,
                                                const THttpParams& Params, THttpRequestSuccessEvent OnSuccess,
                                                THttpRequestErrorEvent OnError,
                                                THttpRequestProgressEvent OnProgress = {},
                                                const QObject* Owner = nullptr);
// The same under a handle the caller gives (EArgumentNilException "Handle"
// without one), which then covers this request too. Nothing starts, and no
// callback runs, when the handle is abandoned already.
void HttpRequest(const std::shared_ptr<THttpRequestHandle>& Handle, const QString& Method, const QString& Url,
                 const THttpParams& Params, THttpRequestSuccessEvent OnSuccess,
                 THttpRequestErrorEvent OnError, THttpRequestProgressEvent OnProgress = {},
                 const QObject* Owner = nullptr);

// Lets the caller drop asynchronous requests and learn when they have ended.
// One handle may cover a chain of requests, each started from the one
// before's callback by HttpRequest with the handle: one Abandon then stops
// the chain, and its end comes after the last request's.
class THttpRequestHandle
{
public:
    THttpRequestHandle();
    THttpRequestHandle(const THttpRequestHandle&) = delete;
    THttpRequestHandle& operator=(const THttpRequestHandle&) = delete;

    // From any thread. After Abandon no callback of the handle's requests
    // runs (but WhenEnded's) and none of them starts; a running transfer
    // stops at the next chunk it receives or sends, or within about a second
    // while none moves, and its connection is closed.
    void Abandon() { FAbandoned->store(true); }
    bool Abandoned() const { return FAbandoned->load(); }

    // True while a request of the handle runs: from its start until its
    // transfer is over, its connection closed and its outcome (if wanted)
    // handed over.
    bool Running() const;
    // Runs Fn on the main thread once no request of the handle runs: at once
    // when none does, else after the last has ended, whether it succeeded,
    // failed or was abandoned. Never once the program has begun to quit (the
    // main-thread hand-overs are closed). Call on the main thread.
    void WhenEnded(std::function<void()> Fn);

private:
    friend void HttpRequest(const std::shared_ptr<THttpRequestHandle>& Handle, const QString& Method,
                            const QString& Url, const THttpParams& Params, THttpRequestSuccessEvent OnSuccess,
                            THttpRequestErrorEvent OnError, THttpRequestProgressEvent OnProgress,
                            const QObject* Owner);
    void RequestStarted();
    void RequestEnded();

    std::shared_ptr<std::atomic<bool>> FAbandoned = std::make_shared<std::atomic<bool>>(false);
    mutable std::mutex FLock;
    int32_t FRunning = 0;
    std::vector<std::function<void()>> FEndWaiters;
};

// The user agent every request sends.
const QByteArray& HttpUserAgent();

// What every client of the system's requests starts with: the user agent and
// the user's proxy settings.
void PrepareHttpClient(THttpClient& Client);

} // namespace trv
