#include "trvWindowUtils.h"

#include "trvObjectLists.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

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

void FitNow(QWidget& Window)
{
    if (!Window.isWindow() || Window.isMaximized() || Window.isFullScreen())
        return;
    const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect geometry = Window.geometry();
    const QRect outer = Window.frameGeometry();
    const QMargins frame(geometry.left() - outer.left(), geometry.top() - outer.top(),
                         outer.right() - geometry.right(), outer.bottom() - geometry.bottom());
    const TWindowFit fit =
        FitWindowToArea(geometry, Window.minimumSize(), frame, screen->availableGeometry());
    if (fit.MinimumSize != Window.minimumSize())
        Window.setMinimumSize(fit.MinimumSize);
    if (fit.Geometry != geometry)
        Window.setGeometry(fit.Geometry);
}

// Fits its window again each time it is shown: only then does the window
// system tell the frame.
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
        if (Watched == &FWindow && Event->type() == QEvent::Show)
            FitNow(FWindow);
        return false;
    }

private:
    QWidget& FWindow;
};

} // namespace

void FitToScreen(QWidget& Window)
{
    FitNow(Window);
    if (!Window.findChild<QObject*>(QStringLiteral("TScreenFitFilter"), Qt::FindDirectChildrenOnly))
        new TScreenFitFilter(Window);
}

} // namespace trv
