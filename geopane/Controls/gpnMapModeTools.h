#pragma once

// The map control's built-in tools, one per mode, and the table that makes
// the tool of a mode.

#include "gpnBaseMapLayer.h"
#include "gpnGeoPaneControl.h"
#include "gpnMapModeTool.h"
#include "gpnRulersMapLayer.h"

#include <QPointer>

#include <memory>

namespace gpn {

// mdNone: the press, moves and release go to the manager's selected layer,
// else to the object layer, whichever supports the action. A press cut off
// by a change of mode is cancelled on the layer that took it
// (TBaseMapLayer::MouseCancel), so a dragged object goes back to where the
// drag began.
class TLayerMouseMapTool : public TMapModeTool
{
public:
    bool Press(TGeoPaneControl& Map, const QPointF& Pos) override;
    void Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown) override;
    void Release(TGeoPaneControl& Map, const QPointF& Pos, bool WasDown) override;
    void CancelPress(TGeoPaneControl& Map, const QPointF& Pos) override;

private:
    // The layer that took the held press; none once it ended or the layer
    // was freed.
    QPointer<TBaseMapLayer> FPressLayer;
};

// mdPan (and the space bar's auto-pan): a held press drags the map; a press
// cut off by a change of mode leaves the map where the drag took it.
class TPanMapTool : public TMapModeTool
{
public:
    bool Press(TGeoPaneControl& Map, const QPointF& Pos) override;
    void Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown) override;
    void Release(TGeoPaneControl& Map, const QPointF& Pos, bool WasDown) override;
    void CancelPress(TGeoPaneControl& Map, const QPointF& Pos) override;
    std::optional<Qt::CursorShape> Cursor(const TGeoPaneControl& Map) const override;
};

// mdSelection and mdZoomToSelection: a drag spans the selection layer's
// rectangle, drawn while the mode lasts; in zoom mode the release zooms to
// it and disables it, otherwise it stays for the host to read. A drag cut
// off by a change of mode keeps the rectangle as far as it was dragged; in
// zoom mode it zooms nowhere and the rectangle goes.
class TSelectionMapTool : public TMapModeTool
{
public:
    explicit TSelectionMapTool(bool ZoomOnRelease) : FZoomOnRelease(ZoomOnRelease) {}
    bool Press(TGeoPaneControl& Map, const QPointF& Pos) override;
    void Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown) override;
    void Release(TGeoPaneControl& Map, const QPointF& Pos, bool WasDown) override;
    void CancelPress(TGeoPaneControl& Map, const QPointF& Pos) override;
    std::optional<Qt::CursorShape> Cursor(const TGeoPaneControl& Map) const override;
    void Paint(TGeoPaneControl& Map, QPainter& Canvas) override;

private:
    bool FZoomOnRelease;
};

// mdPlaceRulerH and mdPlaceRulerV: a drag places a ruler of the rulers layer
// at the map X (horizontal kind) or map Y (vertical kind), confirmed by the
// release. Leaving the mode mid-drag drops the unconfirmed ruler.
class TRulerPlacingMapTool : public TMapModeTool
{
public:
    explicit TRulerPlacingMapTool(TPlacingMode PlacingMode) : FPlacingMode(PlacingMode) {}
    bool Press(TGeoPaneControl& Map, const QPointF& Pos) override;
    void Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown) override;
    void Release(TGeoPaneControl& Map, const QPointF& Pos, bool WasDown) override;
    void CancelPress(TGeoPaneControl& Map, const QPointF& Pos) override;
    std::optional<Qt::CursorShape> Cursor(const TGeoPaneControl& Map) const override;

private:
    long double ValueAt(const TGeoPaneControl& Map, const QPointF& Pos) const;

    TPlacingMode FPlacingMode;
};

// mdCustom: everything goes to the host's custom mode object, when set,
// with the pixel the pointer lies in and its map point (its centre,
// TWorldViewport::PixelToMapPoint): what a click reads there is what the
// map shows on that pixel.
class TCustomMapTool : public TMapModeTool
{
public:
    bool Press(TGeoPaneControl& Map, const QPointF& Pos) override;
    void Move(TGeoPaneControl& Map, const QPointF& Pos, bool IsDown) override;
    void Release(TGeoPaneControl& Map, const QPointF& Pos, bool WasDown) override;
    std::optional<Qt::CursorShape> Cursor(const TGeoPaneControl& Map) const override;
};

// The tool of Mode; EArgumentOutOfRangeException for a value outside
// TMapMode.
std::unique_ptr<TMapModeTool> CreateMapModeTool(TMapMode Mode);

} // namespace gpn
