/*
 * Opens a form made by the host next to a flat button and tracks it until it closes. Click
 * creates, places and shows the form; the form then reports through DropFormClosed, or its
 * destroyed signal leads to FormDestroyed. Both paths clear the dropped state and record the time,
 * which Click compares with the reopen delay.
 */
#include "trvDropButton.h"

#include "trvAppExceptionHandler.h"
#include "trvColor.h"
#include "trwPaintHelpers.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace trw {

namespace {

const int64_t ReopenDelayMs = 300;

int64_t SteadyMilliseconds()
{
    // Started once, on the first call, and shared by the buttons that use this default clock.
    static QElapsedTimer Clock = [] {
        QElapsedTimer Started;
        Started.start();
        return Started;
    }();
    return Clock.elapsed();
}

} // namespace

TDropButton::TDropButton(QWidget* Parent) : QWidget(Parent), FClock(SteadyMilliseconds)
{
    resize(80, 23);
    setFocusPolicy(Qt::StrongFocus);
    // Counts construction as a closing, so clicks in the first 300 ms are ignored too.
    FLastClose = FClock();
}

TDropButton::~TDropButton()
{
    // A form still shown must not call back into a button that is gone.
    QObject::disconnect(FDestroyedConnection);
    if (FDropForm) {
        if (auto* Form = dynamic_cast<IDropFormInterface*>(FDropForm.data()))
            Form->SetDropButton(nullptr);
        FDropForm->deleteLater();
    }
}

void TDropButton::SetClock(std::function<int64_t()> Clock)
{
    FClock = Clock ? std::move(Clock) : std::function<int64_t()>(SteadyMilliseconds);
    // Times from two clocks cannot be compared, so the last closing is taken again from the new
    // one.
    FLastClose = FClock();
}

void TDropButton::SetText(const QString& text)
{
    FText = text;
    update();
}

void TDropButton::SetImages(const QList<QIcon>* Value)
{
    FImages = Value;
    update();
}

void TDropButton::SetImageIndex(int imageIndex)
{
    FImageIndex = imageIndex;
    if (FImages)
        update();
}

void TDropButton::SendData(TDropData& data)
{
    if (OnDropDataRecieved)
        OnDropDataRecieved(data);
}

void TDropButton::DropFormClosed(QWidget* form)
{
    // Cut first, so that the form's later destruction neither restarts the reopen delay nor clears
    // a newer form.
    QObject::disconnect(FDestroyedConnection);
    FDropped = false;
    FLastClose = FClock();
    update();
    if (OnDropFormClosed)
        OnDropFormClosed(form);
    // Cleared after the handler, which can therefore still read DropForm().
    FDropForm = nullptr;
}

void TDropButton::FormDestroyed()
{
    // Freed without reporting: forget it, so that nothing reaches it later.
    FDropForm = nullptr;
    FDropped = false;
    FLastClose = FClock();
    update();
}

// Setting true goes through Click and can have no effect, for instance within the delay. Setting
// false only asks the form to close; FDropped changes once the form reports or is destroyed.
void TDropButton::SetDroppped(bool Value)
{
    if (Value && !FDropped)
        Click();
    else if (!Value && FDropped && FDropForm)
        FDropForm->close();
}

void TDropButton::Click()
{
    // The limit is inclusive: after a closing at 1000, a click at 1300 is ignored and one at 1301
    // opens.
    if (FClock() - FLastClose <= ReopenDelayMs || !OnCreateDropForm)
        return;
    QWidget* Form = nullptr;
    // The handler returns the form through the reference; leaving it null cancels the opening with
    // no state changed.
    OnCreateDropForm(Form);
    if (!Form)
        return;
    if (auto* DropForm = dynamic_cast<IDropFormInterface*>(Form))
        DropForm->SetDropButton(this);
    FDropped = true;
    update();

    const QPoint TopLeft = mapToGlobal(QPoint(0, 0));
    // With an 80 by 23 button at (900, 700), a 200 by 150 form and a work area of 1000 by 800 from
    // the origin, (900, 723) overflows both ways. The form moves to x = 900 + 80 - 200 = 780 and y
    // = 700 - 150 = 550.
    QPoint Pos(TopLeft.x(), TopLeft.y() + height());
    QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (Screen) {
        const QRect WorkArea = Screen->availableGeometry();
        if (Pos.x() + Form->width() > WorkArea.x() + WorkArea.width())
            Pos.setX(TopLeft.x() + width() - Form->width());
        if (Pos.y() + Form->height() > WorkArea.y() + WorkArea.height())
            Pos.setY(TopLeft.y() - Form->height());
    }
    Form->move(Pos);
    FDropForm = Form;
    // Only the newest form may run FormDestroyed; an earlier one must not reset this one's state.
    QObject::disconnect(FDestroyedConnection);
    FDestroyedConnection = connect(Form, &QObject::destroyed, this, [this] { FormDestroyed(); });
    Form->show();
}

void TDropButton::mousePressEvent(QMouseEvent* Event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(Event);
}

void TDropButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        trv::GuardHandler(this, [this] { Click(); });
}

void TDropButton::keyPressEvent(QKeyEvent* Event)
{
    // Auto-repeat is left out, so holding the key down does not click again and again.
    if (Event->key() == Qt::Key_Space && !Event->isAutoRepeat())
        trv::GuardHandler(this, [this] { Click(); });
    else
        QWidget::keyPressEvent(Event);
}

void TDropButton::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    update();
}

void TDropButton::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    update();
}

void TDropButton::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        const int W = width();
        const int H = height();
        QImage Buffer(W, H, QImage::Format_ARGB32_Premultiplied);
        QPainter Canvas(&Buffer);
        Canvas.fillRect(Buffer.rect(), VclToQColor(trv::clWindow));
        Canvas.setPen(VclToQColor(trv::clBtnShadow));
        Canvas.drawRect(0, 0, W - 1, H - 1);

        Canvas.setRenderHint(QPainter::TextAntialiasing);
        Canvas.setFont(font());
        Canvas.setPen(VclToQColor(trv::clWindowText));
        const QFontMetrics Metrics(font());
        // Centres the line between the borders: for H = 23 and a font height of 16, 10.5 - 8 = 2.5
        // rounds to the even 2 in the default mode, and Top is 3. drawText wants the baseline,
        // hence the ascent added below.
        const int Top = static_cast<int>(std::nearbyint((H - 2) / 2.0 - Metrics.height() / 2.0)) + 1;
        Canvas.drawText(5, Top + Metrics.ascent(), FText);

        QColor Chevron = VclToQColor(trv::clBtnShadow);
        if (FDropped) {
            Canvas.fillRect(W - 20, 0, 20, H, VclToQColor(trv::clBtnShadow));
            Chevron = VclToQColor(trv::clBtnHighlight);
        }
        Canvas.setRenderHint(QPainter::Antialiasing);
        Canvas.setPen(QPen(Chevron, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        // Centred in the 20 pixel strip at the right: an 80 by 23 button gives (65, 8.5), (70,
        // 14.5) and (75, 8.5).
        const QPointF Points[] = {{W - 15.0, H / 2.0 - 3}, {W - 10.0, H / 2.0 + 3}, {W - 5.0, H / 2.0 - 3}};
        Canvas.drawPolyline(Points, 3);
        Canvas.end();
        QPainter Screen(this);
        Screen.drawImage(0, 0, Buffer);
    });
}

} // namespace trw
