#pragma once

// The pieces every viewer dialog is made of: the title strip with the logo,
// the button bar at the bottom and the Return/Escape handler.

#include "skvAppComponent.h"
#include "trvSysUtils.h"

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <vector>

class QLabel;

namespace skv {

class TAppButton;

class TDialogTitlebarLayout : public TAppComponent
{
public:
    TDialogTitlebarLayout(QWidget* Owner, TAppController* Controller);
    QString TitleText() const;
    void SetTitleText(const QString& Value);
    // The logo's height + 32.
    void UpdateSize() override;
    QLabel* Label() const { return FLabel; }
    QLabel* LogoImage() const { return FLogoImage; }

protected:
    void DoLayout() override;

private:
    QLabel* FLogoImage;
    QLabel* FLabel;
};

class TDialogButtonBarLayout : public TAppComponent
{
public:
    TDialogButtonBarLayout(QWidget* Owner, TAppController* Controller);
    ~TDialogButtonBarLayout() override;
    TAppButton* AddLeftButton(const QString& Caption, trv::TNotifyEvent OnClick);
    TAppButton* AddRightButton(const QString& Caption, trv::TNotifyEvent OnClick);
    const std::vector<TAppButton*>& LeftButtons() const { return FLeftButtons; }
    const std::vector<TAppButton*>& RightButtons() const { return FRightButtons; }
    // Height 55.
    void UpdateSize() override;

protected:
    void DoLayout() override;

private:
    TAppButton* AddButton(std::vector<TAppButton*>& List, const QString& Caption, trv::TNotifyEvent OnClick);
    // The buttons are child widgets; the lists only order them.
    std::vector<TAppButton*> FLeftButtons;
    std::vector<TAppButton*> FRightButtons;
};

// Return and Escape of a dialog, acted on when the key is released (not on
// auto-repeat), and only when it was pressed in the dialog too: the key that
// closes a message box over the dialog is released on the dialog.
class TDialogKeyboardHandler : public QObject
{
public:
    TDialogKeyboardHandler() = default;
    trv::TNotifyEvent OnReturn;
    trv::TNotifyEvent OnEscape;
    // Watches key presses and releases within Dialog (the focused child
    // included).
    void Init(QWidget* Dialog);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QPointer<QWidget> FDialog;
    // The handler keys pressed in the dialog and not yet released; a key
    // pressed or released elsewhere leaves the set.
    QSet<int> FPressedKeys;
};

// Whether a key press belongs to the keyboard handler (Return, Enter or
// Escape, acted on at release): a dialog swallows these presses so its own
// default-button and reject handling never runs as well.
bool IsDialogHandlerKey(const QKeyEvent* Event);

} // namespace skv
