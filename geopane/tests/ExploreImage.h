#pragma once

// The shapefile legend takes its explore button's picture from the image
// registry, as the program registers it; tests register a plain one.

#include "trvExternalResources.h"

#include <QImage>

namespace gpntest {

inline void RegisterExploreImage()
{
    auto& registry = trv::TExternalResources::Instance();
    if (!registry.HasResource(QStringLiteral("MapWindowFactory.ExploreShape"))) {
        auto* image = new QImage(16, 16, QImage::Format_ARGB32);
        image->fill(0xFF808080);
        registry.Add(QStringLiteral("MapWindowFactory.ExploreShape"), trv::ertPng, image);
    }
}

} // namespace gpntest
