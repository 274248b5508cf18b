#pragma once

// The Open Forecast dialog: signs in to the web service, lists the
// countries and forecasts of the account, brings the country's base data up
// to date, takes the forecast from the download cache or downloads it, and
// closes with the package's file name. "Browse" picks a package on disk.
// Before it closes, the package source is opened and checked (which reads
// every member: more than a second for a global 0.1-degree package) on a
// worker of its own, with the loading page's progress, so the window does
// not stall; the opened source, or the open's error, goes with the file name
// (a forecast from the list that cannot be kept or opened returns to the
// list instead).

#include "skSKViewerService.h"
#include "trvBackgroundPool.h"
#include "trvType.h"

#include <QDialog>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace sk {
class TCountryListing;
class TForecastListing;
} // namespace sk

namespace skv {

class TAppController;
class TDialogButtonBarLayout;
class TDialogKeyboardHandler;
class TDialogTitlebarLayout;
class TForecastDownload;
class TOpenDialogForecastBrowserLayout;
class TOpenDialogLoadingLayout;
class TOpenDialogLoginLayout;
class TPackageDownloadCache;
class TPackageSource;
class TSavedLoginInfo;

enum TResultType
{
    rtNone,
    rtOpenOffline,
    rtOpenOnline
};

class TOpenForm : public QDialog
{
public:
    // Where the dialog talks to and keeps its files; empty values take the
    // installation's, the model's download cache (it lasts the run) and the
    // per-user folder's.
    struct TOptions
    {
        QString ServiceBaseUrl;
        QString DownloadCacheDir;
        QString SavedLoginFileName;
        // Picks a package file for "Browse" (a file dialog unless given).
        std::function<QString(QWidget* Parent)> BrowseForFile;
        // Runs the open check's job on a worker under a cancellation token
        // (the background pool and its token unless given); the job hands
        // its results to the main thread itself, and stops at its next
        // progress once the token is cancelled (the program quits).
        std::function<void(trv::TBackgroundJob Job)> RunOpenCheck;
    };

    TOpenForm(QWidget* Owner, TAppController* Controller);
    TOpenForm(QWidget* Owner, TAppController* Controller, const TOptions& Options);
    ~TOpenForm() override;

    TResultType ResultType() const { return FResultType; }
    const QString& FileName() const { return FFileName; }
    // The source the dialog opened and checked for FileName (taken once),
    // or why it could not be opened.
    std::unique_ptr<TPackageSource> TakeOpenedSource();
    std::exception_ptr OpenError() const { return FOpenError; }

    // The pages and bars, for tests and the end-to-end run.
    TOpenDialogLoginLayout* LoginLayout() const { return FLoginLayout; }
    TOpenDialogLoadingLayout* LoadingLayout() const { return FLoadingLayout; }
    TOpenDialogForecastBrowserLayout* ForecastBrowserLayout() const { return FForecastBrowserLayout; }
    TDialogButtonBarLayout* DialogButtons() const { return FDialogButtons; }
    TDialogTitlebarLayout* Titlebar() const { return FTitlebar; }

    void Login();
    // Picks a package file and opens it checked. While the file dialog is
    // open, a check that ends keeps its result: a new pick stops it and
    // opens the package picked, no pick lets its result close the dialog.
    // A pick also takes the place of a forecast asked for in the list whose
    // requests are still running: they open nothing, a base-data request
    // stops, but a package download that runs goes into the cache when it
    // ends, even after the dialog has closed, so the next Open of that
    // forecast takes it there (or, still running, shows it and waits for it).
    void Browse();
    void Cancel();
    // Every way of closing without a package (Cancel, Escape, the window's
    // close button, Alt+F4) ends here: the running check is cancelled, a
    // result already waiting for the main thread is dropped, and the running
    // requests stop, their connections closed. A new Open of a forecast whose
    // download still ends waits for it before downloading it again.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    enum TPage
    {
        pgLogin,
        pgLoading,
        pgBrowser
    };
    void ShowPage(TPage Page);
    void FormShow();
    void Layout();
    void ShowLoading(const QString& MainMessage, const QString& Status);
    // Forgets the signed-in user, here and in the kept service state.
    void ClearServiceState();

