#pragma once

// A web proxy on the loopback test server that asks for a user name and
// password, in the Basic or the Digest scheme.
//
//   trvtest::TTestHttpProxy Proxy(trvtest::TProxyAuthScheme::Digest, "alice", "pw",
//                                 [](const trvtest::TTestHttpRequest& R) { return ...; });
//   ... the client's proxy is 127.0.0.1:Proxy.Port() ...
//   Proxy.Record()  // what the proxy saw and answered, in order
//
// A request without credentials, or with credentials that do not check out,
// is answered 407 with the scheme's challenge (a tunnel request too). One
// whose credentials check out is answered by the origin handler, as though
// passed on to the server it names. The record keeps only the scheme of the
// Proxy-Authorization header, never its secret.

#include "TestHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <mutex>

namespace trvtest {

enum class TProxyAuthScheme
{
    Basic,
    Digest
};

// One request the proxy saw and how it answered.
struct TTestProxyExchange
{
    QByteArray RequestLine; // "POST http://127.0.0.1:5000/a HTTP/1.1"
    // As received, but Proxy-Authorization holds only its scheme.
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray AuthScheme; // of Proxy-Authorization; empty when none came
    QByteArray Body;
    int Status = 0; // the proxy's answer
    QByteArray Reason;
};

class TTestHttpProxy
{
public:
    // No origin handler: every request let through gets 200 and "via proxy".
    TTestHttpProxy(TProxyAuthScheme Scheme, QByteArray User, QByteArray Password,
                   TTestHttpServer::THandler Origin = {});

    uint16_t Port() const { return FServer.Port(); }
    QList<TTestProxyExchange> Record() const;
    // The record as text: each request line, its headers and its answer.
    QString RecordText() const;

private:
    TTestHttpReply Answer(const TTestHttpRequest& Request);
    bool Admits(const TTestHttpRequest& Request, const QByteArray& Credentials) const;

    TProxyAuthScheme FScheme;
    QByteArray FUser;
    QByteArray FPassword;
    QByteArray FNonce;
    TTestHttpServer::THandler FOrigin;
    mutable std::mutex FLock;
    QList<TTestProxyExchange> FRecord;
    // Last: its connection threads use the members above and end first.
    TTestHttpServer FServer;
};

// The scheme's name as sent: "Basic" or "Digest".
QByteArray SchemeName(TProxyAuthScheme Scheme);

} // namespace trvtest
