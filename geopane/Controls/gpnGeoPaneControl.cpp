/*
 * Shows the layers of a layer manager as a map and turns pointer, wheel and key input into
 * panning, zooming and calls to the current map tool. A paint goes through two cached images: the
 * background with the ordinary layers, then a copy of it with the tools and overlay layers on top;
 * crosshair and focus border go over these directly. Layer and viewport events drop the stale
 * caches and ask for a repaint. World and viewport are absent until a world system is supplied, so
 * input and zoom methods test for them. A press belongs to the tool that received it until release
 * or cut-off.
 */
#include "gpnGeoPaneControl.h"

#include "gpnInfoQueryPointsLayer.h"
#include "gpnMapModeTools.h"
#include "gpnObjectMapLayer.h"
#include "gpnRulersMapLayer.h"
#include "gpnSelectionMapLayer.h"

#include "trvAppExceptionHandler.h"
#include "trvExceptions.h"
#include "trvFormat.h"
#include "trvGR32Utils.h"
#include "trvMessageBox.h"
#include "trwColorChooser.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace trv;

namespace gpn {

namespace {

// One notch of a mouse wheel.
constexpr int kWheelStep = 120;

// The pointer's own position in Control, its position in their window being
// InWindow. Qt (6.4) maps a mouse event's position from its window to the
// widget in whole pixels, so on a scaled screen it can lie in the pixel right
// of or below the pointer; the position in the window keeps the fraction. An
// event sent to the control itself may carry its own position there too:
// then that lies off by the control's place in its window, and the widget's
// position is taken as it is.
QPointF PointerPosition(const QWidget& Control, const QMouseEvent& Event, const QPointF& InWindow)
{
    // With the control at x = 100 in its window and the pointer at 150.6, exact is 50.6 while the
    // event may say 51: they differ by 0.4, so 50.6 is taken. Had the event carried its own 50.6
    // as the window position, exact would be -49.4 and the given 50.6 would stand.
    const QPointF exact = InWindow - QPointF(Control.mapTo(Control.window(), QPoint(0, 0)));
    const QPointF given = Event.position();
    // The choice is made for x and y separately, since a control can be offset from its window's
    // corner along one axis and not the other.
    const auto axis = [](qreal Exact, qreal Given) { return std::abs(Exact - Given) <= 0.5 ? Exact : Given; };
    return QPointF(axis(exact.x(), given.x()), axis(exact.y(), given.y()));
}

// A special layer the control can make: its access flag and its maker.
struct TSpecialLayerKind
{
    // Used both as the flag looked up in FSpecialLayerAccess and as the key of the slot in
    // FSpecialLayers.
    TSpecialLayers Kind;
    std::unique_ptr<TBaseMapLayer> (*Make)(const ILayerManagerPtr& Manager, TSpecialLayerAccess Access);
};

// In the order they are appended to the manager's special list.
const TSpecialLayerKind kSpecialLayerKinds[] = {
    {slSelection,
     [](const ILayerManagerPtr& M, TSpecialLayerAccess) -> std::unique_ptr<TBaseMapLayer> {
         return std::make_unique<TSelectionMapLayer>(M);
     }},
    {slRulers,
     [](const ILayerManagerPtr& M, TSpecialLayerAccess) -> std::unique_ptr<TBaseMapLayer> {
         return std::make_unique<TRulerMapLayer>(M);
     }},
    {slInfoQueryPointLayer,
     [](const ILayerManagerPtr& M, TSpecialLayerAccess) -> std::unique_ptr<TBaseMapLayer> {
         return std::make_unique<TInfoQueryPointLayer>(M);
     }},
    {slObject,
     [](const ILayerManagerPtr& M, TSpecialLayerAccess Access) -> std::unique_ptr<TBaseMapLayer> {
         // Of these makers, this one alone reads Access. The flag switches something off, hence
         // the negation: with DefaultSpecialLayerAccess, which lacks it, the layer gets true.
         return std::make_unique<TObjectMapLayer>(M, !Access.Contains(slDisableObjectLegendControlOption));
     }},
};

// The special layers drawn over the map whatever the mode, in drawing order
// (the selection is drawn by its tools only).
constexpr TSpecialLayers kOverlayDrawingOrder[] = {slInfoQueryPointLayer, slRulers, slObject};

} // namespace

// Qt (6.4) hands a widget a move that comes into it from another widget with
// the position in the window taken again from the global one, through the
// window's position, which it keeps in whole pixels: on a scaled screen up to
// half a pixel from the pointer (at 110 % a window whose corner lies on
// device pixel 57 stands at pixel 52, 57.2 device pixels). The window's own
// event still has the position the window system gave, the device position
// over the window's ratio: watched here, it is what the control takes for
// the event of the same pointer position. (A position from the global one
// would need the window's place in device pixels, which Qt does not tell.)
class TGeoPaneControl::TWindowPointer : public QObject
{
public:
    // Watches the window Control lies in, from now on.
    void Watch(const QWidget& Control)
    {
        // Null while the top-level widget has no native window yet. Then nothing is watched, and a
        // later call picks the window up.
        QWindow* window = Control.window()->windowHandle();
        if (window == FWindow)
            return;
        // A control moved to another window must stop listening to the old one, or that window's
        // events would overwrite the remembered position.
        if (FWindow)
            FWindow->removeEventFilter(this);
        FWindow = window;
        // The remembered position belongs to the previous window, so InWindow falls back to the
        // event's own until the new window has sent a mouse event.
        FSeen = false;
        if (window)
            window->installEventFilter(this);
    }

    // The pointer's position in the window when the window's last mouse
    // event was Event's; else Event's own.
    QPointF InWindow(const QMouseEvent& Event) const
    {
        // The equal global position is what ties the two events together: the window's event
        // passes the filter first, then Qt derives the widget's event from it. An event sent
        // straight to the control normally matches nothing remembered and keeps its own scene
        // position.
        return FSeen && Event.globalPosition() == FGlobal ? FInWindow : Event.scenePosition();
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<const QMouseEvent*>(Event);
            FGlobal = mouse->globalPosition();
            FInWindow = mouse->position();
            FSeen = true;
            break;
        }
        default:
            break;
        }
        // False lets the event go on to the window; true would take the mouse away from every
        // widget in it.
        return false;
    }

private:
    // A QPointer, because the window can be destroyed before the control: it turns null, and Watch
    // then has no dangling window to remove the filter from.
    QPointer<QWindow> FWindow;
    bool FSeen = false;
    QPointF FGlobal, FInWindow;
};

TGeoPaneControl::TGeoPaneControl(QWidget* Parent) : TGeoPaneControl(Parent, DefaultSpecialLayerAccess()) {}

