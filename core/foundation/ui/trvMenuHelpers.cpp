/*
 * Creates tagged menu actions, places them in menus and opens menus beside a control. The
 * functions that add items go through CreateMenuItem, so handlers are connected in one place.
 */
#include "trvMenuHelpers.h"

#include "trvAppExceptionHandler.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace trv {

QAction* CreateMenuItem(QObject* owner, const QString& caption, int tag, TMenuClickEvent onClick)
{
    auto* item = new QAction(caption, owner);
    item->setData(tag);
    // An empty handler is not connected, as calling an empty std::function throws.
    if (onClick)
        QObject::connect(item, &QAction::triggered, item,
                         Guarded(item, [item, onClick]() { onClick(item); }));
    return item;
}

QAction* AddMenuItem(QMenu* menu, const QString& caption, int tag, TMenuClickEvent onClick)
{
    QAction* item = CreateMenuItem(menu, caption, tag, std::move(onClick));
    menu->addAction(item);
    return item;
}

QAction* AddSubMenuItem(QMenu* menu, QAction* parentItem, const QString& caption, int tag,
                        TMenuClickEvent onClick)
{
    QAction* item = CreateMenuItem(menu, caption, tag, std::move(onClick));
    QMenu* sub = parentItem->menu();
    if (!sub) {
        // Made on the first addition and reused by later ones. The outer menu owns both the
        // sub-menu and its items.
        sub = new QMenu(menu);
        parentItem->setMenu(sub);
    }
    sub->addAction(item);
    return item;
}

QPoint PopupPosition(QWidget* control, TPopupPlacement placement)
{
    // For a control 80 wide and 24 high, the offset is (0, 24) under it or (80, 0) beside it.
    const QPoint offset = placement == ppUnder ? QPoint(0, control->height()) : QPoint(control->width(), 0);
    return control->mapToGlobal(offset);
}

void ShowPopup(QMenu* menu, QWidget* control, TPopupPlacement placement)
{
    // popup() returns at once, so the menu must outlive this call.
    menu->popup(PopupPosition(control, placement));
}

} // namespace trv
