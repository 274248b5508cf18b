/*
 * Paints three dots and moves the dark one along on a timer. SetAnimating starts and stops the
 * timer, each tick advances the stored frame through NextFrame and asks for a repaint, and
 * paintEvent hands that frame to PaintFrame.
 */
#include "trvLoadingAnimation.h"

#include "trvAppExceptionHandler.h"
#include "trvColor.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"

#include <QPainter>
#include <QTimer>

namespace trw {

TLoadingAnimation::TLoadingAnimation(QWidget* Parent) : QWidget(Parent)
{
    resize(80, 10);
    FTimer = new QTimer(this);
    FTimer->setInterval(400);
    connect(FTimer, &QTimer::timeout, this, [this] { NextFrame(); });
}

void TLoadingAnimation::SetAnimating(bool Value)
{
    // A repeated start returns here, so it does not jump back to the first dot.
    if (Value == FAnimating)
        return;
    FAnimating = Value;
    if (Value) {
        FFrameNum = 0;
        FTimer->start();
        update();
    } else
        FTimer->stop();
}

void TLoadingAnimation::NextFrame()
{
    // Wraps 2 back to 0, which keeps the index in the range PaintFrame accepts.
    FFrameNum = (FFrameNum + 1) % 3;
    update();
}

void TLoadingAnimation::CenterInParent()
{
    if (QWidget* Host = parentWidget())
        move(Host->width() / 2 - width() / 2, Host->height() / 2 - height() / 2);
}

void TLoadingAnimation::PaintFrame(QPainter& Canvas, int FrameNum) const
{
    if (FrameNum < 0 || FrameNum > 2)
        throw trv::EArgumentOutOfRangeException(QStringLiteral("Invalid frame index"));
    Canvas.setRenderHint(QPainter::Antialiasing);
    Canvas.setPen(Qt::NoPen);
    const int Diameter = height() - 1;
    // At the initial 80 by 10 the diameter is 9 and the left edges are 0, 36 and 70.
    const int Lefts[] = {0, width() / 2 - Diameter / 2, width() - Diameter - 1};
    for (int i = 0; i < 3; ++i) {
        Canvas.setBrush(VclToQColor(i == FrameNum ? trv::clBtnText : trv::clBtnShadow));
        Canvas.drawEllipse(QRectF(Lefts[i], 0, Diameter, Diameter));
    }
}

void TLoadingAnimation::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter Canvas(this);
        PaintFrame(Canvas, FFrameNum);
    });
}

} // namespace trw