// An empty MakeTool means the standard tools. One tool per mode is made up front and a null one is
// refused here, because later code dereferences entries such as FTools[mdPan] without a test.
TGeoPaneControl::TGeoPaneControl(QWidget* Parent, TSpecialLayerAccess SpecialLayerAccess,
                                 const TMapModeToolMaker& MakeTool)
    : QWidget(Parent), FSpecialLayerAccess(SpecialLayerAccess),
      FWindowPointer(std::make_unique<TWindowPointer>())
{
    for (size_t mode = 0; mode < MapModeCount; ++mode) {
        FTools[mode] = MakeTool ? MakeTool(TMapMode(mode)) : CreateMapModeTool(TMapMode(mode));
        if (!FTools[mode])
            throw EArgumentNilException(QStringLiteral("No map tool made for mode %1").arg(mode));
    }
    FCrosshairThickness = 1;
    FCrosshairColor = 0xFF000000;
    Setup();
    FZoomScale = 0.04f;
}

TSpecialLayerAccess TGeoPaneControl::DefaultSpecialLayerAccess()
{
    return {slSelection, slRulers, slInfoQueryPointLayer, slObject};
}

void TGeoPaneControl::Setup()
{
    FOnModeChanged = std::make_unique<TMapModeChangedEventList>(epSwallow, "TGeoPaneControl.OnModeChanged");
    // Becomes the viewport's minimum scale in CreateWorldAndViewport, so a change made here does
    // not reach a viewport that exists already.
    FScaleAmount = 0.1L;
    FBackgroundColor = 0xFFFFFFFF;
    // The control paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Position reports need no button down; a click focuses the map, so copy
    // and export act on the map the user last clicked.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // The control is the menu's parent, so Qt deletes the menu with it.
    FPopupMenu = new QMenu(this);
    AddPopupMenuItem(QStringLiteral("Change &background color..."),
                     [this](void* Sender) { BackgroundColorMenuItem_Click(Sender); });
    AddPopupMenuItem(QStringLiteral("Toggle Checkerboard"),
                     [this](void* Sender) { CheckerboardMenuItem_Click(Sender); });
    FMode = mdNone;
}

// FDestroying is set first so that whatever the teardown below triggers asks for no repaint. An
// exception must not leave a destructor, as that would end the process, so failures of the manager
// are swallowed.
TGeoPaneControl::~TGeoPaneControl()
{
    FDestroying = true;
    if (FLayerManager) {
        // The manager may outlive the control: leave nothing of it behind.
        try {
            // Unhooked before the special layers are removed, so that their removal is not
            // reported back to a control that is half gone.
            UnregisterLayerManagerEvents();
            UnregisterSpecialLayers();
        } catch (...) {
        }
        FLayerManager.reset();
    }
    // The viewport was built on a plain pointer to the world, so it has to go first.
    FViewport.reset();
    FWorld.reset();
}

IWorldSystemPtr TGeoPaneControl::WorldSystem() const
{
    return FWorld ? FWorld->WorldSystem() : nullptr;
}

// Null when the kind was not granted, when no manager is set, or when the layer has been removed
// or destroyed since; callers must test the result.
TBaseMapLayer* TGeoPaneControl::SpecialLayer(TSpecialLayers Kind) const
{
    for (const TSpecialLayerSlot& slot : FSpecialLayers)
        if (slot.Kind == Kind)
            return slot.Layer.data();
    return nullptr;
}

bool TGeoPaneControl::IsSpecialLayer(const TBaseMapLayer* Layer) const
{
    // The null test matters: a slot whose layer has gone holds null and would otherwise equal a
    // null Layer. LayerChanged(nullptr), sent when layers are reordered, would then fail to
    // rebuild the composite.
    return Layer != nullptr && std::any_of(FSpecialLayers.begin(), FSpecialLayers.end(),
                                           [Layer](const TSpecialLayerSlot& S) { return S.Layer == Layer; });
}

// Each kind's slot holds only the layer its maker made.
TSelectionMapLayer* TGeoPaneControl::SpecialSelectionLayer() const
{
    return static_cast<TSelectionMapLayer*>(SpecialLayer(slSelection));
}

TRulerMapLayer* TGeoPaneControl::SpecialRulersLayer() const
{
    return static_cast<TRulerMapLayer*>(SpecialLayer(slRulers));
}

TInfoQueryPointLayer* TGeoPaneControl::SpecialInfoQueryPointsLayer() const
{
    return static_cast<TInfoQueryPointLayer*>(SpecialLayer(slInfoQueryPointLayer));
}

TObjectMapLayer* TGeoPaneControl::SpecialObjectLayer() const
{
    return static_cast<TObjectMapLayer*>(SpecialLayer(slObject));
}

// The pressed pixel is converted with the viewport as it is now, not as it was at the press, so
// the result changes if the map is panned or zoomed in between.
TMapPoint TGeoPaneControl::CursorDownMapPt() const
{
    if (!FViewport)
        return {};
    return FViewport->PointToMapPoint(TMapPoint(FCursorDownPt));
}

// ---------------------------------------------------------------------------
// The layer manager

void TGeoPaneControl::SetLayerManager(const ILayerManagerPtr& Value)
{
    // Setting the same manager again does nothing, not even the before and after notifications.
    if (Value == FLayerManager)
        return;
    if (OnBeforeLayerManagerChanged)
        OnBeforeLayerManagerChanged(this);
    // Both calls must come before FLayerManager is replaced, since UnregisterSpecialLayers takes
    // its own layers out of the manager that FLayerManager still names.
    if (FLayerManager) {
        UnregisterLayerManagerEvents();
        UnregisterSpecialLayers();
    }
    FLayerManager = Value;
    // Done here and not left to LayerChanged, which returns early while there is no world. The old
    // manager's layers must go from the picture even when the new manager is null.
    InvalidateComposite();
    if (FLayerManager) {
        RegisterLayerManagerEvents();
        RegisterSpecialLayers();
    }
    if (OnAfterLayerManagerChanged)
        OnAfterLayerManagerChanged(this);
    RepaintMap();
}

