/*
 * Builds the main window in stages, then keeps its views, title and map mode in step. FormCreate
 * runs inside the constructor: the session starts first, then the images and variable types load,
 * then come the settings, the controller and the views, and FCreated is set at its very end. A
 * start that ends early leaves FController null, which is why closeEvent, showEvent, changeEvent
 * and eventFilter test it. Troubles that do not end the start gather in FStartNotes for one box
 * after the window shows. An application-wide event filter turns a held space bar into a temporary
 * pan.
 */
#include "skvMainForm.h"

#include "skVarTypes.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvBasePkgLocalStore.h"
#include "skvForecastHost.h"
#include "skvForecastPanelLayout.h"
#include "skvGettingStarted.h"
#include "skvHResize.h"
#include "skvLogger.h"
#include "skvMainMenuDropDownLayout.h"
#include "skvMainTitlebarLayout.h"
#include "skvMapFooter.h"
#include "skvSidebarLayout.h"
#include "skvSkyrandelPackage.h"
#include "skvUserSession.h"
#include "trvAppExceptionHandler.h"
#include "trvCommandLine.h"
#include "trvExternalResources.h"
#include "trvMessageBox.h"
#include "trvProxy.h"
#include "trvWindowUtils.h"
#include "trvXml.h"
#include "trwPaintHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace skv {

const std::vector<TMainForm::TImageEntry>& TMainForm::Images()
{
    static const std::vector<TImageEntry> images = {
        {"Logo", "@../Resources/sklogo.png", false},
        {"SunLogo", "@../Resources/sklogo-sun.png", false},
        {"NoIcon", "@../Resources/no-icon.png", false},
        {"open", "@../Resources/toolbar/open.png", false},
        {"copy", "@../Resources/toolbar/copy.png", false},
        {"export", "@../Resources/toolbar/export.png", false},
        {"navsync_on", "@../Resources/toolbar/navsync_on.png", false},
        {"navsync_off", "@../Resources/toolbar/navsync_off.png", false},
        {"select_on", "@../Resources/toolbar/select_on.png", false},
        {"select_off", "@../Resources/toolbar/select_off.png", false},
        {"pan_on", "@../Resources/toolbar/pan_on.png", false},
        {"pan_off", "@../Resources/toolbar/pan_off.png", false},
        {"zoom_on", "@../Resources/toolbar/zoom_on.png", false},
        {"zoom_off", "@../Resources/toolbar/zoom_off.png", false},
        {"selection_on", "@../Resources/toolbar/selection_on.png", false},
        {"selection_off", "@../Resources/toolbar/selection_off.png", false},
        {"panel1", "@../Resources/toolbar/panel1.png", false},
        {"panel2", "@../Resources/toolbar/panel2.png", false},
        {"panel3", "@../Resources/toolbar/panel3.png", false},
        {"panel4", "@../Resources/toolbar/panel4.png", false},
        {"sidebar", "@../Resources/toolbar/sidebar.png", false},
        {"info_off", "@../Resources/toolbar/info_off.png", false},
        {"addplace_off", "@../Resources/toolbar/addplace_off.png", false},
        {"placenames_off", "@../Resources/toolbar/placenames_off.png", false},
        {"info_on", "@../Resources/toolbar/info_on.png", false},
        {"addplace_on", "@../Resources/toolbar/addplace_on.png", false},
        {"placenames_on", "@../Resources/toolbar/placenames_on.png", false},
        {"pins_off", "@../Resources/toolbar/pins_off.png", false},
        {"pins_on", "@../Resources/toolbar/pins_on.png", false},
        {"back", "@../Resources/toolbar/back.png", false},
        {"next", "@../Resources/toolbar/next.png", false},
        {"add", "@../Resources/toolbar/add.png", false},
        {"edit", "@../Resources/toolbar/edit.png", false},
        {"delete", "@../Resources/toolbar/delete.png", false},
        {"report", "@../Resources/toolbar/report.png", false},
        {"forecast_icon", "@../Resources/toolbar/forecast_icon.png", false},
        {"historical_icon", "@../Resources/toolbar/historical_icon.png", false},
        {"changes_icon", "@../Resources/toolbar/changes_icon.png", false},
        {"checkbox_on", "@../Resources/toolbar/checkbox_on.png", false},
        {"checkbox_off", "@../Resources/toolbar/checkbox_off.png", false},
        {"groups", "@../Resources/toolbar/groups.png", false},
        {"pin_mask", "@../Resources/pin/mask.png", true},
        {"pin_border", "@../Resources/pin/border.png", true},
    };
    return images;
}

