#pragma once

// The main menu shown under the title bar's Menu button: Getting Started,
// the forecast help page, About, proxy settings, clearing the caches, exit.

#include "skvAppComponent.h"
#include "skvWebLinks.h"
#include "trvSysUtils.h"

#include <vector>

namespace skv {

class TAppButton;
class TUserSession;

// An application button: Caption in PanelBackground on BlueText, the
// theme's font at size 10.
TAppButton* CreateAppButton(QWidget* Parent, const TTheme& Theme, const QString& Caption, int Width,
                            int Height, trv::TNotifyEvent OnClick);

class TMainMenuDropDownLayout : public TAppComponent
{
public:
    TMainMenuDropDownLayout(QWidget* Owner, TAppController* Controller);
    const std::vector<TAppButton*>& Buttons() const { return FButtons; }
    // The button of Caption, or none.
    TAppButton* Button(const QString& Caption) const;
    void UpdateSize() override;

    // How web pages open and how the program starts again (tests record
    // instead); the desktop's browser and a detached start when empty.
    TUrlOpener UrlOpener;
    TProgramStarter ProgramStarter;
    // The arguments the running program was started with, passed on when it
    // starts again (the process's own unless set).
    QStringList ProgramParams;
    // Called when the menu has run a command (the drop-down hides then).
    trv::TNotifyEvent OnCommand;
    // The running program's session (the main window's): a restart saves
    // what waits and hands the per-user lock over through it. Without one
    // Clear Cache does nothing but log.
    TUserSession* Session = nullptr;

    void ShowGettingStarted();
    void ShowForecastInfo();
    void ShowAbout();
    void ShowProxySettings();
    // Asks, then stores the flag and hands the session over to the program
    // started again with "-clear -delay" and its own other arguments, and
    // ends this one. The session saves what waits first (asking, as closing
    // does, when that fails; the user may stay) and lets go of the per-user
    // lock just before the start; it takes it again when the start fails.
    void ClearCache();
    void Exit();

protected:
    void DoLayout() override;

private:
    void Add(const QString& Caption, void (TMainMenuDropDownLayout::*Action)());
    std::vector<TAppButton*> FButtons;
};

} // namespace skv
