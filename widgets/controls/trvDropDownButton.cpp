/*
 * Draws a drop-down button and shows the host's frame in a pop-up laid over it. Click calls
 * OnClick, then the container's ShowOver sizes the form, picks one of four placements, masks the
 * window and shows it. A second button inside the form covers the real one, and clicking it closes
 * the pop-up. The form's closeEvent leads to FormClosed, which tells the frame and then the owner,
 * unless that second button caused the closing.
 */
#include "trvDropDownButton.h"

#include "trvAppExceptionHandler.h"
#include "trvColor.h"
#include "trwPaintHelpers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>

namespace trw {

// ---------------------------------------------------------------------------
// TBaseDropDownButton

TBaseDropDownButton::TBaseDropDownButton(QWidget* Parent) : QWidget(Parent)
{
    resize(75, 23);
    QPalette Palette = palette();
    Palette.setColor(QPalette::Window, VclToQColor(trv::clBtnFace));
    setPalette(Palette);
}

void TBaseDropDownButton::SetText(const QString& Value)
{
    FText = Value;
    update();
}

void TBaseDropDownButton::SetIcon(const QPixmap& Value)
{
    FPicture = Value;
    update();
}

void TBaseDropDownButton::SetBorderEdges(TBorderEdges Value)
{
    FBorderEdges = Value;
    update();
}

void TBaseDropDownButton::SetState(TButtonState Value)
{
    FState = Value;
    update();
}

void TBaseDropDownButton::Click()
{
    if (OnClick)
        OnClick();
}

void TBaseDropDownButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        trv::GuardHandler(this, [this] { Click(); });
}

void TBaseDropDownButton::paintEvent(QPaintEvent*)
{
    trv::GuardHandler(this, [this] {
        QPainter Canvas(this);
        const int W = width();
        const int H = height();
        Canvas.fillRect(rect(), VclToQColor(trv::clWindow));

        const QColor Shadow = VclToQColor(trv::clBtnShadow);
        Canvas.setPen(Shadow);
        Canvas.drawLine(0, 0, 0, H - 1);
        Canvas.drawLine(W - 1, 0, W - 1, H - 1);
        // The side lines are drawn for each setting; the top or bottom one is left out where the
        // button joins the pop-up's frame.
        if (FBorderEdges != beNoTop)
            Canvas.drawLine(0, 0, W - 1, 0);
        if (FBorderEdges != beNoBottom)
            Canvas.drawLine(0, H - 1, W - 1, H - 1);

        int IconPart = 0;
        if (!FPicture.isNull()) {
            Canvas.drawPixmap(3, (H - FPicture.height()) / 2, FPicture);
            // Shifts the text past the picture: it starts at x = 10 without one and at 16 + 5 + 10
            // = 31 with one 16 pixels wide.
            IconPart = FPicture.width() + 5;
        }
        QFont Regular = font();
        Regular.setBold(false);
        Regular.setItalic(false);
        Canvas.setFont(Regular);
        Canvas.setPen(VclToQColor(trv::clWindowText));
        Canvas.drawText(QRect(IconPart + 10, 0, W - H - IconPart, H),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);

        // The arrow: a V in the square of the height at the right end.
        Canvas.setRenderHint(QPainter::Antialiasing);
        Canvas.setPen(QPen(Shadow, 2));
        // For a 75 by 23 button Q is 4.75 and Shift is (58.75, 6.25), so the V runs through
        // (58.75, 6.25), (63.5, 12.75) and (68.25, 6.25), centred in the square that starts at x =
        // 52.
        const double Q = (H - 4) / 4.0;
        const QPointF Shift(Q + W - H + 2, (H - 10) / 4.0 + 3);
        const QPointF V[] = {Shift + QPointF(0, 0), Shift + QPointF(Q, (H - 10) / 2.0),
                             Shift + QPointF((H - 4) / 2.0, 0)};
        Canvas.drawPolyline(V, 3);
    });
}

// ---------------------------------------------------------------------------
// The pop-up window

class TDropDownForm : public QWidget
{
public:
    // Owner is the QObject parent, which deletes the form, while the Popup flag still makes it a
    // window of its own.
    TDropDownForm(TDropDownButtonFrameContainer* Container, QWidget* Owner)
        : QWidget(Owner, Qt::Popup | Qt::FramelessWindowHint), FContainer(Container)
    {
        setAutoFillBackground(true);
        QPalette Palette = palette();
        Palette.setColor(QPalette::Window, VclToQColor(trv::clWindow));
        setPalette(Palette);
    }

