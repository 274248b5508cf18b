#pragma once

// A buffered layer drawn in one colour (shapefiles, vector files).

#include "gpnBufferedMapLayer.h"
#include "trvColor.h"

namespace gpn {

class TBaseShapeLayer : public TBufferedMapLayer
{
public:
    explicit TBaseShapeLayer(const ILayerManagerPtr& LayerManager);

    trv::TColor32 Color() const { return FColor; }
    // On a change: stores it, drops the buffer and cancels the running
    // render (Invalidate(true)), then makes the legend component again.
    virtual void SetColor(trv::TColor32 Value);

protected:
    // The base layer's duplicate step, then the colour.
    void UpdateDuplicateBaseShapeLayer(TBaseShapeLayer& Target) const;

    trv::TColor32 FColor = 0;
};

} // namespace gpn
