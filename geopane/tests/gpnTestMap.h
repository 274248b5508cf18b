#pragma once

// A map for layer tests: a layer manager, a lat/lon world and a viewport of
// one pixel per degree whose pixel (0, 0) is (180 W, 90 N), so longitude L
// and latitude B lie at pixel (L + 180, 90 - B).

#include "gpnBaseMapLayer.h"
#include "gpnLayerManager.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace gpntest {

struct TTestMap
{
    gpn::ILayerManagerPtr Manager = gpn::TLayerManagerFactory::GetObject();
    std::unique_ptr<gpn::TWorld> World;
    std::unique_ptr<gpn::TWorldViewport> Viewport;

    explicit TTestMap(const QSize& ViewSize = QSize(360, 180),
                      const gpn::IWorldSystemPtr& System = gpn::TLatLonWorldSystemFactory::GetObject())
        : World(std::make_unique<gpn::TWorld>(System)),
          Viewport(std::make_unique<gpn::TWorldViewport>(World.get()))
    {
        Viewport->SetViewSize(ViewSize);
        Viewport->SetScale(1);
        Viewport->SetTranslation(QPoint(0, 0));
    }

    // The layer painted over a white canvas of the view's size.
    QImage Paint(gpn::TBaseMapLayer& Layer) const
    {
        QImage Image(Viewport->ViewSize(), QImage::Format_ARGB32);
        Image.fill(Qt::white);
        QPainter P(&Image);
        Layer.Paint(*World, *Viewport, P);
        return Image;
    }
};

} // namespace gpntest
