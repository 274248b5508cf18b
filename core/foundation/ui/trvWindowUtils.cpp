#include "trvWindowUtils.h"

#include "trvObjectLists.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace trv {

QWidget* GetActiveScreenHandle()
{
    return QApplication::activeWindow();
}

void MDICloseAll(QMdiArea* form)
{
    if (!form)
        return;
    TFormList list(false);
    for (QMdiSubWindow* child : form->subWindowList(QMdiArea::CreationOrder))
        if (child->windowFlags().testFlag(Qt::WindowSystemMenuHint))
            list.Add(child);
    for (int i = 0; i < list.Count(); ++i) {
        try {
            if (QWidget* child = list.Item(i))
                child->close();
        } catch (...) {
            // One form refusing to close must not keep the others open.
        }
    }
}

void CentreOnScreen(QWidget& Window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        Window.move(screen->availableGeometry().center() - Window.rect().center());
}

TWindowFit FitWindowToArea(const QRect& Geometry, const QSize& MinimumSize, const QMargins& Frame,
                           const QRect& Area)
{
    const QSize room = Area.marginsRemoved(Frame).size().expandedTo(QSize(0, 0));
    TWindowFit fit{Geometry, MinimumSize.boundedTo(room)};
    fit.Geometry.setSize(Geometry.size().boundedTo(room));
    // The frame's rectangle, moved inside the area on each axis.
    QRect frame = fit.Geometry.marginsAdded(Frame);
    if (frame.right() > Area.right())
        frame.moveRight(Area.right());
    if (frame.bottom() > Area.bottom())
        frame.moveBottom(Area.bottom());
    if (frame.left() < Area.left())
        frame.moveLeft(Area.left());
    if (frame.top() < Area.top())
        frame.moveTop(Area.top());
    fit.Geometry.moveTopLeft(frame.topLeft() + QPoint(Frame.left(), Frame.top()));
    return fit;
}

namespace {

// The frame the window system tells around Window: none before a window
// manager framed it. Asked of the native window, as the widget's copy is
// brought up to date only when the window moves or resizes; a side that the
// window system, asked while the frame is being built, tells as negative is
// taken as none until it tells the frame again.
QMargins FrameOf(const QWidget& Window)
{
    QMargins frame;
    if (const QWindow* native = Window.windowHandle()) {
        frame = native->frameMargins();
    } else {
        const QRect geometry = Window.geometry();
        const QRect outer = Window.frameGeometry();
        frame = QMargins(geometry.left() - outer.left(), geometry.top() - outer.top(),
                         outer.right() - geometry.right(), outer.bottom() - geometry.bottom());
    }
    return QMargins(std::max(frame.left(), 0), std::max(frame.top(), 0), std::max(frame.right(), 0),
                    std::max(frame.bottom(), 0));
}

void FitNow(QWidget& Window)
{
    if (!Window.isWindow() || Window.isMaximized() || Window.isFullScreen())
        return;
    const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect geometry = Window.geometry();
    const TWindowFit fit =
        FitWindowToArea(geometry, Window.minimumSize(), FrameOf(Window), screen->availableGeometry());
    if (fit.MinimumSize != Window.minimumSize())
        Window.setMinimumSize(fit.MinimumSize);
    if (fit.Geometry != geometry)
        Window.setGeometry(fit.Geometry);
}

// Fits its window each time it is shown, and again once the window manager
// has framed it: the frame is told only after the window shows, and by no
// event of its own, so the first paint, move, resize or activation that
// finds another frame than the last fit had fits again (the refit waits for
// the event to end: a window is not resized inside its own paint).
class TScreenFitFilter : public QObject
{
public:
    explicit TScreenFitFilter(QWidget& Window) : QObject(&Window), FWindow(Window)
    {
        setObjectName(QStringLiteral("TScreenFitFilter"));
        Window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != &FWindow)
            return false;
        switch (Event->type()) {
        case QEvent::Show:
            Fit();
            break;
        case QEvent::Paint:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (!FRefitPosted && FWindow.isVisible() && FrameOf(FWindow) != FFrame) {
                FRefitPosted = true;
                QMetaObject::invokeMethod(
                    this, [this] { Fit(); }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Fit()
    {
        FRefitPosted = false;
        FFrame = FrameOf(FWindow);
        FitNow(FWindow);
    }

    QWidget& FWindow;
    QMargins FFrame;
    bool FRefitPosted = false;
};

} // namespace

void FitToScreen(QWidget& Window)
{
    FitNow(Window);
    if (!Window.findChild<QObject*>(QStringLiteral("TScreenFitFilter"), Qt::FindDirectChildrenOnly))
        new TScreenFitFilter(Window);
}

} // namespace trv
