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
class TMainTitlebarLayout;
class TSidebarLayout;
class TUserSession;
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
        // How often the per-user lock not taken at the start, and the places
        // and settings whose save failed, are tried again (tests shorten it).
        std::chrono::milliseconds RetryInterval{5000};
    };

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
    // The per-user lock, what waits unsaved, and the ways out.
    TUserSession& Session() const { return *FSession; }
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

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // A space bar let go in another window never reaches this one: the
    // space-bar pan ends when the window is deactivated.
    void changeEvent(QEvent* Event) override;
    // Closes as the session says (TUserSession::SaveBeforeClosing): the
    // window stays when the user chooses to.
    void closeEvent(QCloseEvent* Event) override;

private:
    void FormCreate(const TOptions& Options);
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
    std::unique_ptr<TUserSession> FSession;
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
};

} // namespace skv