void TMainForm::LoadResources()
{
    auto& res = trv::TExternalResources::Instance();
    // Names already registered are skipped, so a second call adds no duplicates; the variable
    // types are read again each time.
    for (const TImageEntry& e : Images())
        if (!res.HasResource(e.Name))
            res.Add(e.Name, e.Bitmap32 ? trv::ertBitmap32 : trv::ertPng, e.File, trv::lpPreload);
    const QDomDocument doc = trv::XmlLoadDocument(TAppConfig::GetResourceFileName("sktypes.xml"));
    sk::TSkVarTypes::LoadFromNode(doc.documentElement());
}

TMainForm::TMainForm(QWidget* Parent) : TMainForm(TOptions(), Parent) {}

TMainForm::TMainForm(const TOptions& Options, QWidget* Parent) : QWidget(Parent)
{
    setWindowTitle("Skyrandel Viewer");
    resize(1084, 661);
    // The minimum is larger than the size set just before, and Qt grows a widget to its minimum,
    // so the window becomes 1100 by 700 here.
    setMinimumSize(1100, 700);
    QFont f("Arial Narrow");
    f.setPixelSize(11);
    setFont(f);
    FGettingStartedTimer.setInterval(250);
    FGettingStartedTimer.setSingleShot(true);
    FCheckForUpdate = Options.CheckForUpdate;
    FormCreate(Options);
}

// After the body the members go in reverse order of declaration: FTitleToken before FController,
// so that UpdateTitle is not called on the deleted title bar, and FSession after both.
TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    // The views go before the controller, whose destruction still tells the
    // model's subscribers that the package source is gone. Among themselves
    // they may go in any order: their subscriptions end with them.
    delete std::exchange(FMainTitlebarLayout, nullptr); // Layout stops here
    // The title bar's pointer was cleared before its delete ran, so a Layout set off by these
    // deletions returns at once instead of touching views that are going.
    delete std::exchange(FSidebar, nullptr);
    delete std::exchange(FForecastHost, nullptr);
    delete std::exchange(FHResize, nullptr);
}

