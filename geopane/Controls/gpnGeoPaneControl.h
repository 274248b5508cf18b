#pragma once

// The interactive map canvas: paints a layer manager's layers through one
// world and viewport and turns mouse, wheel and key input into panning,
// zooming, rubber-band selection, ruler placing or calls into a host-supplied
// handler, by its current mode. Each mode is a tool object (gpnMapModeTools);
// the special layers the control makes sit in one list, and those drawn
// whatever the mode in a second one.
//
// The map is composed in the control's own pixels. On a screen scaled by a
// whole number each pixel covers whole device pixels; at a fractional scale
// (110 %, 125 %, 150 %, ...) a device pixel straddles two pixels, and the
// control draws each device pixel from the pixel holding that device
// pixel's centre (DrawComposite), rather than leaving the choice to Qt's
// scaling, so that PointerPixel names the very pixel the screen shows
// under the pointer at any scale.

#include "nrkMappingTypes.h"
#include "nrkWorld.h"
#include "nrkWorldSystem.h"

#include "gpnBaseMapLayer.h"
#include "gpnLayerManager.h"

#include "trvColor.h"
#include "trvEnumSet.h"
#include "trvEventList.h"
#include "trvSysUtils.h"

#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace gpn {

class TSelectionMapLayer;
class TRulerMapLayer;
class TInfoQueryPointLayer;
class TMapModeTool;
class TObjectMapLayer;
class TGeoPaneControl;

enum TMapMode
{
    mdNone,
    mdPan,
    mdSelection,
    mdPlaceRulerH,
    mdPlaceRulerV,
    mdZoomToSelection,
    mdInfoQuery,
    mdCustom,
};
inline constexpr size_t MapModeCount = mdCustom + 1;

enum TSpecialLayers
{
    slSelection,
    slRulers,
    slInfoQueryPointLayer,
    slObject,
    slDisableObjectLegendControlOption,
};
using TSpecialLayerAccess = trv::TEnumSet<TSpecialLayers>;

// What a host plugs in for mdCustom.
class IGeoPaneControlCustomModeObject
{
public:
    virtual ~IGeoPaneControlCustomModeObject() = default;
    virtual void MouseUp(TGeoPaneControl* Map, const QPoint& ScreenPt, const TMapPoint& MapPt) = 0;
    virtual void MouseDown(TGeoPaneControl* Map, const QPoint& ScreenPt, const TMapPoint& MapPt) = 0;
    virtual void MouseMove(TGeoPaneControl* Map, const QPoint& ScreenPt, const TMapPoint& MapPt) = 0;
    virtual Qt::CursorShape GetCursor() = 0;
};
using IGeoPaneControlCustomModeObjectPtr = std::shared_ptr<IGeoPaneControlCustomModeObject>;

// Makes the tool of a mode; CreateMapModeTool (gpnMapModeTools.h) makes the
// built-in ones.
using TMapModeToolMaker = std::function<std::unique_ptr<TMapModeTool>(TMapMode Mode)>;

using TMouseCursorLocationChangedEvent =
    std::function<void(TGeoPaneControl* Sender, const QPoint& CursorPt, const TMapPoint& MapPt)>;
// Subscribers' exceptions are swallowed.
using TMapModeChangedEventList = trv::TEventList<TGeoPaneControl*, TMapMode>;

class TGeoPaneControl : public QWidget
{
public:
    // Makes the selection, rulers, info-query points and object layers.
    explicit TGeoPaneControl(QWidget* Parent = nullptr);
    // MakeTool, when given, makes the tool of each mode instead of
    // CreateMapModeTool (a host's own tools; a test's).
    TGeoPaneControl(QWidget* Parent, TSpecialLayerAccess SpecialLayerAccess,
                    const TMapModeToolMaker& MakeTool = nullptr);
    ~TGeoPaneControl() override;

    static TSpecialLayerAccess DefaultSpecialLayerAccess();

    const ILayerManagerPtr& LayerManager() const { return FLayerManager; }
    void SetLayerManager(const ILayerManagerPtr& Value);

    TWorld* World() const { return FWorld.get(); }
    TWorldViewport* Viewport() const { return FViewport.get(); }
    IWorldSystemPtr WorldSystem() const;

    long double ScaleAmount() const { return FScaleAmount; }

    TMapMode Mode() const { return FMode; }
    // A change while the left button is down ends the press of the tool it
    // leaves (TMapModeTool::CancelPress), as does the space bar's auto-pan;
    // losing the focus ends the held press and the space bar's pan.
    void SetMode(TMapMode Value);

    trv::TColor32 BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(trv::TColor32 Value);

    const IGeoPaneControlCustomModeObjectPtr& CustomModeObject() const { return FCustomModeObject; }
    void SetCustomModeObject(IGeoPaneControlCustomModeObjectPtr Value)
    {
        FCustomModeObject = std::move(Value);
    }

