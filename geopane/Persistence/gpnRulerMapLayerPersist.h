#pragma once

// A ruler layer's entry: the vertical-kind and horizontal-kind rulers, each
// with its location and colour.

#include "gpnMapDocLayerPersist.h"

namespace gpn {

class TRulerMapLayerPersist : public IMapDocLayerPersist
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