void TMainForm::FormCreate(const TOptions& Options)
{
    const QStringList params = Options.Params ? *Options.Params : trv::TCommandLine::Params();
    const bool restart = trv::TCommandLine::GetParamIndex(params, "delay") > 0;
    // Blocks the thread for two seconds before the session starts, while the window is not yet
    // shown.
    if (restart)
        QThread::msleep(2000);
    FSession = std::make_unique<TUserSession>(
        TUserSession::TOptions{Options.WhileAnotherCopyRuns, Options.RetryInterval});
    // Returning here leaves FCreated false and FController null; no settings have been read and no
    // views made.
    if (!FSession->Start(restart, FStartNotes))
        return;
    trv::FitToScreen(*this);
    trv::CentreOnScreen(*this);
    try {
        LoadResources();
    } catch (const trv::Exception& E) {
        TLogger::Instance().LogError("Failed to load one or more resources. " + E.Message());
        trv::TMsgBox::Error("Failed to load image resource. Please re-install the application and try again.",
                            "Error");
        // Queued because quit has no effect while the event loop is not running, and this code may
        // run from the constructor before it starts.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    TAppConfig::LoadConfig(Options.WhileReadingUserFile);
    FController = TAppController::CreateController(this, Options.BasePkgStoreDir);
    FSession->Attach(FController->ViewModel(),
                     [this](const QString& Text, const QString& Title, const QString& Detail) {
                         FController->ReportError(Text, Title, Detail);
                     });
    // A per-user folder that cannot be written was told with what it keeps
    // from being saved; otherwise only the stores' own folders are at fault.
    if (FStartNotes.isEmpty())
        FStartNotes << FController->ViewModel().StoreNotes();
    // Needs the controller, and must come before the lines below that use the title bar's menu and
    // before UpdateTitle is subscribed, since that writes to the title bar.
    BuildContent();
    if (Options.ShowGettingStarted && !TAppConfig::ShownGettingStarted())
        FGettingStartedTimer.start();
    FMainTitlebarLayout->MainMenu()->ProgramParams = params;
    // A plain pointer: the menu does not own the session. The destructor deletes the title bar
    // while FSession still exists.
    FMainTitlebarLayout->MainMenu()->Session = FSession.get();
    qApp->installEventFilter(this);
    // Logs and carries on when the file cannot be read.
    FController->ViewModel().LoadPlacesDb(Options.WhileReadingUserFile);
    // A proxy password that must be entered again matters while the proxy is used.
    const trv::TProxySettings proxy;
    // Asked after LoadPlacesDb, so that the places' text tells of this start's read. An empty text
    // adds no note.
    for (const QString& unread : {TAppConfig::ConfigUnreadText(), FController->ViewModel().PlacesUnreadText(),
                                  proxy.UnreadText(), proxy.Enabled() ? proxy.PasswordLostText() : QString()})
        if (!unread.isEmpty())
            FStartNotes << unread;
    FTitleToken =
        FController->ViewModel().OnPackageSourceChanged().Add([this](TAppModel*) { UpdateTitle(); });
    if (TAppConfig::ClearCacheOnStartup() || trv::TCommandLine::GetParamIndex(params, "clear") > 0) {
        // A cache that cannot be emptied is left as it is, and the user told.
        const QString failure = FController->ViewModel().ClearCaches();
        if (!failure.isEmpty())
            FStartNotes << failure;
        // Cleared even when the caches could not be emptied, so a failure is told once and the
        // setting does not ask for it again at the next start.
        TAppConfig::SetClearCacheOnStartup(false);
        const QString unsaved = FSession->SaveSettings();
        if (!unsaved.isEmpty())
            FStartNotes << TAppConfig::ConfigNotSavedText() + QLatin1Char(' ') + unsaved;
    }
    FCreated = true;
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
    // Stays true unless SaveBeforeClosing returns false: a window without a controller closes
    // without asking, and an exception raised before the assignment does not turn it false.
    bool close = true;
    trv::GuardHandler(this, [&] { close = !FController || FSession->SaveBeforeClosing(this); });
    if (close)
        QWidget::closeEvent(Event);
    else
        Event->ignore();
}

void TMainForm::ShowStartNotes()
{
    if (FStartNotes.isEmpty())
        return;
    // The slides of a first start wait for the box: the box's own event loop
    // would otherwise open them over it.
    const bool slides = FGettingStartedTimer.isActive();
    FGettingStartedTimer.stop();
    trv::TMsgBox::Show(FStartNotes.join(QStringLiteral("\n\n")), "Skyrandel Viewer",
                       trv::MB_ICONWARNING | trv::MB_OK, nullptr);
    // Starts the full 250 ms again, however much of it had passed before the box opened.
    if (slides)
        FGettingStartedTimer.start();
}

void TMainForm::BuildContent()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, trw::VclToQColor(FController->Theme()->DocBackground));
    setPalette(pal);
    setAutoFillBackground(true);
    // Replaces the constructor's "Arial Narrow" but keeps its 11-pixel size; set before the views
    // are made.
    QFont f = font();
    f.setFamily("Arial");
    setFont(f);
    FMainTitlebarLayout = new TMainTitlebarLayout(this, FController.get());
    FForecastHost = new TForecastHost(this, FController.get());
    FSidebar = new TSidebarLayout(this, FController.get());
    FHResize = new THResize(this, FController.get());
    FHResize->OnMoved = [this](void*) { Layout(); };
    // The splitter's x is the sidebar's width, so the sidebar starts 200 wide. The zero height is
    // a placeholder that the Layout call below replaces.
    FHResize->setGeometry(200, 0, 4, 0);
    Layout();
    QObject::connect(&FGettingStartedTimer, &QTimer::timeout, this,
                     trv::Guarded(this, [this] { GettingStartedTimerTimer(); }));
}

void TMainForm::GettingStartedTimerTimer()
{
    FGettingStartedTimer.stop();
    if (TAppConfig::ShownGettingStarted())
        return;
    ShowGettingStarted(FController.get());
    // Set after the slides return: if showing them raises, the setting stays unset and a later
    // start offers them again.
    TAppConfig::SetShownGettingStarted(true);
    const QString unsaved = FSession->SaveSettings();
    if (!unsaved.isEmpty())
        FController->ReportError(TAppConfig::ConfigNotSavedText(), QStringLiteral("Settings"), unsaved);
}

void TMainForm::Layout()
{
    // Resize events can come before BuildContent has run or while the destructor deletes the
    // views; there is nothing to place then.
    if (!FMainTitlebarLayout)
        return;
    FMainTitlebarLayout->setGeometry(0, 0, width(), FMainTitlebarLayout->height());
    // Qt's bottom() is the last row inside the rectangle, hence the 1: a title bar 40 high has
    // bottom 39, and the views start at 40.
    const int top = FMainTitlebarLayout->geometry().bottom() + 1;
    // isHidden rather than isVisible: before the window is shown its children are not visible,
    // though the sidebar is not hidden and needs its place.
    const bool side = !FSidebar->isHidden();
    FHResize->setVisible(side);
    // Keeps the sidebar at least 10 wide: a splitter dragged to x 3 is put back at 10. While the
    // sidebar is hidden the splitter is not moved here, so its x keeps the width for the next
    // time.
    const int splitter = std::max(10, FHResize->x());
    int left = 0;
    if (side) {
        FSidebar->setGeometry(0, top, splitter, height() - 1 - top);
        FHResize->setGeometry(splitter, top, FHResize->width(), height() - 1 - top);
        left = splitter + FHResize->width();
    }
    // With the splitter at 200 and 4 wide, a window 1100 wide gives the maps x 204 and width 896.
    // With the sidebar hidden, left stays 0 and they take the full width.
    FForecastHost->setGeometry(left, top, width() - left, height() - top);
}

