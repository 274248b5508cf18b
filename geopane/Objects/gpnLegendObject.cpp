/*
 * Shows the colour key of a bound raster layer as a map decoration. Binding keeps a guarded
 * pointer to the layer and subscribes to its legend changes and to removals from the layer
 * manager; a legend change just asks the object layer to repaint. Nothing is cached: Paint calls
 * RenderContent, which reads the layer's colour calculator afresh and picks the gradient or the
 * palette painter. When there is nothing to show or a painter fails, a short message takes the
 * picture's place.
 */
#include "gpnLegendObject.h"

#include "gpnBaseRasterMapLayer.h"
#include "gpnColorCalcKinds.h"
#include "gpnGeneralOptionsObjectDialog.h"
#include "gpnGradientColorCalculator.h"

#include <QPainter>

namespace gpn {

using namespace trv;

TLegendObjectLayerItem::TLegendObjectLayerItem(TObjectMapLayer* Layer) : TBaseObjectLayerItem(Layer)
{
    SetGrabberOptions({goResizable});
    SetRect(MakeRect(0, 0, 150, 150));
}

TLegendObjectLayerItem::TLegendObjectLayerItem(TObjectMapLayer* Layer, TBaseMapLayer* RasterLayer,
                                               TLegendOrientation Orientation)
    : TLegendObjectLayerItem(Layer)
{
    // Bind and the plain assignment are used instead of the setters, so neither step sends a
    // change notification of its own.
    Bind(RasterLayer);
    FOrientation = Orientation;
    SetRect(Orientation == loVertical ? MakeRect(0, 0, 150, 500) : MakeRect(0, 0, 500, 150));
}

// Expects no live subscriptions: it is called on a fresh item or straight after Unbind. An item
// without a layer or manager still follows legend changes, but does not hear of removals.
void TLegendObjectLayerItem::Bind(TBaseMapLayer* Value)
{
    FLegendLayer = Value;
    if (Value == nullptr)
        return;
    FLegendChangedToken = Value->OnLegendComponentChanged().Add(
        [this](TBaseMapLayer*, TBaseLegendControl*) { InvalidateObjectLayer(); });
    // A layer leaving its manager unbinds itself from the legend.
    if (Layer() == nullptr)
        return;
    if (const ILayerManagerPtr manager = Layer()->GetLayerManager()) {
        FRemovedToken = manager->GetOnLayerRemoved().Add([this](ILayerManager*, TBaseMapLayer* Removed) {
            // The manager reports the removal of other layers too, so the removed one is compared
            // with the bound one.
            if (Removed != nullptr && Removed == FLegendLayer)
                SetLegendLayer(nullptr);
        });
    }
}

// Sends no notification; SetLegendLayer does that once, after the new binding is in place.
void TLegendObjectLayerItem::Unbind()
{
    FLegendChangedToken.Reset();
    FRemovedToken.Reset();
    FLegendLayer = nullptr;
}

void TLegendObjectLayerItem::SetLegendLayer(TBaseMapLayer* Value)
{
    // The guarded pointer reads null once its layer is freed, so null alone does not prove the
    // legend is unbound. In that case Value and data() are both null but the token is not empty,
    // and the call goes on to drop the old subscriptions and notify.
    if (Value == FLegendLayer.data() && (Value != nullptr || FLegendChangedToken.IsEmpty()))
        return;
    Unbind();
    Bind(Value);
    NotifyChanged();
}

void TLegendObjectLayerItem::InvalidateObjectLayer()
{
    if (Layer() != nullptr)
        Layer()->Invalidate();
}

void TLegendObjectLayerItem::SetOrientation(TLegendOrientation Value)
{
    SetAndNotify(FOrientation, Value);
}

void TLegendObjectLayerItem::SetGradientBarSize(int32_t Value)
{
    SetAndNotify(FGradientBarSize, Value);
}

void TLegendObjectLayerItem::SetPaletteBoxSize(int32_t Value)
{
    SetAndNotify(FPaletteBoxSize, Value);
}

void TLegendObjectLayerItem::SetFontName(const QString& Value)
{
    SetAndNotify(FFontName, Value);
}

void TLegendObjectLayerItem::SetFontSize(int32_t Value)
{
    SetAndNotify(FFontSize, Value);
}

void TLegendObjectLayerItem::SetGradientLegendMarks(
    const std::shared_ptr<const TGradientLegendMarkArray>& Value)
{
    if (Value == FGradientLegendMarks)
        return;
    FGradientLegendMarks = Value;
    NotifyChanged();
}

void TLegendObjectLayerItem::SetPalettePainterFilterCallback(TPalettePainterFilterCallback Value)
{
    // Unlike the marks, the callback is not compared with the old one, so setting the same one
    // again notifies again.
    FPalettePainterFilterCallback = std::move(Value);
    NotifyChanged();
}

QString TLegendObjectLayerItem::GetObjectType() const
{
    QString result = QStringLiteral("Legend: ");
    // An unbound legend is called just "Legend: ".
    if (FLegendLayer)
        result += FLegendLayer->LayerName();
    return result;
}

// Touches the background alone; lock, border and visibility stay as the caller set them. A new
// TGeneralOptions already has these two values, so this matters for one that was changed before.
void TLegendObjectLayerItem::SetDefaultGeneralOptions(TGeneralOptions& Options)
{
    Options.SetShowBg(true);
    Options.SetBgColor(0xC8FFFFFF);
}

QImage TLegendObjectLayerItem::RenderContent(const QSize& Size) const
{
    QImage bitmap(Size, QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    QString message;
    try {
        // The cast of a null pointer is null, so an unbound legend, a freed layer and a layer that
        // is not a raster all end with a null calculator.
        const auto* raster = dynamic_cast<const TBaseRasterMapLayer*>(FLegendLayer.data());
        const IBaseColorCalculatorPtr calc = raster != nullptr ? raster->ColorCalc() : nullptr;
        // An empty list to refer to when no marks are set, so the painter gets a valid reference
        // either way.
        static const TGradientLegendMarkArray NoMarks;
        const TGradientLegendMarkArray& marks = FGradientLegendMarks ? *FGradientLegendMarks : NoMarks;
        const TTicks ticks = TickBit(tkLow) | TickBit(tkMid) | TickBit(tkHigh);
        // Generic, so that one body serves the item lists of both class and palette calculators.
        // It returns true to report that something was drawn.
        auto paintPalette = [&](const auto& Items) {
            PaletteLegendPainter_Paint(&bitmap, FOrientation, Items, FPaletteBoxSize, 8, 0, 2, 0xFF000000,
                                       FFontName, FFontSize, 0xFF000000, FPalettePainterFilterCallback);
            return true;
        };
        // The overload matching the calculator's kind runs, and its result tells whether that kind
        // has a view. A new kind needs its own overload here to be shown.
        const bool drawn =
            VisitColorCalc(calc, trv::TOverloaded{
                                     [&](const IGradientColorCalculatorPtr& Gradient) {
                                         GradientLegendPainter_Paint(
                                             &bitmap, FOrientation, FGradientBarSize, Gradient, ticks, 0,
                                             0xFF000000, 0xFF000000, FFontName, FFontSize, marks, "%.3f");
                                         return true;
                                     },
                                     // A multipart gradient has no legend view.
                                     [](const IMultipartGradientColorCalculatorPtr&) { return false; },
                                     [&](const IColorClassCalculatorPtr& Classes) {
                                         return paintPalette(PaletteLegendPainter_GetItems(Classes));
                                     },
                                     [&](const IBasicPaletteColorCalculatorPtr& Palette) {
                                         return paintPalette(PaletteLegendPainter_GetItems(Palette));
                                     },
                                     [](TUnknownColorCalc) { return false; },
                                 });
        if (!drawn)
            message = QStringLiteral("No view for legend");
    } catch (...) {
        message = QStringLiteral("Error displaying legend");
    }
    if (!message.isEmpty()) {
        // Cleared a second time because a painter may have drawn part of the legend before it
        // threw, and the message would then lie over the remains.
        bitmap.fill(Qt::transparent);
        QPainter painter(&bitmap);
        painter.setFont(LegendFont(FFontName, FFontSize));
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(QRect(QPoint(0, 0), Size), int(Qt::AlignCenter), message);
    }
    return bitmap;
}

void TLegendObjectLayerItem::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseObjectLayerItem::Paint(World, Viewport, Canvas);
    const TRect& r = Rect();
    // Leaves a margin of 5 pixels on each side: a 150 by 150 rectangle gives a 140 by 140 image.
    // At a width or height of 10 or less no content is drawn, but the base painting and the
    // grabbers still are.
    const QSize size(RectWidth(r) - 10, RectHeight(r) - 10);
    if (size.width() > 0 && size.height() > 0)
        Canvas.drawImage(QPoint(r.Left + 5, r.Top + 5), RenderContent(size));
    PaintGrabbers(Canvas);
}

} // namespace gpn
