/*
 * Runs the Open dialog from sign-in to an opened package. The online path goes from Login through
 * the listing to OpenForecast, then base data, the download or its cached file, and OpenChecked;
 * Browse joins at OpenChecked with a local file. OpenChecked opens the package on a worker and
 * closes the dialog with the source ready for TakeOpenedSource. Replies may come after the user
 * has moved on, so three marks are tested first: FAlive for the dialog, Dropped for the chosen
 * forecast and FCheckCancelled for the running check. Widgets are touched on the main thread only.
 */
#include "skvOpenForm.h"

#include "skvAppButton.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvBasePkg.h"
#include "skvBasePkgLocalStore.h"
#include "skvDialogLayouts.h"
#include "skvForecastDownload.h"
#include "skvInstallSettings.h"
#include "skvLogger.h"
#include "skvOpenDialogLayouts.h"
#include "skvPackageDownloadCache.h"
#include "skvPackageSource.h"
#include "skvSavedLoginInfo.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvBackgroundPool.h"
#include "trvBrowseFileDialogs.h"
#include "trvMainThread.h"
#include "trvMessageBox.h"
#include "trvSysUtils.h"
#include "trvWindowUtils.h"
#include "trwPaintHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>
#include <zip.h>

namespace skv {

// Wraps a handler so that it does nothing once the dialog is gone and its exceptions end in
// GuardHandler. The wrapper holds FAlive weakly, so a waiting request does not keep the mark
// alive. It must run on the thread that destroys the dialog: on another one the dialog could go
// between the test and the call.
template <typename F> auto TOpenForm::Guarded(F Fn)
{
    std::weak_ptr<bool> alive = FAlive;
    return [alive, this, Fn = std::move(Fn)](auto&&... Args) mutable {
        if (alive.expired())
            return;
        trv::GuardHandler(this, [&] { Fn(std::forward<decltype(Args)>(Args)...); });
    };
}

// Ties the handler to the forecast that is current when the wrapper is made, not when it runs. If
// A is picked and then B, a late reply for A finds A's own Dropped set and is ignored, although
// FForecast now stands for B. FForecast must therefore be replaced before the new requests are
// made.
template <typename F> auto TOpenForm::ForCurrentForecast(F Fn)
{
    return Guarded([forecast = FForecast, Fn = std::move(Fn)](auto&&... Args) mutable {
        if (!forecast->Dropped)
            Fn(std::forward<decltype(Args)>(Args)...);
    });
}

// Ends what still runs for the current forecast. LeaveDownload is true just for a Browse pick,
// which lets a running download finish into the cache; the other callers abandon it.
void TOpenForm::DropForecast(bool LeaveDownload)
{
    const std::shared_ptr<TForecastRequests> forecast = FForecast;
    // Marked before anything is abandoned, so that a handler which runs as a result already finds
    // its forecast dropped.
    forecast->Dropped = true;
    if (forecast->BaseData)
        forecast->BaseData->Abandon();
    // Emptied as it is taken, so a second call finds no download. That matters after a Browse
    // pick: the download was left to the cache, and a later reject or the destructor must not
    // abandon it after all.
    if (const std::shared_ptr<TForecastDownload> download = std::exchange(forecast->Download, nullptr)) {
        if (LeaveDownload)
            download->LeaveToCache();
        else
            download->Abandon();
    }
}

TOpenForm::TOpenForm(QWidget* Owner, TAppController* Controller) : TOpenForm(Owner, Controller, TOptions()) {}

TOpenForm::TOpenForm(QWidget* Owner, TAppController* Controller, const TOptions& Options)
    : QDialog(Owner), FController(Controller)
{
    // Tested before the first use: the theme, the service and the pages are all reached through
    // the controller.
    if (!Controller)
        throw trv::EArgumentNilException("Controller");
    setWindowTitle("Open");
    resize(637, 536);
    // A smaller screen gets a smaller window, its frame on the screen.
    trv::FitToScreen(*this);
    QFont f("Tahoma");
    f.setPixelSize(11);
    Controller->Theme()->ApplyFontName(f);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, trw::VclToQColor(Controller->Theme()->DocBackground));
    setPalette(pal);
    setAutoFillBackground(true);