    // After this the form paints no border and reports no closing, as both handlers test
    // FContainer first.
    void Detach() { FContainer = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!FContainer)
            return;
        trv::GuardHandler(this, [this] {
            QPainter Canvas(this);
            Canvas.setPen(VclToQColor(trv::clBtnShadow));
            const int CW = width();
            const int CH = height();
            const TButtonPosition Position = FContainer->ButtonPosition();
            // With the button at the bottom, the outline surrounds just the part above it.
            // Otherwise the side lines run the full height, because the mask cuts off what lies
            // beside the button and the button paints over the rest.
            if (Position == bpBottomLeft || Position == bpBottomRight) {
                const int CopyTop = FContainer->CloseButton()->y();
                Canvas.drawRect(0, 0, CW - 1, CopyTop - 1);
            } else {
                const int bh = FContainer->CloseButton()->height();
                Canvas.drawLine(0, 0, 0, CH - 1);
                Canvas.drawLine(0, bh - 1, CW - 1, bh - 1);
                Canvas.drawLine(CW - 1, 0, CW - 1, CH - 1);
                Canvas.drawLine(0, CH - 1, CW - 1, CH - 1);
            }
        });
    }

    void closeEvent(QCloseEvent* Event) override
    {
        QWidget::closeEvent(Event);
        if (FContainer)
            trv::GuardHandler(this, [this] { FContainer->FormClosed(); });
    }

private:
    TDropDownButtonFrameContainer* FContainer;
};

// ---------------------------------------------------------------------------
// TDropDownButtonFrameContainer

TDropDownButtonFrameContainer::TDropDownButtonFrameContainer(TDropDownButton* Owner) : FOwner(Owner)
{
    FForm = new TDropDownForm(this, Owner);
    FCloseButton = new TBaseDropDownButton(FForm);
    FCloseButton->move(0, 0);
    FCloseButton->SetState(bsActive);
    // Capturing this is sound only while the container lives; the form and this button outlive it
    // briefly during destruction.
    FCloseButton->OnClick = [this] { CloseButtonClicked(); };
}

TDropDownButtonFrameContainer::~TDropDownButtonFrameContainer()
{
    // The button owns the form and deletes it after this container; it must
    // not call back into a container that is gone.
    if (FForm)
        FForm->Detach();
}

QWidget* TDropDownButtonFrameContainer::Form() const
{
    return FForm;
}

void TDropDownButtonFrameContainer::SetFrame(QWidget* Value)
{
    FFrame = Value;
    // The form becomes the frame's parent and will delete it with itself. Reparenting also hides
    // the frame until ShowOver shows it. Passing null only forgets the old frame, which stays a
    // child of the form.
    if (Value && FForm)
        Value->setParent(FForm);
}

void TDropDownButtonFrameContainer::CloseButtonClicked()
{
    // Must be set before close(), which runs closeEvent and so FormClosed before it returns.
    FCloseButtonClicked = true;
    if (FForm)
        FForm->close();
}

