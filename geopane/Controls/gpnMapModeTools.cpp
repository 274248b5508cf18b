#include "gpnMapModeTools.h"

#include "gpnInfoQueryMapTool.h"
#include "gpnObjectMapLayer.h"
#include "gpnSelectionMapLayer.h"
#include "nrkWorld.h"

#include "trvSysUtils.h"

#include <QPainter>

#include <utility>

namespace gpn {

namespace {

// Where a drag's end lies: the pointer's own position, so a rectangle or a
// ruler spans the pixels the pointer crossed.
TMapPoint ToolMapPoint(const TGeoPaneControl& Map, const QPoint& Pt)
{
    return Map.Viewport()->PointToMapPoint(TMapPoint(Pt));
}

// The manager's selected layer, else the object layer, when it supports
// Action.
TBaseMapLayer* ToolMouseLayer(const TGeoPaneControl& Map, TMouseSupportAction Action)
{
    if (!Map.LayerManager())
        return nullptr;
    TBaseMapLayer* selected = Map.LayerManager()->GetSelLayer();
    if (selected != nullptr && selected->GetMouseSupport().Contains(Action))
        return selected;
    TObjectMapLayer* objects = Map.SpecialObjectLayer();
    if (objects != nullptr && objects->GetMouseSupport().Contains(Action))
        return objects;
    return nullptr;
}

} // namespace

bool TLayerMouseMapTool::Press(TGeoPaneControl& Map, const QPoint& Pt)
{
    TBaseMapLayer* layer = ToolMouseLayer(Map, msMouseDown);
    if (layer == nullptr)
        return false;
    FPressLayer = layer;
    layer->MouseDown(*Map.Viewport(), Pt);
    return true;
}

void TLayerMouseMapTool::Move(TGeoPaneControl& Map, const QPoint& Pt, bool IsDown)
{
    if (TBaseMapLayer* layer = ToolMouseLayer(Map, msMouseMove))
        layer->MouseMove(*Map.Viewport(), Pt, IsDown);
}

void TLayerMouseMapTool::Release(TGeoPaneControl& Map, const QPoint& Pt, bool WasDown)
{
    FPressLayer = nullptr;
    if (TBaseMapLayer* layer = ToolMouseLayer(Map, msMouseUp))
        layer->MouseUp(*Map.Viewport(), Pt, WasDown);
}

void TLayerMouseMapTool::CancelPress(TGeoPaneControl& Map, const QPoint& Pt)
{
    const QPointer<TBaseMapLayer> layer = std::exchange(FPressLayer, nullptr);
    if (layer)
        layer->MouseCancel(*Map.Viewport(), Pt);
}

bool TPanMapTool::Press(TGeoPaneControl& Map, const QPoint&)
{
    Map.Viewport()->StartPan();
    return true;
}

void TPanMapTool::Move(TGeoPaneControl& Map, const QPoint& Pt, bool IsDown)
{
    if (IsDown)
        Map.Viewport()->PanBy(Pt - Map.CursorDownPt());
}

void TPanMapTool::Release(TGeoPaneControl& Map, const QPoint&, bool)
{
    Map.Viewport()->EndPan();
}

void TPanMapTool::CancelPress(TGeoPaneControl& Map, const QPoint& Pt)
{
    // The map stays where the drag took it.
    Release(Map, Pt, true);
}

std::optional<Qt::CursorShape> TPanMapTool::Cursor(const TGeoPaneControl&) const
{
    return Qt::SizeAllCursor;
}

bool TSelectionMapTool::Press(TGeoPaneControl& Map, const QPoint& Pt)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    if (selection == nullptr)
        return false;
    selection->StartSelection(ToolMapPoint(Map, Pt));
    return true;
}

void TSelectionMapTool::Move(TGeoPaneControl& Map, const QPoint& Pt, bool IsDown)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    if (IsDown && selection != nullptr)
        selection->Adjust(ToolMapPoint(Map, Pt));
}

void TSelectionMapTool::Release(TGeoPaneControl& Map, const QPoint&, bool)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    if (!FZoomOnRelease || selection == nullptr || !selection->Enabled())
        return;
    Map.Viewport()->ZoomTo(TMapArea(selection->TopLeft(), selection->BottomRight()));
    selection->SetEnabled(false);
}