void TGeoPaneControl::RegisterLayerManagerEvents()
{
    if (!FLayerManager)
        throw EExArgumentNilException(QStringLiteral("TGeoPaneControl.RegisterLayerManagerEvents"),
                                      QStringLiteral("LayerManager"));
    ILayerManager& m = *FLayerManager;
    // Keeps what Add returns for each handler. Holding these subscriptions keeps the handlers
    // connected, and UnregisterLayerManagerEvents drops them together by clearing the vector.
    auto hook = [this](auto& List, auto Handler) {
        FManagerSubscriptions.push_back(List.Add(std::move(Handler)));
    };
    hook(m.GetOnLayerAdded(), [this](ILayerManager*, TBaseMapLayer* Layer) { LayerAdded(Layer); });
    // The slot is emptied before LayerChanged runs, so from here on SpecialLayer returns null for
    // that kind and UnregisterSpecialLayers will not try to remove the layer a second time.
    hook(m.GetOnLayerRemoved(), [this](ILayerManager*, TBaseMapLayer* Layer) {
        for (TSpecialLayerSlot& slot : FSpecialLayers)
            if (slot.Layer == Layer)
                slot.Layer = nullptr;
        LayerChanged(Layer);
    });
    hook(m.GetOnLayerVisibilityChanged(),
         [this](ILayerManager*, TBaseMapLayer* Layer) { LayerChanged(Layer); });
    hook(m.GetOnLayerReadyToDraw(), [this](ILayerManager*, TBaseMapLayer* Layer) { LayerChanged(Layer); });
    // A move has no single layer to name. Null counts as not special, so both composites are
    // rebuilt in the new drawing order.
    hook(m.GetOnLayerMoved(), [this](ILayerManager*, int32_t, int32_t) { LayerChanged(nullptr); });
    hook(m.GetOnMapCommand(),
         [this](TBaseMapLayer* Layer, TLayerMapCommand Cmd, void*) { MapCommand(Layer, Cmd); });
}

void TGeoPaneControl::UnregisterLayerManagerEvents()
{
    FManagerSubscriptions.clear();
}

void TGeoPaneControl::RegisterSpecialLayers()
{
    if (!FLayerManager)
        throw EExArgumentNilException(QStringLiteral("TGeoPaneControl.RegisterSpecialLayers"),
                                      QStringLiteral("LayerManager"));
    for (const TSpecialLayerKind& kind : kSpecialLayerKinds) {
        if (!FSpecialLayerAccess.Contains(kind.Kind))
            continue;
        // From here to Add the order matters. The flag keeps LayerAdded from taking a world system
        // from this layer, and the slot lets IsSpecialLayer recognise it should Add report it. The
        // pointer must also be read before the move, which hands ownership to the manager and
        // leaves layer null.
        std::unique_ptr<TBaseMapLayer> layer = kind.Make(FLayerManager, FSpecialLayerAccess);
        layer->SetFlags({lfSpecial});
        FSpecialLayers.push_back({kind.Kind, layer.get()});
        FLayerManager->GetSpecialLayers().Add(std::move(layer));
    }
}

void TGeoPaneControl::UnregisterSpecialLayers()
{
    // Needs a manager, which both callers test for before calling.
    auto& specials = FLayerManager->GetSpecialLayers();
    std::vector<TSpecialLayerSlot> made;
    // The slots are emptied before the first Remove. Handlers running during the removal then find
    // no special layers, and their changes to FSpecialLayers cannot disturb the loop, which walks
    // the local copy.
    made.swap(FSpecialLayers);
    for (const TSpecialLayerSlot& slot : made)
        if (slot.Layer)
            specials.Remove(slot.Layer.data());
}

void TGeoPaneControl::LayerAdded(TBaseMapLayer* Layer)
{
    // Only a layer in the ordinary list can choose the world system. The first layer with a system
    // makes the world. Later, with system A shown and a layer of A still listed, a new layer of B
    // leaves the map in A; if the other layers have no system, the map changes to B.
    if (Layer != nullptr && !Layer->Flags().Contains(lfSpecial) && FLayerManager) {
        const IWorldSystemPtr system = Layer->LayerArea().WorldSystem;
        const auto& layers = FLayerManager->GetLayers();
        if (system && layers.IndexOf(Layer) >= 0) {
            // A layer with a world system joining a list without one sets the
            // map's system, so each new package is shown in its own system.
            bool othersHaveSystem = false;
            for (int i = 0; i < layers.Count(); ++i) {
                TBaseMapLayer* other = layers.Items(i);
                if (other != Layer && other->LayerArea().WorldSystem)
                    othersHaveSystem = true;
            }
            if (!FWorld)
                CreateWorldAndViewport(system);
            else if (!othersHaveSystem)
                ChangeWorldSystem(system);
        }
    }
    LayerChanged(Layer);
}

// A change of a special layer leaves FComposite standing, so the next paint copies it and redraws
// the tools without painting the ordinary layers again.
void TGeoPaneControl::LayerChanged(TBaseMapLayer* Layer)
{
    if (!FWorld)
        return;
    // The tools' own layers paint over the composite; anything else changes it.
    if (!IsSpecialLayer(Layer))
        InvalidateComposite();
    FToolsCompositeValid = false;
    RepaintMap();
}

void TGeoPaneControl::MapCommand(TBaseMapLayer* Layer, TLayerMapCommand Cmd)
{
    if (Cmd == cmdGotoExtent && FViewport && Layer != nullptr)
        FViewport->ZoomTo(Layer->LayerArea().Area);
}

// Runs on each change the viewport reports, whether from zooming, panning or resizing. The object
// layer's layouts are brought up to date first, so that the repaint and the OnViewportUpdated
// handler find them matching the new view. Both composites are dropped because their pixels depend
// on scale and translation.
void TGeoPaneControl::ViewportChanged()
{
    TObjectMapLayer* objects = SpecialObjectLayer();
    if (objects != nullptr && FViewport)
        objects->UpdateLayouts(*FViewport);
    InvalidateComposite();
    RepaintMap();
    if (OnViewportUpdated)
        OnViewportUpdated(this);
}

// ---------------------------------------------------------------------------
// World, viewport, zooming

void TGeoPaneControl::CreateWorldAndViewport(const IWorldSystemPtr& WorldSystem)
{
    if (!WorldSystem)
        return;
    // The old viewport refers to the old world, so it is destroyed before the assignment below
    // deletes that world.
    FViewport.reset();
    FWorld = std::make_unique<TWorld>(WorldSystem);
    FViewport = std::make_unique<TWorldViewport>(FWorld.get());
    // Subscribed before the minimum scale and view size are set, so changes reported by those
    // calls already reach ViewportChanged.
    FViewportChangedSub = FViewport->OnChanged().Add([this](TWorldViewport*) { ViewportChanged(); });
    FViewport->SetMinScale(FScaleAmount);
    FViewport->SetViewSize(size());
    InvalidateComposite();
}