    const TInstallSettings& install = TAppConfig::InstallSettings();
    // Each option left empty falls back to the installation's own setting, here and for the cache
    // below, so a caller sets just what it wants to differ.
    FService = std::make_unique<sk::TSKViewerService>(
        Options.ServiceBaseUrl.isEmpty() ? install.ServiceBaseUrl() : Options.ServiceBaseUrl);
    // The model's cache lasts the run, in a temporary folder when the
    // per-user folder cannot be written.
    FDownloadCache = Options.DownloadCacheDir.isEmpty()
                         ? Controller->ViewModel().DownloadCache()
                         : std::make_shared<TPackageDownloadCache>(Options.DownloadCacheDir);
    FSavedLoginInfo = std::make_unique<TSavedLoginInfo>(install.SignInKey(), Options.SavedLoginFileName);
    FBrowseForFile = Options.BrowseForFile;
    FRunOpenCheck = Options.RunOpenCheck;
    // Escape means Cancel on all pages and is set once. What Return does depends on the page, so
    // ShowPage sets that.
    FKeyboardHandler = new TDialogKeyboardHandler();
    FKeyboardHandler->Init(this);
    FKeyboardHandler->OnEscape = [this](void*) { Cancel(); };

    FTitlebar = new TDialogTitlebarLayout(this, Controller);
    FTitlebar->SetTitleText("Open Forecast");
    FDialogButtons = new TDialogButtonBarLayout(this, Controller);
    FDialogButtons->AddLeftButton("Browse", [this](void*) { Browse(); });
    FDialogButtons->AddRightButton("Cancel", [this](void*) { Cancel(); });

    FLoginLayout = new TOpenDialogLoginLayout(this, Controller);
    FLoginLayout->SetOnLoginClick([this](void*) { Login(); });
    FLoadingLayout = new TOpenDialogLoadingLayout(this, Controller);
    FForecastBrowserLayout = new TOpenDialogForecastBrowserLayout(this, Controller);
    // The pointers lead into FListing. OpenForecast copies what it needs from them before it
    // starts a request.
    FForecastBrowserLayout->OnOpenForecast = [this](void*, const sk::TCountryListing* Country,
                                                    const sk::TForecastListing* Forecast) {
        OpenForecast(Country, Forecast);
    };
    // All pages start hidden; FormShow picks the first one once the dialog is shown.
    FLoginLayout->hide();
    FLoadingLayout->hide();
    FForecastBrowserLayout->hide();
    Layout();
}

TOpenForm::~TOpenForm()
{
    // The requests are stopped and the check is told to end before the mark expires. A worker
    // still inside the check sees the flag at its next progress step.
    DropForecast(false);
    if (FCheckCancelled)
        *FCheckCancelled = true;
    *FAlive = false;
    // Letting go of the only strong pointer is what makes expired() true in the waiting handlers.
    // Nobody else may keep a strong copy, or those handlers would run on a freed dialog.
    FAlive.reset();
}

void TOpenForm::keyPressEvent(QKeyEvent* Event)
{
    // Escape and Return act on release (the keyboard handler), not here.
    if (IsDialogHandlerKey(Event)) {
        // Accepted without acting. Passed on, the press would reach QDialog, which rejects on
        // Escape and clicks a default button on Return by itself, and the key would then act a
        // second time on release.
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TOpenForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    trv::GuardHandler(this, [&] { Layout(); });
}

void TOpenForm::Layout()
{
    // A resize can arrive while the constructor is still making the parts. The browser page is
    // made last, so once it is there the others are too.
    if (!FTitlebar || !FForecastBrowserLayout)
        return;
    const int w = width(), h = height();
    FTitlebar->setGeometry(0, 0, w, FTitlebar->height());
    FDialogButtons->setGeometry(0, h - FDialogButtons->height() - 1, w, FDialogButtons->height());
    const int top = FTitlebar->geometry().bottom() + 1 + 16;
    const int bottom = FDialogButtons->y() - 16;
    for (TAppComponent* page : std::initializer_list<TAppComponent*>{FLoginLayout, FLoadingLayout}) {
        // A dialog 637 wide gives pages of 637 - 101 = 536, with 50 pixels free on the left and 51
        // on the right. The width has to be set before UpdateSize, which works out the height for
        // it.
        page->resize(w - 51 - 50, page->height());
        page->UpdateSize();
        int y = trw::RoundToInt(h / 2.0 - page->height() / 2.0);
        // Centred in the dialog, then kept between the title bar and the buttons. When the page
        // does not fit, the top wins: with top 50, bottom 480 and a page 450 high, bottom - 450 =
        // 30 is raised to 50.
        y = std::max(top, std::min(y, bottom - page->height()));
        page->move(50, y);
    }
    FForecastBrowserLayout->setGeometry(16, top, w - 17 - 16, bottom - top);
}

// Shows one page, hides the other two and gives Return that page's meaning.
void TOpenForm::ShowPage(TPage Page)
{
    FLoginLayout->setVisible(Page == pgLogin);
    FLoadingLayout->setVisible(Page == pgLoading);
    FForecastBrowserLayout->setVisible(Page == pgBrowser);
    // Cleared first, so that Return does nothing on the progress page and cannot start a second
    // sign-in or download while one runs.
    FKeyboardHandler->OnReturn = nullptr;
    if (Page == pgLogin) {
        // Filled once: a user name typed before a failed sign-in stays.
        if (!FLoginFilled) {
            FLoginFilled = true;
            FSavedLoginInfo->Load();
            // The box is ticked when a sign-in was saved. LoginSuccess saves or deletes by this
            // box, so a saved sign-in survives until the user unticks it.
            FLoginLayout->SetSaveData(FSavedLoginInfo->Exists());
            if (FSavedLoginInfo->Username() != FLoginLayout->UserName())
                FLoginLayout->UserNameEdit()->setFocus();
            FLoginLayout->SetUserName(FSavedLoginInfo->Username());
            FLoginLayout->SetPassword(FSavedLoginInfo->Password());
        }
        FKeyboardHandler->OnReturn = [this](void*) { Login(); };
    } else if (Page == pgBrowser) {
        FKeyboardHandler->OnReturn = [this](void*) { FForecastBrowserLayout->OpenButton_OnClick(); };
    }
}

void TOpenForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Show events come again when a hidden dialog reappears; a second FormShow would throw away
    // the page the user is on.
    if (FShownOnce)
        return;
    FShownOnce = true;
    trv::GuardHandler(this, [&] { FormShow(); });
}

