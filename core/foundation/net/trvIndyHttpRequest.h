#pragma once

// The request object over the core's libcurl client (the unit keeps its
// historic name). One object is the request, its parameter list and its
// response at once; its client is made with it and reused by every send.

#include "trvHttpRequest.h"
#include "trvHttpTransport.h"

#include <QStringList>

namespace trv {

class TIndyHttpRequest : public IHttpResponse,
                         public IHttpParams,
                         public IHttpRequest,
                         public std::enable_shared_from_this<TIndyHttpRequest>
{
public:
    // Applies the stored proxy settings once, here.
    TIndyHttpRequest();

    QString GetUrl() override { return FUrl; }
    void SetUrl(const QString& Value) override { FUrl = Value; }
    THttpRequestMethod GetMethod() override { return FMethod; }
    void SetMethod(THttpRequestMethod Value) override { FMethod = Value; }
    std::shared_ptr<IHttpParams> GetParams() override;
    std::shared_ptr<IHttpResponse> GetResponse() override;
    void Send() override;
    void SendAsync(THttpRequestAsyncCompleteProcedure OnComplete) override;

    void Add(const QString& Name, const QString& Value) override;
    const QStringList& Params() const { return FParams; }

    QString GetDataString() override { return FResponseString; }
    int32_t GetStatusCode() override { return FIdHTTP.LastStatusCode(); }
    QString GetResponseText() override { return FIdHTTP.LastStatusLine(); }

private:
    void DoSend();

    THttpClient FIdHTTP;
    QString FUrl;
    THttpRequestMethod FMethod = HttpRequestMethodGet;
    QString FResponseString;
    QStringList FParams;
};

} // namespace trv
