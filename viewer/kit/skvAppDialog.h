#pragma once

// The frame of the viewer's OK/Cancel dialogs: the theme's look, the title
// bar on top, OK and Cancel at the bottom, Return validating and Escape
// cancelling on key release. A dialog builds its content between the title
// bar and AddOkCancel, sizes itself, then calls FinishCreate.

#include <QDialog>
#include <memory>

namespace skv {

class TAppController;
class TDialogButtonBarLayout;
class TDialogKeyboardHandler;
class TDialogTitlebarLayout;

class TAppDialog : public QDialog
{
public:
    ~TAppDialog() override;

    TDialogTitlebarLayout* Titlebar() const { return FTitlebar; }
    TDialogButtonBarLayout* Buttons() const { return FButtons; }

    // Closes with OK when the fields are acceptable; otherwise tells the
    // user what is wrong and stays open.
    virtual void Validate() = 0;

protected:
    // Caption is the window's caption, Title the title bar's text.
    TAppDialog(QWidget* Owner, const QString& Caption, const QString& Title, TAppController* Controller);

    TAppController* Controller() const { return FController; }
    // The button bar with OK (Validate) and Cancel, and the keyboard handler;
    // made after the content so the focus order runs from the content on.
    void AddOkCancel();
    // Centres the dialog on the screen and lays it out.
    void FinishCreate();
    // Places the bars and the content; runs on every resize once the
    // buttons exist.
    virtual void Layout() = 0;

    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TAppController* FController;
    TDialogTitlebarLayout* FTitlebar = nullptr;
    TDialogButtonBarLayout* FButtons = nullptr;
    std::unique_ptr<TDialogKeyboardHandler> FKeyboardHandler;
};

} // namespace skv