// Unlike CreateWorldAndViewport, this keeps the TWorld object and gives it a new system, so the
// viewport's pointer to it stays valid. The ordinary layers are then told to discard what they
// prepared for the old system. A null or unchanged system is ignored.
void TGeoPaneControl::ChangeWorldSystem(const IWorldSystemPtr& WorldSystem)
{
    if (!FWorld) {
        CreateWorldAndViewport(WorldSystem);
        return;
    }
    if (!WorldSystem || WorldSystem == FWorld->WorldSystem())
        return;
    FWorld->SetWorldSystem(WorldSystem);
    if (FLayerManager) {
        const auto& layers = FLayerManager->GetLayers();
        for (int i = 0; i < layers.Count(); ++i)
            layers.Items(i)->Invalidate();
    }
}

void TGeoPaneControl::SetCenter(const TMapPoint& Value)
{
    if (FViewport)
        FViewport->SetCenter(Value);
}

void TGeoPaneControl::ZoomIn()
{
    // No zooming while the middle button pans: the pan is measured from the pressed pixel, and a
    // change of scale would move the map under it.
    if (!FViewport || (FIsMouseDown && FMouseButton == Qt::MiddleButton))
        return;
    // The step is a share of the present scale, about 4 percent: 2.0 becomes 2.08.
    const long double scale = FViewport->Scale();
    FViewport->SetScale(scale + scale * FZoomScale);
}

void TGeoPaneControl::ZoomOut()
{
    if (!FViewport || (FIsMouseDown && FMouseButton == Qt::MiddleButton))
        return;
    // Not the exact inverse of ZoomIn: 2.08 goes down to about 1.997, not 2.0, so one step in and
    // one step out leave a slightly smaller scale.
    const long double scale = FViewport->Scale();
    FViewport->SetScale(scale - scale * FZoomScale);
}

void TGeoPaneControl::ZoomTo(TBaseMapLayer* Layer)
{
    if (!FWorld || !FViewport || Layer == nullptr || !FLayerManager)
        return;
    // Limits the call to layers of the current manager's ordinary list; a layer of another
    // manager, or a special one, is ignored.
    if (FLayerManager->GetLayers().IndexOf(Layer) < 0)
        return;
    FViewport->ZoomTo(Layer->LayerArea().Area);
}

void TGeoPaneControl::WheelSteps(int Steps, const QPoint& Pt)
{
    // Each step zooms about the centre and then moves the map so that the
    // point under the cursor stays under it.
    for (int i = 0; i < std::abs(Steps); ++i) {
        // Read anew for each step, as the zoom and shift before it changed the viewport. The
        // viewport must exist, which wheelEvent tests.
        const TMapPoint under = FViewport->PointToMapPoint(TMapPoint(Pt));
        if (Steps > 0)
            ZoomIn();
        else
            ZoomOut();
        const TMapPoint now = FViewport->MapPointToPoint(under);
        // If the point under a cursor at (100, 100) lands on (104, 98) after the zoom, the shift
        // is (-4, 2), which brings it back. Translation is in whole pixels, so up to half a pixel
        // can remain.
        const QPoint shift(RoundToInt(Pt.x() - now.X), RoundToInt(Pt.y() - now.Y));
        if (!shift.isNull())
            FViewport->SetTranslation(FViewport->Translation() + shift);
    }
}

// ---------------------------------------------------------------------------
// Properties

void TGeoPaneControl::SetMode(TMapMode Value)
{
    if (Value == FMode)
        return;
    // Checked before the value is used as an index into FTools; an enum variable can hold a number
    // outside its enumerators.
    if (Value < 0 || size_t(Value) >= MapModeCount)
        throw EArgumentOutOfRangeException(QStringLiteral("Not a map mode: %1").arg(int(Value)));
    // While space is held the pan tool has the pointer whatever the mode, so a press in progress
    // belongs to it and goes on. Otherwise a press held by a tool other than the new one is
    // cancelled, while the old mode is still in force.
    if (!FAutoPanning)
        CutOffPressBefore(*FTools[Value]);
    // ModeTool() follows FMode, so the old tool must be deactivated before the assignment and the
    // new one activated after it. Listeners are told last, when tool, cursor and repaint are
    // settled.
    ModeTool().Deactivate(*this);
    FMode = Value;
    ModeTool().Activate(*this);
    if (const std::optional<Qt::CursorShape> shape = ModeTool().Cursor(*this))
        setCursor(*shape);
    else
        unsetCursor();
    // Tools painted only in some modes appear or go.
    ToolDrawingChanged();
    FOnModeChanged->Send(this, FMode);
}

void TGeoPaneControl::SetBackgroundColor(TColor32 Value)
{
    if (Value == FBackgroundColor)
        return;
    FBackgroundColor = Value;
    InvalidateComposite();
    RepaintMap();
}

void TGeoPaneControl::SetShowCheckerboard(bool Value)
{
    if (Value == FShowCheckerboard)
        return;
    FShowCheckerboard = Value;
    InvalidateComposite();
    RepaintMap();
}

void TGeoPaneControl::SetShowCrosshair(bool Value)
{
    if (Value == FShowCrosshair)
        return;
    // Taken before the flag changes, since afterwards CrosshairRect no longer tells where the
    // sprite was. Showing gives an empty rectangle here, hiding gives one in RepaintCrosshair, and
    // updating an empty rectangle paints nothing.
    const QRect before = CrosshairRect();
    FShowCrosshair = Value;
    RepaintCrosshair(before);
}

void TGeoPaneControl::SetCrosshairMapPoint(const TMapPoint& Value)
{
    if (Value.Equals(FCrosshairMapPoint))
        return;
    const QRect before = CrosshairRect();
    FCrosshairMapPoint = Value;
    RepaintCrosshair(before);
}

// The sprite's place in control coordinates, or an empty rectangle when there is nothing to paint.
// RepaintCrosshair and PaintCrosshair both use it, so the area asked for and the area drawn agree.
QRect TGeoPaneControl::CrosshairRect()
{
    if (!FShowCrosshair || !FViewport)
        return QRect();
    if (FCrosshairSprite.isNull())
        BuildCrosshairSprite();
    const TMapPoint px = FViewport->MapPointToPoint(FCrosshairMapPoint);
    const long double left = px.X - FCrosshairCenterPoint.x();
    const long double top = px.Y - FCrosshairCenterPoint.y();
    // At no place on the control (not a number, or off it): nothing to paint.
    if (!std::isfinite(double(left)) || !std::isfinite(double(top)) || left >= width() || top >= height() ||
        left + FCrosshairSprite.width() <= 0 || top + FCrosshairSprite.height() <= 0)
        return QRect();
    // Floor, not a cast, which would round towards zero and shift a sprite cut by the left or top
    // edge: -5.5 gives -6, not -5. The tests above also keep the values small enough for int, as
    // converting a huge number or a NaN is undefined.
    return QRect(QPoint(int(std::floor(left)), int(std::floor(top))), FCrosshairSprite.size());
}

