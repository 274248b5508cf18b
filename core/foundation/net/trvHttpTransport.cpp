/*
 * Performs blocking web transfers with a libcurl loaded at run time, and tracks the detached
 * threads that run requests in the background. Perform checks the address, copies the settings,
 * configures the handle and blocks while libcurl calls back into a TTransfer on its stack, which
 * feeds the body, gathers the reply and notes why a transfer was stopped. Those notes, libcurl's
 * code and the HTTP status then decide between an exception and the reply. The settings and the
 * worker registry each have their own mutex; a client has none. Start registers a worker before
 * its thread runs, so AbortAll can flag it and wait.
 */
#include "trvHttpTransport.h"

#include "trvMainThread.h"
#include "trvSharedLibrary.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <arpa/inet.h>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <thread>

namespace trv {

namespace {

// ---------------------------------------------------------------------------
// Settings

struct TSettingsStore
{
    std::mutex Lock;
    QString CaFile;
    int32_t StallMs = THttpTransportSettings::DefaultReadStallLimitMs;
};

TSettingsStore& Settings()
{
    static TSettingsStore* Store = new TSettingsStore; // outlives late workers
    return *Store;
}

// libcurl is loaded at the first request, not with the program: with what it
// brings (TLS, Kerberos, LDAP, SSH and RTMP libraries) it costs about 4 MB and
// a few milliseconds at every start, and the first request comes after the
// window is up.
class TCurlLibrary
{
public:
    TCurlLibrary()
    {
        FLibrary.Bind(GlobalInit, "curl_global_init");
        FLibrary.Bind(EasyInit, "curl_easy_init");
        FLibrary.Bind(EasyCleanup, "curl_easy_cleanup");
        FLibrary.Bind(EasyReset, "curl_easy_reset");
        FLibrary.Bind(EasySetopt, "curl_easy_setopt");
        FLibrary.Bind(EasyGetinfo, "curl_easy_getinfo");
        FLibrary.Bind(EasyPerform, "curl_easy_perform");
        FLibrary.Bind(EasyStrerror, "curl_easy_strerror");
        FLibrary.Bind(Free, "curl_free");
        FLibrary.Bind(SlistAppend, "curl_slist_append");
        FLibrary.Bind(SlistFreeAll, "curl_slist_free_all");
        FLibrary.Bind(Url, "curl_url");
        FLibrary.Bind(UrlCleanup, "curl_url_cleanup");
        FLibrary.Bind(UrlGet, "curl_url_get");
        FLibrary.Bind(UrlSet, "curl_url_set");
        GlobalInit(CURL_GLOBAL_DEFAULT);
    }

