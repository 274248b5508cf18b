#pragma once

// A shape key decoration: the shape layers of the map, each with a line in
// its colour and its name, under a bold "Key:".

#include "gpnObjectMapLayer.h"

#include "trvEventList.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace gpn {

class TBaseShapeLayer;

class TShapeLegendObjectLayerItem : public TBaseObjectLayerItem
{
public:
    // (0, 0)-(100, 100), resizable, showing every shape layer; repaints when
    // the manager gains or loses a layer.
    explicit TShapeLegendObjectLayerItem(TObjectMapLayer* Layer);

    // The layers listed when ShowAll is off; a freed layer drops out.
    std::vector<QPointer<TBaseShapeLayer>>& Layers() { return FLayers; }
    bool ShowAll() const { return FShowAll; }
    void SetShowAll(bool Value);

    // The layers the key lists now, in order.
    std::vector<TBaseShapeLayer*> ListedLayers() const;

    QString GetObjectType() const override { return QStringLiteral("Shape key"); }
    QString GetObjectClassType() const override { return QStringLiteral("SHAPELEGEND"); }
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;

    // The font of the key's rows.
    static QFont KeyFont();

private:
    void InvalidateObjectLayer();

    std::vector<QPointer<TBaseShapeLayer>> FLayers;
    bool FShowAll = true;
    std::weak_ptr<ILayerManager> FManager;
    trv::TEventSubscription FAddedToken;
    trv::TEventSubscription FRemovedToken;
};

} // namespace gpn
