/*
 * Builds the requests of the web service and turns each reply into one callback. A service call
 * passes through AskService, which caps and decodes the reply, and then ReadReply, which separates
 * replies that read from those that do not. Downloads go straight to HttpRequest, after their
 * address has passed IsAllowedDownloadUrl. The lambdas carry all they need by value or shared
 * pointer and none holds the client, which is why it may go away while requests run.
 */
#include "skSKViewerService.h"

#include "trvAppExceptionHandler.h"
#include "trvHttpTransport.h"
#include "trvSimpleHttpRequest.h"
#include "trvSysUtils.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUrl>

namespace sk {

namespace {

Q_LOGGING_CATEGORY(lcService, "skykit.service")

// Every sound listing the client can receive has fewer nodes than the
// listing's budget.
static_assert(TSKViewerService::DefaultMaxReplySize / TListing::MinNodeBytes <
              TListing::ListingXmlLimits.MaxNodes);

// Sent as "v" with the four service calls; the downloads do not carry it.
const QString ApiVersion = QString::number(2);

QString Decode(const trv::TByteArray& Data)
{
    // The size is passed because the bytes have no terminating zero. Bytes that are not valid
    // UTF-8 become replacement characters and raise nothing here.
    return QString::fromUtf8(reinterpret_cast<const char*>(Data.data()), qsizetype(Data.size()));
}

// What each reply is called in error texts and the log.
const QString SignInReply = QStringLiteral("sign-in reply");
const QString ListingReply = QStringLiteral("forecast listing");
const QString AddressReply = QStringLiteral("download address");
const QString BaseInfoReply = QStringLiteral("base-data information");
const QString PackageReply = QStringLiteral("forecast package");
const QString BaseDataReply = QStringLiteral("base data");

// Fails the transfer (on its worker thread) as soon as it announces or
// reaches more than Cap bytes, saying so in the log; then passes progress on.
trv::THttpRequestProgressEvent CappedProgress(const QString& What, int64_t Cap,
                                              TServiceProgressEvent OnProgress)
{
    // What and Cap are copied, since the returned function outlives this call and runs on another
    // thread.
    return [What, Cap, OnProgress = std::move(OnProgress)](int64_t ProgPos, int64_t ProgMax) {
        // Testing ProgMax as well stops a transfer that announces too much before its bytes have
        // come in. With a cap of 16777216, exactly that many bytes pass and 16777217 fail.
        if (ProgPos > Cap || ProgMax > Cap) {
            const QString message =
                QStringLiteral("The %1 the service sent is larger than %2 bytes, the most this program takes")
                    .arg(What)
                    .arg(Cap);
            qCWarning(lcService).noquote() << message;
            throw trv::Exception(message);
        }
        // The service calls pass no progress function and use this wrapper for the cap alone.
        if (OnProgress)
            OnProgress(ProgPos, ProgMax);
    };
}

// Reports an error that arises before any request is made, on the main
// thread after the caller's call has returned, as the requests do.
// Dropped when the handle is abandoned first; no request runs under it.
void PostError(const std::shared_ptr<trv::THttpRequestHandle>& Handle, TServiceErrorEvent OnError,
               QString Message)
{
    if (!OnError)
        return;
    // The queued connection defers the error to the event loop even when the caller is on the main
    // thread, so the caller already holds the handle when OnError runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(),
                              trv::Guarded(QCoreApplication::instance(),
                                           [Handle, OnError = std::move(OnError), Message]() {
                                               // Tested when the queued call runs, not when it is
                                               // posted, so that an Abandon made in between still
                                               // counts.
                                               if (!Handle->Abandoned())
                                                   OnError(Message);
                                           }),
                              Qt::QueuedConnection);
}

// Runs Read over a reply. A reply that does not read (not XML, refused by
// the reading step, a value that does not read) is logged and reaches
// OnError in words naming the reply and why; false then.
bool ReadReply(const QString& What, const TServiceErrorEvent& OnError, const std::function<void()>& Read)
{
    // Callers must not go on to OnSuccess after a false result: OnError has had its call by then,
    // and an operation ends in one callback only.
    QString why;
    try {
        Read();
        return true;
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    // The name lands in the middle of a sentence, so the reply names above are in lower case and
    // without an article.
    const QString message = QStringLiteral("The %1 the service sent could not be read. %2").arg(What, why);
    qCWarning(lcService).noquote() << message;
    if (OnError)
        OnError(message);
    return false;
}

// One call of the service: the reply, within Cap bytes, reaches Reply as
// One call of the service: the reply, within Cap bytes, reaches Reply as
// text on the main thread; a failed request reaches OnError. Runs under
// Handle.
void AskService(const std::shared_ptr<trv::THttpRequestHandle>& Handle, const QString& Method,
                const QString& Url, const trv::THttpParams& Params, const QString& What, int64_t Cap,
                std::function<void(const QString& Text)> Reply, TServiceErrorEvent OnError)
{
    // The empty function at the end means that no progress is reported for a service call, though
    // the cap still applies.
    trv::HttpRequest(
        Handle, Method, Url, Params,
        [Reply = std::move(Reply)](const trv::TByteArray& Data) { Reply(Decode(Data)); }, std::move(OnError),
        CappedProgress(What, Cap, {}));
}

const QString RefusedAddress =
    QStringLiteral("The download address is not secure: only https addresses are accepted");

} // namespace

TSKViewerService::TSKViewerService(QString BaseUrl) : FBaseUrl(std::move(BaseUrl))
{
    // The paths added later begin with a slash, so a base such as "host/base//" is cut to
    // "host/base" to avoid doubled slashes.
    while (FBaseUrl.endsWith(QLatin1Char('/')))
        FBaseUrl.chop(1);
}

bool TSKViewerService::IsAllowedDownloadUrl(const QString& Url)
{
    // Strict mode makes a malformed address invalid instead of correcting it. Text without a host,
    // such as a relative path, is refused too.
    const QUrl url(Url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Any scheme other than https and http ends here, whatever its host.
    if (scheme != QLatin1String("http"))
        return false;
    return trv::IsLoopbackHost(url.host());
}

TServiceRequest TSKViewerService::Login(const QString& Email, const QString& Password, TLoginEvent OnSuccess,
                                        TServiceErrorEvent OnError)
{
    const trv::THttpParams params{{QStringLiteral("username"), Email},
                                  {QStringLiteral("password"), Password},
                                  {QStringLiteral("v"), ApiVersion}};
    // OnError is copied into the lambda and moved only in the AskService call below. Both copies
    // are needed: this one reports a reply that does not read, the other a failed request.
    auto reply = [OnSuccess = std::move(OnSuccess), OnError](const QString& Text) {
        std::unique_ptr<TUserInfo> user;
        TLoginStatus status = lamError;
        const bool read = ReadReply(SignInReply, OnError, [&] {
            QString name, email, token, level;
            TUserInfoXml::Parse(Text, name, email, token, level, status);
            // A user is made for lamOK only; with another status OnSuccess gets a null pointer and
            // must look at the status first.
            if (status == lamOK)
                user = std::make_unique<TUserInfo>(name, email, token, level);
        });
        // OnSuccess is called outside ReadReply, so an exception from the caller's own code is not
        // reported as an unreadable reply.
        if (read && OnSuccess)
            OnSuccess(std::move(user), status);
    };
    auto handle = std::make_shared<trv::THttpRequestHandle>();
    AskService(handle, QStringLiteral("POST"), FBaseUrl + QStringLiteral("/skviewerservice/login/"), params,
               SignInReply, MaxReplySize(), std::move(reply), std::move(OnError));
    return handle;
}

TServiceRequest TSKViewerService::GetForecastListing(const TUserInfo& UserInfo,
                                                     TForecastListingEvent OnSuccess,
                                                     TServiceErrorEvent OnError)
{
    const trv::THttpParams params{{QStringLiteral("tokenid"), UserInfo.AccessToken()},
                                  {QStringLiteral("v"), ApiVersion}};
    auto reply = [OnSuccess = std::move(OnSuccess), OnError](const QString& Text) {
        auto listing = std::make_unique<TListing>();
        // Starts as OK because Parse reports any other status by raising EListingStatusException.
        TListingStatus status = lsamOK;
        const bool read = ReadReply(ListingReply, OnError, [&] {
            // A status exception is an answer of the service, not a faulty reply, so it is caught
            // before ReadReply sees it. The listing is dropped and OnSuccess gets null with the
            // status. Other exceptions pass on to ReadReply and end in OnError.
            try {
                listing->Parse(Text);
            } catch (const EListingStatusException& e) {
                listing.reset();
                status = e.Status();
            }
        });
        if (read && OnSuccess)
            OnSuccess(std::move(listing), status);
    };
    auto handle = std::make_shared<trv::THttpRequestHandle>();
    AskService(handle, QStringLiteral("GET"), FBaseUrl + QStringLiteral("/skviewerservice/listing/"), params,
               ListingReply, MaxReplySize(), std::move(reply), std::move(OnError));
    return handle;
}

TServiceRequest TSKViewerService::DownloadForecast(const TUserInfo& UserInfo, const QString& CountryCode,
                                                   const QString& ForecastID, TDownloadDataEvent OnSuccess,
                                                   TServiceErrorEvent OnError,
                                                   TServiceProgressEvent OnProgress)
{
    const trv::THttpParams params{{QStringLiteral("tokenid"), UserInfo.AccessToken()},
                                  {QStringLiteral("countrycode"), CountryCode},
                                  {QStringLiteral("forecastid"), ForecastID},
                                  {QStringLiteral("v"), ApiVersion}};
    // The responder of both steps: the callbacks live in the lambdas until
    // the last of them has run.
    struct Responder
    {
        TDownloadDataEvent OnSuccess;
        TServiceErrorEvent OnError;
        TServiceProgressEvent OnProgress;
    };
    // Four lambdas over two requests use these callbacks. Moving a callback into one of them would
    // leave it empty for the others, so they share one object.
    auto responder = std::make_shared<Responder>(
        Responder{std::move(OnSuccess), std::move(OnError), std::move(OnProgress)});

    // Both steps run under one handle: abandoned while the address is asked
    // for, the package is never asked for.
    auto handle = std::make_shared<trv::THttpRequestHandle>();
    // The download cap is copied here because the second request starts later, when the client may
    // be gone and its members cannot be read.
    auto urlReply = [responder, handle, maxDownload = MaxDownloadSize()](const QString& Text) {
        QString url;
        TDownloadUrlStatus status = dumError;
        if (!ReadReply(AddressReply, responder->OnError, [&] { TDownloadUrlXml::Parse(Text, url, status); }))
            return;
        // The service answered but gave no address: this goes to OnSuccess with empty data and the
        // status, not to OnError.
        if (status != dumOK) {
            if (responder->OnSuccess)
                responder->OnSuccess(trv::TByteArray(), status);
            return;
        }
        // The address comes from the reply, so it is checked before a request is made to it.
        if (!IsAllowedDownloadUrl(url)) {
            if (responder->OnError)
                responder->OnError(RefusedAddress);
            return;
        }
        auto packageSuccess = [responder](const trv::TByteArray& Package) {
            if (responder->OnSuccess)
                responder->OnSuccess(Package, dumOK);
        };
        auto packageError = [responder](const QString& Error) {
            if (responder->OnError)
                responder->OnError(Error);
        };
        // The parameters are empty, so the access token goes to the service alone and is not added
        // to the package address. OnProgress is handed over only here, so the address step reports
        // none.
        trv::HttpRequest(handle, QStringLiteral("GET"), url, trv::THttpParams(), std::move(packageSuccess),
                         std::move(packageError),
                         CappedProgress(PackageReply, maxDownload, responder->OnProgress));
    };
    auto urlError = [responder](const QString& Error) {
        if (responder->OnError)
            responder->OnError(Error);
    };
    // urlError covers only a failure of this first request; the package request has its own
    // handler, so one failure is reported once.
    AskService(handle, QStringLiteral("GET"),
               FBaseUrl + QStringLiteral("/skviewerservice/ForecastDownloadUrl/"), params, AddressReply,
               MaxReplySize(), std::move(urlReply), std::move(urlError));
    return handle;
}

TServiceRequest TSKViewerService::GetBaseDataInfo(const QString& CountryCode, TGetBaseDataInfoEvent OnSuccess,
                                                  TServiceErrorEvent OnError)
{
    // No access token is sent: this call works without a signed-in user.
    const trv::THttpParams params{{QStringLiteral("countrycode"), CountryCode},
                                  {QStringLiteral("v"), ApiVersion}};
    auto reply = [OnSuccess = std::move(OnSuccess), OnError](const QString& Text) {
        std::unique_ptr<TBaseDataInfo> info;
        TBaseDataInfoStatus status = bdiError;
        // The bdiNotFound and bdiError results count as read, so they reach OnSuccess with a null
        // info.
        const bool read =
            ReadReply(BaseInfoReply, OnError, [&] { TBaseDataInfoXml::Parse(Text, info, status); });
        if (read && OnSuccess)
            OnSuccess(std::move(info), status);
    };
    auto handle = std::make_shared<trv::THttpRequestHandle>();
    AskService(handle, QStringLiteral("GET"), FBaseUrl + QStringLiteral("/skviewerservice/BaseDataInfo"),
               params, BaseInfoReply, MaxReplySize(), std::move(reply), std::move(OnError));
    return handle;
}

TServiceRequest TSKViewerService::DownloadBaseData(const QString& Url, TDownloadBaseDataEvent OnSuccess,
                                                   TServiceErrorEvent OnError,
                                                   TServiceProgressEvent OnProgress)
{
    auto handle = std::make_shared<trv::THttpRequestHandle>();
    if (!IsAllowedDownloadUrl(Url)) {
        // The refusal is posted instead of called directly, so OnError never runs inside this
        // function.
        PostError(handle, std::move(OnError), RefusedAddress);
        // No request was started, but the handle still matters: abandoning it drops the posted
        // error.
        return handle;
    }
    // The wrapper lets a caller leave OnSuccess empty, as the other operations do.
    auto success = [OnSuccess = std::move(OnSuccess)](const trv::TByteArray& Data) {
        if (OnSuccess)
            OnSuccess(Data);
    };
    trv::HttpRequest(handle, QStringLiteral("GET"), Url, trv::THttpParams(), std::move(success),
                     std::move(OnError),
                     CappedProgress(BaseDataReply, MaxDownloadSize(), std::move(OnProgress)));
    return handle;
}

} // namespace sk
