#pragma once

// Coloured lines across the map at fixed map X or map Y values, placed with
// the mouse through the map control or added by code.

#include "gpnBaseLayerManagerLayer.h"
#include "trvColor.h"
#include "trvEventList.h"

#include <memory>
#include <vector>

namespace gpn {

// Note the two orders.
enum TRulerOrientation
{
    roVertical,
    roHorizontal,
};

enum TPlacingMode
{
    pmVertical,
    pmHorizontal,
};

class TRulerItem
{
public:
    // The map X of a horizontal-kind ruler, the map Y of a vertical-kind one.
    long double Location = 0;
    trv::TColor32 Color = 0;
    TRulerOrientation Orientation = roVertical;
};

// Subscribers' exceptions are swallowed.
class TRulerEventList : public trv::TEventList<QObject*, TRulerItem*>
{
public:
    explicit TRulerEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name) {}
};

using TRulerItems = std::vector<std::unique_ptr<TRulerItem>>;

class TRulerMapLayer : public TBaseLayerManagerLayer
{
public:
    explicit TRulerMapLayer(const ILayerManagerPtr& LayerManager);
    // Every ruler still held is removed (and reported) before it is freed.
    ~TRulerMapLayer() override;

    static constexpr trv::TColor32 PlacingColor = 0xFF00FFFF;

    // Vertical-kind rulers (horizontal lines at a map Y).
    const TRulerItems& VRulers() const { return FVRulers; }
    // Horizontal-kind rulers (vertical lines at a map X).
    const TRulerItems& HRulers() const { return FHRulers; }

    bool IsPlacing() const { return FIsPlacing; }
    TPlacingMode PlacingMode() const { return FPlacingMode; }
    long double PlacingValue() const { return FPlacingValue; }
    // Only while placing and on a change.
    void SetPlacingValue(long double Value);

    TRulerEventList& OnRulerAdded() { return FOnRulerAdded; }
    TRulerEventList& OnRulerRemoved() { return FOnRulerRemoved; }

    // Takes ownership; a null item raises EExArgumentNilException.
    TRulerItem* Add(std::unique_ptr<TRulerItem> Item);
    // Removes and frees the item from whichever list holds it.
    void Delete(TRulerItem* Item);
    // Removes the item and hands it back; null when no list holds it.
    std::unique_ptr<TRulerItem> Extract(TRulerItem* Item);
    // Gives a held ruler another kind and files it in that kind's list (at
    // its end), so it is drawn the new way. The ruler stays the same object
    // and no ruler event is sent; false when no list holds it.
    bool ChangeOrientation(TRulerItem* Item, TRulerOrientation Orientation);

    void StartPlacing(TPlacingMode PMode, long double StartValue);
    void CancelPlacing();
    // Appends a cyan ruler at the placing value and ends placing.
    TRulerItem* ConfirmPlacing();

    QString GetLayerTypeName() const override { return QStringLiteral("Rulers"); }
    static QString StaticClassName() { return QStringLiteral("TRulerMapLayer"); }
    QString ClassName() const override { return StaticClassName(); }
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;

private:
    TRulerItems& ListOf(TRulerOrientation Orientation);
    void Added(TRulerItem* Item);
    void Removed(TRulerItem* Item);

    TRulerItems FVRulers;
    TRulerItems FHRulers;
    bool FIsPlacing = false;
    TPlacingMode FPlacingMode = pmVertical;
    long double FPlacingValue = 0;
    TRulerEventList FOnRulerAdded{"TRulerMapLayer.OnRulerAdded"};
    TRulerEventList FOnRulerRemoved{"TRulerMapLayer.OnRulerRemoved"};
};

} // namespace gpn
