/*
 * Implements a map layer that holds placed objects, lays them out against the view, paints them
 * and routes mouse input to them. A press picks the topmost item hit and records its rectangle,
 * moves then drag or resize that item, and a cancel puts the recorded rectangle back. Moving an
 * item renews its stored distances to the view edges, and a layout pass turns those distances back
 * into rectangles when the view size changes. Event handlers may remove items or destroy the
 * layer, so loops run over copies of the list and guarded pointers are checked after sending.
 */
#include "gpnObjectMapLayer.h"

#include "gpnObjectLayerLegendControl.h"

#include "trvExceptions.h"
#include "trvFloatUtils.h"
#include "trvSysUtils.h"

#include <QPainter>
#include <QPointer>

#include <utility>

namespace gpn {

using namespace trv;

// ---------------------------------------------------------------------------
// TAnchorData

TAnchorData TAnchorData::Create(int32_t)
{
    // The argument plays no part: the result is a default-constructed value.
    return TAnchorData();
}

// Reads four comma-separated integers in the order left, top, right, bottom, the same order
// ToString writes. Text with another number of parts gives the default value.
TAnchorData TAnchorData::Create(const QString& Str)
{
    TAnchorData Result;
    const QStringList parts = Str.split(QLatin1Char(','));
    if (parts.size() != 4)
        return Result;
    // The numbers are collected here first, so that a bad part cannot leave a half-filled result:
    // "10,20,x,40" gives the default value, not 10 and 20 with the rest missing.
    int32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (!TryStrToInt(parts[i], v[i]))
            return Result;
    Result.Left = v[0];
    Result.Top = v[1];
    Result.Right = v[2];
    Result.Bottom = v[3];
    return Result;
}

QString TAnchorData::ToString() const
{
    return QString::asprintf("%d,%d,%d,%d", Left, Top, Right, Bottom);
}

// ---------------------------------------------------------------------------
// TBaseObjectLayerItem

TColor32 TBaseObjectLayerItem::GrabberColor = 0xFFFFFFFF;
TColor32 TBaseObjectLayerItem::GrabberBorderColor = 0xFF000000;

namespace {

// Left and top edges belong to the rectangle, right and bottom edges do not: with Left 0 and Right
// 10, x = 9 is inside and x = 10 is outside.
bool RectHolds(const TRect& R, const QPoint& Pt)
{
    return Pt.x() >= R.Left && Pt.x() < R.Right && Pt.y() >= R.Top && Pt.y() < R.Bottom;
}

TRect Inflated(const TRect& R, int32_t D)
{
    return MakeRect(R.Left - D, R.Top - D, R.Right + D, R.Bottom + D);
}

TRect Grabber(int32_t X, int32_t Y)
{
    return MakeRect(X, Y, X + 8, Y + 8);
}

// The four corners of R as a closed path of pixel centres.
void RectOutline(const TRect& R, QPoint (&Pts)[5])
{
    Pts[0] = QPoint(R.Left, R.Top);
    Pts[1] = QPoint(R.Right, R.Top);
    Pts[2] = QPoint(R.Right, R.Bottom);
    Pts[3] = QPoint(R.Left, R.Bottom);
    Pts[4] = Pts[0];
}

} // namespace

TBaseObjectLayerItem::TBaseObjectLayerItem(TObjectMapLayer* Layer) : FLayer(Layer) {}

TBaseObjectLayerItem::~TBaseObjectLayerItem() = default;

void TBaseObjectLayerItem::SetRect(const TRect& Value)
{
    // An unchanged rectangle keeps its stored edge distances. A real change refreshes the grabbers
    // and distances but sends no change report, which is left to the caller.
    if (Value == FRect)
        return;
    FRect = Value;
    UpdateGrabberRects();
    UpdateAnchorData();
}

void TBaseObjectLayerItem::UpdateGrabberRects()
{
    // The grabbers are placed on the view rectangle, which is at least 26 pixels each way, so
    // three grabbers of 8 pixels fit along a side without overlapping.
    const TRect v = GetViewRect();
    // Subtracting 4, half a grabber, centres the middle one. For a width of 26 this gives 13 - 4 =
    // 9, so the three start at 0, 9 and 18.
    const int32_t hw = RoundToInt(RectWidth(v) / 2.0 - 4);
    const int32_t hh = RoundToInt(RectHeight(v) / 2.0 - 4);
    FGrabberRects.TopLeft = Grabber(v.Left, v.Top);
    FGrabberRects.TopCenter = Grabber(v.Left + hw, v.Top);
    FGrabberRects.TopRight = Grabber(v.Right - 8, v.Top);
    FGrabberRects.MiddleLeft = Grabber(v.Left, v.Top + hh);
    FGrabberRects.MiddleRight = Grabber(v.Right - 8, v.Top + hh);
    FGrabberRects.BottomLeft = Grabber(v.Left, v.Bottom - 8);
    FGrabberRects.BottomCenter = Grabber(v.Left + hw, v.Bottom - 8);
    FGrabberRects.BottomRight = Grabber(v.Right - 8, v.Bottom - 8);
}

void TBaseObjectLayerItem::UpdateAnchorData()
{
    // During a layout pass the distances are the input. Measuring them again from the rectangle
    // being placed would overwrite what the next pass has to start from.
    if (FUpdatingLayout || FLayer == nullptr)
        return;
    // Right and bottom are measured from the far edges of the last known view: in a view 800 wide,
    // an item whose Right is 780 stores 20.
    const QSize view = FLayer->PreviousViewSize();
    FAnchorData.Left = FRect.Left;
    FAnchorData.Top = FRect.Top;
    FAnchorData.Right = view.width() - FRect.Right;
    FAnchorData.Bottom = view.height() - FRect.Bottom;
}

TRect TBaseObjectLayerItem::GetViewRect() const
{
    // A small item grows only to the right and downwards: a width of 10 becomes 26 while Left
    // stays. FRect itself is not changed.
    return MakeRect(FRect.Left, FRect.Top, FRect.Left + std::max(26, RectWidth(FRect)),
                    FRect.Top + std::max(26, RectHeight(FRect)));
}

void TBaseObjectLayerItem::SetAnchors(TAnchors Value)
{
    FAnchors = Value;
    // The distances are taken again from the current position, so a newly anchored side holds the
    // item where it is now and not where an older measurement put it.
    UpdateAnchorData();
}

void TBaseObjectLayerItem::SetIsSelected(bool Value)
{
    SetAndNotify(FIsSelected, Value);
}

void TBaseObjectLayerItem::SetIsVisible(bool Value)
{
    SetAndNotify(FIsVisible, Value);
}

void TBaseObjectLayerItem::SetBackgroundColor(TColor32 Value)
{
    SetAndNotify(FBackgroundColor, Value);
}

void TBaseObjectLayerItem::SetBorderColor(TColor32 Value)
{
    SetAndNotify(FBorderColor, Value);
}

void TBaseObjectLayerItem::SetShowBackground(bool Value)
{
    SetAndNotify(FShowBackground, Value);
}

void TBaseObjectLayerItem::SetShowBorder(bool Value)
{
    SetAndNotify(FShowBorder, Value);
}

void TBaseObjectLayerItem::BeginUpdate()
{
    // This is a flag and not a counter, so calls do not nest: the first EndUpdate ends the
    // suspension however many BeginUpdate calls came before.
    FUpdating = true;
}

void TBaseObjectLayerItem::EndUpdate()
{
    FUpdating = false;
    // The report goes out whether or not anything changed since BeginUpdate.
    NotifyChanged();
}

void TBaseObjectLayerItem::NotifyChanged()
{
    if (FLayer == nullptr)
        return;
    // A subscriber may free the layer (and this item with it).
    const QPointer<TObjectMapLayer> layer(FLayer);
    // An open update holds back only the change report. The redraw is still requested each time.
    if (!FUpdating)
        FLayer->OnObjectChanged().Send(FLayer, this);
    if (layer)
        layer->Invalidate();
}

void TBaseObjectLayerItem::Paint(const TWorld&, const TWorldViewport&, QPainter& Canvas)
{
    if (!FIsVisible || (!FShowBackground && !FShowBorder))
        return;
    Canvas.save();
    if (FShowBackground) {
        Canvas.setPen(Qt::NoPen);
        Canvas.setBrush(QColor::fromRgba(FBackgroundColor));
        Canvas.setRenderHint(QPainter::Antialiasing, true);
        Canvas.drawRect(QRectF(FRect.Left, FRect.Top, RectWidth(FRect), RectHeight(FRect)));
    }
    if (FShowBorder) {
        QPoint pts[5];
        RectOutline(FRect, pts);
        Canvas.setRenderHint(QPainter::Antialiasing, false);
        Canvas.setBrush(Qt::NoBrush);
        // A pen of width 0 is cosmetic in Qt, so the border stays one pixel wide under any painter
        // scaling.
        Canvas.setPen(QPen(QColor::fromRgba(FBorderColor), 0));
        Canvas.drawPolyline(pts, 5);
    }
    Canvas.restore();
}

// The base Paint does not call this. A derived Paint calls it last, so that the frame and grabbers
// lie over the item's own content.
void TBaseObjectLayerItem::PaintGrabbers(QPainter& Canvas)
{
    if (!FIsVisible || !FIsSelected)
        return;
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    Canvas.setBrush(Qt::NoBrush);
    QPoint pts[5];
    // The outline follows the true rectangle while the grabbers follow the view rectangle, so on
    // an item smaller than 26 pixels the grabbers reach past the outline.
    RectOutline(FRect, pts);
    // White underneath, black on every other pixel.
    Canvas.setPen(QPen(QColor(255, 255, 255), 0));
    Canvas.drawPolyline(pts, 5);
    QPen black(QColor(0, 0, 0), 0);
    black.setDashPattern({1, 1});
    Canvas.setPen(black);
    Canvas.drawPolyline(pts, 5);
    if (FGrabberOptions.Contains(goResizable)) {
        std::vector<const TRect*> shown = {&FGrabberRects.TopLeft, &FGrabberRects.TopRight,
                                           &FGrabberRects.BottomLeft, &FGrabberRects.BottomRight};
        // With a fixed aspect only the corners are offered, because a middle grabber changes one
        // dimension alone. MouseDown tries the same set.
        if (!FGrabberOptions.Contains(goFixedAspect))
            shown.insert(shown.end(), {&FGrabberRects.MiddleLeft, &FGrabberRects.MiddleRight,
                                       &FGrabberRects.TopCenter, &FGrabberRects.BottomCenter});
        const QColor fill = QColor::fromRgba(GrabberColor);
        const QColor frame = QColor::fromRgba(GrabberBorderColor);
        for (const TRect* g : shown) {
            const QRect r(g->Left, g->Top, RectWidth(*g), RectHeight(*g));
            // Filling the full 8 by 8 square and then its inner 6 by 6 leaves a border of one
            // pixel.
            Canvas.fillRect(r, frame);
            Canvas.fillRect(r.adjusted(1, 1, -1, -1), fill);
        }
    }
    Canvas.restore();
}

void TBaseObjectLayerItem::MouseDown(const TWorldViewport&, const QPoint& Pt)
{
    if (!FIsVisible)
        return;
    FSelectedElement = soNone;
    // A press outside the item, or on a locked one, deselects it. The layer reads the selected
    // state afterwards to learn whether this item took the press.
    SetIsSelected(!FLocked && RectHolds(FRect, Pt));
    if (!FIsSelected)
        return;
    // The press state stays fixed for the whole drag: the rectangle serves cancel and the aspect
    // ratio, and the offset keeps the gripped point under the cursor. Pressing at x = 130 on an
    // item with Left 100 stores 30, so moving to 150 gives Left 120.
    FMouseDownPt = Pt;
    FMouseDownRect = FRect;
    FMouseDownRectOffset = Pt - QPoint(FRect.Left, FRect.Top);
    FSelectedElement = soObject;
    if (!FGrabberOptions.Contains(goResizable))
        return;
    // The order decides ties, since the first match wins. On a small item the widened hit areas of
    // neighbouring grabbers overlap, and the corner then goes before the middle.
    std::vector<std::pair<const TRect*, TSelectedElement>> tried = {
        {&FGrabberRects.TopLeft, soTopLeftGrabber},
        {&FGrabberRects.TopRight, soTopRightGrabber},
        {&FGrabberRects.BottomLeft, soBottomLeftGrabber},
        {&FGrabberRects.BottomRight, soBottomRightGrabber}};
    if (!FGrabberOptions.Contains(goFixedAspect))
        tried.insert(tried.end(), {{&FGrabberRects.TopCenter, soTopCenterGrabber},
                                   {&FGrabberRects.MiddleLeft, soMiddleLeftGrabber},
                                   {&FGrabberRects.MiddleRight, soMiddleRightGrabber},
                                   {&FGrabberRects.BottomCenter, soBottomCenterGrabber}});
    for (const auto& [rect, element] : tried) {
        // Two extra pixels on each side make a grabber easier to hit, 12 by 12 instead of 8 by 8.
        if (RectHolds(Inflated(*rect, 2), Pt)) {
            FSelectedElement = element;
            return;
        }
    }
}

void TBaseObjectLayerItem::MouseMove(const TWorldViewport&, const QPoint& Pt, bool IsMouseDown)
{
    if (!IsMouseDown || !FIsVisible || !FIsSelected || FSelectedElement == soNone)
        return;
    // Starting from the current rectangle means that a resize changes only the edges being dragged
    // and keeps the others.
    TRect r = FRect;
    const int32_t x = Pt.x(), y = Pt.y();
    switch (FSelectedElement) {
    case soObject:
        r.Left = x - FMouseDownRectOffset.x();
        r.Top = y - FMouseDownRectOffset.y();
        // The size comes from the rectangle at the press, so moving an item cannot alter it step
        // by step.
        r.Right = r.Left + RectWidth(FMouseDownRect);
        r.Bottom = r.Top + RectHeight(FMouseDownRect);
        break;
    case soTopCenterGrabber:
        r.Top = y;
        break;
    case soMiddleLeftGrabber:
        r.Left = x;
        break;
    case soMiddleRightGrabber:
        r.Right = x;
        break;
    case soBottomCenterGrabber:
        r.Bottom = y;
        break;
    case soTopLeftGrabber:
        r.Left = x;
        r.Top = y;
        break;
    case soTopRightGrabber:
        r.Right = x;
        r.Top = y;
        break;
    case soBottomLeftGrabber:
        r.Left = x;
        r.Bottom = y;
        break;
    case soBottomRightGrabber:
        r.Right = x;
        r.Bottom = y;
        break;
    case soNone:
        return;
    }
    // For a corner with fixed aspect the height leads and Right is computed from it: an item
    // pressed at 200 by 100 and dragged to a height of 50 gets a width of 50 * 200 / 100 = 100.
    const bool corner = FSelectedElement == soTopLeftGrabber || FSelectedElement == soTopRightGrabber ||
                        FSelectedElement == soBottomLeftGrabber || FSelectedElement == soBottomRightGrabber;
    // A press on an item of no height has no aspect to keep.
    if (corner && FGrabberOptions.Contains(goFixedAspect) && RectHeight(FMouseDownRect) != 0)
        r.Right = r.Left +
                  RoundToInt(double(RectHeight(r)) * RectWidth(FMouseDownRect) / RectHeight(FMouseDownRect));
    SetRect(r);
}

void TBaseObjectLayerItem::MouseCancel()
{
    // Without a press that took hold of this item there is no recorded rectangle to return to,
    // which is what soNone tells. The item stays selected after the cancel.
    if (FIsSelected && FSelectedElement != soNone)
        SetRect(FMouseDownRect);
}

// ---------------------------------------------------------------------------
// TObjectLayerItemList

// ---------------------------------------------------------------------------
// TObjectMapLayer

TObjectMapLayer::TObjectMapLayer(const ILayerManagerPtr& LayerManager, bool UseLegendControl)
    : TBaseLayerManagerLayer(LayerManager), FUseLegendControl(UseLegendControl)
{
    FObjects.SetOnNotify([this](TBaseObjectLayerItem* Item, TObjectLayerItemList::TAction Action) {
        ObjectsNotify(Item, Action);
    });
    // Inside a constructor a virtual call does not reach a derived class, so it is this class's
    // version that runs here, even for a subclass.
    CreateLegendComponent();
    SetIsReadyToDraw(true);
}

TObjectMapLayer::~TObjectMapLayer()
{
    // The legend control (freed later by the base) lets go of the layer now.
    if (auto* control = dynamic_cast<TObjectLayerLegendControl*>(LegendComponent()))
        control->SetLayer(nullptr);
    // Items go without reports: nobody may hear of a layer being destroyed.
    FObjects.SetOnNotify(nullptr);
    FObjects.Clear();
}

TBaseObjectLayerItem* TObjectMapLayer::SelectedObject() const
{
    // If several items are flagged, the first in list order is returned.
    for (int i = 0; i < FObjects.Count(); ++i)
        if (FObjects[i]->IsSelected())
            return FObjects[i];
    return nullptr;
}

void TObjectMapLayer::SetSelectedObject(TBaseObjectLayerItem* Value)
{
    bool changed = false;
    for (TBaseObjectLayerItem* item : FObjects.ToVector()) {
        // A null Value matches no item and so deselects all of them. The flag is written directly,
        // which avoids a change report for each item.
        const bool selected = item == Value;
        if (item->FIsSelected != selected) {
            item->FIsSelected = selected;
            changed = true;
        }
    }
    // Selecting the current item again neither redraws nor sends the event, which also keeps
    // listeners that select in response from looping.
    if (!changed)
        return;
    const QPointer<TObjectMapLayer> self(this);
    Invalidate();
    // An item that is not in this layer's list was not marked by the loop, so the flag test keeps
    // it from being announced as selected here.
    if (self && Value != nullptr && Value->FIsSelected)
        FOnObjectSelected.Send(this, Value);
}

void TObjectMapLayer::UpdateLayouts(const TWorldViewport& Viewport)
{
    UpdateLayouts(Viewport.ViewSize());
}

void TObjectMapLayer::UpdateLayouts(const QSize& ViewSize)
{
    // Stored before the items move, so that later edits measure their distances against the new
    // size.
    FPrevViewSize = ViewSize;
    const int32_t w = ViewSize.width(), h = ViewSize.height();
    for (TBaseObjectLayerItem* item : FObjects.ToVector()) {
        // The loop runs over a copy, so an item removed in the meantime must be skipped before it
        // is touched.
        if (!FObjects.Contains(item))
            continue;
        item->FUpdatingLayout = true;
        try {
            const TRect cur = item->FRect;
            TRect r = cur;
            const TAnchors a = item->FAnchors;
            const TAnchorData& d = item->FAnchorData;
            // The far sides are handled first and shift the item at its present width. With only
            // akRight, a distance of 20 in a view 300 wide puts a 100-wide item at 180 to 280.
            if (a.testFlag(akRight)) {
                r.Right = w - d.Right;
                r.Left = r.Right - RectWidth(cur);
            }
            if (a.testFlag(akBottom)) {
                r.Bottom = h - d.Bottom;
                r.Top = r.Bottom - RectHeight(cur);
            }
            // Coming after the far sides, this replaces only Left, so an item anchored on both
            // sides stretches: with a left distance of 10 the item above runs from 10 to 280. An
            // item with no anchors keeps its rectangle.
            if (a.testFlag(akLeft))
                r.Left = d.Left;
            if (a.testFlag(akTop))
                r.Top = d.Top;
            item->SetRect(r);
        } catch (...) {
            item->FUpdatingLayout = false;
            throw;
        }
        item->FUpdatingLayout = false;
    }
}

void TObjectMapLayer::CreateLegendComponent()
{
    // The base builds its component first. The object panel replaces it only when it was asked
    // for, and is created without an owner widget.
    TBaseLayerManagerLayer::CreateLegendComponent();
    if (FUseLegendControl)
        SetLegendComponent(TObjectLayerLegendControl::CreateComp(nullptr, this));
}

TMouseSupport TObjectMapLayer::GetMouseSupport() const
{
    return {msMouseDown, msMouseUp, msMouseMove, msRightClick};
}

void TObjectMapLayer::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseLayerManagerLayer::Paint(World, Viewport, Canvas);
    // Remembers the size actually shown, so that distances measured after this paint relate to it.
    // Painting does not lay the items out again.
    FPrevViewSize = Viewport.ViewSize();
    // List order is drawing order: later items cover earlier ones.
    for (TBaseObjectLayerItem* item : FObjects.ToVector()) {
        if (!item->IsVisible())
            continue;
        Canvas.save();
        try {
            item->Paint(World, Viewport, Canvas);
        } catch (...) {
            // One failing item does not keep the others from the map.
        }
        Canvas.restore();
    }
}

