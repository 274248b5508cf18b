#pragma once

// The base of every map layer: name, identity, visibility, flags, free-form
// attributes, legend component and extent, with change events, batched
// invalidation and the operations through which the map control paints a
// layer, routes mouse input to it and builds its context menu.
//
// A layer is a QObject only so that others may hold a QPointer to it; it has
// no signals. Its events are event lists: the layer and legend lists swallow a
// subscriber's exception, the map-command list passes it on to the sender.

#include "nrkWorld.h"
#include "nrkWorldSystem.h"
#include "trvEnumSet.h"
#include "trvEventList.h"
#include "trvSysUtils.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace gpn {

// The legend controls' base (a QWidget).
class TBaseLegendControl;
class TBaseMapLayer;
class TLayerPropertiesDialog;

enum TLayerFlag
{
    lfSpecial
};
using TLayerFlags = trv::TEnumSet<TLayerFlag>;

enum TLayerOptionFlag
{
    lofDelete,
    lofRename,
    lofProperties,
    lofDuplicate
};
using TLayerOptionFlags = trv::TEnumSet<TLayerOptionFlag>;

enum TMouseSupportAction
{
    msMouseDown,
    msMouseUp,
    msMouseMove,
    msRightClick
};
using TMouseSupport = trv::TEnumSet<TMouseSupportAction>;

enum TLayerMapCommand
{
    cmdGotoExtent
};

enum TAttributeDataType
{
    adtString,
    adtFloat,
    adtInteger
};

struct TAttributeData
{
    QString Value;
    TAttributeDataType DataType = adtString;

    TAttributeData() = default;
    TAttributeData(TAttributeDataType ADataType, const QString& AValue) : Value(AValue), DataType(ADataType)
    {}
    // Value "Value" of type adtString.
    static TAttributeData Empty();
    // Whether Value reads as its type in the user's number format.
    static bool CheckData(TAttributeDataType DataType, const QString& Value);
};

using TAttributes = QMap<QString, TAttributeData>;

struct TLayerMenuItem
{
    QString FText;
    bool FEnabled = true;
    trv::TNotifyEvent FEvent;

    TLayerMenuItem() = default;
    TLayerMenuItem(const QString& Text, bool Enabled, trv::TNotifyEvent Event)
        : FText(Text), FEnabled(Enabled), FEvent(std::move(Event))
    {}
};
using TLayerMenuItems = std::vector<TLayerMenuItem>;

class TLayerEventList : public trv::TEventList<TBaseMapLayer*>
{
public:
    explicit TLayerEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name) {}
};

class TLegendCompChangedEventList : public trv::TEventList<TBaseMapLayer*, TBaseLegendControl*>
{
public:
    explicit TLegendCompChangedEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name) {}
};

// A subscriber's exception stops the rest and reaches the sender.
class TMapCommandEventList : public trv::TEventList<TBaseMapLayer*, TLayerMapCommand, void*>
{
public:
    TMapCommandEventList() : TEventList(trv::epPassOn) {}
};

class TBaseMapLayer : public QObject
{
public:
    // A new identity, visible, not ready to draw, no flags, attributes,
    // legend component or extent.
    TBaseMapLayer();
    // Frees the legend component (from the event loop): it shows this layer
    // and must not outlive it.
    ~TBaseMapLayer() override;

    // One EndUpdate ends any number of BeginUpdate calls; invalidations in
    // between are sent once at the end.
    void BeginUpdate();
    void EndUpdate();

