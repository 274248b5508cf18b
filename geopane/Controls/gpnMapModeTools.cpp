/*
 * Turns the map control's presses, moves and releases into calls on the viewport, on map layers or
 * on the host's custom mode object. The drag itself lives in those objects: a tool fetches them
 * from Map on each call, so a layer that is absent simply ends the call. Drags that span an area
 * or place a ruler convert the pointer's fractional position with ToolMapPoint, while the layer,
 * pan and custom tools work from the whole pixel that PointerPixel gives. Press comes first and
 * returns whether it is held; Move, then Release or CancelPress, build on what it started.
 */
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
TMapPoint ToolMapPoint(const TGeoPaneControl& Map, const QPointF& Pos)
{
    // TMapPoint serves here as a plain pair of pixel coordinates, so a position of 12.5 keeps its
    // half pixel, which a QPoint could not hold.
    return Map.Viewport()->PointToMapPoint(TMapPoint(Pos.x(), Pos.y()));
}

// The manager's selected layer, else the object layer, when it supports
// Action.
TBaseMapLayer* ToolMouseLayer(const TGeoPaneControl& Map, TMouseSupportAction Action)
{
    if (!Map.LayerManager())
        return nullptr;
    // Support is asked per action, so a selected layer that takes presses but not moves gets the
    // press while the object layer, if it supports them, gets the moves.
    TBaseMapLayer* selected = Map.LayerManager()->GetSelLayer();
    if (selected != nullptr && selected->GetMouseSupport().Contains(Action))
        return selected;
    TObjectMapLayer* objects = Map.SpecialObjectLayer();
    if (objects != nullptr && objects->GetMouseSupport().Contains(Action))
        return objects;
    return nullptr;
}

} // namespace

bool TLayerMouseMapTool::Press(TGeoPaneControl& Map, const QPointF& Pos)
{
    TBaseMapLayer* layer = ToolMouseLayer(Map, msMouseDown);
    if (layer == nullptr)
        return false;
    // Remembered because the selected layer can change during the drag: a lookup in CancelPress
    // could then find another layer than the one that saw MouseDown.
    FPressLayer = layer;
    layer->MouseDown(*Map.Viewport(), PointerPixel(Map, Pos));
    return true;
}

void TLayerMouseMapTool::Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown)
{
    // The layer is looked up anew, not taken from FPressLayer, so moves without a held press also
    // arrive; IsDown tells the layer which kind it gets.
    if (TBaseMapLayer* layer = ToolMouseLayer(Map, msMouseMove))
        layer->MouseMove(*Map.Viewport(), PointerPixel(Map, Pos), IsDown);
}

void TLayerMouseMapTool::Release(TGeoPaneControl& Map, const QPointF& Pos, bool WasDown)
{
    // The press is over whichever layer takes the release, so a later CancelPress finds nothing to
    // cancel.
    FPressLayer = nullptr;
    if (TBaseMapLayer* layer = ToolMouseLayer(Map, msMouseUp))
        layer->MouseUp(*Map.Viewport(), PointerPixel(Map, Pos), WasDown);
}

void TLayerMouseMapTool::CancelPress(TGeoPaneControl& Map, const QPointF& Pos)
{
    // Emptied before the layer is called, so one press is cancelled at most once; the QPointer is
    // null if the layer was destroyed meanwhile.
    const QPointer<TBaseMapLayer> layer = std::exchange(FPressLayer, nullptr);
    if (layer)
        layer->MouseCancel(*Map.Viewport(), PointerPixel(Map, Pos));
}

bool TPanMapTool::Press(TGeoPaneControl& Map, const QPointF&)
{
    Map.Viewport()->StartPan();
    return true;
}

// The distance is measured from the press, not from the previous move: after a press at x 100,
// moves to 105 and 110 pass 5 and then 10.
void TPanMapTool::Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown)
{
    // From the pixel pressed to the pixel the pointer is in: that pixel of
    // the map stays under the pointer.
    if (IsDown)
        Map.Viewport()->PanBy(PointerPixel(Map, Pos) - Map.CursorDownPt());
}

void TPanMapTool::Release(TGeoPaneControl& Map, const QPointF&, bool)
{
    Map.Viewport()->EndPan();
}

void TPanMapTool::CancelPress(TGeoPaneControl& Map, const QPointF& Pos)
{
    // The map stays where the drag took it.
    Release(Map, Pos, true);
}

std::optional<Qt::CursorShape> TPanMapTool::Cursor(const TGeoPaneControl&) const
{
    return Qt::SizeAllCursor;
}

// The press sets the starting corner, and each held move passes the pointer's new map point to
// Adjust. Without a selection layer the press is not held.
bool TSelectionMapTool::Press(TGeoPaneControl& Map, const QPointF& Pos)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    if (selection == nullptr)
        return false;
    selection->StartSelection(ToolMapPoint(Map, Pos));
    return true;
}