// Before must come from CrosshairRect as it was ahead of the change, otherwise the old sprite
// stays on the screen.
void TGeoPaneControl::RepaintCrosshair(const QRect& Before)
{
    if (FDestroying)
        return;
    // A cursor move changes only where the sprite was and where it is: the
    // rest of the map comes from the composite unchanged, so only those two
    // small squares are painted again.
    update(Before);
    update(CrosshairRect());
}

void TGeoPaneControl::SetShowFocusedBorder(bool Value)
{
    if (Value == FShowFocusedBorder)
        return;
    FShowFocusedBorder = Value;
    RepaintMap();
}

void TGeoPaneControl::SetCrosshairThickness(int32_t Value)
{
    if (Value == FCrosshairThickness)
        return;
    FCrosshairThickness = Value;
    // Thickness, colour and highlights are baked into the sprite, so their three setters rebuild
    // it. The composites hold no crosshair and stay valid.
    BuildCrosshairSprite();
    RepaintMap();
}

void TGeoPaneControl::SetCrosshairColor(TColor32 Value)
{
    if (Value == FCrosshairColor)
        return;
    FCrosshairColor = Value;
    BuildCrosshairSprite();
    RepaintMap();
}

void TGeoPaneControl::SetCrosshairHighlights(bool Value)
{
    if (Value == FCrosshairHighlights)
        return;
    FCrosshairHighlights = Value;
    BuildCrosshairSprite();
    RepaintMap();
}

// Keeps FComposite: the ordinary layers have not changed, and the tools are drawn again on a fresh
// copy of it.
void TGeoPaneControl::ToolDrawingChanged()
{
    FToolsCompositeValid = false;
    RepaintMap();
}

// Asks for a repaint of the whole control without painting here. Qt joins requests made before the
// next paint, so calling this several times in a row costs little. The composites are reused
// unless the caller invalidated them.
void TGeoPaneControl::RepaintMap()
{
    if (FDestroying)
        return;
    try {
        update();
    } catch (...) {
        TMsgBox::Error(QStringLiteral("Error in RepaintMap()"), QStringLiteral("Error"));
    }
}

// ---------------------------------------------------------------------------
// Popup menu

void TGeoPaneControl::AddPopupMenuItem(const QString& Caption, const TNotifyEvent& Event)
{
    QAction* action = FPopupMenu->addAction(Caption);
    // The lambda keeps its own copy of Event and passes the action as Sender. With the control as
    // context object, Qt drops the connection when the control is destroyed.
    QObject::connect(action, &QAction::triggered, this, [this, action, Event] {
        GuardHandler(this, [&] {
            if (Event)
                Event(action);
        });
    });
}

void TGeoPaneControl::BackgroundColorMenuItem_Click(void*)
{
    const trw::IColorChooserPtr chooser = trw::TColorChooserFactory::GetObject();
    // The alpha byte is forced to full on the way in and on the way out, so 0x00FF8040 becomes
    // 0xFFFF8040 and a background chosen here is opaque.
    chooser->SetColor32(FBackgroundColor | 0xFF000000u);
    if (!chooser->Execute())
        return;
    SetBackgroundColor(chooser->GetColor32() | 0xFF000000u);
}

void TGeoPaneControl::CheckerboardMenuItem_Click(void*)
{
    SetShowCheckerboard(!FShowCheckerboard);
}

QString TGeoPaneControl::DiagnosticsText() const
{
    if (!FViewport || !FWorld)
        return {};
    const TWorldViewport& v = *FViewport;
    const TMapArea area = FWorld->WorldSystem()->Area();
    const QStringList lines{
        Format("Scale:\t%f", double(v.Scale())),
        Format("Translation:\t%d, %d", v.Translation().x(), v.Translation().y()),
        Format("View size:\t%d, %d", v.ViewSize().width(), v.ViewSize().height()),
        Format("Center:\t%s", v.GetCenter().ToString()),
        Format("Visible area:\t%s", v.GetVisibleMapArea().ToString()),
        QString(),
        Format("WorldSystem:\t%s", FWorld->WorldSystem()->Name()),
        Format("Area:\t%s", area.ToString()),
        Format("Width:\t%f", double(area.GetWidth())),
        Format("Height\t%f", double(area.GetHeight())),
    };
    return lines.join(QLatin1Char('\n'));
}

void TGeoPaneControl::CopyDiagnosticsMenuItem_Click(void*)
{
    if (FViewport)
        QGuiApplication::clipboard()->setText(DiagnosticsText());
}

void TGeoPaneControl::TranslationMenuItem_Click(void*)
{
    if (!FViewport)
        return;
    const QPoint t = FViewport->Translation();
    const QString current = Format("%d,%d", t.x(), t.y());
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Translation"));
    dialog.setLabelText(QStringLiteral("Translation:"));
    dialog.setTextValue(current);
    // Text left as it was counts as no change and is not parsed.
    if (TModalDialog::Exec(dialog) != QDialog::Accepted || dialog.textValue() == current)
        return;
    // "12, -40" gives the translation (12, -40), the parts being trimmed. "12" or "1,2,3" does not
    // split into two parts and raises EConvertError.
    const QStringList parts = dialog.textValue().split(QLatin1Char(','));
    if (parts.size() != 2)
        throw EConvertError(
            QStringLiteral("'%1' is not a translation of two integers").arg(dialog.textValue()));
    FViewport->SetTranslation(QPoint(StrToInt(parts[0].trimmed()), StrToInt(parts[1].trimmed())));
}

void TGeoPaneControl::ZoomScaleMenuItem_Click(void*)
{
    if (!FViewport)
        return;
    const QString current = FloatToStr(FViewport->Scale());
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Zoom Scale"));
    dialog.setLabelText(QStringLiteral("Zoom scale:"));
    dialog.setTextValue(current);
    // An untouched text returns before it is parsed, so confirming the dialog cannot move the
    // scale by the rounding of its text form.
    if (TModalDialog::Exec(dialog) != QDialog::Accepted || dialog.textValue() == current)
        return;
    FViewport->SetScale(StrToFloat(dialog.textValue().trimmed()));
}

// ---------------------------------------------------------------------------
// Painting

bool TGeoPaneControl::CanPaintLayers() const
{
    // The condition under which PaintOrdinaryLayers and PaintTools may be called: they use the
    // manager, world and viewport without testing them.
    return FLayerManager && FWorld && FViewport && !FDestroying;
}

// The tools composite begins as a copy of the other one, so when the base goes stale both do.
void TGeoPaneControl::InvalidateComposite()
{
    FCompositeValid = false;
    FToolsCompositeValid = false;
}