void TObjectMapLayer::MouseDown(TWorldViewport& Viewport, const QPoint& Pt)
{
    TBaseLayerManagerLayer::MouseDown(Viewport, Pt);
    FIsMouseDown = true;
    TBaseObjectLayerItem* selected = nullptr;
    const std::vector<TBaseObjectLayerItem*> items = FObjects.ToVector();
    // Walking backwards tries the topmost item first, the one drawn last. Once an item has taken
    // the press, those beneath it are not asked.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        TBaseObjectLayerItem* item = *it;
        if (selected == nullptr) {
            item->MouseDown(Viewport, Pt);
            if (item->IsSelected())
                selected = item;
        } else if (item->FIsSelected) {
            // Items below the hit are cleared directly, without change reports. Resetting the
            // element as well makes MouseMove ignore them.
            item->FIsSelected = false;
            item->FSelectedElement = soNone;
        }
    }
    // The guard is taken before the event, since a handler may destroy the layer and Invalidate
    // must then not run.
    const QPointer<TObjectMapLayer> self(this);
    if (selected != nullptr)
        FOnObjectSelected.Send(this, selected);
    if (self)
        Invalidate();
}

void TObjectMapLayer::MouseMove(TWorldViewport& Viewport, const QPoint& Pt, bool IsMouseDown)
{
    TBaseLayerManagerLayer::MouseMove(Viewport, Pt, IsMouseDown);
    // The move is offered to the whole list, but an item reacts only while it is selected and
    // holds an element from the press.
    for (TBaseObjectLayerItem* item : FObjects.ToVector())
        if (FObjects.Contains(item))
            item->MouseMove(Viewport, Pt, IsMouseDown);
    Invalidate();
}

