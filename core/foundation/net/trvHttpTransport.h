#pragma once

// The HTTP client under the web requests: libcurl with OpenSSL, set up the
// one safe way for every request.
//
// - Only "http://" and "https://" addresses; plain http only to this
//   computer (localhost, 127.0.0.0/8, ::1).
// - TLS 1.2 or newer, the certificate chain and host name verified against
//   the system's roots (or the trusted CA file set for tests and the demo).
// - Redirects are not followed; a reply outside 2xx is a failure.
// - A transfer that moves no byte for the stall limit (30 s) fails.
// - The stored proxy settings apply; a disabled proxy is a direct
//   connection whatever the environment's proxy variables say.
// - Credentials go to a proxy only when it asks, in the scheme it asks for;
//   a request's body is then sent again whole with them.
// - Error texts never hold the address (it may carry access tokens). A
//   failure through the proxy (refused credentials, no connection, a
//   connection it drops) names the proxy's host and port, never its user
//   name or password.

#include "trvProxy.h"
#include "trvSysUtils.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace trv {

// True for "localhost" and addresses of this computer (127.0.0.0/8, ::1,
// with or without brackets): the only hosts plain http may reach.
bool IsLoopbackHost(QString Host);

// The failure of a web request: transport, TLS, time-out or an HTTP status
// outside 2xx (StatusCode then holds it; 0 otherwise).
class EHttpException : public Exception
{
public:
    explicit EHttpException(const QString& Msg, int32_t StatusCode = 0)
        : Exception(Msg), FStatusCode(StatusCode)
    {}
    int32_t StatusCode() const { return FStatusCode; }

private:
    int32_t FStatusCode;
};

// Process-wide transport settings. Thread-safe.
class THttpTransportSettings
{
public:
    THttpTransportSettings() = delete;

    static constexpr int32_t DefaultReadStallLimitMs = 30000;

    // A PEM file of extra trusted certificate authorities used instead of the
    // system's roots; empty: the system's roots.
    static void SetTrustedCaFile(const QString& FileName);
    static QString TrustedCaFile();

    static void SetReadStallLimitMs(int32_t Milliseconds);
    static int32_t ReadStallLimitMs();
};

struct THttpClientRequest
{
    QString Method; // GET, POST, PUT or DELETE
    QString Url;
    QByteArray Body;
    QByteArray ContentType; // empty: none
    bool DiscardReply = false;
};

// One libcurl client. May send several requests one after the other (not
// from two threads at once); nothing but the connection cache survives
// between them.
class THttpClient
{
public:
    using TWorkBeginEvent = std::function<void(int64_t WorkCountMax)>;
    using TWorkEvent = std::function<void(int64_t WorkCount)>;
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    THttpProxyParams& ProxyParams() { return FProxy; }
    QByteArray UserAgent;
    // Reading and writing are reported alike: a begin with the announced
    // size, then the count reached after every chunk. An exception raised by
    // these fails the request and passes to the caller.
    TWorkBeginEvent OnWorkBegin;
    TWorkEvent OnWork;
    // Set from any thread to stop the transfer: at the next chunk it receives
    // or sends, or at libcurl's next progress report (about once a second
    // while nothing moves); it then fails with EAbort. The connection is not
    // kept for another request.
    std::shared_ptr<std::atomic<bool>> AbortFlag;
    // What the read stall limit is measured on: the steady clock when empty.
    // Read on the transferring thread each time libcurl reports progress (at
    // least about once a second while nothing moves); a test gives a clock it
    // steps.
    TClock Clock;

    // Returns the reply's body; raises EHttpException, EAbort or what a work
    // event raised.
    QByteArray Perform(const THttpClientRequest& Request);

    // The last reply's status (0 and empty when none arrived).
    int32_t LastStatusCode() const { return FLastStatusCode; }
    const QString& LastStatusLine() const { return FLastStatusLine; }

private:
    struct TTransfer;
    void* FCurl = nullptr;
    THttpProxyParams FProxy;
    int32_t FLastStatusCode = 0;
    QString FLastStatusLine;
};

// The worker threads of asynchronous requests. Each is tracked so that the
// program can stop while requests are in flight.
class THttpWorkers
{
public:
    THttpWorkers() = delete;

    // Runs Body on a new thread. Abandoned is set by AbortAll; workers may
    // share one.
    static void Start(std::shared_ptr<std::atomic<bool>> Abandoned, std::function<void()> Body);

    // Sets every tracked request's flag (stopping its transfer and dropping
    // its callbacks) and waits, delivering main-thread hand-overs meanwhile,
    // until the workers have ended (at most TimeoutMs). Call on the main
    // thread; it runs by itself when the application quits. Returns true when
    // every worker ended.
    static bool AbortAll(int32_t TimeoutMs = 10000);

    static int32_t Count();
};

} // namespace trv
