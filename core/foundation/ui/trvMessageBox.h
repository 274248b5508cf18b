#pragma once

#include "trvFormat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QDialog;
class QWidget;

namespace trv {

// Button and icon flags of a message box, and the identifiers of the button
// pressed, with the values callers have always compared against.
enum : uint32_t
{
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum : uint32_t
{
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// What a message box is asked to show; handed to the presenter hook.
struct TMsgBoxRequest
{
    QString Text;
    QString Title;
    uint32_t Flags = 0;
    QWidget* Owner = nullptr;
    // Shown below the text when not empty: the causes of an error.
    QString Detail = QString();
    // Captions that replace the usual ones of the flags' buttons, by the
    // button's identifier: a choice whose outcome "Yes" or "No" would not
    // say ("Close Without Saving"). The identifiers returned stay.
    std::vector<std::pair<uint32_t, QString>> Captions = {};
};

// Shows the box and returns the identifier of the button pressed (0 when the
// box could not be shown). The default presenter is a modal QMessageBox; tests
// install their own so that nothing blocks.
using TMsgBoxPresenter = std::function<uint32_t(const TMsgBoxRequest&)>;

class TMsgBox
{
public:
    TMsgBox() = delete;

    // A presenter that raises counts as a box not shown (0); its error is
    // logged with its cause.
    static uint32_t Show(const QString& Text, const QString& Title, uint32_t Flags, QWidget* FocusControl);
    // Shows Request as it is (its captions among it); its owner, when not
    // given, is GetHandle's.
    static uint32_t Show(TMsgBoxRequest Request, QWidget* FocusControl = nullptr);

    static uint32_t YesNo(const QString& Text, const QString& Title);
    static uint32_t YesNoCancel(const QString& Text, const QString& Title);
    static void Error(const QString& Text, const QString& Title, QWidget* FocusControl = nullptr);
    // An error box whose text stays as given, with Detail (what caused the
    // error) below it.
    static void ErrorWithDetail(const QString& Text, const QString& Title, const QString& Detail,
                                QWidget* FocusControl = nullptr);
    static void Info(const QString& Text, const QString& Title, QWidget* FocusControl = nullptr);

    // The variants that first format a fixed pattern of the program with
    // arguments (the arguments come last).
    template <typename... Args>
    static uint32_t YesNoFmt(const char* Text, const QString& Title, const Args&... args)
    {
        return YesNo(Format(Text, args...), Title);
    }
    template <typename... Args>
    static uint32_t YesNoCancelFmt(const char* Text, const QString& Title, const Args&... args)
    {
        return YesNoCancel(Format(Text, args...), Title);
    }
    template <typename... Args>
    static void ErrorFmt(const char* Text, const QString& Title, const Args&... args)
    {
        Error(Format(Text, args...), Title);
    }
    template <typename... Args>
    static void InfoFmt(const char* Text, const QString& Title, const Args&... args)
    {
        Info(Format(Text, args...), Title);
    }

    // The window that owns a new box: the application's active window, or
    // null when there is none.
    static QWidget* GetHandle();

    // Replaces the presenter; returns the one it replaced. An empty function
    // brings back the default presenter.
    static TMsgBoxPresenter SetPresenter(TMsgBoxPresenter presenter);
    static uint32_t DefaultPresenter(const TMsgBoxRequest& request);
};

// Installs a presenter for the lifetime of the object (for tests).
class TMsgBoxPresenterScope
{
public:
    explicit TMsgBoxPresenterScope(TMsgBoxPresenter presenter);
    ~TMsgBoxPresenterScope();
    TMsgBoxPresenterScope(const TMsgBoxPresenterScope&) = delete;
    TMsgBoxPresenterScope& operator=(const TMsgBoxPresenterScope&) = delete;

private:
    TMsgBoxPresenter FPrevious;
};

// Runs a dialog modally and returns its result code (QDialog::Accepted,
// QDialog::Rejected or the code it was closed with). The default runner is
// QDialog::exec(); on the offscreen platform (tests, CI), where nobody can
// answer, it shows nothing and returns QDialog::Rejected. Tests install their
// own runner, which may set the dialog up and accept it.
using TModalDialogRunner = std::function<int(QDialog& Dialog)>;

class TModalDialog
{
public:
    TModalDialog() = delete;

    static int Exec(QDialog& Dialog);
    // Replaces the runner; returns the one it replaced. An empty function
    // brings back the default runner.
    static TModalDialogRunner SetRunner(TModalDialogRunner Runner);
    static int DefaultRunner(QDialog& Dialog);
};

// Installs a dialog runner for the lifetime of the object (for tests).
class TModalDialogRunnerScope
{
public:
    explicit TModalDialogRunnerScope(TModalDialogRunner Runner);
    ~TModalDialogRunnerScope();
    TModalDialogRunnerScope(const TModalDialogRunnerScope&) = delete;
    TModalDialogRunnerScope& operator=(const TModalDialogRunnerScope&) = delete;

private:
    TModalDialogRunner FPrevious;
};

bool ClickedOK(uint32_t button);
bool ClickedCancel(uint32_t button);
bool ClickedYes(uint32_t button);
bool ClickedNo(uint32_t button);

} // namespace trv
