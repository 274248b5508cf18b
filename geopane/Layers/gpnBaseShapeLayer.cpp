/*
 * Keeps the single colour a layer is drawn in: changing it forces a fresh render and a new legend,
 * while duplicating copies it without either.
 */
#include "gpnBaseShapeLayer.h"

namespace gpn {

TBaseShapeLayer::TBaseShapeLayer(const ILayerManagerPtr& LayerManager) : TBufferedMapLayer(LayerManager) {}

void TBaseShapeLayer::SetColor(trv::TColor32 Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Invalidate(true);
    CreateLegendComponent();
}

void TBaseShapeLayer::UpdateDuplicateBaseShapeLayer(TBaseShapeLayer& Target) const
{
    UpdateDuplicateBaseMapLayer(Target);
    Target.FColor = FColor;
}

} // namespace gpn