void TGeoPaneControl::PaintBackground(QPainter& Painter, const QSize& Size)
{
    if (FShowCheckerboard) {
        // Made at twice the needed size so that enlarging the window does not rebuild it at each
        // step: built for 400 x 300 it is 800 x 600 and still serves at 700 x 500. What lies
        // beyond the target is clipped.
        if (FCheckerboard.width() < Size.width() || FCheckerboard.height() < Size.height()) {
            FCheckerboard = QImage(Size * 2, QImage::Format_ARGB32);
            DrawCheckerboard(&FCheckerboard, 0xFFFFFFFF, Color32(220, 220, 220), 8);
        }
        Painter.drawImage(QPoint(0, 0), FCheckerboard);
    } else {
        Painter.save();
        // Source mode replaces the pixels, alpha included. The composite is a new QImage with
        // undefined contents, and blending a translucent colour would let those show through.
        Painter.setCompositionMode(QPainter::CompositionMode_Source);
        Painter.fillRect(QRect(QPoint(0, 0), Size), QColor::fromRgba(FBackgroundColor));
        Painter.restore();
    }
}

// Draws in list order, so later layers cover earlier ones. With a null FirstError the first
// failure stops the drawing and goes to the caller, as in PaintMap; with a pointer, as in
// paintEvent, the remaining layers are still drawn and the first failure is kept there.
void TGeoPaneControl::PaintOrdinaryLayers(QPainter& Painter, std::exception_ptr* FirstError)
{
    const auto& layers = FLayerManager->GetLayers();
    for (int i = 0; i < layers.Count(); ++i) {
        TBaseMapLayer* layer = layers.Items(i);
        if (!layer->IsVisible() || !layer->GetHasContent() || !layer->IsReadyToDraw())
            continue;
        Painter.save();
        try {
            layer->Paint(*FWorld, *FViewport, Painter);
        } catch (...) {
            // Undoes the painter state the failed layer left behind before the exception is passed
            // on or the next layer starts.
            Painter.restore();
            if (FirstError == nullptr)
                throw;
            // The other layers still draw; the first failure is reported.
            if (!*FirstError)
                *FirstError = std::current_exception();
            continue;
        }
        Painter.restore();
    }
}

void TGeoPaneControl::ReportPaintError(std::exception_ptr Error)
{
    // A box shown from inside a paint would run an event loop there: the
    // report waits for the event loop, once per failed composition.
    if (!Error || FPaintErrorQueued)
        return;
    // Further failures are dropped until the queued report runs. The flag is cleared before the
    // rethrow, so a failure that occurs while the report is being handled can queue a new one.
    FPaintErrorQueued = true;
    // The control is the context object, so a report still waiting when the control is destroyed
    // is discarded by Qt. The lambda's copy of Error keeps the exception alive until then.
    QMetaObject::invokeMethod(
        this,
        [this, Error] {
            FPaintErrorQueued = false;
            GuardHandler(this, [&] { std::rethrow_exception(Error); });
        },
        Qt::QueuedConnection);
}

// The current mode's tool is drawn first, so the overlay layers lie above it. An exception is not
// caught here and ends the drawing of the tools.
void TGeoPaneControl::PaintTools(QPainter& Painter)
{
    ModeTool().Paint(*this, Painter);
    // Drawn whatever their visibility flag.
    for (TSpecialLayers kind : kOverlayDrawingOrder) {
        TBaseMapLayer* layer = SpecialLayer(kind);
        if (!layer)
            continue;
        Painter.save();
        layer->Paint(*FWorld, *FViewport, Painter);
        Painter.restore();
    }
}

void TGeoPaneControl::BuildCrosshairSprite()
{
    // The cross spans 20 pixels; the highlight is the same cross moved right and down by one,
    // hence the extra pixel.
    const int side = FCrosshairHighlights ? 21 : 20;
    FCrosshairSprite = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    FCrosshairSprite.fill(Qt::transparent);
    QPainter p(&FCrosshairSprite);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = FCrosshairThickness;
    // Draws the four arms of one cross, offset by o. Each is 8 long, from 0 to 8 and from 12 to
    // 20, leaving a gap of 4 around the centre so that the marked point stays visible.
    auto arms = [&](qreal o, QColor Colour) {
        QPen pen(Colour, t, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setPen(pen);
        // The line's centre is set so that its far edge lies at 10 + o. Thickness 1 gives c = 9.5
        // and fills exactly pixel 9, with no blurred edge; thickness 3 gives 8.5 and fills 7 to 9,
        // so a thicker cross grows left and up.
        const qreal c = 10 + o - t / 2;
        p.drawLine(QPointF(c, o), QPointF(c, o + 8));
        p.drawLine(QPointF(c, o + 12), QPointF(c, o + 20));
        p.drawLine(QPointF(o, c), QPointF(o + 8, c));
        p.drawLine(QPointF(o + 12, c), QPointF(o + 20, c));
    };
    // Drawn first, so that the cross itself covers the highlight where they overlap.
    if (FCrosshairHighlights)
        arms(1, QColor(255, 255, 255, 175));
    arms(0, QColor::fromRgba(FCrosshairColor));
    FCrosshairCenterPoint = QPoint(10, 10);
}

void TGeoPaneControl::PaintCrosshair(QPainter& Painter)
{
    const QRect at = CrosshairRect();
    if (!at.isEmpty())
        Painter.drawImage(at.topLeft(), FCrosshairSprite);
}

// Draws a composite of one pixel per logical pixel on a screen with a fractional scale such as
// 1.25. Each device pixel takes the colour of one composite pixel, without blending, so thin lines
// stay sharp. The enlarged image is kept, so a cursor move does not compute it again.
void TGeoPaneControl::DrawComposite(QPainter& Painter, const QImage& Composite)
{
    const QTransform device = Painter.deviceTransform();
    const qreal scale = device.m11();
    // With a whole scale and whole offsets, as at 100 or 200 percent, composite pixels end on
    // device pixel borders and a plain drawImage will do. Rotation, shear or unequal scales also
    // take that path, since the mapping below handles one scale for both axes.
    const bool wholeDevicePixels = scale == std::floor(scale) && device.dx() == std::floor(device.dx()) &&
                                   device.dy() == std::floor(device.dy());
    if (device.type() > QTransform::TxScale || scale != device.m22() || scale <= 0 || wholeDevicePixels) {
        Painter.drawImage(QPoint(0, 0), Composite);
        return;
    }
    // The device pixels the control covers, from the first whole one.
    const int left = int(std::floor(device.dx())), top = int(std::floor(device.dy()));
    // Rounded outwards to include partly covered pixels. With an offset of 12.5, scale 1.25 and a
    // composite 400 wide, left is 12, the right end 512.5 rounds up to 513, and width is 501.
    const int width = int(std::ceil(device.dx() + Composite.width() * scale)) - left;
    const int height = int(std::ceil(device.dy() + Composite.height() * scale)) - top;
    if (width <= 0 || height <= 0)
        return;
    // The cache key identifies the contents of a QImage, so a rebuilt composite is noticed without
    // comparing pixels. Transform and size cover a move to another place or another screen scale.
    if (FDeviceCompositeSource != Composite.cacheKey() || FDeviceCompositeTransform != device ||
        FDeviceComposite.size() != QSize(width, height)) {
        const auto sources = [&](int First, int Count, qreal Origin, int Last) {
            std::vector<int> pixels(static_cast<size_t>(Count));
            // The outermost device pixels may lie partly outside the composite, and so may the
            // position worked out for them; the clamp makes them repeat the edge column or row,
            // which keeps the indices below in range.
            for (int i = 0; i < Count; ++i)
                pixels[size_t(i)] = std::clamp(PixelHoldingDeviceCentre(First + i - Origin, scale), 0, Last);
            return pixels;
        };
        const std::vector<int> columns = sources(left, width, device.dx(), Composite.width() - 1);
        const std::vector<int> rows = sources(top, height, device.dy(), Composite.height() - 1);
        // The rows are read as QRgb below, so the pixels must be 32 bits wide whatever format the
        // composite came in.
        const QImage source = Composite.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        FDeviceComposite = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(rows[size_t(y)]));
            auto* out = reinterpret_cast<QRgb*>(FDeviceComposite.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = in[columns[size_t(x)]];
        }
        FDeviceCompositeSource = Composite.cacheKey();
        FDeviceCompositeTransform = device;
    }
    // One image pixel on one device pixel: no scaling by Qt.
    Painter.save();
    // Cancels the painter's device transform, so that image pixel (0, 0) lands on device pixel
    // (left, top). This holds for a painter without a world transform of its own, such as the new
    // one paintEvent makes.
    Painter.setWorldTransform(QTransform::fromTranslate(left, top) * device.inverted());
    Painter.drawImage(QPoint(0, 0), FDeviceComposite);
    Painter.restore();
}

