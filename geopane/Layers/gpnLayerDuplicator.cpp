/*
 * Makes a copy of one layer for another manager. Source and destination must be set before
 * Duplicate runs, either through the setters or by the two-argument GetObject, which does not
 * check them itself.
 */
#include "gpnLayerDuplicator.h"

#include "gpnBaseLayerManagerLayer.h"
#include "trvSysUtils.h"

namespace gpn {

TBaseMapLayer* TLayerDuplicator::Duplicate()
{
    if (!FSourceLayer)
        throw trv::EInvalidOperation(QStringLiteral("SourceLayer is null"));
    if (!FDestLayerManager)
        throw trv::EInvalidOperation(QStringLiteral("DestLayerManager is null"));
    if (!FSourceLayer->GetLayerOptionFlags().Contains(lofDuplicate))
        throw trv::EInvalidOperation(QStringLiteral("The specified layer does not support duplication"));
    std::unique_ptr<TBaseMapLayer> copy;
    // A layer bound to a manager is given the destination, so that its copy can be made for that
    // manager and not the source's.
    if (auto* bound = dynamic_cast<TBaseLayerManagerLayer*>(FSourceLayer))
        copy = bound->Duplicate(FDestLayerManager);
    else
        copy = FSourceLayer->Duplicate();
    TMapLayerList& layers = FDestLayerManager->GetLayers();
    // Count() is one past the last index, so the copy lands at the end. The list takes ownership;
    // the caller gets a plain pointer.
    return layers.Insert(layers.Count(), std::move(copy));
}

ILayerDuplicatorPtr TLayerDuplicatorFactory::GetObject()
{
    return std::make_shared<TLayerDuplicator>();
}

ILayerDuplicatorPtr TLayerDuplicatorFactory::GetObject(TBaseMapLayer* SourceLayer,
                                                       const ILayerManagerPtr& DestLayerManager)
{
    auto duplicator = std::make_shared<TLayerDuplicator>();
    duplicator->SetSourceLayer(SourceLayer);
    duplicator->SetDestLayerManager(DestLayerManager);
    return duplicator;
}

} // namespace gpn
