/*
 * Shows a 32-bit colour as a focusable swatch and turns a left click or Return, Enter or Space
 * into OnClick. Setters and hover events store state and ask for a repaint; paintEvent then hands
 * Render to PaintRendered, and Render reads the state afresh. A mouse click needs both press and
 * release here, while a key goes straight to Click.
 */
#include "trvColor32Button.h"

#include "trvAppExceptionHandler.h"
#include "trvGR32Utils.h"
#include "trwPaintHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace trw {

using namespace trv;

TColor32Button::TColor32Button(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background first with this attribute, so Render has to cover the whole
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    resize(50, 23);
}

void TColor32Button::SetSelectedColor(TColor32 Value)
{
    if (Value == FSelectedColor)
        return;
    // Stored before OnChange runs, so a handler reads the new colour; setting that same colour
    // again from the handler ends at the test above.
    FSelectedColor = Value;
    update();
    if (OnChange)
        OnChange(this);
}

void TColor32Button::SetShowCheckerboard(bool Value)
{
    if (Value == FShowCheckerboard)
        return;
    FShowCheckerboard = Value;
    update();
}

QImage TColor32Button::Render() const
{
    QImage image(size(), QImage::Format_ARGB32);
    // A widget of zero width or height gives a null image, which cannot be painted on.
    if (image.isNull())
        return image;
    const TColor32 frame = (hasFocus() || FMouseOver) ? 0xFF7F7F7F : 0xFF000000;
    if (FShowCheckerboard)
        DrawCheckerboard(&image, 0xFFFFFFFF, Color32(0xA9, 0xA9, 0xA9), 5);
    else
        image.fill(0xFFFFFFFF);
    DrawOpacityColor(&image, image.rect(), FSelectedColor, frame);
    return image;
}

void TColor32Button::paintEvent(QPaintEvent*)
{
    PaintRendered(this, [this] { return Render(); });
}

void TColor32Button::enterEvent(QEnterEvent* Event)
{
    FMouseOver = true;
    update();
    QWidget::enterEvent(Event);
}

void TColor32Button::leaveEvent(QEvent* Event)
{
    FMouseOver = false;
    update();
    QWidget::leaveEvent(Event);
}

void TColor32Button::mousePressEvent(QMouseEvent* Event)
{
    FPressed = Event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(Event);
}

void TColor32Button::mouseReleaseEvent(QMouseEvent* Event)
{
    // Dragging out of the button before releasing cancels the click.
    const bool click =
        FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    FPressed = false;
    if (click)
        Click();
}

void TColor32Button::keyPressEvent(QKeyEvent* Event)
{
    const int key = Event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Taken here, so a dialog's default button does not also fire.
        Event->accept();
        Click();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TColor32Button::Click()
{
    trv::GuardHandler(this, [&] {
        if (OnClick)
            OnClick(this);
    });
}

} // namespace trw