    // decltype takes the signatures from curl.h without referring to the symbols, so these calls
    // need no link to libcurl. A further libcurl function needs a pointer here and a Bind in the
    // constructor.
    decltype(&curl_global_init) GlobalInit = nullptr;
    decltype(&curl_easy_init) EasyInit = nullptr;
    decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&curl_easy_reset) EasyReset = nullptr;
    decltype(&curl_easy_setopt) EasySetopt = nullptr;
    decltype(&curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&curl_easy_perform) EasyPerform = nullptr;
    decltype(&curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&curl_free) Free = nullptr;
    decltype(&curl_slist_append) SlistAppend = nullptr;
    decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
    decltype(&curl_url) Url = nullptr;
    decltype(&curl_url_cleanup) UrlCleanup = nullptr;
    decltype(&curl_url_get) UrlGet = nullptr;
    decltype(&curl_url_set) UrlSet = nullptr;

private:
    TSharedLibrary FLibrary{QStringLiteral("web transfer"), TRV_CURL_LIBRARY};
};

// Loaded and set up once; a failed load fails the request with the loader's
// reason and is tried again at the next one.
const TCurlLibrary& Curl()
{
    try {
        static const TCurlLibrary library;
        return library;
    } catch (const Exception& E) {
        throw EHttpException(E.Message());
    }
}

struct TUrlDeleter
{
    void operator()(CURLU* U) const { Curl().UrlCleanup(U); }
};
using TUrl = std::unique_ptr<CURLU, TUrlDeleter>;

// Gives an empty string when the address lacks the part. libcurl allocates Text, so it is copied
// into Result and then released with curl_free.
QString UrlPart(CURLU* Url, CURLUPart Part)
{
    char* Text = nullptr;
    if (Curl().UrlGet(Url, Part, &Text, 0) != CURLUE_OK)
        return QString();
    const QString Result = QString::fromUtf8(Text);
    Curl().Free(Text);
    return Result;
}

// Parses the address once with libcurl's own parser (the same parse is then
// used for the request) and applies the scheme rules.
TUrl ParseUrl(const QString& Address)
{
    TUrl Url(Curl().Url());
    // No scheme is guessed here: "server/page" is already refused as invalid, while an address
    // that parses with a scheme other than http or https is refused below.
    if (!Url || Curl().UrlSet(Url.get(), CURLUPART_URL, Address.toUtf8().constData(), 0) != CURLUE_OK)
        throw EHttpException(QStringLiteral("Invalid address"));
    const QString Scheme = UrlPart(Url.get(), CURLUPART_SCHEME).toLower();
    if (Scheme == QLatin1String("https"))
        return Url;
    if (Scheme != QLatin1String("http"))
        throw EHttpException(QStringLiteral("Only http and https addresses are supported"));
    if (!IsLoopbackHost(UrlPart(Url.get(), CURLUPART_HOST)))
        throw EHttpException(QStringLiteral("Plain http is allowed only to this computer; use https"));
    return Url;
}

// The proxy as libcurl reaches it, "host:port": the port written in the
// server text, else the port setting, else libcurl's default proxy port.
// A user name or password written into the server text is left out.
QString ProxyAddress(const THttpProxyParams& Proxy)
{
    constexpr int32_t CurlDefaultProxyPort = 1080;
    QString Host = Proxy.ProxyServer.trimmed();
    QString Port;
    // Guessing the scheme lets a bare host parse. "name:word@proxy:8080" gives "proxy:8080";
    // "proxy" gives "proxy:3128" with ProxyPort 3128 and "proxy:1080" with ProxyPort 0.
    TUrl Url(Curl().Url());
    if (Url &&
        Curl().UrlSet(Url.get(), CURLUPART_URL, Host.toUtf8().constData(), CURLU_GUESS_SCHEME) == CURLUE_OK) {
        Host = UrlPart(Url.get(), CURLUPART_HOST);
        Port = UrlPart(Url.get(), CURLUPART_PORT);
    } else {
        // Without an "@" lastIndexOf gives -1, so mid(0) keeps the whole text; otherwise
        // everything up to the last "@" goes, even when the password holds one too.
        Host = Host.mid(Host.lastIndexOf(QLatin1Char('@')) + 1);
    }
    if (Port.isEmpty())
        Port = QString::number(Proxy.ProxyPort > 0 ? Proxy.ProxyPort : CurlDefaultProxyPort);
    return Host + QLatin1Char(':') + Port;
}

// The words for a request through the proxy that the proxy refused for
// want of credentials (407, on the request or on its tunnel).
QString ProxyRefusedText(const THttpProxyParams& Proxy)
{
    if (Proxy.ProxyUsername.isEmpty())
        return QStringLiteral(
                   "The proxy server %1 asks for a user name and password (HTTP status 407). Enter "
                   "them in the proxy settings.")
            .arg(ProxyAddress(Proxy));
    return QStringLiteral("The proxy server %1 did not accept the user name and password (HTTP status 407). "
                          "Check them in the proxy settings.")
        .arg(ProxyAddress(Proxy));
}

// The words for a transport failure through the proxy; Reason is libcurl's
// fixed text for the code.
QString ProxyFailureText(const THttpProxyParams& Proxy, CURLcode Code, const QString& Reason)
{
    switch (Code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("The proxy server %1 could not be found: %2. Check the proxy settings.")
            .arg(ProxyAddress(Proxy), Reason);
    case CURLE_COULDNT_CONNECT:
        // libcurl connects to nothing but the proxy.
        return QStringLiteral("The proxy server %1 could not be reached: %2. Check the proxy settings.")
            .arg(ProxyAddress(Proxy), Reason);
    default:
        return QStringLiteral("The connection through the proxy server %1 failed: %2.")
            .arg(ProxyAddress(Proxy), Reason);
    }
}

struct TSlistDeleter
{
    void operator()(curl_slist* L) const { Curl().SlistFreeAll(L); }
};

} // namespace