void TSelectionMapTool::CancelPress(TGeoPaneControl& Map, const QPoint&)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    if (FZoomOnRelease && selection != nullptr)
        selection->SetEnabled(false);
}

std::optional<Qt::CursorShape> TSelectionMapTool::Cursor(const TGeoPaneControl&) const
{
    return Qt::CrossCursor;
}

void TSelectionMapTool::Paint(TGeoPaneControl& Map, QPainter& Canvas)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    if (selection == nullptr || !selection->Enabled())
        return;
    Canvas.save();
    selection->Paint(*Map.World(), *Map.Viewport(), Canvas);
    Canvas.restore();
}

long double TRulerPlacingMapTool::ValueAt(const TGeoPaneControl& Map, const QPoint& Pt) const
{
    const TMapPoint mapPt = ToolMapPoint(Map, Pt);
    return FPlacingMode == pmHorizontal ? mapPt.X : mapPt.Y;
}

void TRulerPlacingMapTool::CancelPress(TGeoPaneControl& Map, const QPoint&)
{
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    if (rulers != nullptr && rulers->IsPlacing())
        rulers->CancelPlacing();
}

bool TRulerPlacingMapTool::Press(TGeoPaneControl& Map, const QPoint& Pt)
{
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    if (rulers == nullptr)
        return false;
    rulers->StartPlacing(FPlacingMode, ValueAt(Map, Pt));
    return true;
}

void TRulerPlacingMapTool::Move(TGeoPaneControl& Map, const QPoint& Pt, bool IsDown)
{
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    if (IsDown && rulers != nullptr)
        rulers->SetPlacingValue(ValueAt(Map, Pt));
}

void TRulerPlacingMapTool::Release(TGeoPaneControl& Map, const QPoint&, bool)
{
    // Only a ruler that a press started is confirmed.
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    if (rulers != nullptr && rulers->IsPlacing())
        rulers->ConfirmPlacing();
}

std::optional<Qt::CursorShape> TRulerPlacingMapTool::Cursor(const TGeoPaneControl&) const
{
    return FPlacingMode == pmHorizontal ? Qt::SplitHCursor : Qt::SplitVCursor;
}

bool TCustomMapTool::Press(TGeoPaneControl& Map, const QPoint& Pt)
{
    if (const IGeoPaneControlCustomModeObjectPtr& custom = Map.CustomModeObject())
        custom->MouseDown(&Map, Pt, Map.Viewport()->PixelToMapPoint(Pt));
    return false;
}

void TCustomMapTool::Move(TGeoPaneControl& Map, const QPoint& Pt, bool)
{
    if (const IGeoPaneControlCustomModeObjectPtr& custom = Map.CustomModeObject())
        custom->MouseMove(&Map, Pt, Map.Viewport()->PixelToMapPoint(Pt));
}

void TCustomMapTool::Release(TGeoPaneControl& Map, const QPoint& Pt, bool)
{
    if (const IGeoPaneControlCustomModeObjectPtr& custom = Map.CustomModeObject())
        custom->MouseUp(&Map, Pt, Map.Viewport()->PixelToMapPoint(Pt));
}

std::optional<Qt::CursorShape> TCustomMapTool::Cursor(const TGeoPaneControl& Map) const
{
    if (const IGeoPaneControlCustomModeObjectPtr& custom = Map.CustomModeObject())
        return custom->GetCursor();
    return std::nullopt;
}

std::unique_ptr<TMapModeTool> CreateMapModeTool(TMapMode Mode)
{
    using TMaker = std::unique_ptr<TMapModeTool> (*)();
    // One row per mode, in the order of TMapMode.
    static constexpr TMaker Makers[] = {
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TLayerMouseMapTool>()); },
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TPanMapTool>()); },
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TSelectionMapTool>(false)); },
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TRulerPlacingMapTool>(pmHorizontal)); },
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TRulerPlacingMapTool>(pmVertical)); },
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TSelectionMapTool>(true)); },
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TInfoQueryMapTool>()); },
        [] { return std::unique_ptr<TMapModeTool>(std::make_unique<TCustomMapTool>()); },
    };
    static_assert(std::size(Makers) == MapModeCount, "one tool per map mode");
    if (Mode < 0 || size_t(Mode) >= std::size(Makers))
        throw trv::EArgumentOutOfRangeException(QStringLiteral("No map tool for mode %1").arg(int(Mode)));
    return Makers[Mode]();
}

} // namespace gpn
