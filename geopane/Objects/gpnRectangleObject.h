#pragma once

// A plain rectangle decoration: a grey box with a black frame.

#include "gpnObjectMapLayer.h"

namespace gpn {

class TRectangleObjectTypeItem : public TBaseObjectLayerItem
{
public:
    // (0, 0)-(100, 100), background and border shown, with its grabbers and
    // anchor data measured at once.
    explicit TRectangleObjectTypeItem(TObjectMapLayer* Layer);

    QString GetObjectType() const override { return QStringLiteral("Rectangle"); }
    QString GetObjectClassType() const override { return QStringLiteral("RECTANGLE"); }
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
};

} // namespace gpn
