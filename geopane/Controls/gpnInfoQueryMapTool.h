#pragma once

// The map control's info-query mode as one tool: a left press marks a query
// point at the pressed map point, and the control's query-point layer is
// painted over the map. The layer belongs to the layer manager's special
// list; the tool only points at it.

#include "gpnInfoQueryPointsLayer.h"

#include <QPoint>
#include <QPointer>

class QPainter;

namespace gpn {

class TWorld;
class TWorldViewport;

class TInfoQueryMapTool
{
public:
    // Null once the layer has left its manager.
    TInfoQueryPointLayer* Layer() const { return FLayer.data(); }
    void SetLayer(TInfoQueryPointLayer* Value) { FLayer = Value; }

    // Adds a point with a random opaque colour at the map point of Pt; the
    // new point, or null without a layer.
    TInfoQueryPoint* MouseDown(const TWorldViewport& Viewport, const QPoint& Pt);
    // Moves and releases do nothing in this mode; the press is not held.
    void MouseMove(const TWorldViewport&, const QPoint&) {}
    void MouseUp(const TWorldViewport&, const QPoint&) {}

    // The layer's points, whatever its visibility flag.
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) const;

private:
    QPointer<TInfoQueryPointLayer> FLayer;
};

} // namespace gpn