bool TMainForm::ToggleSidebar()
{
    FSidebar->setVisible(FSidebar->isHidden());
    Layout();
    // True when the sidebar is now shown.
    return !FSidebar->isHidden();
}

void TMainForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    trv::GuardHandler(this, [&] { Layout(); });
}

void TMainForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    if (!FStartNotesShown && FController) {
        // Set before the box is queued, so a window hidden and shown again does not tell the notes
        // twice.
        FStartNotesShown = true;
        // Queued: the window shows first, the box over it.
        QTimer::singleShot(0, this, trv::Guarded(this, [this] { ShowStartNotes(); }));
    }
    // The update check has a flag of its own: the notes above are told even when the check is
    // turned off.
    if (FShown || !FController || !FCheckForUpdate)
        return;
    FShown = true;
    trv::GuardHandler(this, [&] { FController->CheckForUpdate(); });
}

void TMainForm::paintEvent(QPaintEvent* Event)
{
    QWidget::paintEvent(Event);
    // Without the map host the flag stays unset, so a later paint can still start the warm-up.
    if (FMapFontsWarm || !FForecastHost)
        return;
    FMapFontsWarm = true;
    // Queued: the rest of the window is painted first.
    QTimer::singleShot(0, this, trv::Guarded(this, [this] { WarmUpMapFonts(); }));
}

void TMainForm::WarmUpMapFonts()
{
    // The panels are made with the window and shown with the first package.
    for (TForecastPanelLayout* panel : FForecastHost->AllPanels())
        panel->Footer()->WarmUpFonts();
}

void TMainForm::UpdateTitle()
{
    TPackageSource* source = FController->GetPackageSource();
    if (!source || source->IsEmpty()) {
        setWindowTitle("Skyrandel Viewer");
        FMainTitlebarLayout->UpdateTitles(nullptr);
        return;
    }
    // A source with both a forecast and climatology is titled by its forecast.
    if (source->Forecast()) {
        const sk::TSkyrandelPackageInfo* info = source->Forecast()->Info();
        setWindowTitle("Skyrandel Viewer - " + info->ForecastID.ToString(sk::fsID) + " - " +
                       info->CountryName);
        FMainTitlebarLayout->UpdateTitles(info);
        return;
    }
    // Only climatology: no forecast to name in the title bar.
    setWindowTitle("Skyrandel Viewer - Historical - " + source->Historical()->Info()->CountryName);
    FMainTitlebarLayout->UpdateTitles(nullptr);
}

void TMainForm::SpaceDown()
{
    // Qt offers a key press that a control ignores to its parent, so the filter can see one press
    // several times. Without this test the second would save mdPan as the mode to return to.
    if (FSpaceKeyIsDown)
        return;
    FSpaceKeyIsDown = true;
    FPrevMapMode = FController->GetGeoPaneMode();
    FController->SetGeoPaneMode(gpn::mdPan);
}

void TMainForm::SpaceUp()
{
    if (!FSpaceKeyIsDown)
        return;
    // Brings back the mode from before the press, even if another was chosen while the space bar
    // was down.
    FController->SetGeoPaneMode(FPrevMapMode);
    FPrevMapMode = gpn::mdNone;
    FSpaceKeyIsDown = false;
}

void TMainForm::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // ActivationChange comes both when the window gains and when it loses activation; the pan ends
    // on the loss.
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && FController)
        trv::GuardHandler(this, [&] { SpaceUp(); });
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The window sees the space bar before its controls, wherever the focus
    // is inside it.
    const QEvent::Type t = Event->type();
    // The filter is installed on the application and sees the events of all its objects, so the
    // cheap test of the type comes first.
    if ((t != QEvent::KeyPress && t != QEvent::KeyRelease) || !FController)
        return false;
    auto* w = qobject_cast<QWidget*>(Watched);
    // Dialogs and other top-level windows are their own window(), so their space bar does not pan
    // the map.
    if (!w || w->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    // A held key sends repeated events marked as auto-repeat; skipping them keeps the pan steady
    // until the real release.
    if (key->key() != Qt::Key_Space || key->isAutoRepeat())
        return false;
    trv::GuardHandler(this, [&] {
        if (t == QEvent::KeyPress)
            SpaceDown();
        else
            SpaceUp();
    });
    // Not consumed: the focused control still gets the space, to type it or press a button.
    return false;
}

} // namespace skv
