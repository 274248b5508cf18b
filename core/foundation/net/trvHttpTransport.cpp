#include "trvHttpTransport.h"

#include "trvMainThread.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <arpa/inet.h>

#include <QFile>

#include <algorithm>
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

void GlobalInit()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TUrlDeleter
{
    void operator()(CURLU* U) const { curl_url_cleanup(U); }
};
using TUrl = std::unique_ptr<CURLU, TUrlDeleter>;

QString UrlPart(CURLU* Url, CURLUPart Part)
{
    char* Text = nullptr;
    if (curl_url_get(Url, Part, &Text, 0) != CURLUE_OK)
        return QString();
    const QString Result = QString::fromUtf8(Text);
    curl_free(Text);
    return Result;
}

// Parses the address once with libcurl's own parser (the same parse is then
// used for the request) and applies the scheme rules.
TUrl ParseUrl(const QString& Address)
{
    TUrl Url(curl_url());
    if (!Url || curl_url_set(Url.get(), CURLUPART_URL, Address.toUtf8().constData(), 0) != CURLUE_OK)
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

struct TSlistDeleter
{
    void operator()(curl_slist* L) const { curl_slist_free_all(L); }
};

} // namespace

bool IsLoopbackHost(QString Host)
{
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
    THttpClient* Client = nullptr;
    const QByteArray* Body = nullptr;
    size_t Sent = 0;
    bool UploadBegun = false;
    QByteArray Reply;
    bool DiscardReply = false;
    int64_t Received = 0;
    int64_t ContentLength = 0;
    QString StatusLine;
    bool StatusFinal = false;
    std::exception_ptr Raised; // from a work event
    bool Stalled = false;
    int64_t LastCount = -1;
    std::chrono::steady_clock::time_point LastActivity = std::chrono::steady_clock::now();
    std::chrono::milliseconds StallLimit{THttpTransportSettings::DefaultReadStallLimitMs};

    // Runs a work event; an exception stops the transfer and is kept.
    template <class F> bool Report(F&& Fn)
    {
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
        THttpClient* C = T->Client;
        if (!T->UploadBegun) {
            T->UploadBegun = true;
            if (C->OnWorkBegin && !T->Report([&] { C->OnWorkBegin(T->Body->size()); }))
                return CURL_READFUNC_ABORT;
        }
        const size_t N = std::min(Size * Count, static_cast<size_t>(T->Body->size()) - T->Sent);
        memcpy(Buffer, T->Body->constData() + T->Sent, N);
        T->Sent += N;
        if (N > 0 && C->OnWork && !T->Report([&] { C->OnWork(static_cast<int64_t>(T->Sent)); }))
            return CURL_READFUNC_ABORT;
        return N;
    }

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
            curl_off_t Length = -1;
            curl_easy_getinfo(T->Client->FCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length);
            T->ContentLength = Length > 0 ? Length : 0;
            T->Received = 0;
            THttpClient* C = T->Client;
            if (C->OnWorkBegin && !T->Report([&] { C->OnWorkBegin(T->ContentLength); }))
                return 0;
        }
        return N;
    }

    static size_t OnWrite(char* Buffer, size_t Size, size_t Count, void* User)
    {
        auto* T = static_cast<TTransfer*>(User);
        const size_t N = Size * Count;
        if (!T->DiscardReply)
            T->Reply.append(Buffer, static_cast<qsizetype>(N));
        T->Received += static_cast<int64_t>(N);
        THttpClient* C = T->Client;
        if (C->OnWork && !T->Report([&] { C->OnWork(T->Received); }))
            return 0;
        return N;
    }

    static int OnProgress(void* User, curl_off_t, curl_off_t DlNow, curl_off_t, curl_off_t UlNow)
    {
        auto* T = static_cast<TTransfer*>(User);
        if (T->Client->AbortFlag && T->Client->AbortFlag->load())
            return 1;
        const auto Now = std::chrono::steady_clock::now();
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
    GlobalInit();
    FCurl = curl_easy_init();
    if (!FCurl)
        throw EHttpException(QStringLiteral("The HTTP client could not be created"));
}

THttpClient::~THttpClient()
{
    curl_easy_cleanup(static_cast<CURL*>(FCurl));
}

