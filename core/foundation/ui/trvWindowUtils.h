#pragma once

class QMdiArea;
class QWidget;

namespace trv {

// The application's active window, or null when none is active.
QWidget* GetActiveScreenHandle();

// Asks every MDI sub-window that has a system menu to close, in creation
// order; a failure while one closes does not stop the others.
void MDICloseAll(QMdiArea* form);

// Moves a top-level window to the middle of the primary screen's work area;
// a window without a window manager to place it would otherwise open at the
// screen's corner.
void CentreOnScreen(QWidget& Window);

} // namespace trv
