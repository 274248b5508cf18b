/*
 * Keeps the settings of a preview window and builds a dialog for them on demand. Show and
 * ShowModal make the form if needed, copy the settings into its preview, toolbar and status bar,
 * raise OnShow and display it. When the form closes, its OnClosed leads to FormClosed, which tells
 * the host and lets the form go. Setters other than SetPageIndex store their value and also pass
 * it to a live form, while moves and resizes come back through OnMoved into FWindowState and
 * FGeometry.
 */
#include "PSWindow.h"

#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace trw {

// ---------------------------------------------------------------------------
// TPreviewForm

TPreviewForm::TPreviewForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FToolbar = new TPreviewToolbar(this);
    FPreview = new TPreview(this);
    FStatusBar = new TPreviewStatusBar(this);
    Layout->addWidget(FToolbar);
    // The stretch of 1 gives the preview all the spare height; the toolbar is fixed at 26 pixels
    // and the status bar at 19.
    Layout->addWidget(FPreview, 1);
    Layout->addWidget(FStatusBar);
    FToolbar->SetPreview(FPreview);
    FStatusBar->SetPreview(FPreview);
}

// The form gets no Qt parent, so nothing deletes it on its own: that falls to FormClosed or to the
// window's destructor.
TPreviewForm* TPreviewForm::CreateWindow(TCustomPreviewWindow*)
{
    return new TPreviewForm(nullptr);
}

void TPreviewForm::Closed()
{
    // However the form closes (close, Escape, the close button, done), the
    // owner hears of it once.
    if (FClosedOnce)
        return;
    // Set before the call, so that a close reached from inside the handler stops at the check
    // above.
    FClosedOnce = true;
    if (OnClosed)
        trv::GuardHandler(this, OnClosed);
}

void TPreviewForm::closeEvent(QCloseEvent* Event)
{
    // The base class decides first. A refused close leaves the form open and must not be reported.
    QDialog::closeEvent(Event);
    if (Event->isAccepted())
        Closed();
}

void TPreviewForm::done(int Result)
{
    // Escape arrives as a reject, which ends in done, so this path has to report as well.
    QDialog::done(Result);
    Closed();
}

void TPreviewForm::Moved()
{
    if (!OnMoved)
        return;
    // A maximised form keeps the geometry it returns to, so that the next
    // showing is maximised over the same normal place.
    const Qt::WindowStates State = windowState();
    // For a form of 400 x 500 that is then maximised, OnMoved gets the maximised state together
    // with the 400 x 500 rectangle. When Qt has no valid normal geometry, the current one is
    // passed.
    const bool Normal = !(State & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    const QRect Geometry = Normal || !normalGeometry().isValid() ? geometry() : normalGeometry();
    OnMoved(State, Geometry);
}

void TPreviewForm::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange)
        Moved();
}

void TPreviewForm::moveEvent(QMoveEvent* Event)
{
    QDialog::moveEvent(Event);
    Moved();
}

void TPreviewForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    Moved();
}

void TPreviewForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Lets a form that is shown again report its next close.
    FClosedOnce = false;
    trv::GuardHandler(this, [this] { FPreview->Update(); });
}

// ---------------------------------------------------------------------------
// TCustomPreviewWindow

TCustomPreviewWindow::TCustomPreviewWindow() = default;

TCustomPreviewWindow::~TCustomPreviewWindow()
{
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            // Nothing may stop the component from going.
        }
    }
    // The job must not be left with a pointer to a window that is gone.
    if (FPrintJob)
        FPrintJob->DeleteControlNotification(this);
    // Both callbacks capture this window, so they are cleared before the delete; otherwise events
    // raised while the form goes could call into a half-destroyed object. FForm is a QPointer and
    // reads as null if the form has already been deleted.
    if (FForm) {
        FForm->OnClosed = nullptr;
        FForm->OnMoved = nullptr;
        delete FForm.data();
    }
}

void TCustomPreviewWindow::MakeForm()
{
    // A form that is still open is used again, so a second Show hands it the settings afresh
    // instead of opening another.
    if (FForm)
        return;
    FForm = TPreviewForm::CreateWindow(this);
    // The form's lifetime belongs to FormClosed, so Qt must not delete it on close as well.
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    FForm->OnClosed = [this] { FormClosed(); };
    FForm->OnMoved = [this](Qt::WindowStates State, const QRect& Geometry) {
        FWindowState = State;
        FGeometry = Geometry;
    };
}

void TCustomPreviewWindow::FormClosed()
{
    // Raised while FForm is still set, so the handler can read the form through Form().
    if (OnClose)
        OnClose(this);
    // The form goes once its close has finished.
    if (FForm) {
        FForm->OnClosed = nullptr;
        FForm->OnMoved = nullptr;
        FForm->deleteLater();
        // Cleared at once, though the form itself lives until the event loop deletes it. A Show in
        // between therefore builds a new form.
        FForm = nullptr;
    }
}

