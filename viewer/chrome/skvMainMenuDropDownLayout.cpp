/*
 * Builds a column of command buttons and carries out their commands. Add ties each button to a
 * member function; a click first reports through OnCommand and then calls that function. The
 * simpler commands open a page or a window, or close the program. ClearCache is a sequence
 * instead: confirm, set the start-up flag, save, hand the session to a new process, and close this
 * one only when that process has started.
 */
#include "skvMainMenuDropDownLayout.h"

#include "skvAboutForm.h"
#include "skvAppButton.h"
#include "skvAppConfig.h"
#include "skvAppController.h"
#include "skvGettingStarted.h"
#include "skvLogger.h"
#include "skvTheme.h"
#include "skvUserSession.h"
#include "trvCommandLine.h"
#include "trvMessageBox.h"
#include "trvProxyEditor.h"

#include <QApplication>

namespace skv {

namespace {

// The menu is one column of buttons, MenuMargin inside its edges.
constexpr int MenuButtonWidth = 140;
constexpr int MenuButtonHeight = 23;
constexpr int MenuButtonSpacing = 10;
constexpr int MenuMargin = 16;

} // namespace

// Parent owns the returned button as a Qt child, so callers keep a plain pointer and do not delete
// it. Both colours can be set again afterwards, as Add does for the menu's quieter look.
TAppButton* CreateAppButton(QWidget* Parent, const TTheme& Theme, const QString& Caption, int Width,
                            int Height, trv::TNotifyEvent OnClick)
{
    auto* b = new TAppButton(Parent);
    b->SetCaption(Caption);
    b->SetColor(Theme.BlueText);
    b->SetTextColor(Theme.PanelBackground);
    b->setFont(Theme.SizedFont(b->font(), 10));
    b->resize(Width, Height);
    b->OnClick = std::move(OnClick);
    return b;
}

TMainMenuDropDownLayout::TMainMenuDropDownLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller), ProgramParams(trv::TCommandLine::Params())
{
    setFont(Theme().SizedFont(font(), 10));
    SetColor(Theme().DocBackground);
    SetBorders({acLeft, acTop, acRight, acBottom});
    // The order of the Add calls is the order down the column. UpdateSize has to follow them,
    // because it measures the last button added.
    Add("Getting Started", &TMainMenuDropDownLayout::ShowGettingStarted);
    Add("Forecast info", &TMainMenuDropDownLayout::ShowForecastInfo);
    Add("About", &TMainMenuDropDownLayout::ShowAbout);
    Add("Proxy settings", &TMainMenuDropDownLayout::ShowProxySettings);
    Add("Clear Cache", &TMainMenuDropDownLayout::ClearCache);
    Add("Exit", &TMainMenuDropDownLayout::Exit);
    UpdateSize();
}

void TMainMenuDropDownLayout::Add(const QString& Caption, void (TMainMenuDropDownLayout::*Action)())
{
    TAppButton* b =
        CreateAppButton(this, Theme(), Caption, MenuButtonWidth, MenuButtonHeight, [this, Action](void*) {
            // The report comes before the command: the command may run a modal dialog or close the
            // main window, and the drop-down has to be hidden by then.
            if (OnCommand)
                OnCommand(this);
            (this->*Action)();
        });
    b->SetColor(Theme().OffsetPanelBackground);
    b->SetTextColor(Theme().GeneralText);
    FButtons.push_back(b);
}

TAppButton* TMainMenuDropDownLayout::Button(const QString& Caption) const
{
    for (TAppButton* b : FButtons)
        if (b->Caption() == Caption)
            return b;
    return nullptr;
}

void TMainMenuDropDownLayout::DoLayout()
{
    int y = MenuMargin;
    for (TAppButton* b : FButtons) {
        b->move(MenuMargin, y);
        y += b->height() + MenuButtonSpacing;
    }
}

void TMainMenuDropDownLayout::UpdateSize()
{
    DoLayout();
    if (FButtons.empty())
        return;
    // The size comes from the last button, so DoLayout must already have placed it. Six buttons 23
    // high with gaps of 10 put the last one at y 181, which makes the menu 172 wide and 220 high.
    const QRect last = FButtons.back()->geometry();
    resize(last.x() + last.width() + MenuMargin, last.y() + last.height() + MenuMargin);
}

void TMainMenuDropDownLayout::ShowGettingStarted()
{
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    skv::ShowGettingStarted(Controller());
}

void TMainMenuDropDownLayout::ShowForecastInfo()
{
    OpenWebLink("AnomaliesHelp", UrlOpener);
}

void TMainMenuDropDownLayout::ShowAbout()
{
    TAboutForm about(nullptr, Controller());
    about.UrlOpener = UrlOpener;
    trv::TModalDialog::Exec(about);
}

void TMainMenuDropDownLayout::ShowProxySettings()
{
    trw::TProxyEditor::ShowEditor();
}

void TMainMenuDropDownLayout::ClearCache()
{
    const uint32_t answer = trv::TMsgBox::YesNo(
        "Would you like to clear download caches?\n\nIf you proceed, Skyrandel Viewer will restart.",
        "Clear cache?");
    if (!trv::ClickedYes(answer))
        return;
    // Tested before the flag is touched, so that a menu without a session does not leave a
    // clearing behind for the next start.
    if (!Session) {
        TLogger::Instance().LogError(QStringLiteral("Clear Cache: no session to hand over; nothing done."));
        return;
    }
    // The restart clears the caches by its switch all the same; a save that
    // fails waits, and the hand-over asks about it.
    TAppConfig::SetClearCacheOnStartup(true);
    Session->SaveSettings();
    // The program's other arguments (an installation settings file among
    // them) go with it; the restart's own switches only once.
    QStringList arguments{"-clear", "-delay"};
    // A program already running with "-clear -delay a.ini" passes on the same three arguments, not
    // five, however often it restarts itself.
    for (const QString& p : ProgramParams)
        if (!trv::SameText(p, "-clear") && !trv::SameText(p, "-delay"))
            arguments << p;
    // The start is passed as a callback, so the session chooses the moment for it. The result
    // decides whether the flag stays set and whether this program ends.
    switch (Session->HandOver(Controller()->MainWindow(),
                              [&] { return RestartProgram(arguments, ProgramStarter); })) {
    case TUserSession::hoStayed:
        // The user stays with the changes: no restart, and no clearing at
        // the next start either.
        TAppConfig::SetClearCacheOnStartup(false);
        // The save before the hand-over may already have stored the flag as true, so resetting it
        // in memory alone would not be enough.
        Session->SaveSettings();
        return;
    case TUserSession::hoStartFailed:
        // Closing now would leave the user without the program: it stays,
        // and the caches are cleared at its next start (the flag is saved).
        trv::TMsgBox::Error(QStringLiteral("Skyrandel Viewer could not start itself again (%1).\n\n"
                                           "The download caches will be cleared the next time you start it.")
                                .arg(QCoreApplication::applicationFilePath()),
                            QStringLiteral("Clear cache"));
        return;
    case TUserSession::hoStarted:
        Exit();
        return;
    }
}

void TMainMenuDropDownLayout::Exit()
{
    // close() sends a close event that the window can refuse, so a return from here does not prove
    // that the program is ending. Without a main window nothing happens.
    if (QWidget* main = Controller()->MainWindow())
        main->close();
}

} // namespace skv