void TObjectMapLayer::MouseUp(TWorldViewport& Viewport, const QPoint& Pt, bool WasMouseDown)
{
    TBaseLayerManagerLayer::MouseUp(Viewport, Pt, WasMouseDown);
    // The new rectangle was already applied during the moves, so releasing only ends the drag.
    FIsMouseDown = false;
}

void TObjectMapLayer::MouseCancel(TWorldViewport& Viewport, const QPoint& Pt)
{
    TBaseLayerManagerLayer::MouseCancel(Viewport, Pt);
    // A cancel that arrives after the release is ignored, so a finished drag is not undone.
    if (!FIsMouseDown)
        return;
    FIsMouseDown = false;
    for (TBaseObjectLayerItem* item : FObjects.ToVector())
        if (FObjects.Contains(item))
            item->MouseCancel();
    Invalidate();
}

void TObjectMapLayer::BeforeLayerManagerRemoved(ILayerManager& LayerManager)
{
    TBaseLayerManagerLayer::BeforeLayerManagerRemoved(LayerManager);
    // The list's notification is still connected here, unlike in the destructor, so subscribers
    // can follow the removals.
    FObjects.Clear();
}

void TObjectMapLayer::ObjectsNotify(TBaseObjectLayerItem* Item, TObjectLayerItemList::TAction Action)
{
    const QPointer<TObjectMapLayer> self(this);
    // An action other than laAdded is reported as a removal.
    if (Action == TObjectLayerItemList::laAdded)
        FOnObjectAdded.Send(this, Item);
    else
        FOnObjectRemoved.Send(this, Item);
    if (self)
        Invalidate();
}