void TCustomPreviewWindow::CopySettings()
{
    TPreviewForm& Form = *FForm;
    // Moving the form copies its state and place back: take them first.
    const QRect Geometry = FGeometry;
    const Qt::WindowStates State = FWindowState;
    Form.setWindowTitle(FCaption);
    Form.setFont(FFont);
    Form.setWindowIcon(FIcon);
    Form.setGeometry(Geometry);
    Form.setWindowState(State);

    TPreview* Preview = Form.Preview();
    // The page is not among the stored settings; a showing starts at the first.
    Preview->SetPageIndex(1);
    Preview->SetDragScroll(FDragScroll);
    Preview->SetScrollTracking(FScrollTracking);
    Preview->SetColor(FColor);
    Preview->SetShadowColor(FShadowColor);
    Preview->SetShadowSize(FShadowSize);
    Preview->SetViewMode(FViewMode);
    Preview->SetViewScale(FViewScale);
    Preview->SetPrintJob(FPrintJob);
    // The lambdas look at the window's handlers when the event comes, so a host may set or replace
    // them while the form is open.
    Preview->OnPageChanged = [this](TCustomPreview*) {
        if (OnPageChanged)
            OnPageChanged(this);
    };
    Preview->OnUpdate = [this](TCustomPreview*) {
        if (OnUpdate)
            OnUpdate(this);
    };

    TPreviewToolbar* Toolbar = Form.Toolbar();
    Toolbar->SetButtons(FButtons);
    Toolbar->SetFlat(FFlat);
    Toolbar->SetScaleBox(FScaleBox);
    Toolbar->SetScaleBoxPos(FScaleBoxPos);
    Toolbar->setToolTipDuration(FShowHint ? -1 : 0);
    Toolbar->SetUserButtonEnabled(FUserButtonEnabled);
    Toolbar->SetUserButtonGlyph(FUserButtonGlyph);
    Toolbar->SetUserButtonHint(FUserButtonHint);
    Toolbar->OnUserButtonClick = [this](TCustomPreviewToolbar*) {
        if (OnUserButtonClick)
            OnUserButtonClick(this);
    };

    TPreviewStatusBar* Status = Form.StatusBar();
    Status->SetPagePanelWidth(FPagePanelWidth);
    Status->SetPanels(FPanels);
    Status->SetScalePanelWidth(FScalePanelWidth);
    Status->SetUserText(FUserText);
    Status->SetSizeGrip(FSizeGrip);
}

void TCustomPreviewWindow::Show()
{
    MakeForm();
    CopySettings();
    // Raised after the settings are copied and before the form appears, so what the handler
    // changes on the form is not overwritten.
    if (OnShow)
        OnShow(this);
    FForm->show();
}

int TCustomPreviewWindow::ShowModal()
{
    MakeForm();
    CopySettings();
    if (OnShow)
        OnShow(this);
    // FormClosed may clear FForm during the modal run, and a handler may even open a new form. The
    // local pointer allows the check below to close only the form that was run, and only if it is
    // still the current one.
    QPointer<TPreviewForm> Form = FForm;
    const int Result = trv::TModalDialog::Exec(*Form);
    // A runner that returns without closing the form still ends the modal
    // showing: close it so that the owner hears of it once.
    if (Form && Form == FForm)
        Form->close();
    return Result;
}

void TCustomPreviewWindow::Close()
{
    // Ends in FormClosed by way of closeEvent, unless the close is refused.
    if (FForm)
        FForm->close();
}

void TCustomPreviewWindow::Update()
{
    if (FPrintJob && FForm)
        FForm->Preview()->Update();
}

void TCustomPreviewWindow::SetPrintJob(TCustomPrintJob* Value)
{
    // The old job is left before the pointer is overwritten. Setting the same job again thus
    // removes and adds the registration, and does not double it.
    if (FPrintJob)
        FPrintJob->DeleteControlNotification(this);
    FPrintJob = Value;
    if (FPrintJob)
        FPrintJob->AddControlNotification(this);
    if (FForm && Value)
        FForm->Preview()->SetPrintJob(Value);
    Update();
}

void TCustomPreviewWindow::PrintJobDestroyed(TCustomPrintJob* Job)
{
    // The comparison keeps the current job when the notice concerns another one.
    if (Job == FPrintJob)
        FPrintJob = nullptr;
}

// The stored copy is what CopySettings gives to the next form, so a new setting needs a line there
// as well as a setter like this one. Without that line it would be lost once the form is rebuilt.
void TCustomPreviewWindow::SetCaption(const QString& Value)
{
    FCaption = Value;
    if (FForm)
        FForm->setWindowTitle(Value);
}

void TCustomPreviewWindow::SetFont(const QFont& Value)
{
    FFont = Value;
    if (FForm)
        FForm->setFont(Value);
}

void TCustomPreviewWindow::SetIcon(const QIcon& Value)
{
    FIcon = Value;
    if (FForm)
        FForm->setWindowIcon(Value);
}

