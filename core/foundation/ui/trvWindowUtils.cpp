#include "trvWindowUtils.h"

#include "trvAppExceptionHandler.h"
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
// brought up to date only when the window moves or resizes. While the frame
// is being built, the window system can tell a side as negative.
QMargins ToldFrame(const QWidget& Window)
{
    if (const QWindow* native = Window.windowHandle())
        return native->frameMargins();
    const QRect geometry = Window.geometry();
    const QRect outer = Window.frameGeometry();
    return QMargins(geometry.left() - outer.left(), geometry.top() - outer.top(),
                    outer.right() - geometry.right(), outer.bottom() - geometry.bottom());
}

// The frame a window is fitted with: a side told as negative is taken as
// none until the window system tells the frame again.
QMargins FrameOf(const QWidget& Window)
{
    const QMargins frame = ToldFrame(Window);
    return QMargins(std::max(frame.left(), 0), std::max(frame.top(), 0), std::max(frame.right(), 0),
                    std::max(frame.bottom(), 0));
}

// Whether the window manager has given Window its frame: every side told,
// and some of it there.
bool FrameGiven(const QWidget& Window)
{
    const QMargins frame = ToldFrame(Window);
    return !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
           frame.bottom() >= 0;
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

// Fits its window each time the program shows it, and again to the frame
// the window manager first gives it after that: the frame is told only after
// the window shows, and by no event of its own, so the first paint, move,
// resize or activation that finds another frame than the last fit had fits
// again (the refit waits for the event to end: a window is not resized
// inside its own paint). Once the frame is given, or the window maximised,
// minimised or made full screen, where the window lies is the user's and the
// window system's: maximising and restoring change the frame, and a restore
// gives back where the user left the window and the size it had; a window
// the window system shows again (restored from minimised) is not fitted.
class TScreenFitFilter : public QObject
{
public:
    explicit TScreenFitFilter(QWidget& Window) : QObject(&Window), FWindow(Window)
    {
        setObjectName(QStringLiteral("TScreenFitFilter"));
        Window.installEventFilter(this);
        // A window already shown was just fitted; its frame may be to come.
        if (Window.isVisible()) {
            FFrame = FrameOf(Window);
            FAwaitingFrame = !FrameGiven(Window);
        }
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != &FWindow)
            return false;
        switch (Event->type()) {
        case QEvent::Show:
            if (!Event->spontaneous()) {
                FAwaitingFrame = true;
                Fit();
            }
            break;
        case QEvent::WindowStateChange:
            FAwaitingFrame = false;
            break;
        case QEvent::Paint:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (FAwaitingFrame && !FRefitPosted && FWindow.isVisible() && FrameOf(FWindow) != FFrame) {
                FRefitPosted = true;
                QMetaObject::invokeMethod(this, Guarded(this, [this] { Fit(); }), Qt::QueuedConnection);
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
        if (!FAwaitingFrame)
            return;
        FFrame = FrameOf(FWindow);
        FAwaitingFrame = !FrameGiven(FWindow);
        FitNow(FWindow);
    }

    QWidget& FWindow;
    QMargins FFrame;
    // From a show until the window manager gave the frame.
    bool FAwaitingFrame = false;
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
