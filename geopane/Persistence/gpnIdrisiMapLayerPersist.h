#pragma once

// An Idrisi image layer's entry: the image kind, the image linked by file
// name or embedded as "header" and "imagedata" in the layer's folder, then
// the raster part.

#include "gpnBaseRasterMapLayerPersist.h"

namespace gpn {

class TIdrisiMapLayerPersist : public TBaseRasterMapLayerPersist
{
public:
    // A layer that is not an Idrisi image layer raises EArgumentException
    // "Layer".
    void ReadLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer,
                   const QDomElement& Node) override;
    void WriteLayer(TMapDocResourcePersist& ResPersist, TBaseMapLayer* Layer, QDomElement& Node,
                    TMapDocExternalResourcePolicy ExtResPolicy) override;
};

} // namespace gpn
