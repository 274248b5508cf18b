#pragma once

// One mouse mode of the map control as an object: what a left press, a move
// and a release do, which cursor the control shows while the tool is active
// and what the tool draws over the map. The control keeps one tool per mode
// and hands each call its own map, so a tool holds no pointer to it.

#include "nrkMappingTypes.h"

#include <QPoint>
#include <QPointF>
#include <Qt>

#include <optional>

class QPainter;

namespace gpn {

class TGeoPaneControl;

// Which of the control's pixels a device pixel shows, at Scale device
// pixels to a pixel: the one holding the device pixel's centre, the device
// pixel starting Offset device pixels from the control's first (a centre
// on the line between two takes the later one, whatever the rounding of
// Offset). The map control draws each device pixel so
// (TGeoPaneControl::DrawComposite).
int PixelHoldingDeviceCentre(double Offset, double Scale);
// The pixel the screen shows under the pointer at Pos on Map: the one the
// device pixel holding Pos shows. On a scaled screen the pointer's position
// in the control's pixels has fractions: at scale 2, x + 0.5 on the
// right-hand device pixel of pixel x; at 1.25 a device pixel straddles two
// pixels and shows the one holding its centre, which is not always the one
// holding Pos. Rounding Pos would give the pixel right of or below the
// pointer. Qt gives a real pointer's position as its device position in the
// window over the window's own ratio (QWindow::devicePixelRatio: 1.1 at
// 110 %, to 1e-14 wherever the window lies), but paints at the widget's
// ratio, which it keeps in steps of 1/65536 (1.0999908): the device pixel is
// taken back by the window's ratio, the pixel it shows by the painting's.
// (The global position, QCursor::pos() and the window's geometry are whole
// logical pixels, up to half a pixel off the pointer: no way back to it.)
QPoint PointerPixel(const TGeoPaneControl& Map, const QPointF& Pos);
// What the pointer at Pos reads on Map (which has a viewport): the centre of
// the pixel the screen shows there, where the map takes that pixel's
// colour; over a copy of a world that wraps, moved the whole turns back onto
// the world (WrapOntoWorld), so the toolbar, a click and the values read
// there name the place the copy shows.
TMapPoint PointerMapPoint(const TGeoPaneControl& Map, const QPointF& Pos);

// Pos below is the pointer's own position in the control's pixels. A tool
// that reads what lies under the pointer takes PointerPixel(Map, Pos); a drag
// that spans or follows the pointer keeps Pos.
class TMapModeTool
{
public:
    virtual ~TMapModeTool();

    // The control's mode became or stopped being this tool's.
    virtual void Activate(TGeoPaneControl& Map);
    virtual void Deactivate(TGeoPaneControl& Map);

    // A left press at Pos (the map has a viewport); true when the press is
    // held until the release.
    virtual bool Press(TGeoPaneControl& Map, const QPointF& Pos) = 0;
    // A move while the left button was the last one pressed; IsDown while a
    // press is held.
    virtual void Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown);
    // The left button's release; WasDown when it ends a held press.
    virtual void Release(TGeoPaneControl& Map, const QPointF& Pos, bool WasDown);
    // The press this tool holds ends without its release: the tool in effect
    // changed while the button was down (the space bar pans while held), or
    // the map lost the focus. Pos is where the cursor was last seen. What the
    // drag did so far may stay; what only the release would do is not done.
    // The tool that takes over sees no move and no release of that press.
    virtual void CancelPress(TGeoPaneControl& Map, const QPointF& Pos);

    // The control's cursor while the tool is active; none for the default.
    virtual std::optional<Qt::CursorShape> Cursor(const TGeoPaneControl& Map) const;
    // Drawn over the map's layers and under the overlay layers while the
    // tool is the control's mode. The control keeps the drawing, and draws it
    // again after a change of mode, view or layers (a tool drawing through a
    // special layer needs nothing more) or when the tool calls
    // Map.ToolDrawingChanged() because state of its own changed.
    virtual void Paint(TGeoPaneControl& Map, QPainter& Canvas);
};

} // namespace gpn
