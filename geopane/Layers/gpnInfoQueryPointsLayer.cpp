/*
 * Keeps the marked points of a map layer and paints them as triangles. A point whose setter
 * changes a value calls Changed, which invalidates the layer; a change to the layer's list arrives
 * in PointsNotify, which sends the matching event and then invalidates too. Paint turns a point's
 * map position into one canvas position per shown turn of the world and hands each to
 * InfoPointPaint.
 */
#include "gpnInfoQueryPointsLayer.h"

#include "trvExceptions.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace gpn {

using namespace trv;

// ---------------------------------------------------------------------------
// TInfoQueryPoint

TInfoQueryPoint::TInfoQueryPoint(TInfoQueryPointLayer* Layer, const TMapPoint& Point, TColor32 Color)
    : FLayer(Layer), FColor(Color), FPoint(Point)
{}

void TInfoQueryPoint::Changed()
{
    // A point built without a layer, or one that outlives it, still takes new values; there is
    // then nothing to repaint.
    if (FLayer)
        FLayer->Invalidate();
}

void TInfoQueryPoint::SetColor(TColor32 Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TInfoQueryPoint::SetPoint(const TMapPoint& Value)
{
    if (FPoint.Equals(Value))
        return;
    FPoint = Value;
    Changed();
}

void TInfoQueryPoint::SetPointLabel(const QString& Value)
{
    if (FPointLabel == Value)
        return;
    FPointLabel = Value;
    Changed();
}

QString TInfoQueryPoint::LabelOrLocation() const
{
    return FPointLabel.isEmpty() ? FPoint.ToString(true) : FPointLabel;
}

// ---------------------------------------------------------------------------
// Marker

// How far a marker reaches beside its point (its default size, 20, and line).
constexpr int32_t InfoPointReach = 16;

void InfoPointPaint(const TMapPoint& Point, QPainter& Canvas, TColor32 Color, bool Translucent, int32_t Size,
                    int32_t LineWidth)
{
    if (Size <= 0)
        Size = 20;
    if (LineWidth < 0)
        LineWidth = 3;
    const double X = double(Point.X);
    const double Y = double(Point.Y);
    // The first corner is the tip. Canvas y grows downward, so the body stands above the location:
    // a tip at (100, 100) with Size 20 has its other corners at (90, 80) and (110, 80).
    const QPolygonF Triangle(
        {QPointF(X, Y), QPointF(X - Size / 2.0, Y - Size), QPointF(X + Size / 2.0, Y - Size)});
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, true);
    // The fill goes first and without a pen, so that the outline drawn afterwards lies over its
    // edge.
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(QColor::fromRgba(Color));
    Canvas.drawPolygon(Triangle);
    // Zero has to skip the outline altogether, because a QPen of width 0 still draws a line one
    // pixel wide.
    if (LineWidth != 0) {
        Canvas.setBrush(Qt::NoBrush);
        Canvas.setPen(QPen(QColor(0, 0, 0, Translucent ? 100 : 255), LineWidth));
        Canvas.drawPolygon(Triangle);
    }
    Canvas.restore();
}

// ---------------------------------------------------------------------------
// TInfoQueryPointLayer

TInfoQueryPointLayer::TInfoQueryPointLayer(const ILayerManagerPtr& LayerManager)
    : TBaseLayerManagerLayer(LayerManager),
      FPoints([this](TInfoQueryPoint* Point, TListNotification Action) { PointsNotify(Point, Action); })
{}

TInfoQueryPointLayer::~TInfoQueryPointLayer()
{
    // Subscribers hear of each point; a layer being destroyed does not
    // invalidate itself.
    FDestroying = true;
    // Cleared here and not left to the list's own destructor: FOnRemoved is declared after
    // FPoints, so it would already be destroyed when the list reported its points.
    FPoints.Clear();
}

void TInfoQueryPointLayer::PointsNotify(TInfoQueryPoint* Point, TListNotification Action)
{
    if (Action == lnAdded)
        FOnAdded.Send(this, Point);
    else
        FOnRemoved.Send(this, Point);
    if (!FDestroying)
        Invalidate();
}

void TInfoQueryPointLayer::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseLayerManagerLayer::Paint(World, Viewport, Canvas);
    // A point is marked where it was clicked and on every other copy of the
    // world the view shows.
    const TShownTurns Turns = Viewport.ShownTurns(InfoPointReach);
    // The viewport's own world takes precedence over the World argument, which serves when the
    // viewport has none.
    const IWorldSystemPtr System = Viewport.World() ? Viewport.World()->WorldSystem() : World.WorldSystem();
    const bool LatLon = !System->Meridian().IsEmpty();
    const long double WorldLeft = System->Area().Left;
    for (int i = 0; i < FPoints.Count(); ++i) {
        const TInfoQueryPoint* P = FPoints[i];
        const TMapPoint At = P->Point();
        // The copy the point was clicked on.
        const long double Own = LatLon ? std::floor((At.X - WorldLeft) / LongitudeTurn) : 0;
        // Taking Own turns off first brings X into the turn that starts at WorldLeft. With
        // WorldLeft -180 and a turn of 360, X = 190 has Own 1 and is shifted from -170; X = -190
        // has Own -1, thanks to floor, and is shifted from 170. Both First and Last are drawn.
        for (int64_t k = Turns.First; k <= Turns.Last; ++k)
            InfoPointPaint(
                Viewport.MapPointToPoint(TMapPoint(At.X + TShownTurns::Shift(k) - Own * LongitudeTurn, At.Y)),
                Canvas, P->Color(), true, -1, 3);
    }
}

} // namespace gpn