    void LoginSuccess(std::unique_ptr<sk::TUserInfo> UserInfo, sk::TLoginStatus Status);
    void ListingSuccess(std::unique_ptr<sk::TListing> Listing, sk::TListingStatus Status);
    void ServiceError(const QString& Error);
    void OpenForecast(const sk::TCountryListing* Country, const sk::TForecastListing* Forecast);
    void BaseDataInfoSuccess(std::unique_ptr<sk::TBaseDataInfo> Info, sk::TBaseDataInfoStatus Status);
    void DownloadBasePkgSuccess(const trv::TByteArray& Data);
    void GetForecast();
    void DownloadForecastSuccess(const trv::TByteArray& Data, sk::TDownloadUrlStatus Status);
    // Opens and checks the package on a worker, then closes with the file.
    void OpenChecked(const QString& FileName, TResultType ResultType);
    void CloseWithFile(const QString& FileName, TResultType ResultType);
    // A downloaded package the check refused would open from the cache at
    // every later Open: it goes, and the next Open downloads it afresh.
    void DropRefusedDownload(const QString& FileName);
    // A forecast from the list that came but cannot be kept or opened (a
    // full disk, a package the check refuses): the dialog goes back to the
    // list and tells why, so the user can free space and open it again. A
    // package picked with Browse still closes the dialog with its error.
    void ReturnToList(const QString& Reason);
    sk::TServiceProgressEvent ProgressHandler();
    // Guarded, and dropped once a Browse pick takes the current forecast
    // request's place or the dialog closes.
    template <typename F> auto ForCurrentForecast(F Fn);
    // Ends what the current Open from the list runs: its base-data request
    // stops; its package download stops too, or goes on into the cache when
    // LeaveDownload (a Browse pick took its place).
    void DropForecast(bool LeaveDownload);
    QString UserLevel() const;

    // Callbacks hold this weakly: a reply after the dialog is gone does
    // nothing.
    template <typename F> auto Guarded(F Fn);

    TDialogTitlebarLayout* FTitlebar = nullptr;
    TDialogButtonBarLayout* FDialogButtons = nullptr;
    TAppController* FController;
    QString FFileName;
    TResultType FResultType = rtNone;
    std::unique_ptr<sk::TSKViewerService> FService;
    std::shared_ptr<const TPackageDownloadCache> FDownloadCache;
    QString FDownloadCountryCode;
    // The country as the listing names it, for the user's words.
    QString FDownloadCountryName;
    QString FDownloadForecastID;
    std::unique_ptr<TSavedLoginInfo> FSavedLoginInfo;
    std::unique_ptr<sk::TUserInfo> FUserInfo;
    std::unique_ptr<sk::TListing> FListing;
    TOpenDialogLoginLayout* FLoginLayout = nullptr;
    TOpenDialogLoadingLayout* FLoadingLayout = nullptr;
    TOpenDialogForecastBrowserLayout* FForecastBrowserLayout = nullptr;
    TDialogKeyboardHandler* FKeyboardHandler = nullptr;
    std::function<QString(QWidget*)> FBrowseForFile;
    std::function<void(trv::TBackgroundJob)> FRunOpenCheck;
    std::unique_ptr<TPackageSource> FOpenedSource;
    std::exception_ptr FOpenError;
    // Set when the dialog goes or is cancelled: the running check stops.
    std::shared_ptr<std::atomic<bool>> FCheckCancelled;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    // Browse's file dialog is open; a check's result that comes meanwhile
    // waits in FHeldResult for the pick.
    bool FBrowsing = false;
    // The requests of one Open from the list; each Open starts afresh.
    struct TForecastRequests
    {
        // A Browse pick took the forecast's place, or the dialog closed:
        // what its requests bring does nothing here.
        bool Dropped = false;
        // The base-data request running, if any.
        sk::TServiceRequest BaseData;
        // The package download the dialog shows, if any.
        std::shared_ptr<TForecastDownload> Download;
    };
    std::shared_ptr<TForecastRequests> FForecast = std::make_shared<TForecastRequests>();
    std::function<void()> FHeldResult;
    bool FShownOnce = false;
    bool FLoginFilled = false;
};

} // namespace skv