void TSelectionMapTool::Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    if (IsDown && selection != nullptr)
        selection->Adjust(ToolMapPoint(Map, Pos));
}

void TSelectionMapTool::Release(TGeoPaneControl& Map, const QPointF&, bool)
{
    TSelectionMapLayer* selection = Map.SpecialSelectionLayer();
    // Plain selection mode leaves here with the rectangle untouched. In zoom mode the Enabled test
    // keeps a release without a live rectangle from zooming to old corners.
    if (!FZoomOnRelease || selection == nullptr || !selection->Enabled())
        return;
    Map.Viewport()->ZoomTo(TMapArea(selection->TopLeft(), selection->BottomRight()));
    // Once disabled, the rectangle is no longer drawn by Paint.
    selection->SetEnabled(false);
}

void TSelectionMapTool::CancelPress(TGeoPaneControl& Map, const QPointF&)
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
    // The selection layer may change pen, brush or transform; restoring them keeps those changes
    // out of whatever is painted next on the same canvas.
    Canvas.save();
    selection->Paint(*Map.World(), *Map.Viewport(), Canvas);
    Canvas.restore();
}

long double TRulerPlacingMapTool::ValueAt(const TGeoPaneControl& Map, const QPointF& Pos) const
{
    const TMapPoint mapPt = ToolMapPoint(Map, Pos);
    // A horizontal-kind ruler is a line at a fixed map X, so with the pointer at map point (12,
    // 50) this gives 12 for pmHorizontal and 50 for pmVertical.
    return FPlacingMode == pmHorizontal ? mapPt.X : mapPt.Y;
}

void TRulerPlacingMapTool::CancelPress(TGeoPaneControl& Map, const QPointF&)
{
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    // CancelPlacing repaints even when nothing is being placed, so it is called only for a ruler
    // in progress.
    if (rulers != nullptr && rulers->IsPlacing())
        rulers->CancelPlacing();
}

bool TRulerPlacingMapTool::Press(TGeoPaneControl& Map, const QPointF& Pos)
{
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    if (rulers == nullptr)
        return false;
    rulers->StartPlacing(FPlacingMode, ValueAt(Map, Pos));
    return true;
}

void TRulerPlacingMapTool::Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown)
{
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    if (IsDown && rulers != nullptr)
        rulers->SetPlacingValue(ValueAt(Map, Pos));
}

void TRulerPlacingMapTool::Release(TGeoPaneControl& Map, const QPointF&, bool)
{
    // Only a ruler that a press started is confirmed.
    TRulerMapLayer* rulers = Map.SpecialRulersLayer();
    // ConfirmPlacing does not check the state itself: without this test, a release with no placing
    // under way would add a ruler at the last placing value.
    if (rulers != nullptr && rulers->IsPlacing())
        rulers->ConfirmPlacing();
}

std::optional<Qt::CursorShape> TRulerPlacingMapTool::Cursor(const TGeoPaneControl&) const
{
    return FPlacingMode == pmHorizontal ? Qt::SplitHCursor : Qt::SplitVCursor;
}

bool TCustomMapTool::Press(TGeoPaneControl& Map, const QPointF& Pos)
{
    if (const IGeoPaneControlCustomModeObjectPtr& custom = Map.CustomModeObject())
        custom->MouseDown(&Map, PointerPixel(Map, Pos), PointerMapPoint(Map, Pos));
    // The press is never reported as held, so Move and Release ignore their flag and forward every
    // call; the host's object has to track the button itself if it needs to.
    return false;
}

void TCustomMapTool::Move(TGeoPaneControl& Map, const QPointF& Pos, bool)
{
    if (const IGeoPaneControlCustomModeObjectPtr& custom = Map.CustomModeObject())
        custom->MouseMove(&Map, PointerPixel(Map, Pos), PointerMapPoint(Map, Pos));
}

void TCustomMapTool::Release(TGeoPaneControl& Map, const QPointF& Pos, bool)
{
    if (const IGeoPaneControlCustomModeObjectPtr& custom = Map.CustomModeObject())
        custom->MouseUp(&Map, PointerPixel(Map, Pos), PointerMapPoint(Map, Pos));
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
    // This checks the number of rows, not their order: a new mode needs its row at the position of
    // its enum value, or the modes after it get the wrong tool.
    static_assert(std::size(Makers) == MapModeCount, "one tool per map mode");
    // An enum variable can hold a value outside its names. With the eight rows above, 0 to 7 pass,
    // while -1 and 8 throw instead of reading outside the table.
    if (Mode < 0 || size_t(Mode) >= std::size(Makers))
        throw trv::EArgumentOutOfRangeException(QStringLiteral("No map tool for mode %1").arg(int(Mode)));
    return Makers[Mode]();
}

} // namespace gpn
