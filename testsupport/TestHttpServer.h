#pragma once

// A small HTTP/1.1 server on the loopback interface for tests, over plain
// TCP or TLS, and a throw-away certificate authority to make TLS identities.
//
//   trvtest::TTestHttpServer Server([](const trvtest::TTestHttpRequest& R) {
//       return trvtest::TTestHttpReply::Ok("hello");
//   });
//   ... request Server.Url("/path") ...
//   Server.Requests()  // what arrived, in order
//
// Each connection is served on its own thread and closed after one reply.
// The handler runs on that thread. A reply may go out in chunks and hold
// part-way until the test releases it (a slow link the test steps); the
// server tells what it sent of such a reply and whether the client closed
// the connection first. A connection waits for its client as long
// as the client keeps it open, however slowly a loaded machine lets it read
// or write. The destructor stops at once, also while a reply is being delayed
// or a client is waited for, so a test never hangs on the server.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace trvtest {

struct TTestHttpRequest
{
    QByteArray Method;
    QByteArray Target; // as sent: a path, or an absolute address to a proxy
    QByteArray Version;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    // The first header of that name (any case); empty when missing.
    QByteArray Header(const QByteArray& Name) const;
    bool HasHeader(const QByteArray& Name) const;
};

struct TTestHttpReply
{
    int Status = 200;
    QByteArray Reason = "OK";
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    // Wait this long before answering (cut short when the server stops);
    // UntilStopped: never answer, the request stays open until the server
    // stops.
    int DelayMs = 0;
    static constexpr int UntilStopped = -1;
    // With ChunkBytes the body goes out in chunks of that size, each written
    // whole before the next, and the server keeps a TTestHttpStream of it.
    // After HoldAfterBytes of the body (when not negative) the reply holds,
    // watching the connection, until ReleaseStream, the client's close or
    // the server's stop.
    int ChunkBytes = 0;
    int64_t HoldAfterBytes = -1;
    // Close the connection without answering at all.
    bool CloseWithoutReply = false;

    static TTestHttpReply Ok(const QByteArray& Body);
    static TTestHttpReply WithStatus(int Code, const QByteArray& Reason, const QByteArray& Body = {});
};

// What the server saw of a reply sent in chunks.
struct TTestHttpStream
{
    int64_t Total = 0; // the body's size
    int64_t Sent = 0;  // body bytes written to the connection
    bool Held = false; // has reached HoldAfterBytes
    // The client closed the connection before the whole body was written.
    bool ClientClosed = false;
    bool Ended = false;
};

// A TLS certificate and its private key, both PEM.
struct TTlsIdentity
{
    QByteArray CertificatePem;
    QByteArray PrivateKeyPem;
};

// A certificate authority made for one test run (P-256 keys, SHA-256).
class TTestCertificateAuthority
{
public:
    explicit TTestCertificateAuthority(const QString& CommonName = QStringLiteral("Trevalonics Test CA"));
    ~TTestCertificateAuthority();
    TTestCertificateAuthority(const TTestCertificateAuthority&) = delete;
    TTestCertificateAuthority& operator=(const TTestCertificateAuthority&) = delete;

    QByteArray CertificatePem() const;
    // A server certificate for the given subject alternative names, in
    // OpenSSL's form: "DNS:localhost,IP:127.0.0.1".
    TTlsIdentity
    IssueServer(const QString& SubjectAltNames = QStringLiteral("DNS:localhost,IP:127.0.0.1")) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

class TTestHttpServer
{
public:
    using THandler = std::function<TTestHttpReply(const TTestHttpRequest&)>;

    // No handler: every request gets 200 and an empty body. With Tls the
    // server speaks HTTPS only.
    explicit TTestHttpServer(THandler Handler = {}, std::optional<TTlsIdentity> Tls = std::nullopt);
    ~TTestHttpServer();
    TTestHttpServer(const TTestHttpServer&) = delete;
    TTestHttpServer& operator=(const TTestHttpServer&) = delete;

    uint16_t Port() const { return FPort; }
    // "http://127.0.0.1:<port><path>", or "https://localhost:<port><path>".
    QString Url(const QString& Path = QStringLiteral("/")) const;

    QList<TTestHttpRequest> Requests() const;
    int RequestCount() const;
    // Connections accepted (also those that never sent a whole request).
    int ConnectionCount() const { return FConnections; }
    // The replies sent in chunks, in the order they began.
    QList<TTestHttpStream> Streams() const;
    // Lets that stream go on past its hold (also before it gets there).
    void ReleaseStream(int Index);

    void Stop();

private:
    struct TTls;
    void AcceptLoop();
    void Serve(int Fd);
    bool WaitOrStop(int Milliseconds);

    // A stream and whether the test has let it go on past its hold.
    struct TStreamEntry
    {
        TTestHttpStream Seen;
        bool Released = false;
    };

    THandler FHandler;
    std::unique_ptr<TTls> FTls;
    int FListenFd = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<int> FConnections{0};
    mutable std::mutex FLock;
    std::condition_variable FStopSignal;
    QList<TTestHttpRequest> FRequests;
    QList<TStreamEntry> FStreams;
    std::vector<std::thread> FWorkers;
    std::thread FAcceptor;
};

} // namespace trvtest