// The stored state also follows the user: when the form is maximised by hand, OnMoved overwrites
// it. The same goes for the geometry below.
void TCustomPreviewWindow::SetWindowState(Qt::WindowStates Value)
{
    FWindowState = Value;
    if (FForm)
        FForm->setWindowState(Value);
}

void TCustomPreviewWindow::SetWindowGeometry(const QRect& Value)
{
    FGeometry = Value;
    if (FForm)
        FForm->setGeometry(Value);
}

void TCustomPreviewWindow::SetColor(trv::TColor Value)
{
    FColor = Value;
    if (FForm)
        FForm->Preview()->SetColor(Value);
}

void TCustomPreviewWindow::SetShadowColor(trv::TColor Value)
{
    FShadowColor = Value;
    if (FForm)
        FForm->Preview()->SetShadowColor(Value);
}

void TCustomPreviewWindow::SetShadowSize(int Value)
{
    FShadowSize = Value;
    if (FForm)
        FForm->Preview()->SetShadowSize(Value);
}

// With no form the answer is 1, the page CopySettings asks for when one is made.
int TCustomPreviewWindow::PageIndex() const
{
    return FForm ? FForm->Preview()->PageIndex() : 1;
}

void TCustomPreviewWindow::SetPageIndex(int Value)
{
    // Nothing is stored, so a call without a form has no effect.
    if (FForm)
        FForm->Preview()->SetPageIndex(Value);
}

void TCustomPreviewWindow::SetDragScroll(bool Value)
{
    FDragScroll = Value;
    if (FForm)
        FForm->Preview()->SetDragScroll(Value);
}

void TCustomPreviewWindow::SetScrollTracking(bool Value)
{
    FScrollTracking = Value;
    if (FForm)
        FForm->Preview()->SetScrollTracking(Value);
}

void TCustomPreviewWindow::SetViewMode(TViewMode Value)
{
    FViewMode = Value;
    if (FForm)
        FForm->Preview()->SetViewMode(Value);
}

void TCustomPreviewWindow::SetViewScale(int Value)
{
    FViewScale = Value;
    if (FForm)
        FForm->Preview()->SetViewScale(Value);
}

void TCustomPreviewWindow::SetButtons(TButtons Value)
{
    FButtons = Value;
    if (FForm)
        FForm->Toolbar()->SetButtons(Value);
}

void TCustomPreviewWindow::SetFlat(bool Value)
{
    FFlat = Value;
    if (FForm)
        FForm->Toolbar()->SetFlat(Value);
}

void TCustomPreviewWindow::SetScaleBox(bool Value)
{
    FScaleBox = Value;
    if (FForm)
        FForm->Toolbar()->SetScaleBox(Value);
}

void TCustomPreviewWindow::SetScaleBoxPos(TButtonKind Value)
{
    FScaleBoxPos = Value;
    if (FForm)
        FForm->Toolbar()->SetScaleBoxPos(Value);
}

void TCustomPreviewWindow::SetShowHint(bool Value)
{
    FShowHint = Value;
    if (FForm)
        FForm->Toolbar()->setToolTipDuration(Value ? -1 : 0);
}

// The toolbar's EnableButtons leaves the user button alone, so this value stands through preview
// updates.
void TCustomPreviewWindow::SetUserButtonEnabled(bool Value)
{
    FUserButtonEnabled = Value;
    if (FForm)
        FForm->Toolbar()->SetUserButtonEnabled(Value);
}

void TCustomPreviewWindow::SetUserButtonGlyph(const QPixmap& Value)
{
    FUserButtonGlyph = Value;
    if (FForm)
        FForm->Toolbar()->SetUserButtonGlyph(Value);
}

void TCustomPreviewWindow::SetUserButtonHint(const QString& Value)
{
    FUserButtonHint = Value;
    if (FForm)
        FForm->Toolbar()->SetUserButtonHint(Value);
}

// The status bar ignores a width equal to its own, so passing on an unchanged value causes no
// refresh. Its panels and user text work the same way.
void TCustomPreviewWindow::SetPagePanelWidth(int Value)
{
    FPagePanelWidth = Value;
    if (FForm)
        FForm->StatusBar()->SetPagePanelWidth(Value);
}

void TCustomPreviewWindow::SetPanels(TPanels Value)
{
    FPanels = Value;
    if (FForm)
        FForm->StatusBar()->SetPanels(Value);
}

void TCustomPreviewWindow::SetScalePanelWidth(int Value)
{
    FScalePanelWidth = Value;
    if (FForm)
        FForm->StatusBar()->SetScalePanelWidth(Value);
}

void TCustomPreviewWindow::SetUserText(const QString& Value)
{
    FUserText = Value;
    if (FForm)
        FForm->StatusBar()->SetUserText(Value);
}

void TCustomPreviewWindow::SetSizeGrip(bool Value)
{
    FSizeGrip = Value;
    if (FForm)
        FForm->StatusBar()->SetSizeGrip(Value);
}

} // namespace trw
