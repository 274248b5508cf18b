#pragma once

// The object form of a web request: address, method (GET or POST), form
// parameters, a blocking Send and an asynchronous SendAsync that reports on
// the main thread, and a view of the last reply.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace trv {

enum THttpRequestMethod
{
    HttpRequestMethodGet,
    HttpRequestMethodPost
};

class IHttpParams
{
public:
    virtual ~IHttpParams();
    // Kept as "Name=Value"; encoded when the form is posted.
    virtual void Add(const QString& Name, const QString& Value) = 0;
};

class IHttpResponse
{
public:
    virtual ~IHttpResponse();
    virtual QString GetDataString() = 0;
    // The last reply's status (0 and empty when none arrived).
    virtual int32_t GetStatusCode() = 0;
    virtual QString GetResponseText() = 0;
};

using THttpRequestAsyncCompleteProcedure =
    std::function<void(bool Success, std::shared_ptr<IHttpResponse> Response)>;

class IHttpRequest
{
public:
    virtual ~IHttpRequest();
    virtual QString GetUrl() = 0;
    virtual void SetUrl(const QString& Value) = 0;
    virtual std::shared_ptr<IHttpParams> GetParams() = 0;
    virtual std::shared_ptr<IHttpResponse> GetResponse() = 0;
    virtual THttpRequestMethod GetMethod() = 0;
    virtual void SetMethod(THttpRequestMethod Value) = 0;
    // Raises on failure (EHttpException, EAbort).
    virtual void Send() = 0;
    // Sends on a worker thread and calls OnComplete on the main thread; the
    // request is kept alive until then. Do not touch the request meanwhile.
    virtual void SendAsync(THttpRequestAsyncCompleteProcedure OnComplete) = 0;
};

class THttpRequestFactory
{
public:
    THttpRequestFactory() = delete;
    static std::shared_ptr<IHttpRequest> GetObject();
    static std::shared_ptr<IHttpRequest> Create();
};

} // namespace trv
