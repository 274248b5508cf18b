#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace trv {

enum TPopupPlacement
{
    ppUnder,
    ppRight
};

// Click handler of a menu item; the sender is the item.
using TMenuClickEvent = std::function<void(QAction* Sender)>;

// A new menu item owned by owner, with its caption, tag (the action's data)
// and click handler; it is not placed in any menu.
QAction* CreateMenuItem(QObject* owner, const QString& caption, int tag, TMenuClickEvent onClick);
// Creates the item owned by the menu and appends it to the menu's top level.
QAction* AddMenuItem(QMenu* menu, const QString& caption, int tag, TMenuClickEvent onClick);
// Creates the item owned by the menu and appends it under parentItem (which
// gets a sub-menu when it has none yet).
QAction* AddSubMenuItem(QMenu* menu, QAction* parentItem, const QString& caption, int tag,
                        TMenuClickEvent onClick);
// The point where ShowPopup opens the menu, in global coordinates.
QPoint PopupPosition(QWidget* control, TPopupPlacement placement);
// Pops the menu up below the control's left edge or at its top right corner.
void ShowPopup(QMenu* menu, QWidget* control, TPopupPlacement placement);

} // namespace trv