// Picks up where the last dialog of this run left off. With no user the sign-in page stays; with a
// user and a listing the browser opens without a request; with a user alone the listing is
// fetched.
void TOpenForm::FormShow()
{
    // Needed even when the session is resumed. It fills the sign-in page from the saved sign-in,
    // and LoginSuccess reads that page's check box; an unfilled page would make it delete what was
    // saved.
    ShowPage(pgLogin);
    sk::TSKViewerServiceState& state = FController->ViewModel().ServiceState();
    if (!state.UserInfo())
        return;
    if (state.Listing()) {
        // Copies, because ListingSuccess replaces the state's own objects. The user must be in
        // place before that call, which reads *FUserInfo.
        FUserInfo = std::make_unique<sk::TUserInfo>(*state.UserInfo());
        ListingSuccess(std::make_unique<sk::TListing>(*state.Listing()), sk::lsamOK);
        return;
    }
    LoginSuccess(std::make_unique<sk::TUserInfo>(*state.UserInfo()), sk::lamOK);
}

// Restarts the bar at zero with the slow count on. No maximum is set: the bar keeps the last one
// until ShowProgress brings the real total.
void TOpenForm::ShowLoading(const QString& MainMessage, const QString& Status)
{
    ShowPage(pgLoading);
    FLoadingLayout->SetMainMessage(MainMessage);
    FLoadingLayout->SetProgressPos(0);
    FLoadingLayout->StartSlowCount();
    FLoadingLayout->SetStatusMessage(Status);
}

void TOpenForm::Login()
{
    ShowPage(pgLoading);
    // At one step each 250 ms, 300 steps fill the bar in 75 seconds. The number is only a pace for
    // the wait, not a time limit.
    FLoadingLayout->SetProgressMax(300);
    FLoadingLayout->SetProgressPos(0);
    FLoadingLayout->StartSlowCount();
    FLoadingLayout->SetMainMessage("Logging in, please wait");
    FLoadingLayout->SetStatusMessage("Connecting");
    FService->Login(FLoginLayout->UserName(), FLoginLayout->Password(),
                    Guarded([this](std::unique_ptr<sk::TUserInfo> U, sk::TLoginStatus S) {
                        LoginSuccess(std::move(U), S);
                    }),
                    Guarded([this](const QString& E) { ServiceError(E); }));
}

// Takes the reply to a sign-in, or the user that FormShow resumes with. Any status but lamOK tells
// the user why and goes back to the sign-in page, where the fields keep what was typed.
void TOpenForm::LoginSuccess(std::unique_ptr<sk::TUserInfo> UserInfo, sk::TLoginStatus Status)
{
    if (Status != sk::lamOK) {
        switch (Status) {
        case sk::lamInvalidUsernamePassword:
            trv::TMsgBox::Error("Invalid username or password.", "Login");
            break;
        case sk::lamNoAccess:
            trv::TMsgBox::Error("Your account subscription does not permit access to maps.", "Subscription");
            break;
        default:
            trv::TMsgBox::Error("Login error.", "Login");
            break;
        }
        ShowPage(pgLogin);
        return;
    }
    FUserInfo = std::move(UserInfo);
    if (FLoginLayout->SaveData()) {
        FSavedLoginInfo->SetUsername(FLoginLayout->UserName());
        FSavedLoginInfo->SetPassword(FLoginLayout->Password());
        try {
            FSavedLoginInfo->Save();
        } catch (const std::exception& E) {
            // A per-user folder that cannot be written: the user is signed
            // in all the same, only not remembered.
            trv::TMsgBox::Error(QStringLiteral("Your sign-in could not be saved for the next time. %1")
                                    .arg(QString::fromUtf8(E.what())),
                                "Login");
        }
    } else {
        // Signing in with the box unticked also forgets what an earlier sign-in saved. A failed
        // sign-in returns above and changes nothing stored.
        FSavedLoginInfo->Delete();
    }
    FLoadingLayout->SetStatusMessage("Getting listing");
    FService->GetForecastListing(*FUserInfo,
                                 Guarded([this](std::unique_ptr<sk::TListing> L, sk::TListingStatus S) {
                                     ListingSuccess(std::move(L), S);
                                 }),
                                 Guarded([this](const QString& E) { ServiceError(E); }));
}

