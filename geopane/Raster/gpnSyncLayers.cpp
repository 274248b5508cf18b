/*
 * Puts a group of raster layers on one value range, given by the caller or spanning the layers'
 * own ranges. The overload without a range works out the span and hands it to the other, which
 * sets each range before it invalidates a layer.
 */
#include "gpnSyncLayers.h"

#include "gpnBaseRasterMapLayer.h"
#include "trvExceptions.h"

#include <algorithm>

namespace gpn {

namespace {

void CheckLayers(const TRasterLayerArray* Layers)
{
    if (!Layers)
        throw trv::EExArgumentNilException(QStringLiteral("TSyncLayers.SyncLayers"),
                                           QStringLiteral("Layers"));
    // A null entry is refused like a short list, because the loops below dereference each pointer.
    if (Layers->size() < 2 || std::count(Layers->begin(), Layers->end(), nullptr) > 0)
        throw trv::EArgumentException(QStringLiteral("Layers"));
}

} // namespace

void TSyncLayers::SyncLayers(const TRasterLayerArray* Layers)
{
    CheckLayers(Layers);
    // Ranges of 2 to 5 and -1 to 3 give -1 to 5.
    double minVal = Layers->front()->ValueRange().Min;
    double maxVal = Layers->front()->ValueRange().Max;
    for (const TBaseRasterMapLayer* layer : *Layers) {
        minVal = std::min(minVal, layer->ValueRange().Min);
        maxVal = std::max(maxVal, layer->ValueRange().Max);
    }
    SyncLayers(Layers, minVal, maxVal);
}

void TSyncLayers::SyncLayers(const TRasterLayerArray* Layers, double MinVal, double MaxVal)
{
    CheckLayers(Layers);
    for (TBaseRasterMapLayer* layer : *Layers)
        layer->SetValueRange(trv::TValueRange::Create(MinVal, MaxVal));
    for (TBaseRasterMapLayer* layer : *Layers)
        layer->Invalidate();
}

ISyncLayersPtr TSyncLayersFactory::GetObject()
{
    return std::make_shared<TSyncLayers>();
}

} // namespace gpn
