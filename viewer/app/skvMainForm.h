#pragma once

#include "gpnGeoPaneControl.h"
#include "trvEventList.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace skv {

class TAppController;
class TForecastHost;
class TInstanceLock;
class TMainTitlebarLayout;
class TSidebarLayout;
class THResize;

// The program's one main window: registers the images, loads the settings
// and the variable types, makes the controller and lays out the title bar
// and the map panels.
class TMainForm : public QWidget
{
public:
    struct TOptions
    {
        // The base-data store's folder (the per-user one unless given).
        QString BasePkgStoreDir;
        // Command-line switches ("-delay", "-clear"), the program's own
        // unless given.
        std::optional<QStringList> Params;
        // Whether showing the window starts the update check (tests keep to
        // loopback and turn it off).
        bool CheckForUpdate = true;
        // Whether a first start opens the Getting Started slides a moment
        // after the window (tests that do not test them turn it off: the
        // modal slides would otherwise take a dialog the test is waiting
        // for when the test runs slowly).
        bool ShowGettingStarted = true;
        // Runs when another copy of the program holds the per-user lock and
        // this start (a restart) waits for it to end.
        std::function<void()> WhileAnotherCopyRuns;
        // Runs inside the read of each of the user's files the start reads
        // (the settings, the places), with the file's name: what it raises
        // counts as that read's (tests raise there).
        std::function<void(const QString& FileName)> WhileReadingUserFile;
        // How often a start that could not make the per-user lock file tries
        // again to take it (tests shorten it).
        std::chrono::milliseconds LockRetryInterval{5000};
    };

    // How long a restart ("-delay") waits for the copy it replaces to end.
    static constexpr std::chrono::seconds RestartLockWait{30};
    // What a start refused because another copy runs says.
    static const QString AlreadyRunningText;
    // What a start says that was to take over the lock of a copy on another
    // computer (Host; empty when the lock file does not say) and found that
    // copy still holding FileName.
    static QString HolderStillRunsText(const QString& FileName, const QString& Host);
    // What a start says that could not make the lock file FileName, for Why
    // (the system's words).
    static QString LockNotMadeText(const QString& FileName, const QString& Why);
    // What a copy says that found another holding the lock file FileName
    // when it came to take it late.
    static QString LockTakenByAnotherText(const QString& FileName);
    // What closing asks when the changes in Failed (one text each) could
    // not be saved.
    static QString UnsavedOnClosingText(const QStringList& Failed);

    explicit TMainForm(QWidget* Parent = nullptr);
    explicit TMainForm(const TOptions& Options, QWidget* Parent = nullptr);
    ~TMainForm() override;

    // False when the start ended: another copy holds the per-user lock, or
    // the resources could not be loaded. Each was told in a box first.
    bool Created() const { return FCreated; }
    TAppController* Controller() const { return FController.get(); }
    TMainTitlebarLayout* TitlebarLayout() const { return FMainTitlebarLayout; }
    TForecastHost* ForecastHost() const { return FForecastHost; }
    const QTimer& GettingStartedTimer() const { return FGettingStartedTimer; }
    // Runs while the per-user lock could not be taken at the start.
    const QTimer& LockRetryTimer() const { return FLockRetryTimer; }
    // The per-user lock; null when the per-user folder cannot be read.
    TInstanceLock* InstanceLock() const { return FInstanceLock.get(); }
    TSidebarLayout* Sidebar() const { return FSidebar; }
    THResize* Splitter() const { return FHResize; }
    // Flips the sidebar's visibility, lays the window out and reports it.
    bool ToggleSidebar();

    void Layout();
    // What the start could not do that the user must hear of, one text each
    // (a per-user folder that cannot be read or written, a file not read
    // whole): told in one box once the window shows.
    const QStringList& StartNotes() const { return FStartNotes; }
    // The images the program registers by name, in registration order, and
    // their files ("@" = the program's folder).
    struct TImageEntry
    {
        const char* Name;
        const char* File;
        bool Bitmap32;
    };
    static const std::vector<TImageEntry>& Images();
    // Registers the images and loads the variable types; raises on failure.
    static void LoadResources();
    // Asks the user whether to take over a lock held by a copy this computer
    // cannot look for; true on Yes.
    static bool AskToTakeOverLock(const QString& FileName, const QString& Host);

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // A space bar let go in another window never reaches this one: the
    // space-bar pan ends when the window is deactivated.
    void changeEvent(QEvent* Event) override;
    // Saves what failed to save before; when that fails again the user
    // chooses to try again, to close without saving, or to stay (as does a
    // box that cannot be shown: the changes stay with the window). A copy
    // that another holds the lock from was told it saves nothing, and closes
    // without asking.
    void closeEvent(QCloseEvent* Event) override;

private:
    void FormCreate(const TOptions& Options);
    // Takes the per-user lock; false (the user told) when another copy
    // holds it.
    bool LockUserFolders(const TOptions& Options, bool Restart);
    // Before every save of the places and settings: the per-user lock is
    // held, or what raises says why not. Tells the user once when another
    // copy holds it now.
    void HoldLockBeforeSave();
    // The lock retry timer's tick: once the lock is taken, what could not be
    // saved is saved.
    void RetryLock();
    // Saves the places and settings whose last save failed; true when the
    // window may close.
    bool SaveBeforeClosing();
    // TAppConfig::SaveConfig behind the per-user lock.
    QString SaveSettings();
    void BuildContent();
    void UpdateTitle();
    // Shows the Getting Started slides on the user's first start.
    void GettingStartedTimerTimer();
    // Readies the fonts of the maps' texts and legends, once, after the
    // window's first paint: the first package's maps then do not load them.
    void WarmUpMapFonts();
    // Tells the user the start's notes, in one box.
    void ShowStartNotes();
    void SpaceDown();
    void SpaceUp();

    // First: let go of last, after everything that may still write.
    std::unique_ptr<TInstanceLock> FInstanceLock;
    std::unique_ptr<TAppController> FController;
    TMainTitlebarLayout* FMainTitlebarLayout = nullptr;
    TForecastHost* FForecastHost = nullptr;
    TSidebarLayout* FSidebar = nullptr;
    THResize* FHResize = nullptr;
    gpn::TMapMode FPrevMapMode = gpn::mdNone;
    bool FSpaceKeyIsDown = false;
    trv::TEventSubscription FTitleToken;
    bool FCreated = false;
    bool FShown = false;
    bool FMapFontsWarm = false;
    bool FStartNotesShown = false;
    QStringList FStartNotes;
    bool FCheckForUpdate = true;
    QTimer FGettingStartedTimer;
    QTimer FLockRetryTimer;
    bool FToldLockTaken = false;
};

} // namespace skv