// Painted straight on the control and kept out of both composites, so gaining or losing focus
// needs no more than an update().
void TGeoPaneControl::PaintFocusedBorder(QPainter& Painter)
{
    if (!FShowFocusedBorder || !hasFocus())
        return;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(Qt::NoPen);
    const QColor c = QColor::fromRgba(Color32(clHighlight));
    const int w = width(), h = height();
    Painter.fillRect(QRect(0, 0, w, 1), c);
    Painter.fillRect(QRect(0, h - 1, w, 1), c);
    Painter.fillRect(QRect(0, 0, 1, h), c);
    Painter.fillRect(QRect(w - 1, 0, 1, h), c);
    Painter.restore();
}

// Draws the map afresh on a given painter, using neither cached image. The focus border is left
// out, and a failing layer or tool throws to the caller instead of being queued as a report.
void TGeoPaneControl::PaintMap(QPainter& Painter)
{
    PaintBackground(Painter, size());
    if (!CanPaintLayers())
        return;
    PaintOrdinaryLayers(Painter, nullptr);
    PaintTools(Painter);
    PaintCrosshair(Painter);
}

// Rebuilds what is stale and then copies images: a cursor move with both composites valid runs no
// layer or tool code, just DrawComposite and the crosshair. No exception may pass into Qt's paint
// code, so it is caught here and reported later.
void TGeoPaneControl::paintEvent(QPaintEvent*)
{
    std::exception_ptr error;
    try {
        QPainter painter(this);
        if (!FCompositeValid || FComposite.size() != size()) {
            FComposite = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            // Valid even when a layer failed: it is reported once, not
            // redrawn and reported on every repaint.
            FCompositeValid = true;
            ++FCompositeBuilds;
            QPainter composite(&FComposite);
            PaintBackground(composite, size());
            if (CanPaintLayers())
                PaintOrdinaryLayers(composite, &error);
        }
        if (CanPaintLayers()) {
            if (!FToolsCompositeValid || FToolsComposite.size() != FComposite.size()) {
                // Filled rectangles of the tools are costly to redraw at every
                // cursor move; they change only through their layers.
                FToolsComposite = FComposite.copy();
                // Set before the tools draw, for the same reason as above: a tool that throws is
                // not run and reported again on each repaint.
                FToolsCompositeValid = true;
                ++FToolsBuilds;
                QPainter tools(&FToolsComposite);
                PaintTools(tools);
            }
            DrawComposite(painter, FToolsComposite);
            PaintCrosshair(painter);
        } else {
            DrawComposite(painter, FComposite);
        }
        PaintFocusedBorder(painter);
    } catch (...) {
        // A layer's failure from the composition comes first and is kept; the later one is
        // dropped.
        if (!error)
            error = std::current_exception();
    }
    ReportPaintError(error);
}

void TGeoPaneControl::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // Without a viewport the new size is not lost: CreateWorldAndViewport reads size() when it
    // makes one.
    GuardHandler(this, [&] {
        InvalidateComposite();
        if (FViewport)
            FViewport->SetViewSize(size());
    });
}

void TGeoPaneControl::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    if (FShowFocusedBorder)
        update();
}

void TGeoPaneControl::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    // Once the focus is gone, the release of the space bar or of a button may go to another widget
    // or window. Ending held input now keeps the control from staying in pan mode.
    GuardHandler(this, [&] { EndHeldInput(); });
    if (FShowFocusedBorder)
        update();
}

// ---------------------------------------------------------------------------
// Mouse, wheel and keys

TMapModeTool& TGeoPaneControl::EffectiveTool() const
{
    // Holding space lends the pan tool without touching FMode, so neither tool is activated or
    // deactivated and OnModeChanged is not sent.
    return FAutoPanning ? *FTools[mdPan] : ModeTool();
}

// A press goes on if its own tool stays in charge: with the mode already mdPan, pressing space in
// the middle of a drag does not break the drag.
void TGeoPaneControl::CutOffPressBefore(TMapModeTool& Next)
{
    if (FPressTool != &Next)
        CutOffPress();
}

// Ends the left press early. FLeftDown stays true while FPressTool becomes null, and that pair
// marks a cut-off press: MouseMove and MouseUp then pass nothing of it to the tool that has taken
// over, until the button is up.
void TGeoPaneControl::CutOffPress()
{
    TMapModeTool* had = FPressTool;
    if (had == nullptr)
        return;
    // Cleared before CancelPress, so a tool that changes the mode from there finds no press left
    // to cut off.
    FPressTool = nullptr;
    if (FIsMouseDown && FMouseButton == Qt::LeftButton) {
        FIsMouseDown = false;
        had->CancelPress(*this, FLastMousePos);
    }
}

