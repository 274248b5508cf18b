/*
 * Creates web requests: both factory calls return a newly made TIndyHttpRequest as a shared
 * IHttpRequest, never a cached one.
 */
#include "trvHttpRequest.h"

#include "trvIndyHttpRequest.h"

namespace trv {

IHttpParams::~IHttpParams() = default;
IHttpResponse::~IHttpResponse() = default;
IHttpRequest::~IHttpRequest() = default;

std::shared_ptr<IHttpRequest> THttpRequestFactory::GetObject()
{
    return std::make_shared<TIndyHttpRequest>();
}

std::shared_ptr<IHttpRequest> THttpRequestFactory::Create()
{
    return GetObject();
}

} // namespace trv
