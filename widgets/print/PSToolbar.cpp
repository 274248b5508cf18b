/*
 * Draws and lays out a row of tool buttons with a scale box among them, and turns clicks into
 * calls on the linked preview and its print job. A button's kind doubles as its index in the
 * widget and hint arrays. UpdateButtons places the widgets and then calls EnableButtons; Update,
 * which a preview's notice leads to, leaves the layout alone, refreshes the enabled states and
 * raises OnUpdate. Clicks go through ButtonClick, where the host's handler may cancel the built-in
 * action.
 */
#include "PSToolbar.h"

#include "PSCommon.h"
#include "trvAppExceptionHandler.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace trw {

namespace {

// Indexed by TButtonKind, so the entries must keep the enum's order. There are 13, for btnPrint to
// btnClose; btnUser would index past the end, which is why the constructor skips it.
const QString* Hints[] = {&ps::HintPrint,     &ps::HintPrintDialog, &ps::HintPrinterSetupDialog,
                          &ps::HintFirstPage, &ps::HintPrevPage,    &ps::HintNextPage,
                          &ps::HintLastPage,  &ps::HintWholePage,   &ps::HintPageWidth,
                          &ps::HintZoomOut,   &ps::HintZoomIn,      &ps::HintRefresh,
                          &ps::HintClose};

// The stock glyphs, drawn: 16 x 16 pictures in button order.
QPixmap Glyph(TButtonKind Kind)
{
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::transparent);
    QPainter P(&Pixmap);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Qt::black, 1));
    P.setBrush(Qt::black);
    // X is the left edge of a triangle 5 wide and 10 high. Left puts the tip at X, otherwise it is
    // at X + 5.
    auto Triangle = [&](bool Left, int X) {
        const QPolygonF T = Left ? QPolygonF({QPointF(X + 5, 3), QPointF(X, 8), QPointF(X + 5, 13)})
                                 : QPolygonF({QPointF(X, 3), QPointF(X + 5, 8), QPointF(X, 13)});
        P.drawPolygon(T);
    };
    switch (Kind) {
    case btnPrint:
    case btnPrintDialog:
    case btnPrinterSetupDialog:
        P.setBrush(Qt::white);
        P.drawRect(2, 6, 12, 6);
        P.drawRect(4, 2, 8, 4);
        if (Kind != btnPrint)
            P.drawLine(5, 14, 11, 14);
        if (Kind == btnPrinterSetupDialog)
            P.drawEllipse(QPointF(12, 12), 2, 2);
        break;
    case btnFirstPage:
        P.drawLine(4, 3, 4, 13);
        Triangle(true, 6);
        break;
    case btnPrevPage:
        Triangle(true, 5);
        break;
    case btnNextPage:
        Triangle(false, 6);
        break;
    case btnLastPage:
        Triangle(false, 5);
        P.drawLine(12, 3, 12, 13);
        break;
    case btnWholePage:
    case btnPageWidth:
        P.setBrush(Qt::white);
        // Both pictures are 12 high: the whole page is 8 wide from x = 4, the page width 14 wide
        // from x = 1.
        P.drawRect(Kind == btnWholePage ? 4 : 1, 2, Kind == btnWholePage ? 8 : 14, 12);
        break;
    case btnZoomOut:
    case btnZoomIn:
        P.setBrush(Qt::NoBrush);
        P.drawEllipse(QPointF(7, 7), 5, 5);
        P.drawLine(10, 10, 14, 14);
        P.drawLine(5, 7, 9, 7);
        if (Kind == btnZoomIn)
            P.drawLine(7, 5, 7, 9);
        break;
    case btnRefresh:
        P.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree. The arc starts at 30 degrees and sweeps
        // 300, leaving a gap of 60 degrees at the right.
        P.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 300 * 16);
        break;
    case btnClose:
        P.drawLine(4, 4, 12, 12);
        P.drawLine(12, 4, 4, 12);
        break;
    case btnUser:
        break;
    }
    return Pixmap;
}

} // namespace

TCustomPreviewToolbar::TCustomPreviewToolbar(QWidget* Parent) : QWidget(Parent)
{
    setFixedHeight(26);
    for (int i = 0; i < ButtonCount; ++i) {
        const auto Kind = static_cast<TButtonKind>(i);
        auto* B = new QToolButton(this);
        B->resize(24, 24);
        B->setProperty("Tag", i);
        B->setAutoRaise(FFlat);
        // A click must not take the keyboard focus from the widget that has it.
        B->setFocusPolicy(Qt::NoFocus);
        if (Kind != btnUser) {
            B->setIcon(Glyph(Kind));
            B->setToolTip(*Hints[i]);
        }
        // Kind is captured by value because the loop variable is gone by the time a click arrives.
        connect(B, &QToolButton::clicked, this,
                [this, Kind] { trv::GuardHandler(this, [this, Kind] { ButtonClick(Kind); }); });
        FButtonWidgets[i] = B;
    }
    FComboBox = new TPreviewComboBox(this);
    FComboBox->setToolTip(ps::HintScaleBox);
    // Comes last: the layout touches the scale box and the whole button array, so they must exist
    // by now.
    UpdateButtons();
}

void TCustomPreviewToolbar::SetPreview(TCustomPreview* Value)
{
    FLink.Set(Value);
    // The scale box is a control of its own and has to be given the preview separately.
    FComboBox->SetPreview(Value);
    Update();
}

void TCustomPreviewToolbar::PreviewDestroyed(TCustomPreview* Preview)
{
    if (FLink.Forget(Preview))
        Update();
}

void TCustomPreviewToolbar::SetButtons(TButtons Value)
{
    FButtons = Value;
    UpdateButtons();
}

