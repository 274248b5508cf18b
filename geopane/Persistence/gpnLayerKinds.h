#pragma once

// Every layer kind a map document can hold, one entry each: its key (the
// class's name without "T", taken from the class), how to make one for the
// ordinary list and its document persister. The default layer factory and
// the default persister registry are both filled from this one table, so a
// kind is registered whole or not at all.

#include "gpnLayerFactory.h"
#include "gpnMapDocLayerPersist.h"

#include <QString>

#include <functional>
#include <vector>

namespace gpn {

struct TLayerKind
{
    QString Key;
    // Makes a layer for the ordinary list; null for the kinds only the map
    // control makes (its special layers).
    TCreateLayerAnonFunc Create;
    std::function<IMapDocLayerPersistPtr()> MakePersist;
};

// A kind the layer factory makes for the ordinary list.
template <typename TLayer, typename TPersist> TLayerKind OrdinaryLayerKind()
{
    return {TBaseMapLayer::LayerClassNameOf(TLayer::StaticClassName()),
            [](const ILayerManagerPtr& LayerManager) -> std::unique_ptr<TBaseMapLayer> {
                return std::make_unique<TLayer>(LayerManager);
            },
            [] { return std::make_shared<TPersist>(); }};
}

// A kind that only the map control makes, read into the control's own layer.
template <typename TLayer, typename TPersist> TLayerKind SpecialLayerKind()
{
    return {TBaseMapLayer::LayerClassNameOf(TLayer::StaticClassName()), nullptr,
            [] { return std::make_shared<TPersist>(); }};
}

// The raster, vector-file, shapefile, info-query, ruler and object layers.
const std::vector<TLayerKind>& DefaultLayerKinds();

} // namespace gpn