// Forgets the session in both places: in the view model, or the next dialog would resume with it,
// and in this dialog, where UserLevel then becomes empty.
void TOpenForm::ClearServiceState()
{
    sk::TSKViewerServiceState& state = FController->ViewModel().ServiceState();
    state.SetUserInfo(nullptr);
    state.SetListing(nullptr);
    FUserInfo.reset();
}

// Ends both the sign-in path and a resumed session. An lsamOK reply with a null or empty listing
// does not count as success: it passes the first test by and gets the "no forecast items" message
// in the switch.
void TOpenForm::ListingSuccess(std::unique_ptr<sk::TListing> Listing, sk::TListingStatus Status)
{
    if (Status == sk::lsamOK && Listing && Listing->Count() > 0) {
        FLoadingLayout->StopSlowCount();
        FListing = std::move(Listing);
        // The page keeps a plain pointer to FListing, so it has to be told at once when the
        // listing changes; the move above has just freed the one it showed before.
        FForecastBrowserLayout->Populate(FListing.get());
        ShowPage(pgBrowser);
        sk::TSKViewerServiceState& state = FController->ViewModel().ServiceState();
        // The view model gets copies, which outlive this dialog and let the next one go straight
        // to the list.
        state.SetUserInfo(std::make_unique<sk::TUserInfo>(*FUserInfo));
        state.SetListing(std::make_unique<sk::TListing>(*FListing));
        return;
    }
    switch (Status) {
    case sk::lsamOK:
        trv::TMsgBox::Error(
            "No forecast items were found to be available for your subscription. Please contact "
            "Skyrandel support.",
            "Error");
        break;
    case sk::lsamAccessError:
        trv::TMsgBox::Error("No forecasts were found for your account.", "Account");
        // The account, token and user errors clear the session, since the next dialog would only
        // run into the same refusal. The other outcomes leave it stored.
        ClearServiceState();
        break;
    case sk::lsamTokenError:
        trv::TMsgBox::Error("There was a problem with your login session.", "Session");
        ClearServiceState();
        break;
    case sk::lsamUserError:
        trv::TMsgBox::Error("There was a problem checking your user account.", "User account");
        ClearServiceState();
        break;
    default:
        trv::TMsgBox::Error("There was an error.", "Error");
        break;
    }
    FLoadingLayout->StopSlowCount();
    ShowPage(pgLogin);
}

// The shared end of requests that failed without a status: sign-in, listing, base data and
// forecast alike return to the sign-in page. The stored session is not cleared here.
void TOpenForm::ServiceError(const QString& Error)
{
    FLoadingLayout->StopSlowCount();
    trv::TMsgBox::Error(Error, "Error");
    ShowPage(pgLogin);
}

void TOpenForm::OpenForecast(const sk::TCountryListing* Country, const sk::TForecastListing* Forecast)
{
    if (!Country)
        throw trv::EArgumentNilException("Country");
    if (!Forecast)
        throw trv::EArgumentNilException("Forecast");
    // Copied now, because the steps that follow run from later replies and must not depend on the
    // listing's items. A country without a name goes by its code in the messages.
    FDownloadCountryCode = Country->CountryCode();
    FDownloadCountryName = Country->Name().isEmpty() ? Country->CountryCode() : Country->Name();
    FDownloadForecastID = Forecast->ForecastID();
    // The old forecast is dropped while FForecast still points to it; only then does the new one
    // take its place, so the handlers made below belong to the new one.
    DropForecast(false);
    FForecast = std::make_shared<TForecastRequests>();
    ShowLoading("Checking local data", "Please wait");
    // The request is kept so that DropForecast can abandon it. The download of the base data later
    // takes the same place, as the two never run together for one forecast.
    FForecast->BaseData = FService->GetBaseDataInfo(
        FDownloadCountryCode,
        ForCurrentForecast([this](std::unique_ptr<sk::TBaseDataInfo> I, sk::TBaseDataInfoStatus S) {
            BaseDataInfoSuccess(std::move(I), S);
        }),
        ForCurrentForecast([this](const QString& E) { ServiceError(E); }));
}

