#pragma once

// A compass rose: its four colours; read back, it is drawn anew in them.

#include "gpnBaseObjectLayerTypeItemPersist.h"

namespace gpn {

class TCompassRoseObjectLayerItemPersist : public TBaseObjectLayerTypeItemPersist
{
public:
    // A decoration of another kind raises EArgumentException "Obj".
    void Read(const QDomElement& Node, TBaseObjectLayerItem* Obj,
              const ILayerManagerPtr& LayerManager) override;
    void Write(const TBaseObjectLayerItem* Obj, QDomElement& Node) override;
    std::unique_ptr<TBaseObjectLayerItem> CreateObject(TObjectMapLayer* DestLayer) override;
};

} // namespace gpn
