#pragma once

// The layer of screen-space decorations on top of a map: text boxes, legends,
// compass roses, rectangles and shape keys. Items live in pixels of the view,
// keep their distances to the view's edges by their anchors when the view is
// resized, and are selected, moved and resized with the mouse.
//
// The layer owns its items. Its four event lists pass a subscriber's
// exception on to the sender (the rest are not called); a subscriber may
// unsubscribe, or remove or free items, while it is being called.

#include "gpnBaseLayerManagerLayer.h"

#include "trvColor.h"
#include "trvControlStringConversion.h"
#include "trvEnumSet.h"
#include "trvEventList.h"
#include "trvOwningList.h"
#include "trvType.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace gpn {

class TObjectMapLayer;
class TBaseObjectLayerItem;

// Distances of an item from the view's edges: left and top to its
// rectangle's left and top, its right and bottom to the view's right and
// bottom.
struct TAnchorData
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    // All four 0.
    static TAnchorData Create(int32_t DefaultVal);
    // "Left,Top,Right,Bottom"; anything but four whole numbers gives all 0.
    static TAnchorData Create(const QString& Str);
    QString ToString() const;

    friend bool operator==(const TAnchorData&, const TAnchorData&) = default;
};

struct TGrabberRects
{
    trv::TRect TopLeft, TopCenter, TopRight, MiddleLeft, MiddleRight, BottomLeft, BottomCenter, BottomRight;
};

enum TGrabberOption
{
    goResizable,
    goFixedAspect
};
using TGrabberOptions = trv::TEnumSet<TGrabberOption>;

enum TSelectedElement
{
    soNone,
    soObject,
    soTopLeftGrabber,
    soTopCenterGrabber,
    soTopRightGrabber,
    soMiddleLeftGrabber,
    soMiddleRightGrabber,
    soBottomLeftGrabber,
    soBottomCenterGrabber,
    soBottomRightGrabber
};

// For hosts; the layer does not use it.
enum TObjectLayerItemHitTest
{
    ohtNone,
    ohtItem,
    ohtGrabberTL,
    ohtGrabberTR,
    ohtGrabberRB,
    ohtGrabberLB
};

class TObjectLayerEventList : public trv::TEventList<TObjectMapLayer*, TBaseObjectLayerItem*>
{
public:
    TObjectLayerEventList() : TEventList(trv::epPassOn) {}
};

inline int32_t RectWidth(const trv::TRect& R)
{
    return R.Right - R.Left;
}
inline int32_t RectHeight(const trv::TRect& R)
{
    return R.Bottom - R.Top;
}
inline trv::TRect MakeRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    return trv::TRect{Left, Top, Right, Bottom};
}

class TBaseObjectLayerItem
{
public:
    // Visible, anchored left and top, translucent white background and black
    // border (neither shown). The creator adds the item to the layer's
    // Objects, which takes ownership.
    explicit TBaseObjectLayerItem(TObjectMapLayer* Layer);
    virtual ~TBaseObjectLayerItem();
    TBaseObjectLayerItem(const TBaseObjectLayerItem&) = delete;
    TBaseObjectLayerItem& operator=(const TBaseObjectLayerItem&) = delete;

    static trv::TColor32 GrabberColor;
    static trv::TColor32 GrabberBorderColor;

