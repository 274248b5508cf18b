#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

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

// Where a window goes so that it and its frame lie inside an area: its
// geometry (frame excluded) and the minimum size it may keep.
struct TWindowFit
{
    QRect Geometry;
    QSize MinimumSize;
};

// Keeps the size and minimum a window asks for where the area holds them
// with the frame; where it does not, both shrink to what the area holds, and
// the window moves only as far as it must to lie inside.
TWindowFit FitWindowToArea(const QRect& Geometry, const QSize& MinimumSize, const QMargins& Frame,
                           const QRect& Area);

// Keeps a top-level window, frame included, inside the available area of
// its screen (the taskbars left out): now, whenever the program shows it,
// and again to the frame the window manager first gives it after the show (a
// frame is told only after the window shows). A smaller screen gets a
// smaller window and minimum, so that every control stays in reach and
// maximising works; the window's content must lay itself out at that size
// (or scroll).
// A maximised or full-screen window is left to the window system, and so is
// a shown window once it has its frame: where the user moves it, and what a
// restore from maximised, full screen or minimised gives back, stay.
void FitToScreen(QWidget& Window);

} // namespace trv