void TGeoPaneControl::EndHeldInput()
{
    FAutoPanning = false;
    // The middle-button pan is run by the control itself and has no press tool, so CutOffPress
    // would not end it.
    if (FIsMouseDown && FMouseButton == Qt::MiddleButton) {
        FIsMouseDown = false;
        if (FViewport)
            FViewport->EndPan();
    }
    CutOffPress();
}

void TGeoPaneControl::MouseDown(Qt::MouseButton Button, const QPointF& Pos)
{
    // A button pressed during a running drag is ignored, so it can replace neither the start pixel
    // nor the button of that drag.
    if (!FViewport || FIsMouseDown)
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    FCursorDownPt = PointerPixel(*this, Pos);
    FLastMousePos = Pos;
    FMouseButton = Button;
    if (Button == Qt::RightButton)
        return;
    if (Button == Qt::MiddleButton) {
        FViewport->StartPan();
        FIsMouseDown = true;
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    FLeftDown = true;
    // Remembered before Press is called, so a change of mode made inside Press can see which tool
    // has the pointer. A tool that returns false starts no drag, yet it still gets the moves and
    // the release, with the button reported as not down.
    FPressTool = &EffectiveTool();
    if (FPressTool->Press(*this, Pos))
        FIsMouseDown = true;
}

// FMouseButton names the last button pressed, even after its release. After a left click, plain
// pointer moves therefore still reach the tool, with FIsMouseDown false, and the tool can follow
// the hovering pointer.
void TGeoPaneControl::MouseMove(const QPointF& Pos)
{
    if (!FViewport)
        return;
    FLastMousePos = Pos;
    if (FMouseButton == Qt::LeftButton) {
        // True when hovering or when the press still has its tool; a cut-off press is left out.
        if (!FLeftDown || FPressTool != nullptr)
            EffectiveTool().Move(*this, Pos, FIsMouseDown);
    } else if (FMouseButton == Qt::MiddleButton) {
        // As the pan tool does: the pixel pressed stays under the pointer.
        if (FIsMouseDown)
            FViewport->PanBy(PointerPixel(*this, Pos) - FCursorDownPt);
    }
    // Sent for moves with any button or none, after the tool or pan has acted, so the map point
    // reflects the view as just moved.
    if (OnMouseCursorLocationChanged && FWorld)
        OnMouseCursorLocationChanged(this, PointerPixel(*this, Pos), PointerMapPoint(*this, Pos));
}

void TGeoPaneControl::MouseUp(Qt::MouseButton Button, const QPointF& Pos)
{
    // Read before it is cleared: Release must be told whether a drag was running, while the
    // control itself already counts as released.
    const bool wasDown = FIsMouseDown;
    FIsMouseDown = false;
    if (Button != Qt::LeftButton)
        return;
    // Has to be worked out before the next two lines clear both fields. The state is reset even
    // for a cut-off press, so that the next press starts clean.
    const bool cutOff = FLeftDown && FPressTool == nullptr;
    FLeftDown = false;
    FPressTool = nullptr;
    if (!FViewport || cutOff)
        return;
    EffectiveTool().Release(*this, Pos, wasDown);
}

QPointF TGeoPaneControl::PointerAt(const QMouseEvent& Event)
{
    // Repeated for each event because the control may have been moved to another window since it
    // was shown; with the same window it returns at once.
    FWindowPointer->Watch(*this);
    return PointerPosition(*this, Event, FWindowPointer->InWindow(Event));
}

void TGeoPaneControl::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Before the pointer first comes in.
    FWindowPointer->Watch(*this);
}

void TGeoPaneControl::mousePressEvent(QMouseEvent* Event)
{
    GuardHandler(this, [&] { MouseDown(Event->button(), PointerAt(*Event)); });
}

void TGeoPaneControl::mouseMoveEvent(QMouseEvent* Event)
{
    GuardHandler(this, [&] { MouseMove(PointerAt(*Event)); });
}

void TGeoPaneControl::mouseReleaseEvent(QMouseEvent* Event)
{
    GuardHandler(this, [&] { MouseUp(Event->button(), PointerAt(*Event)); });
}

void TGeoPaneControl::leaveEvent(QEvent* Event)
{
    QWidget::leaveEvent(Event);
    GuardHandler(this, [&] {
        if (OnMouseLeave)
            OnMouseLeave(this);
    });
}

void TGeoPaneControl::wheelEvent(QWheelEvent* Event)
{
    // Accepted even without a viewport, so the wheel does not scroll a parent widget instead.
    Event->accept();
    GuardHandler(this, [&] {
        if (!FViewport)
            return;
        // Touchpads send small deltas: they add up to whole notches.
        FWheelRemainder += Event->angleDelta().y();
        // Three deltas of 50 make 150: one step, and 30 is carried over. Division rounds towards
        // zero and the remainder keeps its sign, so -150 gives one step out and carries -30.
        const int steps = FWheelRemainder / kWheelStep;
        FWheelRemainder -= steps * kWheelStep;
        if (steps != 0)
            WheelSteps(steps, Event->position().toPoint());
    });
}

void TGeoPaneControl::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Space && FAutoPan) {
        Event->accept();
        // A held key repeats its press events; they are swallowed without starting the pan again.
        if (Event->isAutoRepeat() || FAutoPanning)
            return;
        // Before the flag is set, so that the mode tool's press is cancelled while that tool is
        // still the effective one.
        GuardHandler(this, [&] { CutOffPressBefore(*FTools[mdPan]); });
        FAutoPanning = true;
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TGeoPaneControl::keyReleaseEvent(QKeyEvent* Event)
{
    // Does not ask for FAutoPan: if the option is turned off while space is held, the release must
    // still end the panning.
    if (Event->key() == Qt::Key_Space) {
        Event->accept();
        if (Event->isAutoRepeat() || !FAutoPanning)
            return;
        // The mode tool takes over again, so a drag begun by the pan tool ends here unless the
        // mode is itself mdPan. The flag is cleared afterwards, even if the cut-off failed inside
        // GuardHandler.
        GuardHandler(this, [&] { CutOffPressBefore(ModeTool()); });
        FAutoPanning = false;
        return;
    }
    QWidget::keyReleaseEvent(Event);
}

void TGeoPaneControl::contextMenuEvent(QContextMenuEvent* Event)
{
    // popup() returns at once and the menu runs from the normal event loop. MouseDown gives a
    // right press to no tool, so opening the menu does not start an action on the map.
    GuardHandler(this, [&] { FPopupMenu->popup(Event->globalPos()); });
}

} // namespace gpn
