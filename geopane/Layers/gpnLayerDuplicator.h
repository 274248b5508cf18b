#pragma once

// Copies a layer into another layer manager (a second map panel) and appends
// the copy to that manager's ordinary layers.

#include "gpnLayerManager.h"

#include <memory>

namespace gpn {

class TBaseMapLayer;

class ILayerDuplicator
{
public:
    virtual ~ILayerDuplicator() = default;
    virtual TBaseMapLayer* GetSourceLayer() const = 0;
    virtual void SetSourceLayer(TBaseMapLayer* Layer) = 0;
    virtual ILayerManagerPtr GetDestLayerManager() const = 0;
    virtual void SetDestLayerManager(const ILayerManagerPtr& LayerManager) = 0;
    // The copy, now held by the destination manager. Raises
    // EInvalidOperation, changing nothing, without a source or destination or
    // for a layer that cannot be duplicated.
    virtual TBaseMapLayer* Duplicate() = 0;
};

using ILayerDuplicatorPtr = std::shared_ptr<ILayerDuplicator>;

class TLayerDuplicator : public ILayerDuplicator
{
public:
    TBaseMapLayer* GetSourceLayer() const override { return FSourceLayer; }
    void SetSourceLayer(TBaseMapLayer* Layer) override { FSourceLayer = Layer; }
    ILayerManagerPtr GetDestLayerManager() const override { return FDestLayerManager; }
    void SetDestLayerManager(const ILayerManagerPtr& LayerManager) override
    {
        FDestLayerManager = LayerManager;
    }
    TBaseMapLayer* Duplicate() override;

private:
    TBaseMapLayer* FSourceLayer = nullptr;
    ILayerManagerPtr FDestLayerManager;
};

class TLayerDuplicatorFactory
{
public:
    static ILayerDuplicatorPtr GetObject();
    static ILayerDuplicatorPtr GetObject(TBaseMapLayer* SourceLayer,
                                         const ILayerManagerPtr& DestLayerManager);
};

} // namespace gpn