// Decides whether the country's base data must be fetched before the forecast. Errors return to
// the list, so another country can be picked without signing in again.
void TOpenForm::BaseDataInfoSuccess(std::unique_ptr<sk::TBaseDataInfo> Info, sk::TBaseDataInfoStatus Status)
{
    if (Status == sk::bdiNotFound) {
        trv::TMsgBox::Error("Base data could not be found for the specified country/area.", "Error");
        ShowPage(pgBrowser);
        return;
    }
    // "OK" without the information is a faulty reply, not a missing country.
    if (Status != sk::bdiOK || !Info) {
        trv::TMsgBox::Error("An error occurred while downloading base data information.", "Error");
        ShowPage(pgBrowser);
        return;
    }
    const sk::TBasePkgLocalStore& store = FController->ViewModel().BasePkgLocalStore();
    bool update = !store.HasData(FDownloadCountryCode);
    if (!update) {
        try {
            // Only an older version is replaced: stored 3 against an offered 4 is updated, while 4
            // against 4, or 5 against 4, goes straight on to the forecast.
            update = store.GetInfo(FDownloadCountryCode)->Version < Info->Version();
        } catch (const std::exception&) {
            // Stored information that cannot be read counts as missing.
            update = true;
        }
    }
    if (!update) {
        GetForecast();
        return;
    }
    ShowLoading("Updating base data", "Please wait");
    FForecast->BaseData = FService->DownloadBaseData(
        Info->DownloadLink(),
        ForCurrentForecast([this](const trv::TByteArray& Data) { DownloadBasePkgSuccess(Data); }),
        ForCurrentForecast([this](const QString& E) { ServiceError(E); }), ProgressHandler());
}

namespace {

// The words for an update of the country's base data that failed for Why.
QString BaseDataNotStoredText(const sk::TBasePkgLocalStore& Store, const QString& CountryCode,
                              const QString& CountryName, const QString& Why)
{
    // A failed update leaves the stored data as they were: the user hears
    // that they are still there, not that they are missing.
    bool stored = false;
    try {
        // Having files is not enough: the information must be readable too, or the message would
        // promise data that cannot be used.
        stored = Store.HasData(CountryCode) && Store.GetInfo(CountryCode) != nullptr;
    } catch (const std::exception&) {
        stored = false;
    }
    return (stored ? QStringLiteral("The base data of %1 could not be updated; the earlier base data on this "
                                    "computer stay in use. %2")
                   : QStringLiteral("The base data of %1 could not be stored on this computer. %2"))
        .arg(CountryName, Why);
}

} // namespace

// Unpacks the downloaded base data from memory into the store. A failure is logged and told to the
// user but does not end the open: the forecast is fetched in either case.
void TOpenForm::DownloadBasePkgSuccess(const trv::TByteArray& Data)
{
    try {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer. It reads from Data directly, so Data must
        // stay unchanged until the archive is closed.
        zip_source_t* source = zip_source_buffer_create(Data.data(), Data.size(), 0, &error);
        if (!source)
            throw trv::Exception(QString::fromUtf8(zip_error_strerror(&error)));
        zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!zip) {
            // Only a failed open leaves the source to the caller; once the archive is open it owns
            // the source, and freeing it here as well would free it twice.
            zip_source_free(source);
            const QString why = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw trv::Exception("Not a zip archive: " + why);
        }
        struct TCloser
        {
            zip_t* Zip;
            // Closes without writing anything back and frees the source with the archive. As a
            // destructor it also runs when AddData raises.
            ~TCloser() { zip_discard(Zip); }
        } closer{zip};
        FController->ViewModel().BasePkgLocalStore().AddData(FDownloadCountryCode, zip);
    } catch (const std::exception& E) {
        TLogger::Instance().LogError(
            QStringLiteral(
                "Error in TOpenForm.DownloadBasePkgSuccess - Error installing updated Base Data Package: %1")
                .arg(QString::fromUtf8(E.what())));
        trv::TMsgBox::Error(BaseDataNotStoredText(FController->ViewModel().BasePkgLocalStore(),
                                                  FDownloadCountryCode, FDownloadCountryName,
                                                  trv::MessageWithCauses(E)),
                            QStringLiteral("Base data"));
    }
    GetForecast();
}

// The user's level is part of the cache key beside country and forecast, so a package fetched
// under one level is not found under another. It is empty without a signed-in user.
QString TOpenForm::UserLevel() const
{
    return FUserInfo ? FUserInfo->Level() : QString();
}

