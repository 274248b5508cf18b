#include "trvWindowUtils.h"

#include "trvObjectLists.h"

#include <QApplication>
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

} // namespace trv