    // Null when not made or once the layer has left its manager.
    TSelectionMapLayer* SpecialSelectionLayer() const;
    TRulerMapLayer* SpecialRulersLayer() const;
    TInfoQueryPointLayer* SpecialInfoQueryPointsLayer() const;
    TObjectMapLayer* SpecialObjectLayer() const;

    // The pixel the last press lay in.
    QPoint CursorDownPt() const { return FCursorDownPt; }
    TMapPoint CursorDownMapPt() const;

    // At every move, with the pixel the pointer lies in and its map point
    // (its centre, TWorldViewport::PixelToMapPoint).
    TMouseCursorLocationChangedEvent OnMouseCursorLocationChanged;
    // The mouse has left the control.
    trv::TNotifyEvent OnMouseLeave;
    trv::TNotifyEvent OnViewportUpdated;
    trv::TNotifyEvent OnBeforeLayerManagerChanged;
    trv::TNotifyEvent OnAfterLayerManagerChanged;
    TMapModeChangedEventList& OnModeChanged() { return *FOnModeChanged; }

    bool ShowCheckerboard() const { return FShowCheckerboard; }
    void SetShowCheckerboard(bool Value);

    float ZoomScale() const { return FZoomScale; }
    void SetZoomScale(float Value) { FZoomScale = Value; }

    bool ShowCrosshair() const { return FShowCrosshair; }
    void SetShowCrosshair(bool Value);
    // The crosshair marks the pixel that holds the point, so a pixel's own
    // point (its centre) is marked on that pixel.
    TMapPoint CrosshairMapPoint() const { return FCrosshairMapPoint; }
    void SetCrosshairMapPoint(const TMapPoint& Value);
    bool ShowFocusedBorder() const { return FShowFocusedBorder; }
    void SetShowFocusedBorder(bool Value);
    bool AutoPan() const { return FAutoPan; }
    void SetAutoPan(bool Value) { FAutoPan = Value; }
    int32_t CrosshairThickness() const { return FCrosshairThickness; }
    void SetCrosshairThickness(int32_t Value);
    trv::TColor32 CrosshairColor() const { return FCrosshairColor; }
    void SetCrosshairColor(trv::TColor32 Value);
    bool CrosshairHighlights() const { return FCrosshairHighlights; }
    void SetCrosshairHighlights(bool Value);

    void SetCenter(const TMapPoint& Value);

    void ZoomIn();
    void ZoomOut();
    // Zooms to a layer of the ordinary list; others are ignored.
    void ZoomTo(TBaseMapLayer* Layer);
    void CreateWorldAndViewport(const IWorldSystemPtr& WorldSystem);
    void ChangeWorldSystem(const IWorldSystemPtr& WorldSystem);
    void RepaintMap();
    // A tool's drawing changed with state the tool keeps itself (changes of
    // the mode, the view and the layers, the special layers included, are
    // seen by the control): the tools are drawn again over the kept layers.
    void ToolDrawingChanged();

    QMenu* PopupMenu() const { return FPopupMenu; }
    void AddPopupMenuItem(const QString& Caption, const trv::TNotifyEvent& Event);

    // The handlers a host may add to the popup menu.
    void CopyDiagnosticsMenuItem_Click(void* Sender);
    void TranslationMenuItem_Click(void* Sender);
    void ZoomScaleMenuItem_Click(void* Sender);
    void BackgroundColorMenuItem_Click(void* Sender);
    void CheckerboardMenuItem_Click(void* Sender);

    // The text the diagnostics handler copies.
    QString DiagnosticsText() const;

    // Paints the whole map (background, layers, tools, crosshair) onto any
    // painter at the control's size, drawing every layer afresh. A layer's
    // exception reaches the caller.
    void PaintMap(QPainter& Painter);