// ---------------------------------------------------------------------------
// TImageObjectLayerItem

TImageObjectLayerItem::TImageObjectLayerItem(TObjectMapLayer* Layer) : TBaseObjectLayerItem(Layer) {}

void TImageObjectLayerItem::SetImage(const QImage& Value)
{
    // In Qt, copies that share their pixel data have the same cache key, so setting the same image
    // again does nothing. A separately loaded image with equal pixels has another key and is taken
    // as new.
    if (Value.cacheKey() == FImage.cacheKey())
        return;
    FImage = Value;
    // The item takes the image's size and keeps its top left corner. A null image leaves the
    // rectangle as it is, and the change is still reported.
    if (!FImage.isNull()) {
        const TRect r = Rect();
        SetRect(MakeRect(r.Left, r.Top, r.Left + FImage.width(), r.Top + FImage.height()));
    }
    NotifyChanged();
}

QString TImageObjectLayerItem::GetObjectClassType() const
{
    throw ENotSupportedException(QStringLiteral("Image items have no key in stored documents"));
}

void TImageObjectLayerItem::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    // The background and border go under the image and the grabbers over it. The image is scaled
    // into the rectangle, so resizing the item resizes the picture.
    TBaseObjectLayerItem::Paint(World, Viewport, Canvas);
    if (IsVisible() && !FImage.isNull())
        Canvas.drawImage(QRect(Rect().Left, Rect().Top, RectWidth(Rect()), RectHeight(Rect())), FImage);
    PaintGrabbers(Canvas);
}

} // namespace gpn
