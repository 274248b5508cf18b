/*
 * Keeps the two corners of a drag rectangle in map units and paints its frame over the map.
 * StartSelection puts both corners on one point and turns the frame on, Adjust then moves only the
 * second corner, and Paint converts both through the viewport it is given, so the frame keeps to
 * its map area when the view changes.
 */
#include "gpnSelectionMapLayer.h"

#include <QPainter>
#include <QPen>

namespace gpn {

TSelectionMapLayer::TSelectionMapLayer(const ILayerManagerPtr& LayerManager)
    : TBaseLayerManagerLayer(LayerManager)
{}

void TSelectionMapLayer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Invalidate();
}

void TSelectionMapLayer::SetTopLeft(const TMapPoint& Value)
{
    if (Value.Equals(FTopLeft))
        return;
    FTopLeft = Value;
    Invalidate();
}

void TSelectionMapLayer::SetBottomRight(const TMapPoint& Value)
{
    if (Value.Equals(FBottomRight))
        return;
    FBottomRight = Value;
    Invalidate();
}

void TSelectionMapLayer::StartSelection(const TMapPoint& MapPt)
{
    FTopLeft = MapPt;
    FBottomRight = MapPt;
    FEnabled = true;
    Invalidate();
}

void TSelectionMapLayer::Adjust(const TMapPoint& MapPt)
{
    SetBottomRight(MapPt);
}

void TSelectionMapLayer::Paint(const TWorld&, const TWorldViewport& Viewport, QPainter& Canvas)
{
    if (!FEnabled)
        return;
    const QPoint a = Viewport.MapPointToPoint(FTopLeft).ToPoint();
    const QPoint b = Viewport.MapPointToPoint(FBottomRight).ToPoint();
    // The fifth point closes the frame, as drawPolyline does not join its ends. Corners (10,20)
    // and (50,40) give (10,20), (50,20), (50,40), (10,40), (10,20); a drag up or leftwards traces
    // an equally valid rectangle.
    const QPoint outline[] = {a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a};
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    Canvas.setBrush(Qt::NoBrush);
    // White underneath, black on every other pixel: a dotted frame that shows
    // on any map.
    QPen white(QColor(255, 255, 255), 0);
    Canvas.setPen(white);
    Canvas.drawPolyline(outline, 5);
    QPen black(QColor(0, 0, 0), 0);
    black.setDashPattern({1, 1});
    Canvas.setPen(black);
    Canvas.drawPolyline(outline, 5);
    Canvas.restore();
}

} // namespace gpn
