/*
 * Owns the rulers in two lists, one per kind, and draws each as a line one pixel wide across the
 * whole view. Rulers enter through Add and leave through Extract, which report the change to
 * subscribers and then repaint. The ruler being placed is only a mode and a value kept beside the
 * lists: StartPlacing sets them, SetPlacingValue moves the line, and ConfirmPlacing turns them
 * into a real item while CancelPlacing drops them.
 */
#include "gpnRulersMapLayer.h"

#include "trvExceptions.h"

#include <QPainter>

#include <algorithm>

using namespace trv;

namespace gpn {

TRulerMapLayer::TRulerMapLayer(const ILayerManagerPtr& LayerManager) : TBaseLayerManagerLayer(LayerManager) {}

TRulerMapLayer::~TRulerMapLayer()
{
    for (TRulerItems* list : {&FVRulers, &FHRulers}) {
        while (!list->empty()) {
            // Taken off the list before the event, so a subscriber no longer finds it there; the
            // item itself lives until the end of this pass, and its pointer must not be kept.
            std::unique_ptr<TRulerItem> item = std::move(list->back());
            list->pop_back();
            // The layer is going: subscribers hear of it, nothing repaints.
            FOnRulerRemoved.Send(this, item.get());
        }
    }
}

TRulerItems& TRulerMapLayer::ListOf(TRulerOrientation Orientation)
{
    return Orientation == roVertical ? FVRulers : FHRulers;
}

void TRulerMapLayer::Added(TRulerItem* Item)
{
    FOnRulerAdded.Send(this, Item);
    Invalidate();
}

void TRulerMapLayer::Removed(TRulerItem* Item)
{
    FOnRulerRemoved.Send(this, Item);
    Invalidate();
}

TRulerItem* TRulerMapLayer::Add(std::unique_ptr<TRulerItem> Item)
{
    if (!Item)
        throw EExArgumentNilException(QStringLiteral("TRulerMapLayer.Add"), QStringLiteral("Item"));
    // The plain pointer is taken first because the move below empties Item. Orientation must be
    // set by now, as it picks the list.
    TRulerItem* raw = Item.get();
    ListOf(raw->Orientation).push_back(std::move(Item));
    Added(raw);
    return raw;
}

std::unique_ptr<TRulerItem> TRulerMapLayer::Extract(TRulerItem* Item)
{
    // Both lists are searched by address instead of trusting Orientation, a public field that may
    // have changed since Add. Item is only compared, so an unknown pointer just gives null.
    for (TRulerItems* list : {&FVRulers, &FHRulers}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& P) { return P.get() == Item; });
        if (it == list->end())
            continue;
        // Ownership moves out before the erase, which would otherwise free the item that Removed
        // still has to report.
        std::unique_ptr<TRulerItem> owned = std::move(*it);
        list->erase(it);
        Removed(owned.get());
        return owned;
    }
    return nullptr;
}

bool TRulerMapLayer::ChangeOrientation(TRulerItem* Item, TRulerOrientation Orientation)
{
    for (TRulerItems* list : {&FVRulers, &FHRulers}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& P) { return P.get() == Item; });
        if (it == list->end())
            continue;
        // The second test catches an item whose field was set directly: one in FVRulers already
        // marked roHorizontal matches the wanted kind but still has to move to FHRulers.
        if (Item->Orientation != Orientation || list != &ListOf(Orientation)) {
            std::unique_ptr<TRulerItem> owned = std::move(*it);
            // Erased before the append, since both can concern the same list and push_back may
            // invalidate the iterator.
            list->erase(it);
            owned->Orientation = Orientation;
            ListOf(Orientation).push_back(std::move(owned));
        }
        return true;
    }
    return false;
}

void TRulerMapLayer::Delete(TRulerItem* Item)
{
    // The returned pointer is dropped at once, which frees the item after subscribers have heard
    // of it.
    Extract(Item);
}

void TRulerMapLayer::StartPlacing(TPlacingMode PMode, long double StartValue)
{
    FPlacingMode = PMode;
    FIsPlacing = true;
    FPlacingValue = StartValue;
    Invalidate();
}

void TRulerMapLayer::SetPlacingValue(long double Value)
{
    if (!FIsPlacing || Value == FPlacingValue)
        return;
    FPlacingValue = Value;
    Invalidate();
}

void TRulerMapLayer::CancelPlacing()
{
    FIsPlacing = false;
    Invalidate();
}

TRulerItem* TRulerMapLayer::ConfirmPlacing()
{
    auto item = std::make_unique<TRulerItem>();
    item->Color = PlacingColor;
    item->Location = FPlacingValue;
    item->Orientation = FPlacingMode == pmVertical ? roVertical : roHorizontal;
    // Cleared before Add, so subscribers to the added event already see placing ended.
    FIsPlacing = false;
    return Add(std::move(item));
}

void TRulerMapLayer::Paint(const TWorld&, const TWorldViewport& Viewport, QPainter& Canvas)
{
    if (!FIsPlacing && FVRulers.empty() && FHRulers.empty())
        return;
    const QSize view = Viewport.ViewSize();
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    // One pixel wide, at the nearest whole pixel.
    auto across = [&](long double X, TColor32 Color) {
        // The zero is a filler, as only x is read. A line at pixel 40 in a view 300 high fills
        // column 40 from 0 to 299.
        const int px = Viewport.MapPointToPoint(TMapPoint(X, 0)).ToPoint().x();
        Canvas.fillRect(QRect(px, 0, 1, view.height()), QColor::fromRgba(Color));
    };
    auto along = [&](long double Y, TColor32 Color) {
        const int py = Viewport.MapPointToPoint(TMapPoint(0, Y)).ToPoint().y();
        Canvas.fillRect(QRect(0, py, view.width(), 1), QColor::fromRgba(Color));
    };
    for (const auto& r : FHRulers)
        across(r->Location, r->Color);
    for (const auto& r : FVRulers)
        along(r->Location, r->Color);
    // Drawn last, so the ruler being placed lies over the held ones, and through the same helpers,
    // so confirming it in an unchanged view does not shift its line.
    if (FIsPlacing) {
        if (FPlacingMode == pmHorizontal)
            across(FPlacingValue, PlacingColor);
        else
            along(FPlacingValue, PlacingColor);
    }
    Canvas.restore();
}

} // namespace gpn