// Gets the package by the cheapest way there is: the cached file, else a download that already
// runs for the same file, else a new one. It may run again for the same forecast, so it starts
// from the cache each time.
void TOpenForm::GetForecast()
{
    if (FDownloadCache->Exists(FDownloadCountryCode, FDownloadForecastID, UserLevel())) {
        OpenChecked(FDownloadCache->GetFileName(FDownloadCountryCode, FDownloadForecastID, UserLevel()),
                    rtOpenOnline);
        return;
    }
    ShowLoading("Downloading forecast", "Please wait");
    // Copies, because the keep routine below can run after the dialog is gone and may not read its
    // members.
    const QString country = FDownloadCountryCode, forecast = FDownloadForecastID, level = UserLevel();
    const QString file = FDownloadCache->GetFileName(country, forecast, level);
    // The cache file's name identifies the download, so two dialogs that want the same package
    // share one transfer.
    std::shared_ptr<TForecastDownload> download = TForecastDownload::Running(file);
    if (download && download->Over()) {
        // A download of this package that a closed dialog abandoned, or
        // whose outcome was told, is still ending: this one starts (or finds
        // the package in the cache) once that one's connection is closed,
        // never beside it.
        download->WhenEnded(ForCurrentForecast([this] { GetForecast(); }));
        return;
    }
    if (!download) {
        // What keeps the package is held here, not in the dialog: once a
        // Browse pick has taken the forecast's place the dialog may close, and
        // be freed, before the download ends, and the package still goes
        // into the cache.
        const std::shared_ptr<const TPackageDownloadCache> cache = FDownloadCache;
        auto keep = [cache, country, forecast, level](const trv::TByteArray& Data) {
            try {
                cache->Save(country, forecast, level, Data);
            } catch (const std::exception& E) {
                TLogger::Instance().LogError(
                    QStringLiteral(
                        "The forecast downloaded while another package was opened cannot be kept: %1")
                        .arg(QString::fromUtf8(E.what())));
            }
        };
        download = TForecastDownload::Start(
            file,
            [&](sk::TDownloadDataEvent OnSuccess, sk::TServiceErrorEvent OnError,
                sk::TServiceProgressEvent OnProgress) {
                return FService->DownloadForecast(*FUserInfo, country, forecast, std::move(OnSuccess),
                                                  std::move(OnError), std::move(OnProgress));
            },
            std::move(keep));
    }
    // A download a Browse pick left running is shown here now, and is this
    // dialog's to cancel.
    FForecast->Download = download;
    download->Show(
        {ForCurrentForecast([this](const trv::TByteArray& Data, sk::TDownloadUrlStatus S) {
             DownloadForecastSuccess(Data, S);
         }),
         ForCurrentForecast([this](const QString& E) { ServiceError(E); }),
         ForCurrentForecast([this](int64_t Pos, int64_t Max) { FLoadingLayout->ShowProgress(Pos, Max); })});
}

// Puts the package into the cache and opens it from there, since OpenChecked works on a file name.
// Other statuses are explained to the user, then lead to the sign-in page or back to the list.
void TOpenForm::DownloadForecastSuccess(const trv::TByteArray& Data, sk::TDownloadUrlStatus Status)
{
    if (Status == sk::dumOK) {
        QString file;
        try {
            file = FDownloadCache->Save(FDownloadCountryCode, FDownloadForecastID, UserLevel(), Data);
        } catch (const std::exception& E) {
            ReturnToList(QStringLiteral("The forecast \"%1\" was downloaded, but it cannot be kept in the "
                                        "download cache. %2")
                             .arg(FDownloadForecastID, trv::MessageWithCauses(E)));
            return;
        }
        OpenChecked(file, rtOpenOnline);
        return;
    }
    // Set for the access, token and user errors, which a new sign-in may cure. The rest concern
    // the one forecast, so the session is kept and the list shown again.
    bool signIn = false;
    switch (Status) {
    case sk::dumAccessError:
        trv::TMsgBox::Error("No forecasts were found for your account.", "Account");
        signIn = true;
        break;
    case sk::dumTokenError:
        trv::TMsgBox::Error("There was a problem with your login session.", "Session");
        signIn = true;
        break;
    case sk::dumUserError:
        trv::TMsgBox::Error("There was a problem checking your user account.", "User account");
        signIn = true;
        break;
    case sk::dumForecastNotFound:
        trv::TMsgBox::Error("Forecast meta-data was not found on the server.", "Forecast");
        break;
    case sk::dumForecastBlobNotFound:
        trv::TMsgBox::Error("Forecast data was not found on the server.", "Forecast");
        break;
    case sk::dumUrlError:
        trv::TMsgBox::Error("Error requesting download information.", "Forecast");
        break;
    default:
        trv::TMsgBox::Error("There was an error", "Error");
        break;
    }
    FLoadingLayout->StopSlowCount();
    if (signIn) {
        // The session is of no more use: sign in again.
        ClearServiceState();
        ShowPage(pgLogin);
    } else {
        ShowPage(pgBrowser);
    }
}

