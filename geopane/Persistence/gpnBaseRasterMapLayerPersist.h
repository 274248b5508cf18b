#pragma once

// The raster part of a raster layer's entry: climate variable, opacity and
// colour calculator ("colorCalc", the legend files' element).

#include "gpnMapDocLayerPersist.h"

namespace gpn {

class TBaseRasterMapLayerPersist : public IMapDocLayerPersist
{
public:
    // A layer that is not a raster layer raises EArgumentException "Layer".
    void ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                   const QDomElement& Node) override;
    void WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer, QDomElement& Node,
                    TMapDocExternalResourcePolicy ExtResPolicy) override;
};

} // namespace gpn
