#include "gpnPinMapLayer.h"

namespace gpn {

TPin::TPin(const TPin& Pin) : FName(Pin.FName), FLat(Pin.FLat), FLon(Pin.FLon)
{
    FAttributes.reserve(Pin.FAttributes.size());
    for (const auto& A : Pin.FAttributes)
        FAttributes.push_back(std::make_unique<TPinAttribute>(*A));
}

TPinMapLayer::TPinMapLayer(const ILayerManagerPtr& LayerManager) : TBaseLayerManagerLayer(LayerManager)
{
    SetIsReadyToDraw(true);
}

TPinMapLayer::~TPinMapLayer() = default;

void TPinMapLayer::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseLayerManagerLayer::Paint(World, Viewport, Canvas);
    if (!FPinRenderer || FPins.empty())
        return;
    FRenderRects.clear();
    const TWorld* ViewWorld = Viewport.World();
    const IWorldSystemPtr System = ViewWorld ? ViewWorld->WorldSystem() : World.WorldSystem();
    for (const auto& Pin : FPins) {
        // A pin lands where the map shows its place, whichever way its
        // longitude is written; a place off the world has no pin.
        const std::optional<TMapPoint> Local =
            PlaceOnWorld(*System, TMapPoint(Pin->Longitude(), Pin->Latitude()));
        if (!Local)
            continue;
        const TMapPoint ScreenPt = Viewport.MapPointToPoint(*Local);
        QRectF RenderRect;
        if (FPinRenderer->RenderPin(Canvas, *this, *Pin, ScreenPt, RenderRect))
            FRenderRects[Pin.get()] = RenderRect;
    }
}

} // namespace gpn
