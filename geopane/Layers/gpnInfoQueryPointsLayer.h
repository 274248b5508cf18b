#pragma once

// Info-query points: marked map locations at which the raster layers' values
// are tabulated, on one special layer of the map, drawn as triangles whose
// tips sit on the locations. The layer owns its points, tells subscribers of
// each one added or removed, and repaints when a point changes.

#include "gpnBaseLayerManagerLayer.h"
#include "gpnMapLayerList.h"
#include "trvColor.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace gpn {

class TInfoQueryPointLayer;

class TInfoQueryPoint
{
public:
    // No layer, colour 0, point (0, 0), no label.
    TInfoQueryPoint() = default;
    TInfoQueryPoint(TInfoQueryPointLayer* Layer, const TMapPoint& Point, trv::TColor32 Color);

    // The layer told of changes; null once that layer is gone.
    TInfoQueryPointLayer* Layer() const { return FLayer.data(); }
    trv::TColor32 Color() const { return FColor; }
    const TMapPoint& Point() const { return FPoint; }
    const QString& PointLabel() const { return FPointLabel; }
    // Each stores a changed value and invalidates the layer; an unchanged
    // value does nothing.
    void SetColor(trv::TColor32 Value);
    void SetPoint(const TMapPoint& Value);
    void SetPointLabel(const QString& Value);
    // The label, or the point as "%.3f, %.3f" when it has none.
    QString LabelOrLocation() const;

private:
    void Changed();

    QPointer<TInfoQueryPointLayer> FLayer;
    trv::TColor32 FColor = 0;
    TMapPoint FPoint;
    QString FPointLabel;
};

// Swallows a subscriber's exception; the rest still run.
class TInfoQueryPointEventList : public trv::TEventList<TInfoQueryPointLayer*, TInfoQueryPoint*>
{
public:
    explicit TInfoQueryPointEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name) {}
};

// The layer's owning point list (the core's owning list); every change is
// reported to the layer.
class TInfoQueryPointList : public trv::TOwningList<TInfoQueryPoint>
{
public:
    using TOwningList::TOwningList;
};

// Draws the marker of a point at the canvas position Point: the triangle
// (x, y), (x - Size/2, y - Size), (x + Size/2, y - Size) filled with Color
// and, unless LineWidth is 0, outlined in black (alpha 100 when Translucent).
// A Size of 0 or less is 20; a negative LineWidth is 3.
void InfoPointPaint(const TMapPoint& Point, QPainter& Canvas, trv::TColor32 Color, bool Translucent,
                    int32_t Size = -1, int32_t LineWidth = 3);

class TInfoQueryPointLayer : public TBaseLayerManagerLayer
{
public:
    explicit TInfoQueryPointLayer(const ILayerManagerPtr& LayerManager);
    // Each point still listed is announced through OnRemoved, then freed.
    ~TInfoQueryPointLayer() override;

    TInfoQueryPointList& Points() { return FPoints; }
    const TInfoQueryPointList& Points() const { return FPoints; }
    TInfoQueryPointEventList& OnAdded() { return FOnAdded; }
    TInfoQueryPointEventList& OnRemoved() { return FOnRemoved; }

    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
    QString GetLayerTypeName() const override { return QStringLiteral("Info Query points"); }
    static QString StaticClassName() { return QStringLiteral("TInfoQueryPointLayer"); }
    QString ClassName() const override { return StaticClassName(); }

private:
    void PointsNotify(TInfoQueryPoint* Point, TListNotification Action);

    TInfoQueryPointList FPoints;
    TInfoQueryPointEventList FOnAdded{"TInfoQueryPointLayer.OnAdded"};
    TInfoQueryPointEventList FOnRemoved{"TInfoQueryPointLayer.OnRemoved"};
    bool FDestroying = false;
};

} // namespace gpn
