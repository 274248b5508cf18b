#pragma once

// A map for layer tests: a layer manager, a lat/lon world and a viewport of
// one pixel per degree whose pixel (0, 0) is (180 W, 90 N), so longitude L
// and latitude B lie at pixel (L + 180, 90 - B).

#include "gpnBaseMapLayer.h"
#include "gpnLayerManager.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

// Delivers events until Done is true; false when Ms pass first.
inline bool PumpUntil(const std::function<bool()>& Done, int Ms = 5000)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Delivers events for a while, to see that nothing more arrives.
inline void PumpFor(int Ms)
{
    PumpUntil([] { return false; }, Ms);
}

} // namespace gpntest
