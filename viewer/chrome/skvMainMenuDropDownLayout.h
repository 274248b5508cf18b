#pragma once

// The main menu shown under the title bar's Menu button: Getting Started,
// the forecast help page, About, proxy settings, clearing the caches, exit.

#include "skvAppComponent.h"
#include "skvWebLinks.h"
#include "trvSysUtils.h"

#include <vector>

namespace skv {

class TAppButton;
class TInstanceLock;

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
    // The running program's per-user lock (the main window's), or none: a
    // restart lets go of it for the copy it starts.
    TInstanceLock* InstanceLock = nullptr;

    void ShowGettingStarted();
    void ShowForecastInfo();
    void ShowAbout();
    void ShowProxySettings();
    // Asks, then stores the flag, saves the configuration, starts the
    // program again with "-clear -delay" and its own other arguments, and
    // ends this one. The per-user lock is let go of just before the start
    // (nothing is written after it) and taken again when the start fails.
    void ClearCache();
    void Exit();

protected:
    void DoLayout() override;

private:
    void Add(const QString& Caption, void (TMainMenuDropDownLayout::*Action)());
    std::vector<TAppButton*> FButtons;
};

} // namespace skv
