#pragma once

// A legend: the identity of the layer it shows and its orientation.

#include "gpnBaseObjectLayerTypeItemPersist.h"

namespace gpn {

class TLegendObjectLayerItemPersist : public TBaseObjectLayerTypeItemPersist
{
public:
    // A decoration of another kind raises EArgumentException "Obj".
    void Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
              const ILayerManagerPtr& LayerManager) override;
    void Write(const TBaseObjectLayerItem* Obj, QDomElement& Node) override;
    std::unique_ptr<TBaseObjectLayerItem> CreateObject(TObjectMapLayer* DestLayer) override;
};

} // namespace gpn
