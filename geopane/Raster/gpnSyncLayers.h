#pragma once

// Gives several raster layers one common value range so that their colours
// compare: every range is set first, then every layer re-renders once.

#include <memory>
#include <optional>
#include <vector>

namespace gpn {

class TBaseRasterMapLayer;

using TRasterLayerArray = std::vector<TBaseRasterMapLayer*>;

class ISyncLayers
{
public:
    virtual ~ISyncLayers() = default;
    // The range from the smallest minimum to the largest maximum of the
    // layers. A null array raises EExArgumentNilException, fewer than two
    // layers EArgumentException "Layers"; nothing changes then.
    virtual void SyncLayers(const TRasterLayerArray* Layers) = 0;
    virtual void SyncLayers(const TRasterLayerArray* Layers, double MinVal, double MaxVal) = 0;
};

using ISyncLayersPtr = std::shared_ptr<ISyncLayers>;

class TSyncLayers : public ISyncLayers
{
public:
    void SyncLayers(const TRasterLayerArray* Layers) override;
    void SyncLayers(const TRasterLayerArray* Layers, double MinVal, double MaxVal) override;
};

class TSyncLayersFactory
{
public:
    static ISyncLayersPtr GetObject();
};

} // namespace gpn
