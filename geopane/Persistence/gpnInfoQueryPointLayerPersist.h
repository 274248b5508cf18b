#pragma once

// An info-query layer's entry: one "iqpoint" per point with its colour, label
// and location.

#include "gpnMapDocLayerPersist.h"

namespace gpn {

class TInfoQueryPointLayerPersist : public IMapDocLayerPersist
{
public:
    // A layer of another kind raises EArgumentException "Layer". Reading
    // appends to what the layer already holds.
    void ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                   const QDomElement& Node) override;
    void WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer, QDomElement& Node,
                    TMapDocExternalResourcePolicy ExtResPolicy) override;
};

} // namespace gpn
