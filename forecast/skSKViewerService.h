#pragma once

#include "skBaseDataInfo.h"
#include "skvDownloadUrl.h"
#include "skvListing.h"
#include "skvUserInfo.h"
#include "trvSimpleHttpRequest.h"
#include "trvType.h"

#include <QString>
#include <functional>
#include <memory>

namespace sk {

// Objects handed to a success callback are new and belong to the receiver.
using TLoginEvent = std::function<void(std::unique_ptr<TUserInfo> UserInfo, TLoginStatus Status)>;
using TForecastListingEvent = std::function<void(std::unique_ptr<TListing> Listing, TListingStatus Status)>;
using TDownloadDataEvent = std::function<void(const trv::TByteArray& Data, TDownloadUrlStatus Status)>;
using TGetBaseDataInfoEvent =
    std::function<void(std::unique_ptr<TBaseDataInfo> Info, TBaseDataInfoStatus Status)>;
using TDownloadBaseDataEvent = std::function<void(const trv::TByteArray& Data)>;
using TServiceErrorEvent = std::function<void(const QString& Error)>;
using TServiceProgressEvent = std::function<void(int64_t ProgPos, int64_t ProgMax)>;

// What an operation hands back: Abandon stops it (no callback runs after
// it, a transfer stops and closes its connection), WhenEnded tells when its
// last request has ended.
using TServiceRequest = std::shared_ptr<trv::THttpRequestHandle>;

// The client of the Skyrandel web service. Every operation returns at once
// and ends in exactly one callback on the main thread, unless abandoned:
// OnSuccess with a status (a reply was read) or OnError with a message (no
// usable reply: the request failed, or its reply did not read, and then the
// message names the reply and why, and the "skykit.service" log says so
// too). Progress runs on the request's worker thread. The client keeps no
// state and may be destroyed while its requests run.
class TSKViewerService
{
public:
    // BaseUrl: scheme and host (and any base path) in front of
    // "/skviewerservice/", a setting of the installation.
    explicit TSKViewerService(QString BaseUrl);

    TServiceRequest Login(const QString& Email, const QString& Password, TLoginEvent OnSuccess,
                          TServiceErrorEvent OnError);
    TServiceRequest GetForecastListing(const TUserInfo& UserInfo, TForecastListingEvent OnSuccess,
                                       TServiceErrorEvent OnError);
    // Asks for the package's address, then downloads it (progress only for
    // the download), both under the one request handed back.
    TServiceRequest DownloadForecast(const TUserInfo& UserInfo, const QString& CountryCode,
                                     const QString& ForecastID, TDownloadDataEvent OnSuccess,
                                     TServiceErrorEvent OnError, TServiceProgressEvent OnProgress = {});
    TServiceRequest GetBaseDataInfo(const QString& CountryCode, TGetBaseDataInfoEvent OnSuccess,
                                    TServiceErrorEvent OnError);
    TServiceRequest DownloadBaseData(const QString& Url, TDownloadBaseDataEvent OnSuccess,
                                     TServiceErrorEvent OnError, TServiceProgressEvent OnProgress = {});

    const QString& BaseUrl() const { return FBaseUrl; }

    // A download address the service hands back is used only when it is
    // https, or http to this computer (tests and the demo).
    static bool IsAllowedDownloadUrl(const QString& Url);

    // The most bytes a reply of the four service calls, and a download, may
    // have; a larger reply fails the request (OnError, and the log). Options of each
    // client, taken when a request starts.
    static constexpr int64_t DefaultMaxReplySize = int64_t(16) * 1024 * 1024;
    static constexpr int64_t DefaultMaxDownloadSize = int64_t(1024) * 1024 * 1024;
    int64_t MaxReplySize() const { return FMaxReplySize; }
    void SetMaxReplySize(int64_t Bytes) { FMaxReplySize = Bytes; }
    int64_t MaxDownloadSize() const { return FMaxDownloadSize; }
    void SetMaxDownloadSize(int64_t Bytes) { FMaxDownloadSize = Bytes; }

private:
    QString FBaseUrl;
    int64_t FMaxReplySize = DefaultMaxReplySize;
    int64_t FMaxDownloadSize = DefaultMaxDownloadSize;
};

// The signed-in user and the last listing, kept for later dialogs.
class TSKViewerServiceState
{
public:
    const TUserInfo* UserInfo() const { return FUserInfo.get(); }
    void SetUserInfo(std::unique_ptr<TUserInfo> Value) { FUserInfo = std::move(Value); }
    const TListing* Listing() const { return FListing.get(); }
    void SetListing(std::unique_ptr<TListing> Value) { FListing = std::move(Value); }

private:
    std::unique_ptr<TUserInfo> FUserInfo;
    std::unique_ptr<TListing> FListing;
};

} // namespace sk
