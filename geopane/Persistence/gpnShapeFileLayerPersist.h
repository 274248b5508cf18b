#pragma once

// A shapefile layer's entry: always linked by file name, with its colour.
// Reopened, the file gets the datum conversion of its ".prj".

#include "gpnMapDocLayerPersist.h"

namespace gpn {

class TShapeFileLayerPersist : public IMapDocLayerPersist
{
public:
    // A layer of another kind raises EArgumentException "Layer".
    void ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                   const QDomElement& Node) override;
    void WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer, QDomElement& Node,
                    TMapDocExternalResourcePolicy ExtResPolicy) override;
};

} // namespace gpn
