/*
 * Keeps at most one button checked among siblings as each is checked, and leaves the drawing to
 * PaintHandler and OnPaint. A left release inside the widget or the space key runs Click; painting
 * goes from paintEvent through PaintButton to the two hooks.
 */
#include "trvCustomPaintRadioButton.h"

#include "trvAppExceptionHandler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace trw {

TCustomPaintRadioButton::TCustomPaintRadioButton(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TCustomPaintRadioButton::SetChecked(bool Value)
{
    FChecked = Value;
    // Only true reaches the siblings, so the nested SetChecked(false) calls go no further.
    // Unchecking directly can leave a group with nothing checked.
    if (Value && parentWidget())
        for (auto* Sibling :
             parentWidget()->findChildren<TCustomPaintRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (Sibling != this)
                Sibling->SetChecked(false);
    update();
}

void TCustomPaintRadioButton::Click()
{
    // The handler still sees the old Checked value, and if it throws, the button is not checked.
    if (OnClick)
        OnClick();
    SetChecked(true);
}

void TCustomPaintRadioButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        trv::GuardHandler(this, [this] { Click(); });
}

void TCustomPaintRadioButton::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Space)
        trv::GuardHandler(this, [this] { Click(); });
    else
        QWidget::keyPressEvent(Event);
}

void TCustomPaintRadioButton::PaintButton(QPainter& Canvas)
{
    PaintHandler(Canvas);
    if (OnPaint)
        OnPaint(this, Canvas);
}

void TCustomPaintRadioButton::PaintHandler(QPainter&) {}

void TCustomPaintRadioButton::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter Canvas(this);
        PaintButton(Canvas);
    });
}

} // namespace trw
