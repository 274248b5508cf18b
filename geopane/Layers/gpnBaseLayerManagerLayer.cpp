/*
 * Ties a layer to the manager it was created with. The constructor subscribes to the manager's
 * removal event, and when that event names this layer, the hook runs and the reference is dropped.
 * Both Duplicate forms throw until a subclass overrides them.
 */
#include "gpnBaseLayerManagerLayer.h"

#include "trvExceptions.h"

namespace gpn {

using namespace trv;

TBaseLayerManagerLayer::TBaseLayerManagerLayer(const ILayerManagerPtr& LayerManager)
{
    if (!LayerManager)
        throw EExArgumentNilException(QStringLiteral("TBaseLayerManagerLayer.Create"),
                                      QStringLiteral("LayerManager"));
    FLayerManager.SetObjRef(LayerManager);
    // The handler holds a QPointer, so a call arriving after the layer is destroyed does nothing.
    const QPointer<TBaseLayerManagerLayer> Self(this);
    FRemovedToken =
        LayerManager->GetOnLayerRemoved().Add([Self](ILayerManager* Manager, TBaseMapLayer* Layer) {
            if (Self)
                Self->LayerManagerLayerRemoved(Manager, Layer);
        });
}

void TBaseLayerManagerLayer::BeforeLayerManagerRemoved(ILayerManager&) {}

std::unique_ptr<TBaseMapLayer> TBaseLayerManagerLayer::Duplicate() const
{
    throw ENotSupportedException(
        QStringLiteral("This layer type does not support this type of layer duplication"));
}

std::unique_ptr<TBaseLayerManagerLayer> TBaseLayerManagerLayer::Duplicate(const ILayerManagerPtr&) const
{
    throw ENotSupportedException(QStringLiteral("Duplication method not provided"));
}

void TBaseLayerManagerLayer::LayerManagerLayerRemoved(ILayerManager* Manager, TBaseMapLayer* Layer)
{
    // The event reports other layers' removals too.
    if (Layer != this)
        return;
    BeforeLayerManagerRemoved(*Manager);
    FLayerManager.SetObjRef(nullptr);
}

} // namespace gpn