    TObjectMapLayer* Layer() const { return FLayer; }
    const QString& Name() const { return FName; }
    virtual void SetName(const QString& Value) { FName = Value; }
    const trv::TRect& Rect() const { return FRect; }
    // Stores the rectangle, then the grabbers and (outside a layout pass)
    // the anchor data. Does not notify: callers repaint.
    virtual void SetRect(const trv::TRect& Value);
    // The same as SetRect (stored documents).
    void SetAnchorAdjustedRect(const trv::TRect& Value) { SetRect(Value); }
    const TGrabberRects& GrabberRects() const { return FGrabberRects; }
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool Value);
    bool IsVisible() const { return FIsVisible; }
    virtual void SetIsVisible(bool Value);
    trv::TAnchors Anchors() const { return FAnchors; }
    // Stores the anchors and measures the anchor data afresh from the
    // current rectangle, so the next layout pass keeps the item in place.
    void SetAnchors(trv::TAnchors Value);
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    const TAnchorData& AnchorData() const { return FAnchorData; }
    void SetAnchorData(const TAnchorData& Value) { FAnchorData = Value; }
    trv::TColor32 BackgroundColor() const { return FBackgroundColor; }
    virtual void SetBackgroundColor(trv::TColor32 Value);
    trv::TColor32 BorderColor() const { return FBorderColor; }
    void SetBorderColor(trv::TColor32 Value);
    bool ShowBackground() const { return FShowBackground; }
    virtual void SetShowBackground(bool Value);
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool Value);
    TGrabberOptions GrabberOptions() const { return FGrabberOptions; }
    TSelectedElement SelectedElement() const { return FSelectedElement; }
    bool UpdatingLayout() const { return FUpdatingLayout; }
    // Rect, at least 26 x 26 pixels from its top-left: the box the grabbers
    // are laid out on.
    virtual trv::TRect GetViewRect() const;
    trv::TRect ViewRect() const { return GetViewRect(); }

    void BeginUpdate();
    // Ends the update and notifies once.
    void EndUpdate();
    // OnObjectChanged unless updating; always invalidates the layer.
    void NotifyChanged();

    // The text shown for the item in lists.
    virtual QString GetObjectType() const = 0;
    // The item kind's key in stored documents.
    virtual QString GetObjectClassType() const = 0;
    // Background and border; subclasses draw their content after it and call
    // PaintGrabbers last.
    virtual void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas);
    virtual void MouseDown(const TWorldViewport& Viewport, const QPoint& Pt);
    virtual void MouseMove(const TWorldViewport& Viewport, const QPoint& Pt, bool IsMouseDown);
    // The press ended without a release: a moved or resized item takes back
    // the rectangle the press found it with; it stays selected.
    virtual void MouseCancel();

protected:
    void PaintGrabbers(QPainter& Canvas);
    // Stores a changed value and notifies; nothing for an equal one.
    template <typename T, typename V> void SetAndNotify(T& Field, const V& Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        NotifyChanged();
    }
    // Stores a rectangle without grabbers or anchor data.
    void SetRectDirect(const trv::TRect& Value) { FRect = Value; }
    void SetGrabberOptions(TGrabberOptions Value) { FGrabberOptions = Value; }
    // Start values of a new item, stored without notification.
    void SetBackgroundColorDirect(trv::TColor32 Value) { FBackgroundColor = Value; }
    void SetShowBackgroundDirect(bool Value) { FShowBackground = Value; }
    void SetBorderColorDirect(trv::TColor32 Value) { FBorderColor = Value; }
    void SetShowBorderDirect(bool Value) { FShowBorder = Value; }
    void UpdateGrabberRects();
    void UpdateAnchorData();

private:
    friend class TObjectMapLayer;

    bool FUpdatingLayout = false;
    bool FLocked = false;
    trv::TColor32 FBorderColor = 0xFF000000;
    bool FShowBorder = false;
    TGrabberRects FGrabberRects;
    QString FName;
    trv::TRect FRect;
    trv::TAnchors FAnchors = trv::akLeft | trv::akTop;
    TObjectMapLayer* FLayer;
    bool FIsSelected = false;
    bool FIsVisible = true;
    TGrabberOptions FGrabberOptions;
    TSelectedElement FSelectedElement = soNone;
    QPoint FMouseDownPt;
    trv::TRect FMouseDownRect;
    QPoint FMouseDownRectOffset;
    bool FUpdating = false;
    trv::TColor32 FBackgroundColor = 0xC8FFFFFF;
    bool FShowBackground = false;
    TAnchorData FAnchorData;
};

