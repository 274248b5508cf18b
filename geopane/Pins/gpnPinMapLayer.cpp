#include "gpnPinMapLayer.h"

#include <algorithm>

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
    // A pin or a name reaches this far beside its place: one whose place
    // lies just past the view's edge still shows in part.
    constexpr int32_t Reach = 128;
    const TShownTurns Turns = Viewport.ShownTurns(Reach);
    const QRectF View(QPointF(0, 0), QSizeF(Viewport.ViewSize()));
    for (const auto& Pin : FPins) {
        // A pin lands where the map shows its place, whichever way its
        // longitude is written, on the world and on each copy of it the view
        // reaches; a place off the world has no pin.
        const std::optional<TMapPoint> Local =
            PlaceOnWorld(*System, TMapPoint(Pin->Longitude(), Pin->Latitude()));
        if (!Local)
            continue;
        for (int64_t k = std::min<int64_t>(Turns.First, 0); k <= std::max<int64_t>(Turns.Last, 0); ++k) {
            const TMapPoint ScreenPt =
                Viewport.MapPointToPoint(TMapPoint(Local->X + TShownTurns::Shift(k), Local->Y));
            if (k != 0 && !(ScreenPt.X >= View.left() - Reach && ScreenPt.X <= View.right() + Reach))
                continue;
            QRectF RenderRect;
            if (!FPinRenderer->RenderPin(Canvas, *this, *Pin, ScreenPt, RenderRect))
                continue;
            // The copy on the view is the one recorded.
            const auto Recorded = FRenderRects.find(Pin.get());
            if (Recorded == FRenderRects.end() || !Recorded->second.intersects(View))
                FRenderRects[Pin.get()] = RenderRect;
        }
    }
}

} // namespace gpn