void TDropDownButtonFrameContainer::ShowOver(TBaseDropDownButton* Button)
{
    if (!FForm || !FFrame || !Button)
        return;
    // A flag left set by a close that never reached FormClosed would silence the next closing.
    FCloseButtonClicked = false;
    FButtonPosition = bpTopLeft;
    const int bw = Button->width();
    const int bh = Button->height();
    // Leaves 2 pixels around the frame and adds the button's height: a 200 by 100 frame under a 75
    // by 23 button needs 204 by 127.
    const int CW = FFrame->width() + 4;
    const int CH = FFrame->height() + bh + 4;
    FForm->resize(CW, CH);
    FFrame->move(2, bh + 2);
    FFrame->show();
    const QPoint ButtonTopLeft = Button->mapToGlobal(QPoint(0, 0));
    QPoint FormPos = ButtonTopLeft;
    FCloseButton->resize(bw, bh);
    FCloseButton->SetText(Button->Text());

    QScreen* Screen = Button->screen() ? Button->screen() : QGuiApplication::primaryScreen();
    const QRect WorkArea = Screen ? Screen->availableGeometry() : QRect();
    // Height is tested first, so the width test below can turn either left placement into the
    // matching right one.
    if (FormPos.y() + CH > WorkArea.y() + WorkArea.height())
        FButtonPosition = bpBottomLeft;
    if (FormPos.x() + CW > WorkArea.x() + WorkArea.width())
        FButtonPosition = FButtonPosition == bpBottomLeft ? bpBottomRight : bpTopRight;

    // Each case lays the inner button over the real one and outlines button and frame together.
    // Where the form is wider than the button, the corner beside the button is cut out.
    QPolygon Shape;
    switch (FButtonPosition) {
    case bpTopLeft:
        FCloseButton->move(0, 0);
        FCloseButton->SetBorderEdges(beNoBottom);
        Shape << QPoint(0, 0) << QPoint(bw - 2, 0) << QPoint(bw - 2, bh - 1) << QPoint(CW, bh - 1)
              << QPoint(CW, CH) << QPoint(0, CH) << QPoint(0, 0);
        break;
    case bpBottomLeft: {
        // Aligns the bottom edges: with the button at y = 700, bh = 23 and CH = 127 the form
        // starts at 596 and ends at 723, where the button ends.
        FormPos.setY(ButtonTopLeft.y() + bh - CH);
        FFrame->move(2, 2);
        const int CopyTop = CH - bh;
        FCloseButton->move(0, CopyTop);
        FCloseButton->SetBorderEdges(beNoTop);
        Shape << QPoint(0, 0) << QPoint(CW, 0) << QPoint(CW, CopyTop) << QPoint(bw, CopyTop) << QPoint(bw, CH)
              << QPoint(0, CH) << QPoint(0, 0);
        break;
    }
    case bpTopRight:
        // Aligns the right edges: with the button at x = 900, bw = 75 and CW = 204 the form starts
        // at 771, and the inner button at 129 lands on 900 again.
        FormPos.setX(ButtonTopLeft.x() + bw - CW);
        FCloseButton->move(CW - bw, 0);
        FCloseButton->SetBorderEdges(beNoBottom);
        Shape << QPoint(0, bh - 1) << QPoint(CW - bw, bh - 1) << QPoint(CW - bw, 0) << QPoint(CW, 0)
              << QPoint(CW, CH) << QPoint(0, CH) << QPoint(0, bh - 1);
        break;
    case bpBottomRight:
        FormPos = QPoint(ButtonTopLeft.x() + bw - CW, ButtonTopLeft.y() + bh - CH);
        FFrame->move(2, 2);
        FCloseButton->move(CW - bw, CH - bh);
        FCloseButton->SetBorderEdges(beNoTop);
        Shape << QPoint(0, 0) << QPoint(CW, 0) << QPoint(CW, CH) << QPoint(CW - bw, CH)
              << QPoint(CW - bw, CH - bh) << QPoint(0, CH - bh) << QPoint(0, 0);
        break;
    }
    FForm->move(FormPos);
    // Set before show(), so the uncut rectangle does not appear first.
    FForm->setMask(QRegion(Shape, Qt::WindingFill));
    FForm->show();
    // SetFrame adds the frame to the form after this button, which would leave the frame on top.
    FCloseButton->raise();

    if (auto* Notify = dynamic_cast<IDropDownButtonNotify*>(FFrame.data())) {
        try {
            Notify->DropDownDisplayed();
        } catch (...) {
            // The frame's own trouble must not keep the pop-up from opening.
        }
    }
    if (OnFrameDisplayed)
        OnFrameDisplayed(this);
}

void TDropDownButtonFrameContainer::FormClosed()
{
    // A closing by the inner button ends here: neither DropDownClosed nor OnFrameClosed runs. The
    // flag is reset so that the next closing is reported.
    if (FCloseButtonClicked) {
        FCloseButtonClicked = false;
        return;
    }
    if (auto* Notify = dynamic_cast<IDropDownButtonNotify*>(FFrame.data())) {
        try {
            Notify->DropDownClosed();
        } catch (...) {
            // As above: the button's notifications still run.
        }
    }
    if (OnFrameClosed)
        OnFrameClosed(this);
}

// ---------------------------------------------------------------------------
// TDropDownButton

TDropDownButton::TDropDownButton(QWidget* Parent)
    : TBaseDropDownButton(Parent), FContainer(std::make_unique<TDropDownButtonFrameContainer>(this))
{
    FContainer->OnFrameDisplayed = [this](void*) { FrameDisplayedNotification(); };
    FContainer->OnFrameClosed = [this](void*) { FrameClosedNotification(); };
}

TDropDownButton::~TDropDownButton() = default;

void TDropDownButton::Click()
{
    // The handler runs first and can still supply or resize the frame; without a frame ShowOver
    // returns and nothing opens.
    TBaseDropDownButton::Click();
    FContainer->ShowOver(this);
}

void TDropDownButton::RaiseFrameClosedEvent()
{
    // Runs the subclass hook and the host's event only; it closes nothing and does not call the
    // frame's DropDownClosed.
    FrameClosedNotification();
}

void TDropDownButton::FrameDisplayed(QWidget*) {}

void TDropDownButton::FrameClosed(QWidget*) {}

void TDropDownButton::FrameDisplayedNotification()
{
    try {
        // The subclass hook comes before the host's event. Its exceptions stop here, while those
        // of OnFrameDisplayed go on to the caller.
        FrameDisplayed(Frame());
    } catch (...) {
        // A subclass's trouble does not stop the host's event.
    }
    if (OnFrameDisplayed)
        OnFrameDisplayed(this, Frame());
}

void TDropDownButton::FrameClosedNotification()
{
    try {
        FrameClosed(Frame());
    } catch (...) {
        // As above.
    }
    if (OnFrameClosed)
        OnFrameClosed(this, Frame());
}

} // namespace trw
