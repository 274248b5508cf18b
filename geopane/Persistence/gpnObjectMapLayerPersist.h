#pragma once

// The object layer's entry: its reference view size and one "object" element
// per decoration that has a persister (image decorations have none).

#include "gpnMapDocLayerPersist.h"

namespace gpn {

class TObjectMapLayerPersist : public IMapDocLayerPersist
{
public:
    // A layer that is not an object layer raises EArgumentException "Layer".
    // A failing decoration ends the reading; those read before it stay.
    void ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                   const QDomElement& Node) override;
    void WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer, QDomElement& Node,
                    TMapDocExternalResourcePolicy ExtResPolicy) override;
};

} // namespace gpn