sk::TServiceProgressEvent TOpenForm::ProgressHandler()
{
    // Taken on the main thread while the dialog surely exists; the worker only passes these copies
    // along. The page pointer is used after the test of alive, as the page goes with the dialog.
    std::weak_ptr<bool> alive = FAlive;
    TOpenDialogLoadingLayout* page = FLoadingLayout;
    // The bar is the picked package's check's once a pick took the
    // forecast's place.
    const std::shared_ptr<const TForecastRequests> forecast = FForecast;
    // Runs on the request's worker: only hands the numbers to the main thread,
    // through the queue the request's outcome comes by, so that no step of
    // this transfer reaches the bar after the outcome has moved on to the
    // next one.
    return [alive, page, forecast](int64_t Pos, int64_t Max) {
        trv::QueueToMainThread([alive, page, forecast, Pos, Max] {
            // Tested when the queued call runs and not when it is queued: the dialog can close, or
            // another forecast be picked, in between.
            if (alive.expired() || forecast->Dropped)
                return;
            page->ShowProgress(Pos, Max);
        });
    };
}

namespace {

// Thrown from the check's progress once the dialog has closed or gone, or
// the program quits: it ends the check, and no one hears of it.
struct TOpenCheckCancelled
{
};

} // namespace

// Opens the package on a worker and closes the dialog with the result. An online package that
// fails is dropped from the cache and the list comes back; a browsed file closes the dialog even
// on failure, with FOpenError set and no source.
void TOpenForm::OpenChecked(const QString& FileName, TResultType ResultType)
{
    // The bar keeps what came before (a download) until the check's own
    // progress arrives.
    ShowPage(pgLoading);
    FLoadingLayout->StopSlowCount();
    FLoadingLayout->SetMainMessage("Opening forecast");
    FLoadingLayout->SetStatusMessage("Checking the package");
    // Each check has a flag of its own. Setting the old one stops the check before this at its
    // next progress step and silences what it has already queued, while the new check starts with
    // a fresh false.
    if (FCheckCancelled)
        *FCheckCancelled = true;
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    FCheckCancelled = cancelled;
    const std::weak_ptr<bool> alive = FAlive;
    // Read here because the worker must not touch the controller; the path is all it needs to
    // build its store.
    const QString storePath = FController->ViewModel().BasePkgLocalStore().Path();
    const QString forecastID = FDownloadForecastID;
    // The worker opens a source of its own from the file name, with a store
    // object of its own (the controller may go first); the main thread sees
    // the source only once it is handed over whole.
    auto job = [this, alive, cancelled, storePath, FileName, forecastID,
                ResultType](const std::shared_ptr<trv::ICancellationToken>& Token) {
        // The shared holder is there because a std::function has to be copyable: the source itself
        // can only be moved, yet it travels inside lambdas that are copied, such as the held
        // result.
        auto opened = std::make_shared<std::unique_ptr<TPackageSource>>(std::make_unique<TPackageSource>());
        std::exception_ptr error;
        try {
            const sk::TBasePkgLocalStore store(storePath);
            (*opened)->Open(FileName, &store, [&](int64_t Done, int64_t Total) {
                // The dialog closed, or the program quits (the pool's token).
                if (*cancelled || trv::IsCancelled(Token))
                    throw TOpenCheckCancelled();
                trv::QueueToMainThread([this, alive, cancelled, Done, Total] {
                    if (alive.expired() || *cancelled)
                        return;
                    FLoadingLayout->ShowProgress(Done, Total);
                });
            });
        } catch (const TOpenCheckCancelled&) {
            // Returns without queueing anything, so a cancelled check ends in silence, neither as
            // a success nor as an error.
            return;
        } catch (...) {
            // The exception is carried to the main thread, where the messages are shown. The
            // source is let go at once, so a failed open hands over a null source and never a
            // half-read one.
            error = std::current_exception();
            opened->reset();
        }
        if (trv::IsCancelled(Token))
            return;
        trv::QueueToMainThread([this, alive, cancelled, opened, error, FileName, ResultType, forecastID] {
            const auto finish = [this, alive, cancelled, opened, error, FileName, ResultType, forecastID] {
                // Tested again although the worker tested too: a held result can run long after it
                // was made, when another pick has cancelled its check.
                if (alive.expired() || *cancelled)
                    return;
                if (error && ResultType == rtOpenOnline) {
                    // Without this the cache would go on offering the same refused file; once it
                    // is removed, opening the forecast again downloads it afresh.
                    DropRefusedDownload(FileName);
                    QString why = QStringLiteral("unknown error");
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& E) {
                        // The package's errors quote their cause already.
                        why = (QStringList{trv::ExceptionMessage(E)} + trv::UntoldCauses(E))
                                  .join(QLatin1Char('\n'));
                    } catch (...) {
                    }
                    ReturnToList(
                        QStringLiteral("The forecast \"%1\" cannot be opened. %2").arg(forecastID, why));
                    return;
                }
                // Both are set before the dialog closes, for the caller to read afterwards. They
                // exclude each other: with an error the source is null.
                FOpenedSource = std::move(*opened);
                FOpenError = error;
                CloseWithFile(FileName, ResultType);
            };
            // Closing now would close the dialog behind Browse's file dialog
            // and lose what the user picks there: the pick decides.
            if (FBrowsing && !alive.expired())
                FHeldResult = finish;
            else
                finish();
        });
    };
    // The option takes the job in place of the background pool and decides itself when the job
    // runs and with which token.
    if (FRunOpenCheck)
        FRunOpenCheck(std::move(job));
    else
        trv::RunInBackground(QStringLiteral("package open check"), std::move(job));
}

