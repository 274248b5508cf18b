#pragma once

// A layer that knows the layer manager holding it. Every concrete layer
// derives from it and is created with its manager, unattached: it joins the
// map when the creator inserts it into the manager's ordinary or special list.

#include "gpnBaseMapLayer.h"
#include "gpnLayerManager.h"
#include "trvWeakReference.h"

namespace gpn {

class TBaseLayerManagerLayer : public TBaseMapLayer
{
public:
    // A null manager raises EExArgumentNilException "LayerManager".
    explicit TBaseLayerManagerLayer(const ILayerManagerPtr& LayerManager);

    // Null once the layer has left its manager (or the manager is gone).
    ILayerManagerPtr GetLayerManager() const { return FLayerManager.GetObjRef(); }
    bool IsLMSet() const { return FLayerManager.GetIsSet(); }

    // Called when the layer leaves its manager, before it forgets it.
    virtual void BeforeLayerManagerRemoved(ILayerManager& LayerManager);
    // Raises ENotSupportedException "This layer type does not support this
    // type of layer duplication": these layers are copied only into a manager.
    std::unique_ptr<TBaseMapLayer> Duplicate() const override;
    // A copy bound to the given manager; raises ENotSupportedException
    // "Duplication method not provided" unless the layer provides one.
    virtual std::unique_ptr<TBaseLayerManagerLayer> Duplicate(const ILayerManagerPtr& LayerManager) const;

private:
    void LayerManagerLayerRemoved(ILayerManager* Manager, TBaseMapLayer* Layer);

    trv::TWeakReference<ILayerManager> FLayerManager;
    // Kept after the layer forgets the manager; ends with the layer.
    trv::TEventSubscription FRemovedToken;
};

} // namespace gpn