QByteArray THttpClient::Perform(const THttpClientRequest& Request)
{
    FLastStatusCode = 0;
    FLastStatusLine.clear();
    CURL* Curl = static_cast<CURL*>(FCurl);
    curl_easy_reset(Curl);
    TUrl Url = ParseUrl(Request.Url);

    TTransfer T;
    T.Client = this;
    T.Body = &Request.Body;
    T.DiscardReply = Request.DiscardReply;
    T.StallLimit = std::chrono::milliseconds(THttpTransportSettings::ReadStallLimitMs());
    const QByteArray CaFile = QFile::encodeName(THttpTransportSettings::TrustedCaFile());

    curl_easy_setopt(Curl, CURLOPT_CURLU, Url.get());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!CaFile.isEmpty())
        curl_easy_setopt(Curl, CURLOPT_CAINFO, CaFile.constData());
    curl_easy_setopt(Curl, CURLOPT_USERAGENT, UserAgent.constData());

    // Proxy: an empty text switches off the environment's proxy variables.
    const QByteArray ProxyServer = FProxy.ProxyServer.toUtf8();
    const QByteArray ProxyUser = FProxy.ProxyUsername.toUtf8();
    const QByteArray ProxyPassword = FProxy.ProxyPassword.toUtf8();
    curl_easy_setopt(Curl, CURLOPT_PROXY, ProxyServer.constData());
    if (!ProxyServer.isEmpty()) {
        curl_easy_setopt(Curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(Curl, CURLOPT_PROXYPORT, static_cast<long>(FProxy.ProxyPort));
        curl_easy_setopt(Curl, CURLOPT_NOPROXY, "");
        curl_easy_setopt(Curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!ProxyUser.isEmpty()) {
            curl_easy_setopt(Curl, CURLOPT_PROXYUSERNAME, ProxyUser.constData());
            curl_easy_setopt(Curl, CURLOPT_PROXYPASSWORD, ProxyPassword.constData());
            // Whichever scheme the proxy asks for (basic, digest, NTLM,
            // negotiate): credentials go only to a proxy that asks.
            curl_easy_setopt(Curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        }
    }

    std::unique_ptr<curl_slist, TSlistDeleter> Headers(curl_slist_append(nullptr, "Expect:"));
    const QString Method = Request.Method;
    const bool HasBody = Method == QLatin1String("POST") || Method == QLatin1String("PUT");
    if (HasBody) {
        curl_easy_setopt(Curl, CURLOPT_POST, 1L);
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Request.Body.size()));
        curl_easy_setopt(Curl, CURLOPT_READFUNCTION, &TTransfer::OnRead);
        curl_easy_setopt(Curl, CURLOPT_READDATA, &T);
        const QByteArray ContentType =
            "Content-Type:" + (Request.ContentType.isEmpty() ? QByteArray() : " " + Request.ContentType);
        Headers.reset(curl_slist_append(Headers.release(), ContentType.constData()));
        if (Method == QLatin1String("PUT"))
            curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, "PUT");
    } else {
        curl_easy_setopt(Curl, CURLOPT_HTTPGET, 1L);
        if (Method == QLatin1String("DELETE"))
            curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, "DELETE");
    }
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers.get());
    curl_easy_setopt(Curl, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    curl_easy_setopt(Curl, CURLOPT_HEADERDATA, &T);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &TTransfer::OnWrite);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &T);
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnProgress);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, &T);

    const CURLcode Code = curl_easy_perform(Curl);
    long Status = 0;
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Status);
    FLastStatusCode = static_cast<int32_t>(Status);
    FLastStatusLine = Status != 0 ? T.StatusLine : QString();
    // Drop the handle's reference to the parsed address before it goes.
    curl_easy_setopt(Curl, CURLOPT_CURLU, nullptr);

    if (T.Raised)
        std::rethrow_exception(T.Raised);
    if (Code != CURLE_OK) {
        if (T.Stalled)
            throw EHttpException(QStringLiteral("Read timed out."));
        if (Code == CURLE_ABORTED_BY_CALLBACK)
            throw EAbort(QStringLiteral("The request was cancelled"));
        // libcurl's fixed text for the code: it never holds the address.
        throw EHttpException(QString::fromUtf8(curl_easy_strerror(Code)));
    }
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
    std::set<std::shared_ptr<std::atomic<bool>>> Flags;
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
        R.Flags.erase(Abandoned);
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
        DeliverMainThreadHandOvers();
        Guard.lock();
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