void TCustomPreviewToolbar::SetFlat(bool Value)
{
    FFlat = Value;
    for (QToolButton* B : FButtonWidgets)
        B->setAutoRaise(Value);
}

void TCustomPreviewToolbar::SetScaleBox(bool Value)
{
    FScaleBox = Value;
    UpdateButtons();
}

void TCustomPreviewToolbar::SetScaleBoxPos(TButtonKind Value)
{
    FScaleBoxPos = Value;
    UpdateButtons();
}

bool TCustomPreviewToolbar::UserButtonEnabled() const
{
    return FButtonWidgets[btnUser]->isEnabled();
}

void TCustomPreviewToolbar::SetUserButtonEnabled(bool Value)
{
    FButtonWidgets[btnUser]->setEnabled(Value);
}

void TCustomPreviewToolbar::SetUserButtonGlyph(const QPixmap& Value)
{
    FUserButtonGlyph = Value;
    FButtonWidgets[btnUser]->setIcon(QIcon(Value));
}

QString TCustomPreviewToolbar::UserButtonHint() const
{
    return FButtonWidgets[btnUser]->toolTip();
}

void TCustomPreviewToolbar::SetUserButtonHint(const QString& Value)
{
    FButtonWidgets[btnUser]->setToolTip(Value);
}

void TCustomPreviewToolbar::UpdateButtons()
{
    // Shown counts the buttons placed so far, 24 pixels each; Shift is the room taken by the scale
    // box, added for the buttons after it. With the default set six buttons precede btnZoomOut, so
    // the box lands at x = 147 and btnZoomOut at 145 + box width + 4.
    int Shown = 0;
    int Shift = 0;
    FComboBox->setVisible(FScaleBox);
    for (int i = 0; i < ButtonCount; ++i) {
        const auto Kind = static_cast<TButtonKind>(i);
        // Tested before the visibility check, so the box keeps its place in the row even when the
        // button it stands before is not shown.
        if (FScaleBox && Kind == FScaleBoxPos) {
            FComboBox->move(24 * Shown + 1 + 2, (height() - FComboBox->height()) / 2);
            Shift = FComboBox->width() + 4;
        }
        QToolButton* B = FButtonWidgets[i];
        const bool Visible = FButtons.Contains(Kind);
        B->setVisible(Visible);
        if (!Visible)
            continue;
        B->move(24 * Shown + 1 + Shift, 1);
        ++Shown;
    }
    FButtonWidgets[btnUser]->setIcon(QIcon(FUserButtonGlyph));
    EnableButtons();
}

void TCustomPreviewToolbar::EnableButtons()
{
    // Without a preview, a job or a usable printer the buttons keep the states they had.
    if (!Preview() || !Preview()->PrintJob() || !Preview()->PrintJob()->PrinterOK())
        return;
    const int Page = Preview()->PageIndex();
    const int Count = Preview()->PrintJob()->PageCount();
    // Pages count from 1. On page 1 of 3 the two backward buttons are off and the two forward ones
    // on; on page 3 it is the reverse.
    FButtonWidgets[btnFirstPage]->setEnabled(Page > 1);
    FButtonWidgets[btnPrevPage]->setEnabled(Page > 1);
    FButtonWidgets[btnNextPage]->setEnabled(Page < Count);
    FButtonWidgets[btnLastPage]->setEnabled(Page < Count);
    // The ends of ZoomSteps serve as the limits, which relies on the steps being in ascending
    // order.
    FButtonWidgets[btnZoomOut]->setEnabled(Preview()->ViewScale() > ps::ZoomSteps.front());
    FButtonWidgets[btnZoomIn]->setEnabled(Preview()->ViewScale() < ps::ZoomSteps.back());
    FComboBox->setEnabled(true);
}

void TCustomPreviewToolbar::Update()
{
    EnableButtons();
    if (OnUpdate)
        OnUpdate(this);
}

void TCustomPreviewToolbar::ButtonClick(TButtonKind Button)
{
    // The handler gets Allow by reference. Setting it to false ends the click here, for the close
    // and user buttons too.
    bool Allow = true;
    if (OnButtonClick)
        OnButtonClick(this, Button, Allow);
    if (!Allow)
        return;
    // Members are still used after close() returns, so the window must not delete this toolbar
    // during the call. TCustomPreviewWindow meets this by dropping its form with deleteLater.
    if (Button == btnClose && window() != this)
        window()->close();
    if (Button == btnUser && OnUserButtonClick)
        OnUserButtonClick(this);
    TCustomPrintJob* Job = Preview() ? Preview()->PrintJob() : nullptr;
    if (Preview() && Job) {
        switch (Button) {
        case btnPrint:
            Job->Print();
            break;
        case btnPrintDialog:
            Job->PrintDialog();
            break;
        case btnPrinterSetupDialog:
            Job->PrinterSetupDialog();
            break;
        case btnFirstPage:
            Preview()->SetPageIndex(1);
            break;
        case btnPrevPage:
            Preview()->SetPageIndex(Preview()->PageIndex() - 1);
            break;
        case btnNextPage:
            Preview()->SetPageIndex(Preview()->PageIndex() + 1);
            break;
        case btnLastPage:
            Preview()->SetPageIndex(Job->PageCount());
            break;
        case btnWholePage:
            Preview()->SetViewMode(vmWholePage);
            break;
        case btnPageWidth:
            Preview()->SetViewMode(vmPageWidth);
            break;
        case btnZoomOut:
            Preview()->ZoomOut();
            break;
        case btnZoomIn:
            Preview()->ZoomIn();
            break;
        case btnRefresh:
            Job->Update();
            break;
        // Both were dealt with above, because they have to work without a preview or a job.
        case btnClose:
        case btnUser:
            break;
        }
    }
    // The action may have changed the page or the scale, so the states are worked out again.
    EnableButtons();
}

} // namespace trw
