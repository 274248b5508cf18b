/*
 * Holds a layer's state and tells subscribers when it changes. The setters here that send an event
 * return early on an equal value and store before sending, so a handler reads the new state.
 * Invalidate turns readiness off and on and then asks for a repaint, or only counts while an
 * update is open. Painting and mouse input do nothing until a subclass overrides them.
 */
#include "gpnBaseMapLayer.h"

#include "gpnLayerPropertiesAttributesFrame.h"
#include "gpnLayerPropertiesBoundsFrame.h"
#include "gpnLayerPropertiesDialog.h"

#include "trvExceptions.h"

namespace gpn {

using namespace trv;

// ---------------------------------------------------------------------------
// TAttributeData

TAttributeData TAttributeData::Empty()
{
    return TAttributeData(adtString, QStringLiteral("Value"));
}

bool TAttributeData::CheckData(TAttributeDataType DataType, const QString& Value)
{
    // Only whether the text parses matters; the number is discarded. Strings, even empty ones,
    // pass.
    switch (DataType) {
    case adtFloat: {
        double V = 0;
        return TryStrToFloat(Value, V);
    }
    case adtInteger: {
        int32_t V = 0;
        return TryStrToInt(Value, V);
    }
    case adtString:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TBaseMapLayer

TBaseMapLayer::TBaseMapLayer() : FLayerID(QUuid::createUuid()) {}

TBaseMapLayer::~TBaseMapLayer()
{
    // The component shows this layer; it goes with it (later, as it may be
    // inside its own handler), hidden at once.
    if (FLegendWidget) {
        FLegendWidget->hide();
        FLegendWidget->deleteLater();
    }
}

void TBaseMapLayer::BeginUpdate()
{
    FUpdating = true;
}

void TBaseMapLayer::EndUpdate()
{
    // Cleared first, or the Invalidate below would only count again. Three invalidations during
    // the update leave a count of 3 and are sent as one.
    FUpdating = false;
    if (FInvalidateCount > 0) {
        FInvalidateCount = 0;
        Invalidate();
    }
}

void TBaseMapLayer::SetIsVisible(bool Value)
{
    if (Value == FIsVisible)
        return;
    FIsVisible = Value;
    FOnVisibilityChanged.Send(this);
}

void TBaseMapLayer::SetLayerName(const QString& Value)
{
    if (Value == FLayerName)
        return;
    FLayerName = Value;
    FOnLayerNameChanged.Send(this);
}

TBaseLegendControl* TBaseMapLayer::LegendComponent() const
{
    // The QPointer turns null when the widget is destroyed, while the raw pointer would dangle, so
    // the widget decides.
    return FLegendWidget ? FLegendComponent : nullptr;
}

void TBaseMapLayer::SetLayerArea(const TWorldMapArea& Value)
{
    if (Value.Equals(FLayerArea))
        return;
    FLayerArea = Value;
    FOnLayerAreaChanged.Send(this);
}

std::unique_ptr<TBaseMapLayer> TBaseMapLayer::Duplicate() const
{
    throw ENotSupportedException(QStringLiteral("Duplication method not provided"));
}

void TBaseMapLayer::Paint(const TWorld&, const TWorldViewport&, QPainter&) {}

void TBaseMapLayer::Invalidate()
{
    if (FUpdating) {
        ++FInvalidateCount;
        return;
    }
    // A subscriber may delete the layer; stop as soon as it is gone.
    const QPointer<TBaseMapLayer> Self(this);
    // On a new layer, which starts not ready, this sends nothing; later calls send both changes.
    SetIsReadyToDraw(false);
    if (!Self)
        return;
    SetIsReadyToDraw(true);
    if (!Self)
        return;
    FOnInvalidated.Send(this);
}

QString TBaseMapLayer::GetLayerClassName() const
{
    return LayerClassNameOf(ClassName());
}

QString TBaseMapLayer::LayerClassNameOf(const QString& ClassName)
{
    // "TPinMapLayer" gives "PinMapLayer"; the size test keeps "T" from becoming an empty key.
    if (ClassName.size() > 1 && ClassName.startsWith(QLatin1Char('T')))
        return ClassName.mid(1);
    return ClassName;
}

void TBaseMapLayer::GetContextMenuItems(TLayerMenuItems& ItemList)
{
    if (FLayerArea.Area.IsZero())
        return;
    // The menu item may outlive the layer, so its handler checks before calling.
    const QPointer<TBaseMapLayer> Self(this);
    ItemList.emplace_back(QStringLiteral("&Goto Extent"), true, [Self](void* Sender) {
        if (Self)
            Self->GotoExtendMenuItem_Click(Sender);
    });
}

void TBaseMapLayer::InitPropertiesDialog(TLayerPropertiesDialog& Dialog)
{
    Dialog.AddOptionFrame(std::make_unique<TLayerPropertiesBoundsOptionFrame>(*this));
    Dialog.AddOptionFrame(std::make_unique<TLayerPropertiesAttributesOptionFrame>(FAttributes));
}

void TBaseMapLayer::MouseDown(TWorldViewport&, const QPoint&) {}

void TBaseMapLayer::MouseMove(TWorldViewport&, const QPoint&, bool) {}

void TBaseMapLayer::MouseUp(TWorldViewport&, const QPoint&, bool) {}

void TBaseMapLayer::MouseCancel(TWorldViewport&, const QPoint&) {}

void TBaseMapLayer::GotoExtendMenuItem_Click(void*)
{
    // Tested again, as the extent may have been cleared since the menu was built.
    if (!FLayerArea.Area.IsZero())
        FOnMapCommand.Send(this, cmdGotoExtent, nullptr);
}

void TBaseMapLayer::SetLegendComponentWidget(TBaseLegendControl* Comp, QWidget* Widget)
{
    // Compared through the getter, so a destroyed component counts as null and its stale address
    // never matches a new one.
    if (Comp == LegendComponent())
        return;
    if (FLegendWidget)
        FLegendWidget->deleteLater();
    // Both pointers change together before the event, so a handler asking for the legend component
    // gets the new one.
    FLegendComponent = Comp;
    FLegendWidget = Widget;
    FOnLegendComponentChanged.Send(this, Comp);
}

void TBaseMapLayer::SetIsReadyToDraw(bool Value)
{
    if (Value == FIsReadyToDraw)
        return;
    FIsReadyToDraw = Value;
    FOnReadyToDrawChanged.Send(this);
}

void TBaseMapLayer::DoNotifyInvalidated()
{
    // Sends at once, even during an update, and leaves readiness alone.
    FOnInvalidated.Send(this);
}

void TBaseMapLayer::DoNotifyReadyToDraw()
{
    FOnReadyToDrawChanged.Send(this);
}

void TBaseMapLayer::UpdateDuplicateBaseMapLayer(TBaseMapLayer& Layer) const
{
    Layer.FLayerName = FLayerName;
    Layer.FTag = FTag;
    Layer.FFlags = FFlags;
    Layer.FLayerArea = FLayerArea;
}

} // namespace gpn