// Shared end for an online forecast that cannot be kept or opened. The list is shown before the
// message, so the user finds it behind the box and can pick again.
void TOpenForm::ReturnToList(const QString& Reason)
{
    FLoadingLayout->StopSlowCount();
    ShowPage(pgBrowser);
    TLogger::Instance().LogError(Reason);
    trv::TMsgBox::Error(Reason, "Forecast");
}

void TOpenForm::DropRefusedDownload(const QString& FileName)
{
    try {
        FDownloadCache->Remove(FileName);
    } catch (const std::exception& E) {
        // Only logged: the user is about to hear why the package was refused, and a file left
        // behind does not change that.
        TLogger::Instance().LogError(QStringLiteral("The refused package stays in the download cache: %1")
                                         .arg(QString::fromUtf8(E.what())));
    }
}

// Hands the source over to the caller, so a second call gives null, as does a call after a failed
// or cancelled open.
std::unique_ptr<TPackageSource> TOpenForm::TakeOpenedSource()
{
    return std::move(FOpenedSource);
}

void TOpenForm::CloseWithFile(const QString& FileName, TResultType ResultType)
{
    FLoadingLayout->StopSlowCount();
    // The results are stored before accept(), because accept ends the dialog and the caller may
    // read them from then on.
    FFileName = FileName;
    FResultType = ResultType;
    accept();
}

void TOpenForm::Browse()
{
    // The file dialog runs its own event loop, in which the Browse button or key handlers can call
    // this again; the flag keeps it to one file dialog at a time.
    if (FBrowsing)
        return;
    QString file;
    const std::weak_ptr<bool> alive = FAlive;
    {
        FBrowsing = true;
        // Clears the flag on each way out, an exception included, but only when the form still
        // exists: it can be destroyed while the file dialog is open.
        struct TBrowsingEnd
        {
            TOpenForm* Form;
            std::weak_ptr<bool> Alive;
            ~TBrowsingEnd()
            {
                if (!Alive.expired())
                    Form->FBrowsing = false;
            }
        } end{this, alive};
        if (FBrowseForFile)
            file = FBrowseForFile(this);
        else if (!trv::BrowseForFileOpen("Open Skyrandel Package file...", file,
                                         "Skyrandel Packages|*.skpkg"))
            file.clear();
    }
    if (alive.expired())
        return;
    // Emptied as it is read, so that the result can run once at most. It is held in a local
    // because running it may close the dialog.
    const std::function<void()> held = std::exchange(FHeldResult, nullptr);
    // A new pick stops the check still running and drops a result that
    // came meanwhile; without one, that result closes the dialog now.
    if (!file.isEmpty()) {
        // The forecast is dropped but its download runs on into the cache. OpenChecked then sets
        // the old check's flag, which also makes a held result worthless, so it need not be run.
        DropForecast(true);
        OpenChecked(file, rtOpenOffline);
    } else if (held)
        held();
}

void TOpenForm::Cancel()
{
    reject();
}

// The Cancel button, Escape and the window's close button all end here. The dialog object may live
// on after it closes, so the requests and the check are stopped now and not left to the
// destructor.
void TOpenForm::reject()
{
    DropForecast(false);
    if (FCheckCancelled)
        *FCheckCancelled = true;
    FLoadingLayout->StopSlowCount();
    QDialog::reject();
}

} // namespace skv
