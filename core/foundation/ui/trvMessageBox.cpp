/*
 * Routes message boxes and modal dialogs through two replaceable functions, a presenter and a
 * runner, each falling back to a default when empty. The Show overloads and their shorthands end
 * in Present, which calls the presenter, logs its failures and restores the focus. Dialogs take
 * the shorter path through TModalDialog::Exec. Both functions are shared by the whole program, so
 * replacing one affects every later call until it is put back.
 */
#include "trvMessageBox.h"

#include "trvMessageBoxForm.h"
#include "trvSysUtils.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

namespace trv {

namespace {

Q_LOGGING_CATEGORY(lcMsgBox, "trv.msgbox")

TModalDialogRunner& DialogRunner()
{
    // Created empty on first use. It is returned by reference so that SetRunner can replace it in
    // place.
    static TModalDialogRunner runner;
    return runner;
}

TMsgBoxPresenter& Presenter()
{
    static TMsgBoxPresenter presenter;
    return presenter;
}

} // namespace

uint32_t TMsgBox::DefaultPresenter(const TMsgBoxRequest& request)
{
    // Widgets need a QApplication; with a plain QCoreApplication or none, the box counts as not
    // shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    // Nobody can answer a box on the offscreen platform (test runs, CI): the
    // box counts as not shown instead of blocking the run for ever, and what
    // it would have said is logged, so a run of the program there still says
    // it.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qCWarning(lcMsgBox).noquote() << "The message box" << request.Title
                                      << "is not shown on the offscreen platform | its text:" << request.Text;
        return 0;
    }
    TMessageBoxForm box(request, request.Owner);
    box.exec();
    return box.Pressed();
}

TMsgBoxPresenter TMsgBox::SetPresenter(TMsgBoxPresenter presenter)
{
    // The moved-from function is left in an unspecified state, so it is assigned anew at once.
    TMsgBoxPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

QWidget* TMsgBox::GetHandle()
{
    return QApplication::activeWindow();
}

namespace {

uint32_t Present(const TMsgBoxRequest& request, QWidget* FocusControl)
{
    // The box may run an event loop in which the control is destroyed; the QPointer then turns
    // null and the focus step is skipped.
    QPointer<QWidget> focus(FocusControl);
    uint32_t result = 0;
    try {
        result = Presenter() ? Presenter()(request) : TMsgBox::DefaultPresenter(request);
    } catch (const std::exception& e) {
        // The box was not shown: say why, and what it would have said.
        qCWarning(lcMsgBox).noquote()
            << "The message box" << request.Title << "could not be shown:" << MessageWithCauses(e)
            << "| its text:" << request.Text;
        result = 0;
    } catch (...) {
        qCWarning(lcMsgBox).noquote() << "The message box" << request.Title
                                      << "could not be shown: an unknown error | its text:" << request.Text;
        // 0 matches no button identifier, so a caller testing for Yes or OK does not go ahead
        // after a failed box.
        result = 0;
    }
    if (focus)
        focus->setFocus();
    return result;
}

} // namespace

uint32_t TMsgBox::Show(const QString& Text, const QString& Title, uint32_t Flags, QWidget* FocusControl)
{
    return Present(TMsgBoxRequest{Text, Title, Flags, GetHandle()}, FocusControl);
}

uint32_t TMsgBox::Show(TMsgBoxRequest Request, QWidget* FocusControl)
{
    // Request is a copy, so filling in the owner leaves the caller's object unchanged.
    if (!Request.Owner)
        Request.Owner = GetHandle();
    return Present(Request, FocusControl);
}

void TMsgBox::ErrorWithDetail(const QString& Text, const QString& Title, const QString& Detail,
                              QWidget* FocusControl)
{
    Present(TMsgBoxRequest{Text, Title, MB_ICONERROR | MB_OK, GetHandle(), Detail}, FocusControl);
}

uint32_t TMsgBox::YesNo(const QString& Text, const QString& Title)
{
    return Show(Text, Title, MB_ICONQUESTION | MB_YESNO, nullptr);
}

uint32_t TMsgBox::YesNoCancel(const QString& Text, const QString& Title)
{
    return Show(Text, Title, MB_ICONQUESTION | MB_YESNOCANCEL, nullptr);
}

void TMsgBox::Error(const QString& Text, const QString& Title, QWidget* FocusControl)
{
    Show(Text, Title, MB_ICONERROR | MB_OK, FocusControl);
}

void TMsgBox::Info(const QString& Text, const QString& Title, QWidget* FocusControl)
{
    Show(Text, Title, MB_ICONINFORMATION | MB_OK, FocusControl);
}

TMsgBoxPresenterScope::TMsgBoxPresenterScope(TMsgBoxPresenter presenter)
    : FPrevious(TMsgBox::SetPresenter(std::move(presenter)))
{}

// Puts back what was installed at construction. Nested scopes must therefore end in reverse order,
// or an outer scope's presenter could be reinstated after that scope has gone.
TMsgBoxPresenterScope::~TMsgBoxPresenterScope()
{
    TMsgBox::SetPresenter(std::move(FPrevious));
}

int TModalDialog::DefaultRunner(QDialog& Dialog)
{
    // Rejected makes callers take the cancelled path, so a rename, for example, changes nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QDialog::Rejected;
    return Dialog.exec();
}

int TModalDialog::Exec(QDialog& Dialog)
{
    // Unlike Present, this catches nothing: an exception from the runner reaches the caller.
    return DialogRunner() ? DialogRunner()(Dialog) : DefaultRunner(Dialog);
}

TModalDialogRunner TModalDialog::SetRunner(TModalDialogRunner Runner)
{
    TModalDialogRunner previous = std::move(DialogRunner());
    DialogRunner() = std::move(Runner);
    return previous;
}

TModalDialogRunnerScope::TModalDialogRunnerScope(TModalDialogRunner Runner)
    : FPrevious(TModalDialog::SetRunner(std::move(Runner)))
{}

TModalDialogRunnerScope::~TModalDialogRunnerScope()
{
    TModalDialog::SetRunner(std::move(FPrevious));
}

bool ClickedOK(uint32_t button)
{
    return button == IDOK;
}

bool ClickedCancel(uint32_t button)
{
    return button == IDCANCEL;
}

// For a box that was not shown (0) this and the other three tests are all false, so a false
// ClickedNo does not mean Yes.
bool ClickedYes(uint32_t button)
{
    return button == IDYES;
}

bool ClickedNo(uint32_t button)
{
    return button == IDNO;
}

} // namespace trv
