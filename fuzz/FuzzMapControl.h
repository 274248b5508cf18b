#pragma once

// What the targets of the map library's documents need: a map control over
// a latitude/longitude world, and the named images the library's panel
// controls ask the image registry for (the program registers its own).

#include "gpnGeoPaneControl.h"
#include "gpnLayerManager.h"
#include "nrkLatLonWorldSystem.h"
#include "trvExternalResources.h"

#include <QImage>

#include <memory>

namespace trvfuzz {

inline void RegisterMapImages()
{
    auto& Registry = trv::TExternalResources::Instance();
    for (const char* Name : {"MapWindowFactory.AddLayer", "MapWindowFactory.DeleteLayer",
                             "MapWindowFactory.Edit", "MapWindowFactory.ExploreShape"}) {
        if (Registry.HasResource(QLatin1String(Name)))
            continue;
        auto* Image = new QImage(16, 16, QImage::Format_ARGB32);
        Image->fill(0xFF808080);
        Registry.Add(QLatin1String(Name), trv::ertPng, Image);
    }
}

inline std::unique_ptr<gpn::TGeoPaneControl> NewMapControl()
{
    auto Map = std::make_unique<gpn::TGeoPaneControl>();
    Map->resize(60, 40);
    Map->SetLayerManager(gpn::TLayerManagerFactory::GetObject());
    if (!Map->Viewport())
        Map->CreateWorldAndViewport(gpn::TLatLonWorldSystemFactory::GetObject());
    return Map;
}

} // namespace trvfuzz