    bool IsVisible() const { return FIsVisible; }
    void SetIsVisible(bool Value);
    const QString& LayerName() const { return FLayerName; }
    void SetLayerName(const QString& Value);
    // Edited in place by the properties dialog.
    TAttributes& Attributes() { return FAttributes; }
    const TAttributes& Attributes() const { return FAttributes; }
    // Null once the component was destroyed by its owner.
    TBaseLegendControl* LegendComponent() const;
    bool IsReadyToDraw() const { return FIsReadyToDraw; }
    const QUuid& LayerID() const { return FLayerID; }
    void SetLayerID(const QUuid& Value) { FLayerID = Value; }
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }
    TLayerFlags Flags() const { return FFlags; }
    void SetFlags(TLayerFlags Value) { FFlags = Value; }
    // All-zero area and no system: no extent.
    const TWorldMapArea& LayerArea() const { return FLayerArea; }
    // Stores the area and sends OnLayerAreaChanged unless it is equal.
    void SetLayerArea(const TWorldMapArea& Value);

    TLayerEventList& OnLayerNameChanged() { return FOnLayerNameChanged; }
    TLayerEventList& OnVisibilityChanged() { return FOnVisibilityChanged; }
    TLegendCompChangedEventList& OnLegendComponentChanged() { return FOnLegendComponentChanged; }
    TLayerEventList& OnReadyToDrawCanged() { return FOnReadyToDrawChanged; }
    TLayerEventList& OnInvalidated() { return FOnInvalidated; }
    TLayerEventList& OnLayerAreaChanged() { return FOnLayerAreaChanged; }
    TMapCommandEventList& OnMapCommand() { return FOnMapCommand; }

    // Overridable behaviour.
    virtual void CreateLegendComponent() {}
    virtual bool GetShowsInLayersList() const { return true; }
    virtual TMouseSupport GetMouseSupport() const { return {}; }
    virtual TLayerOptionFlags GetLayerOptionFlags() const { return {lofDelete, lofRename, lofProperties}; }
    virtual bool GetHasContent() const { return true; }
    // Raises ENotSupportedException "Duplication method not provided".
    virtual std::unique_ptr<TBaseMapLayer> Duplicate() const;
    virtual void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas);
    // Sends ready-to-draw off and on, then OnInvalidated; between BeginUpdate
    // and EndUpdate it only counts.
    virtual void Invalidate();
    // The display name of the layer's kind ("Selection", "Pins").
    virtual QString GetLayerTypeName() const = 0;
    // The class's own name as a literal ("TPinMapLayer"), never a compiler's
    // type name, so stored kinds read back in any build.
    virtual QString ClassName() const = 0;
    // ClassName without a leading "T" (kept for a one-letter name).
    virtual QString GetLayerClassName() const;
    // The same for a class name: the key a layer kind is registered and
    // stored under.
    static QString LayerClassNameOf(const QString& ClassName);
    // Appends "&Goto Extent" when the layer has an extent; subclasses call
    // the base and add theirs after it.
    virtual void GetContextMenuItems(TLayerMenuItems& ItemList);
    // Adds the layer's pages to a properties dialog: here the extent page,
    // then the attributes page over Attributes().
    virtual void InitPropertiesDialog(TLayerPropertiesDialog& Dialog);
    virtual void MouseDown(TWorldViewport& Viewport, const QPoint& Pt);
    virtual void MouseMove(TWorldViewport& Viewport, const QPoint& Pt, bool IsMouseDown);
    virtual void MouseUp(TWorldViewport& Viewport, const QPoint& Pt, bool WasMouseDown);
    // The press MouseDown began ends without a release: the map's tool
    // changed while the button was down, or the map lost the focus. Pt is
    // where the cursor was last seen. What only the release would do is not
    // done, and a drag is undone: what it moved goes back to where the
    // press found it. Nothing here.
    virtual void MouseCancel(TWorldViewport& Viewport, const QPoint& Pt);

    // Sends OnMapCommand cmdGotoExtent when the layer has an extent.
    void GotoExtendMenuItem_Click(void* Sender);

protected:
    // Frees the current component (later, from the event loop, as it may be
    // inside its own handler) and sends OnLegendComponentChanged; nothing
    // when Comp is the current one. Comp derives from TBaseLegendControl.
    template <typename TLegend> void SetLegendComponent(TLegend* Comp)
    {
        SetLegendComponentWidget(Comp, Comp);
    }
    void SetLegendComponent(std::nullptr_t) { SetLegendComponentWidget(nullptr, nullptr); }
    // The same with the component given as both types (this unit sees the
    // legend base only as a declaration).
    void SetLegendComponentWidget(TBaseLegendControl* Comp, QWidget* Widget);
    void SetIsReadyToDraw(bool Value);
    void DoNotifyInvalidated();
    void DoNotifyReadyToDraw();
    // Copies name, tag, flags and area without events; not visibility,
    // attributes or identity.
    void UpdateDuplicateBaseMapLayer(TBaseMapLayer& Layer) const;

    TWorldMapArea FLayerArea;

private:
    bool FIsVisible = true;
    QString FLayerName;
    TAttributes FAttributes;
    TBaseLegendControl* FLegendComponent = nullptr;
    QPointer<QWidget> FLegendWidget;
    bool FIsReadyToDraw = false;
    bool FUpdating = false;
    int32_t FInvalidateCount = 0;
    TLayerEventList FOnLayerNameChanged{"TBaseMapLayer.OnLayerNameChanged"};
    TLayerEventList FOnVisibilityChanged{"TBaseMapLayer.OnVisibilityChanged"};
    TLegendCompChangedEventList FOnLegendComponentChanged{"TBaseMapLayer.OnLegendComponentChanged"};
    TLayerEventList FOnReadyToDrawChanged{"TBaseMapLayer.OnReadyToDrawChanged"};
    TLayerEventList FOnInvalidated{"TBaseMapLayer.OnInvalidated"};
    TLayerEventList FOnLayerAreaChanged{"TBaseMapLayer.OnLayerAreaChanged"};
    TMapCommandEventList FOnMapCommand;
    QUuid FLayerID;
    intptr_t FTag = 0;
    TLayerFlags FFlags;
};

} // namespace gpn
