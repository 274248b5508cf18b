#pragma once

// A vector-file layer's entry: colour and the vector file, linked by name or
// embedded as "vectordata" and "header" in the layer's folder.

#include "gpnMapDocLayerPersist.h"

namespace gpn {

class TVectorFileLayerPersist : public IMapDocLayerPersist
{
public:
    // A layer of another kind raises EArgumentException "Layer".
    void ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                   const QDomElement& Node) override;
    void WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer, QDomElement& Node,
                    TMapDocExternalResourcePolicy ExtResPolicy) override;
};

} // namespace gpn
