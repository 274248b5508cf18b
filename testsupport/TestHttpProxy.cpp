/*
 * Decides for each request on the embedded test server whether its credentials match, and replies
 * with the origin's answer or a 407 challenge. Answer runs on the server's connection threads: it
 * asks Admits, builds the reply, then adds an exchange to FRecord under FLock, where Record and
 * RecordText find it. The nonce is drawn once, in the constructor, so it stays valid for any
 * number of requests to the same proxy.
 */
#include "TestHttpProxy.h"

#include "trvMD5.h"

#include <openssl/rand.h>

#include <QMap>

#include <stdexcept>

namespace trvtest {

namespace {

const QByteArray Realm = "test proxy";

QByteArray Md5Hex(const QByteArray& Text)
{
    return trv::MD5Print(trv::MD5String(Text));
}

// The parameters of a Digest header: name=value or name="value", by commas.
QMap<QByteArray, QByteArray> DigestParams(const QByteArray& Text)
{
    // Names are stored in lower case and quotes are taken off: username="alice", nc=00000001 gives
    // username as alice and nc as 00000001. A later duplicate replaces the earlier value.
    QMap<QByteArray, QByteArray> Params;
    qsizetype At = 0;
    while (At < Text.size()) {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == ','))
            ++At;
        const qsizetype Equals = Text.indexOf('=', At);
        // A rest without an equals sign ends the parsing; what was read before it is kept.
        if (Equals < 0)
            break;
        const QByteArray Name = Text.mid(At, Equals - At).trimmed().toLower();
        At = Equals + 1;
        QByteArray Value;
        if (At < Text.size() && Text[At] == '"') {
            // A quoted value runs to the next quote, so a comma inside it does not split it.
            const qsizetype Close = Text.indexOf('"', At + 1);
            if (Close < 0)
                break;
            Value = Text.mid(At + 1, Close - At - 1);
            At = Close + 1;
        } else {
            const qsizetype Comma = Text.indexOf(',', At);
            const qsizetype End = Comma < 0 ? Text.size() : Comma;
            Value = Text.mid(At, End - At).trimmed();
            At = End;
        }
        Params.insert(Name, Value);
    }
    return Params;
}

QByteArray NewNonce()
{
    unsigned char Random[16];
    if (RAND_bytes(Random, sizeof Random) != 1)
        throw std::runtime_error("test proxy: no random bytes for the nonce");
    // 16 bytes become 32 hex digits, which need no escaping inside the quoted header value.
    return QByteArray(reinterpret_cast<const char*>(Random), sizeof Random).toHex();
}

} // namespace

QByteArray SchemeName(TProxyAuthScheme Scheme)
{
    return Scheme == TProxyAuthScheme::Basic ? QByteArray("Basic") : QByteArray("Digest");
}

// FServer accepts connections from its own constructor on, so Answer may run before this
// constructor has returned. What it uses has been initialised by then.
TTestHttpProxy::TTestHttpProxy(TProxyAuthScheme Scheme, QByteArray User, QByteArray Password,
                               TTestHttpServer::THandler Origin)
    : FScheme(Scheme), FUser(std::move(User)), FPassword(std::move(Password)), FNonce(NewNonce()),
      FOrigin(std::move(Origin)), FServer([this](const TTestHttpRequest& R) { return Answer(R); })
{}

bool TTestHttpProxy::Admits(const TTestHttpRequest& Request, const QByteArray& Credentials) const
{
    if (FScheme == TProxyAuthScheme::Basic)
        return Credentials == "Basic " + (FUser + ':' + FPassword).toBase64();
    if (!Credentials.startsWith("Digest "))
        return false;
    // Skips the 7 characters of "Digest ", the space included.
    const QMap<QByteArray, QByteArray> P = DigestParams(Credentials.mid(7));
    // The digest covers the address the client names, which must be the
    // one it asks for (whole, or its path).
    const QByteArray Uri = P.value("uri");
    if (P.value("username") != FUser || P.value("realm") != Realm || P.value("nonce") != FNonce ||
        Uri.isEmpty() || !Request.Target.endsWith(Uri))
        return false;
    // The digest is rebuilt from the password held here and the client's own nc, cnonce and qop.
    // Without a qop the shorter form, which leaves those three out, is expected.
    const QByteArray Ha1 = Md5Hex(FUser + ':' + Realm + ':' + FPassword);
    const QByteArray Ha2 = Md5Hex(Request.Method + ':' + Uri);
    const QByteArray Expected = P.contains("qop")
                                    ? Md5Hex(Ha1 + ':' + FNonce + ':' + P.value("nc") + ':' +
                                             P.value("cnonce") + ':' + P.value("qop") + ':' + Ha2)
                                    : Md5Hex(Ha1 + ':' + FNonce + ':' + Ha2);
    return P.value("response") == Expected;
}

TTestHttpReply TTestHttpProxy::Answer(const TTestHttpRequest& Request)
{
    const QByteArray Credentials = Request.Header("Proxy-Authorization");
    TTestHttpReply Reply;
    if (Admits(Request, Credentials)) {
        // The origin handler gets the request unchanged, with Proxy-Authorization still in it.
        Reply = FOrigin ? FOrigin(Request) : TTestHttpReply::Ok("via proxy");
    } else {
        Reply = TTestHttpReply::WithStatus(407, "Proxy Authentication Required");
        const QByteArray Challenge =
            FScheme == TProxyAuthScheme::Basic
                ? "Basic realm=\"" + Realm + '"'
                : "Digest realm=\"" + Realm + "\", qop=\"auth\", nonce=\"" + FNonce + "\", algorithm=MD5";
        Reply.Headers.append({"Proxy-Authenticate", Challenge});
    }

    TTestProxyExchange Seen;
    Seen.RequestLine = Request.Method + ' ' + Request.Target + ' ' + Request.Version;
    for (const auto& [Name, Value] : Request.Headers) {
        if (Name.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0) {
            Seen.AuthScheme = Value.left(Value.indexOf(' '));
            Seen.Headers.append({Name, Seen.AuthScheme});
        } else {
            Seen.Headers.append({Name, Value});
        }
    }
    Seen.Body = Request.Body;
    Seen.Status = Reply.Status;
    Seen.Reason = Reply.Reason;
    // Locked only now, so a slow origin handler does not hold up other connections or Record.
    // Exchanges therefore stand in the order in which their answers were ready.
    std::lock_guard Guard(FLock);
    FRecord.append(Seen);
    return Reply;
}

QList<TTestProxyExchange> TTestHttpProxy::Record() const
{
    std::lock_guard Guard(FLock);
    return FRecord;
}

QString TTestHttpProxy::RecordText() const
{
    QByteArray Text;
    // Record takes FLock itself and returns a copy. FLock must not be held here, since the mutex
    // is not recursive.
    for (const TTestProxyExchange& E : Record()) {
        Text += E.RequestLine + '\n';
        for (const auto& [Name, Value] : E.Headers)
            Text +=
                Name + ": " + Value +
                (Name.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0 ? " (credentials not shown)"
                                                                               : "") +
                '\n';
        Text += "(body: " + QByteArray::number(E.Body.size()) + " bytes)\n";
        Text += "-> " + QByteArray::number(E.Status) + ' ' + E.Reason + "\n\n";
    }
    // Latin-1 turns each byte into one character, so bytes that are not valid UTF-8 are kept too.
    return QString::fromLatin1(Text);
}

} // namespace trvtest