    // How many times the ordinary layers were composed for the screen (the
    // composite is kept while only the tools or the crosshair change).
    int CompositeBuilds() const { return FCompositeBuilds; }
    // How many times the tools were drawn over the composite (they are kept
    // while only the crosshair or the focus border change).
    int ToolsBuilds() const { return FToolsBuilds; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    class TWindowPointer;

    void Setup();
    void RegisterLayerManagerEvents();
    void UnregisterLayerManagerEvents();
    void RegisterSpecialLayers();
    void UnregisterSpecialLayers();

    void LayerAdded(TBaseMapLayer* Layer);
    void LayerChanged(TBaseMapLayer* Layer);
    void MapCommand(TBaseMapLayer* Layer, TLayerMapCommand Cmd);
    void ViewportChanged();

    TMapModeTool& ModeTool() const { return *FTools[FMode]; }
    // The pan tool while the space bar auto-pans, else the mode's tool.
    TMapModeTool& EffectiveTool() const;
    // Before Next becomes the tool in effect: a left press another tool had
    // is cut off (its tool cancels a held one), and its moves and release
    // reach no tool.
    void CutOffPressBefore(TMapModeTool& Next);
    // The same whichever tool comes next.
    void CutOffPress();
    // The focus went: the releases of the button and of Space go where it
    // went, so the held press is cut off as above (a middle-button pan
    // stops where it is) and the space bar's pan ends.
    void EndHeldInput();
    // The pointer's own position in the control's pixels that Event tells.
    QPointF PointerAt(const QMouseEvent& Event);
    // Pos is the pointer's own position (TMapModeTool).
    void MouseDown(Qt::MouseButton Button, const QPointF& Pos);
    void MouseMove(const QPointF& Pos);
    void MouseUp(Qt::MouseButton Button, const QPointF& Pos);
    void WheelSteps(int Steps, const QPoint& Pt);
    TBaseMapLayer* SpecialLayer(TSpecialLayers Kind) const;
    bool IsSpecialLayer(const TBaseMapLayer* Layer) const;

    void PaintBackground(QPainter& Painter, const QSize& Size);
    // With FirstError, a layer that raises is skipped and its exception kept;
    // without, the exception passes on.
    void PaintOrdinaryLayers(QPainter& Painter, std::exception_ptr* FirstError);
    void ReportPaintError(std::exception_ptr Error);
    void PaintTools(QPainter& Painter);
    void PaintCrosshair(QPainter& Painter);
    // Draws Composite (in the control's pixels) onto the control's painter,
    // each device pixel from the pixel holding its centre.
    void DrawComposite(QPainter& Painter, const QImage& Composite);
    // Where the crosshair's sprite lies on the control; empty when it is not
    // shown (the whole control when the point has no place on it).
    QRect CrosshairRect();
    // Repaints the sprite's old place (Before) and its new one.
    void RepaintCrosshair(const QRect& Before);
    void PaintFocusedBorder(QPainter& Painter);
    void BuildCrosshairSprite();
    void InvalidateComposite();
    bool CanPaintLayers() const;

    ILayerManagerPtr FLayerManager;
    std::unique_ptr<TWorld> FWorld;
    std::unique_ptr<TWorldViewport> FViewport;
    trv::TEventSubscription FViewportChangedSub;
    long double FScaleAmount = 0.1L;
    TMapMode FMode = mdNone;
    trv::TColor32 FBackgroundColor = 0xFFFFFFFF;
    TSpecialLayerAccess FSpecialLayerAccess;
    IGeoPaneControlCustomModeObjectPtr FCustomModeObject;
    // The tool of each mode, indexed by TMapMode.
    std::array<std::unique_ptr<TMapModeTool>, MapModeCount> FTools;
    // The special layers this control made in the manager's special list, in
    // the order made; a slot is emptied when its layer leaves the manager.
    struct TSpecialLayerSlot
    {
        TSpecialLayers Kind;
        QPointer<TBaseMapLayer> Layer;
    };
    std::vector<TSpecialLayerSlot> FSpecialLayers;

    bool FIsMouseDown = false;
    // Before any press the last button counts as the left one, so hovering
    // reaches the custom mode object and the selected layer.
    Qt::MouseButton FMouseButton = Qt::LeftButton;
    QPoint FCursorDownPt;
    // From a left press to its release: the tool that had the press, or none
    // once a change of tool cut it off.
    bool FLeftDown = false;
    TMapModeTool* FPressTool = nullptr;
    // Where the cursor was last seen, for a press that is cut off.
    QPointF FLastMousePos;
    std::unique_ptr<TWindowPointer> FWindowPointer;

    std::unique_ptr<TMapModeChangedEventList> FOnModeChanged;
    QMenu* FPopupMenu = nullptr;

    QImage FCheckerboard;
    bool FShowCheckerboard = false;
    float FZoomScale = 0.04f;
    bool FShowCrosshair = false;
    TMapPoint FCrosshairMapPoint;
    bool FShowFocusedBorder = false;
    bool FAutoPan = false;
    bool FAutoPanning = false;
    int32_t FCrosshairThickness = 1;
    trv::TColor32 FCrosshairColor = 0xFF000000;
    bool FCrosshairHighlights = false;
    QImage FCrosshairSprite;
    QPoint FCrosshairCenterPoint;

    // The background and ordinary layers as last composed for the screen.
    QImage FComposite;
    bool FCompositeValid = false;
    int FCompositeBuilds = 0;
    // The composite with the tools drawn over it: a cursor move draws only
    // the crosshair on a copy of this.
    QImage FToolsComposite;
    bool FToolsCompositeValid = false;
    int FToolsBuilds = 0;
    // The composite last drawn at a fractional scale, in device pixels,
    // with the composite and the device transform it was sampled for.
    QImage FDeviceComposite;
    qint64 FDeviceCompositeSource = 0;
    QTransform FDeviceCompositeTransform;
    // Wheel movement not yet worth a whole zoom step.
    int FWheelRemainder = 0;
    bool FDestroying = false;
    bool FPaintErrorQueued = false;

    // The control's subscriptions to the manager's events.
    std::vector<trv::TEventSubscription> FManagerSubscriptions;
};

} // namespace gpn
