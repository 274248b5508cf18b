/*
 * Collects a URL, a method and "name=value" entries, then has DoSend turn them into one client
 * request and keep the reply as UTF-8 text. Send runs that on the caller's thread; SendAsync runs
 * it on a worker and reports through the main thread. Both use the same client and response string
 * without a lock, so sends on one object must not overlap.
 */
#include "trvIndyHttpRequest.h"

#include "trvMainThread.h"
#include "trvSimpleHttpRequest.h"

namespace trv {

TIndyHttpRequest::TIndyHttpRequest()
{
    PrepareHttpClient(FIdHTTP);
}

std::shared_ptr<IHttpParams> TIndyHttpRequest::GetParams()
{
    // The object hands out itself, so it must already be owned by a shared_ptr; otherwise
    // shared_from_this throws std::bad_weak_ptr.
    return std::static_pointer_cast<IHttpParams>(shared_from_this());
}

std::shared_ptr<IHttpResponse> TIndyHttpRequest::GetResponse()
{
    return std::static_pointer_cast<IHttpResponse>(shared_from_this());
}

void TIndyHttpRequest::Add(const QString& Name, const QString& Value)
{
    FParams.append(Name + QLatin1Char('=') + Value);
}

void TIndyHttpRequest::Send()
{
    // The client is reused, so it would otherwise keep the flag of an earlier SendAsync.
    FIdHTTP.AbortFlag = nullptr;
    DoSend();
}

void TIndyHttpRequest::DoSend()
{
    THttpClientRequest Request;
    Request.Url = FUrl;
    if (FMethod == HttpRequestMethodPost) {
        // A form post of the entries in the order they were added.
        QList<QPair<QString, QString>> Pairs;
        for (const QString& Entry : FParams) {
            // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c".
            const qsizetype Eq = Entry.indexOf(QLatin1Char('='));
            Pairs.append({Entry.left(Eq), Entry.mid(Eq + 1)});
        }
        Request.Method = QStringLiteral("POST");
        Request.Body = HttpFormEncode(Pairs).toUtf8();
        Request.ContentType = "application/x-www-form-urlencoded";
    } else {
        Request.Method = QStringLiteral("GET"); // parameters are not sent
    }
    FResponseString = QString::fromUtf8(FIdHTTP.Perform(Request));
}

void TIndyHttpRequest::SendAsync(THttpRequestAsyncCompleteProcedure OnComplete)
{
    // Keeps the object, and so its client, alive until the worker is done.
    auto Self = shared_from_this();
    auto Abandoned = std::make_shared<std::atomic<bool>>(false);
    THttpWorkers::Start(Abandoned, [Self, Abandoned, OnComplete = std::move(OnComplete)] {
        bool Success = false;
        try {
            Self->FIdHTTP.AbortFlag = Abandoned;
            Self->DoSend();
            Success = true;
        } catch (...) {
            // The callback learns only that the request failed.
        }
        if (OnComplete)
            SynchronizeWithMainThread([&] {
                if (!Abandoned->load())
                    OnComplete(Success, Self->GetResponse());
            });
    });
}

} // namespace trv
