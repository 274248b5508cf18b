#pragma once

// The forecast packages downloading in this run, at most one download per
// cache file, so that a new Open of a forecast never downloads it beside a
// download of it that still runs. The Open dialog that starts a download, or
// joins one a Browse pick left running, shows it; a pick leaves it to end in
// the cache; Cancel abandons it, and a new Open of that forecast waits for
// its end (its connection closed) before it downloads afresh. Main thread
// only.

#include "skSKViewerService.h"
#include "trvType.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace skv {

class TForecastDownload
{
public:
    // What the dialog showing the download hears, on the main thread.
    struct TListener
    {
        sk::TDownloadDataEvent OnSuccess;
        sk::TServiceErrorEvent OnError;
        std::function<void(int64_t Pos, int64_t Max)> OnProgress;
    };
    // Starts the service's download with the callbacks given.
    using TStarter =
        std::function<sk::TServiceRequest(sk::TDownloadDataEvent OnSuccess, sk::TServiceErrorEvent OnError,
                                          sk::TServiceProgressEvent OnProgress)>;
    // Keeps a package that arrives while no dialog shows the download.
    using TKeeper = std::function<void(const trv::TByteArray& Data)>;

    // The download of that cache file that has not ended yet (also one
    // abandoned, or one whose outcome was told), or null.
    static std::shared_ptr<TForecastDownload> Running(const QString& FileName);
    // Starts the download of that cache file; EInvalidOperation while one
    // runs. It is shown nowhere until Show.
    static std::shared_ptr<TForecastDownload> Start(const QString& FileName, const TStarter& Starter,
                                                    TKeeper Keeper);

    // The listener hears the progress and the outcome from now on, the one
    // before no more.
    void Show(TListener Listener);
    // No dialog shows the download any more: it goes on, and a package that
    // arrives goes to the keeper.
    void LeaveToCache();
    // Stops the download; nothing of it is heard or kept.
    void Abandon();
    // True once abandoned, or once its outcome was told: a dialog that wants
    // the package then waits for the end and looks in the cache again.
    bool Over() const { return FRequest->Abandoned() || FOutcomeTold; }
    // Runs Fn once the download has ended, its connection closed (at once
    // when it has).
    void WhenEnded(std::function<void()> Fn);

private:
    TForecastDownload(TKeeper Keeper) : FKeeper(std::move(Keeper)) {}
    void Succeeded(const trv::TByteArray& Data, sk::TDownloadUrlStatus Status);
    void Failed(const QString& Error);

    TKeeper FKeeper;
    TListener FListener;
    sk::TServiceRequest FRequest;
    bool FOutcomeTold = false;
};

} // namespace skv
