#pragma once

// A shape key: whether it lists every shape layer (its own list is not kept).

#include "gpnBaseObjectLayerTypeItemPersist.h"

namespace gpn {

class TShapeLegendObjectLayerItemPersist : public TBaseObjectLayerTypeItemPersist
{
public:
    // A decoration of another kind raises EArgumentException "Obj".
    void Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
              const ILayerManagerPtr& LayerManager) override;
    void Write(const TBaseObjectLayerItem* Obj, QDomElement& Node) override;
    std::unique_ptr<TBaseObjectLayerItem> CreateObject(TObjectMapLayer* DestLayer) override;
};

} // namespace gpn