bool IsLoopbackHost(QString Host)
{
    // The name is compared as text and never resolved, so another name that points to this
    // computer is refused.
    if (Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    if (Host.startsWith('[') && Host.endsWith(']'))
        Host = Host.mid(1, Host.size() - 2);
    const QByteArray Raw = Host.toLatin1();
    in_addr V4{};
    if (inet_pton(AF_INET, Raw.constData(), &V4) == 1)
        return (ntohl(V4.s_addr) >> 24) == 127;
    in6_addr V6{};
    if (inet_pton(AF_INET6, Raw.constData(), &V6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&V6);
    return false;
}

void THttpTransportSettings::SetTrustedCaFile(const QString& FileName)
{
    std::lock_guard Guard(Settings().Lock);
    Settings().CaFile = FileName;
}

QString THttpTransportSettings::TrustedCaFile()
{
    std::lock_guard Guard(Settings().Lock);
    return Settings().CaFile;
}

void THttpTransportSettings::SetReadStallLimitMs(int32_t Milliseconds)
{
    std::lock_guard Guard(Settings().Lock);
    // Zero or a negative value restores the default, so the stall check cannot be switched off. A
    // running transfer keeps the limit it copied when Perform began.
    Settings().StallMs = Milliseconds > 0 ? Milliseconds : DefaultReadStallLimitMs;
}

int32_t THttpTransportSettings::ReadStallLimitMs()
{
    std::lock_guard Guard(Settings().Lock);
    return Settings().StallMs;
}

// ---------------------------------------------------------------------------
// One transfer's state, seen by libcurl's callbacks

struct THttpClient::TTransfer
{
    // The structure lives on Perform's stack and libcurl holds only raw pointers to it, so Client
    // and Body must stay valid until EasyPerform returns. The callbacks run on the thread inside
    // Perform, so these fields need no lock.
    THttpClient* Client = nullptr;
    const QByteArray* Body = nullptr;
    size_t Sent = 0;
    bool UploadBegun = false;
    QByteArray Reply;
    bool DiscardReply = false;
    int64_t Received = 0;
    int64_t ContentLength = 0;
    QString StatusLine;
    // True from the blank line that ends a header block until the next status line, so a blank
    // line after trailers does not begin the body twice.
    bool StatusFinal = false;
    std::exception_ptr Raised; // from a work event
    bool Stalled = false;
    bool Aborted = false; // by AbortFlag
    // -1 matches no real count, so the first progress report sets LastActivity from the clock used
    // for later ones, even when Client->Clock replaces the steady clock.
    int64_t LastCount = -1;
    std::chrono::steady_clock::time_point LastActivity = std::chrono::steady_clock::now();
    std::chrono::milliseconds StallLimit{THttpTransportSettings::DefaultReadStallLimitMs};

    // Runs a work event; an exception stops the transfer and is kept.
    template <class F> bool Report(F&& Fn)
    {
        // An exception must not unwind through libcurl's C frames, so it waits in Raised while the
        // callback returns its stop value; Perform rethrows it.
        try {
            Fn();
            return true;
        } catch (...) {
            Raised = std::current_exception();
            return false;
        }
    }

    static size_t OnRead(char* Buffer, size_t Size, size_t Count, void* User)
    {
        auto* T = static_cast<TTransfer*>(User);
        if (T->AbortAsked())
            return CURL_READFUNC_ABORT;
        THttpClient* C = T->Client;
        if (!T->UploadBegun) {
            T->UploadBegun = true;
            if (C->OnWorkBegin && !T->Report([&] { C->OnWorkBegin(T->Body->size()); }))
                return CURL_READFUNC_ABORT;
        }
        // The smaller of libcurl's room and what is left: a 100000-byte body with a 65536-byte
        // buffer goes as 65536, then 34464, then 0, which tells libcurl that the body has ended.
        const size_t N = std::min(Size * Count, static_cast<size_t>(T->Body->size()) - T->Sent);
        memcpy(Buffer, T->Body->constData() + T->Sent, N);
        T->Sent += N;
        if (N > 0 && C->OnWork && !T->Report([&] { C->OnWork(static_cast<int64_t>(T->Sent)); }))
            return CURL_READFUNC_ABORT;
        return N;
    }

    // libcurl sends the body again when a proxy or server asks for
    // credentials after the first try: back to the start, and the upload's
    // progress begins anew.
    static int OnSeek(void* User, curl_off_t Offset, int Origin)
    {
        auto* T = static_cast<TTransfer*>(User);
        // An offset equal to the size is allowed and leaves nothing to read. Beyond it the
        // unsigned subtraction in OnRead would wrap to a huge length.
        if (Origin != SEEK_SET || Offset < 0 || Offset > T->Body->size())
            return CURL_SEEKFUNC_CANTSEEK;
        T->Sent = static_cast<size_t>(Offset);
        T->UploadBegun = false;
        return CURL_SEEKFUNC_OK;
    }

    // libcurl calls this for each header line and takes a return other than N as a stop. An
    // "HTTP/" line starts the state afresh, since one transfer can bring several replies, such as
    // a 407 followed by the answer to the repeated request.
    static size_t OnHeader(char* Buffer, size_t Size, size_t Count, void* User)
    {
        auto* T = static_cast<TTransfer*>(User);
        const size_t N = Size * Count;
        const QByteArray Line = QByteArray(Buffer, static_cast<qsizetype>(N)).trimmed();
        if (Line.startsWith("HTTP/")) {
            T->StatusLine = QString::fromLatin1(Line);
            T->StatusFinal = false;
            T->ContentLength = 0;
        } else if (Line.isEmpty() && !T->StatusFinal) {
            // End of a header block: the transfer of the body begins.
            T->StatusFinal = true;
            // libcurl gives -1 for an unknown length, as with a chunked reply; the begin event
            // then gets 0.
            curl_off_t Length = -1;
            Curl().EasyGetinfo(T->Client->FCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length);
            T->ContentLength = Length > 0 ? Length : 0;
            T->Received = 0;
            THttpClient* C = T->Client;
            if (C->OnWorkBegin && !T->Report([&] { C->OnWorkBegin(T->ContentLength); }))
                return 0;
        }
        return N;
    }

    // Set from another thread: the transfer stops at the next chunk.
    bool AbortAsked()
    {
        if (!Client->AbortFlag || !Client->AbortFlag->load())
            return false;
        Aborted = true;
        return true;
    }

    static size_t OnWrite(char* Buffer, size_t Size, size_t Count, void* User)
    {
        auto* T = static_cast<TTransfer*>(User);
        if (T->AbortAsked())
            return 0;
        const size_t N = Size * Count;
        if (!T->DiscardReply)
            T->Reply.append(Buffer, static_cast<qsizetype>(N));
        // Counted even when the bytes are dropped, so OnWork reports the same progress with
        // DiscardReply.
        T->Received += static_cast<int64_t>(N);
        THttpClient* C = T->Client;
        if (C->OnWork && !T->Report([&] { C->OnWork(T->Received); }))
            return 0;
        return N;
    }

    static int OnProgress(void* User, curl_off_t, curl_off_t DlNow, curl_off_t, curl_off_t UlNow)
    {
        auto* T = static_cast<TTransfer*>(User);
        if (T->AbortAsked())
            return 1;
        const auto Now = T->Client->Clock ? T->Client->Clock() : std::chrono::steady_clock::now();
        const int64_t CountNow = DlNow + UlNow;
        if (CountNow != T->LastCount) {
            T->LastCount = CountNow;
            T->LastActivity = Now;
        } else if (Now - T->LastActivity > T->StallLimit) {
            T->Stalled = true;
            return 1;
        }
        return 0;
    }
};

THttpClient::THttpClient()
{
    FCurl = Curl().EasyInit();
    if (!FCurl)
        throw EHttpException(QStringLiteral("The HTTP client could not be created"));
}

THttpClient::~THttpClient()
{
    Curl().EasyCleanup(static_cast<CURL*>(FCurl));
}

QByteArray THttpClient::Perform(const THttpClientRequest& Request)
{
    // Cleared before ParseUrl can throw, so a refused address does not show the status of the
    // request before it.
    FLastStatusCode = 0;
    FLastStatusLine.clear();
    CURL* Handle = static_cast<CURL*>(FCurl);
    const TCurlLibrary& Api = Curl();
    // Drops the previous request's options, with their pointers to its vanished TTransfer and
    // header list, but keeps open connections for reuse.
    Api.EasyReset(Handle);
    TUrl Url = ParseUrl(Request.Url);

    TTransfer T;
    T.Client = this;
    T.Body = &Request.Body;
    T.DiscardReply = Request.DiscardReply;
    T.StallLimit = std::chrono::milliseconds(THttpTransportSettings::ReadStallLimitMs());
    const QByteArray CaFile = QFile::encodeName(THttpTransportSettings::TrustedCaFile());

    // libcurl copies text options, but the parsed address, the header list and the callback data
    // are only borrowed: Url, Headers and T must live until EasyPerform returns.
    Api.EasySetopt(Handle, CURLOPT_CURLU, Url.get());
    Api.EasySetopt(Handle, CURLOPT_PROTOCOLS_STR, "http,https");
    Api.EasySetopt(Handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A 3xx reply is therefore final and fails the 2xx check below: a 302 raises EHttpException
    // with StatusCode 302.
    Api.EasySetopt(Handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for time-outs, which would disturb other threads.
    Api.EasySetopt(Handle, CURLOPT_NOSIGNAL, 1L);
    Api.EasySetopt(Handle, CURLOPT_SSL_VERIFYPEER, 1L);
    Api.EasySetopt(Handle, CURLOPT_SSL_VERIFYHOST, 2L);
    Api.EasySetopt(Handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!CaFile.isEmpty())
        Api.EasySetopt(Handle, CURLOPT_CAINFO, CaFile.constData());
    Api.EasySetopt(Handle, CURLOPT_USERAGENT, UserAgent.constData());

    // Proxy: an empty text switches off the environment's proxy variables.
    const QByteArray ProxyServer = FProxy.ProxyServer.toUtf8();
    const QByteArray ProxyUser = FProxy.ProxyUsername.toUtf8();
    const QByteArray ProxyPassword = FProxy.ProxyPassword.toUtf8();
    Api.EasySetopt(Handle, CURLOPT_PROXY, ProxyServer.constData());
    if (!ProxyServer.isEmpty()) {
        Api.EasySetopt(Handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        Api.EasySetopt(Handle, CURLOPT_PROXYPORT, static_cast<long>(FProxy.ProxyPort));
        Api.EasySetopt(Handle, CURLOPT_NOPROXY, "");
        // Keeps the headers of the proxy's CONNECT reply out of OnHeader, which would take them
        // for a reply and raise an extra begin event.
        Api.EasySetopt(Handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!ProxyUser.isEmpty()) {
            Api.EasySetopt(Handle, CURLOPT_PROXYUSERNAME, ProxyUser.constData());
            Api.EasySetopt(Handle, CURLOPT_PROXYPASSWORD, ProxyPassword.constData());
            // Whichever scheme the proxy asks for (basic, digest, NTLM,
            // negotiate): credentials go only to a proxy that asks.
            Api.EasySetopt(Handle, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        }
    }

    // A header name with nothing after the colon removes libcurl's own header. Without "Expect:
    // 100-continue" a large body goes out at once instead of waiting for the server's consent.
    std::unique_ptr<curl_slist, TSlistDeleter> Headers(Api.SlistAppend(nullptr, "Expect:"));
    const QString Method = Request.Method;
    // The match is case-sensitive: text other than POST, PUT and DELETE goes out as GET, and Body
    // is sent for POST and PUT only.
    const bool HasBody = Method == QLatin1String("POST") || Method == QLatin1String("PUT");
    if (HasBody) {
        Api.EasySetopt(Handle, CURLOPT_POST, 1L);
        Api.EasySetopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Request.Body.size()));
        Api.EasySetopt(Handle, CURLOPT_READFUNCTION, &TTransfer::OnRead);
        Api.EasySetopt(Handle, CURLOPT_READDATA, &T);
        Api.EasySetopt(Handle, CURLOPT_SEEKFUNCTION, &TTransfer::OnSeek);
        Api.EasySetopt(Handle, CURLOPT_SEEKDATA, &T);
        // An empty type gives a bare "Content-Type:", which removes the form type that libcurl
        // would add to a POST by itself.
        const QByteArray ContentType =
            "Content-Type:" + (Request.ContentType.isEmpty() ? QByteArray() : " " + Request.ContentType);
        // Ownership is released before the append because libcurl returns the same list head:
        // resetting to a pointer still held would free the list just extended.
        Headers.reset(Api.SlistAppend(Headers.release(), ContentType.constData()));
        if (Method == QLatin1String("PUT"))
            Api.EasySetopt(Handle, CURLOPT_CUSTOMREQUEST, "PUT");
    } else {
        Api.EasySetopt(Handle, CURLOPT_HTTPGET, 1L);
        if (Method == QLatin1String("DELETE"))
            Api.EasySetopt(Handle, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    Api.EasySetopt(Handle, CURLOPT_HTTPHEADER, Headers.get());
    Api.EasySetopt(Handle, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    Api.EasySetopt(Handle, CURLOPT_HEADERDATA, &T);
    Api.EasySetopt(Handle, CURLOPT_WRITEFUNCTION, &TTransfer::OnWrite);
    Api.EasySetopt(Handle, CURLOPT_WRITEDATA, &T);
    // Progress reports are off by default. Without this OnProgress would not run, and neither the
    // stall limit nor an abort during silence would take effect.
    Api.EasySetopt(Handle, CURLOPT_NOPROGRESS, 0L);
    Api.EasySetopt(Handle, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnProgress);
    Api.EasySetopt(Handle, CURLOPT_XFERINFODATA, &T);

    const CURLcode Code = Api.EasyPerform(Handle);
    long Status = 0;
    Api.EasyGetinfo(Handle, CURLINFO_RESPONSE_CODE, &Status);
    // For https through a proxy the refusal of the tunnel shows up here, apart from the status of
    // the request itself.
    long TunnelStatus = 0;
    Api.EasyGetinfo(Handle, CURLINFO_HTTP_CONNECTCODE, &TunnelStatus);
    const bool ViaProxy = !ProxyServer.isEmpty();
    FLastStatusCode = static_cast<int32_t>(Status);
    FLastStatusLine = Status != 0 ? T.StatusLine : QString();
    // Drop the handle's reference to the parsed address before it goes.
    Api.EasySetopt(Handle, CURLOPT_CURLU, nullptr);

    // Comes first because the stop that followed the exception also gives an error code, which
    // would hide the work event's own exception.
    if (T.Raised)
        std::rethrow_exception(T.Raised);
    if (Code != CURLE_OK) {
        if (T.Stalled)
            throw EHttpException(QStringLiteral("Read timed out."));
        if (T.Aborted)
            throw EAbort(QStringLiteral("The request was cancelled"));
        if (ViaProxy && TunnelStatus == 407)
            throw EHttpException(ProxyRefusedText(FProxy), 407);
        // libcurl's fixed text for the code: it never holds the address.
        const QString Reason = QString::fromUtf8(Api.EasyStrerror(Code));
        throw EHttpException(ViaProxy ? ProxyFailureText(FProxy, Code, Reason) : Reason);
    }
    // Without a tunnel, as for plain http, the proxy's 407 arrives as the request's own reply: the
    // transfer itself succeeds and only Status tells of the refusal.
    if (ViaProxy && Status == 407)
        throw EHttpException(ProxyRefusedText(FProxy), 407);
    if (Status < 200 || Status > 299)
        throw EHttpException(T.StatusLine.isEmpty() ? QStringLiteral("HTTP status %1").arg(Status)
                                                    : T.StatusLine,
                             static_cast<int32_t>(Status));
    return Request.DiscardReply ? QByteArray() : T.Reply;
}

// ---------------------------------------------------------------------------
// Worker registry

namespace {

struct TWorkerRegistry
{
    std::mutex Lock;
    std::condition_variable Ended;
    // A flag once per worker: requests under one handle share theirs, and
    // one that ends must leave it set for the others.
    std::multiset<std::shared_ptr<std::atomic<bool>>> Flags;
    int32_t Running = 0;
};

TWorkerRegistry& Registry()
{
    static TWorkerRegistry* R = new TWorkerRegistry; // outlives late workers
    return *R;
}

void InstallShutdownHook()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        QCoreApplication* App = QCoreApplication::instance();
        if (!App)
            return;
        // aboutToQuit fires as the event loop ends; the post routine runs when the application
        // object is destroyed, which also covers a program that never ran the loop. The second
        // call returns at once if no worker is left.
        QObject::connect(App, &QCoreApplication::aboutToQuit, App, [] { THttpWorkers::AbortAll(); });
        qAddPostRoutine([] { THttpWorkers::AbortAll(); });
    });
}

} // namespace

void THttpWorkers::Start(std::shared_ptr<std::atomic<bool>> Abandoned, std::function<void()> Body)
{
    InstallShutdownHook();
    TWorkerRegistry& R = Registry();
    {
        std::lock_guard Guard(R.Lock);
        R.Flags.insert(Abandoned);
        ++R.Running;
    }
    std::thread([Abandoned, Body = std::move(Body)] {
        try {
            Body();
        } catch (...) {
            // Nothing may leave a thread's entry function.
        }
        TWorkerRegistry& R = Registry();
        std::lock_guard Guard(R.Lock);
        // Erases a single entry through its iterator. Erasing by value would remove all equal
        // flags, so of two workers sharing one, the first to end would hide the other from
        // AbortAll.
        R.Flags.erase(R.Flags.find(Abandoned));
        --R.Running;
        R.Ended.notify_all();
    }).detach();
}

bool THttpWorkers::AbortAll(int32_t TimeoutMs)
{
    TWorkerRegistry& R = Registry();
    {
        std::lock_guard Guard(R.Lock);
        for (const auto& Flag : R.Flags)
            Flag->store(true);
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    std::unique_lock Guard(R.Lock);
    while (R.Running > 0 && std::chrono::steady_clock::now() < Deadline) {
        // A worker may wait in a hand-over: deliver it (its callback is
        // dropped since the request is abandoned) so that it can end.
        Guard.unlock();
        // Runs without the lock, because ending workers need it to unregister, and delivered code
        // that called Start or Count would deadlock on it.
        DeliverMainThreadHandOvers();
        Guard.lock();
        // Woken by an ending worker, or after 5 ms to look for new hand-overs, which do not signal
        // Ended.
        R.Ended.wait_for(Guard, std::chrono::milliseconds(5));
    }
    return R.Running == 0;
}

int32_t THttpWorkers::Count()
{
    std::lock_guard Guard(Registry().Lock);
    return Registry().Running;
}

} // namespace trv