// The layer's owning list of items: the core's owning list. Added items are
// reported after they entered the list; removed and extracted ones after they
// left it, a removed one before it is freed.
class TObjectLayerItemList : public trv::TOwningList<TBaseObjectLayerItem>
{
public:
    using TAction = trv::TListNotification;
    static constexpr TAction laAdded = trv::lnAdded;
    static constexpr TAction laExtracted = trv::lnExtracted;
    static constexpr TAction laDeleted = trv::lnDeleted;

    using TOwningList::TOwningList;
};

class TObjectMapLayer : public TBaseLayerManagerLayer
{
public:
    // With UseLegendControl the layer's legend component is the object-layer
    // legend control.
    TObjectMapLayer(const ILayerManagerPtr& LayerManager, bool UseLegendControl);
    ~TObjectMapLayer() override;

    TObjectLayerItemList& Objects() { return FObjects; }
    const TObjectLayerItemList& Objects() const { return FObjects; }
    QSize PreviousViewSize() const { return FPrevViewSize; }
    void SetPreviousViewSize(const QSize& Value) { FPrevViewSize = Value; }
    bool UseLegendControl() const { return FUseLegendControl; }

    // The first selected item in list order.
    TBaseObjectLayerItem* SelectedObject() const;
    void SetSelectedObject(TBaseObjectLayerItem* Value);

    TObjectLayerEventList& OnObjectAdded() { return FOnObjectAdded; }
    TObjectLayerEventList& OnObjectRemoved() { return FOnObjectRemoved; }
    TObjectLayerEventList& OnObjectChanged() { return FOnObjectChanged; }
    TObjectLayerEventList& OnObjectSelected() { return FOnObjectSelected; }

    // Re-anchors every item to the viewport's view size.
    void UpdateLayouts(const TWorldViewport& Viewport);
    void UpdateLayouts(const QSize& ViewSize);

    void CreateLegendComponent() override;
    TMouseSupport GetMouseSupport() const override;
    bool GetShowsInLayersList() const override { return false; }
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;
    void MouseDown(TWorldViewport& Viewport, const QPoint& Pt) override;
    void MouseMove(TWorldViewport& Viewport, const QPoint& Pt, bool IsMouseDown) override;
    void MouseUp(TWorldViewport& Viewport, const QPoint& Pt, bool WasMouseDown) override;
    void MouseCancel(TWorldViewport& Viewport, const QPoint& Pt) override;
    void BeforeLayerManagerRemoved(ILayerManager& LayerManager) override;
    QString GetLayerTypeName() const override { return QStringLiteral("Objects"); }
    static QString StaticClassName() { return QStringLiteral("TObjectMapLayer"); }
    QString ClassName() const override { return StaticClassName(); }

    bool IsMouseDown() const { return FIsMouseDown; }

private:
    void ObjectsNotify(TBaseObjectLayerItem* Item, TObjectLayerItemList::TAction Action);

    TObjectLayerItemList FObjects;
    TObjectLayerEventList FOnObjectChanged;
    TObjectLayerEventList FOnObjectSelected;
    TObjectLayerEventList FOnObjectAdded;
    TObjectLayerEventList FOnObjectRemoved;
    bool FIsMouseDown = false;
    QSize FPrevViewSize;
    bool FUseLegendControl;
};

// An item that holds a bitmap; nothing in the system creates one. It draws
// its image stretched into its rectangle.
class TImageObjectLayerItem : public TBaseObjectLayerItem
{
public:
    explicit TImageObjectLayerItem(TObjectMapLayer* Layer);

    const QImage& Image() const { return FImage; }
    // Sizes the rectangle to a non-null image, keeping its top-left, and
    // notifies.
    void SetImage(const QImage& Value);

    QString GetObjectType() const override { return QStringLiteral("Image"); }
    // Not stored in documents; raises EAbstractError.
    QString GetObjectClassType() const override;
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;

private:
    QImage FImage;
};

} // namespace gpn
