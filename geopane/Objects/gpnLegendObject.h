#pragma once

// A legend decoration: the colour key of a raster layer's calculator (a
// gradient bar or a list of colour boxes), drawn at paint time from the
// layer bound to it.
//
// The binding never dangles: the legend unbinds itself when its layer leaves
// the layer manager, and shows nothing of a layer that was freed.

#include "gpnGradientLegendPainter.h"
#include "gpnLegendObjectUtils.h"
#include "gpnObjectMapLayer.h"
#include "gpnPaletteLegendPainter.h"

#include "trvEventList.h"

#include <QPointer>

#include <memory>

namespace gpn {

class TGeneralOptions;

class TLegendObjectLayerItem : public TBaseObjectLayerItem
{
public:
    // (0, 0)-(150, 150), resizable, bound to no layer, horizontal.
    explicit TLegendObjectLayerItem(TObjectMapLayer* Layer);
    // Bound to RasterLayer, with the orientation; (0, 0)-(150, 500) when
    // vertical, (0, 0)-(500, 150) when horizontal.
    TLegendObjectLayerItem(TObjectMapLayer* Layer, TBaseMapLayer* RasterLayer,
                           TLegendOrientation Orientation);

    // Null when unbound or when the layer was freed.
    TBaseMapLayer* LegendLayer() const { return FLegendLayer; }
    // Binds the layer (nullptr unbinds) and notifies on a change.
    void SetLegendLayer(TBaseMapLayer* Value);
    TLegendOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TLegendOrientation Value);
    int32_t GradientBarSize() const { return FGradientBarSize; }
    void SetGradientBarSize(int32_t Value);
    int32_t PaletteBoxSize() const { return FPaletteBoxSize; }
    void SetPaletteBoxSize(int32_t Value);
    const QString& FontName() const { return FFontName; }
    void SetFontName(const QString& Value);
    int32_t FontSize() const { return FFontSize; }
    void SetFontSize(int32_t Value);
    // Compared by the array's identity, not its content.
    const std::shared_ptr<const TGradientLegendMarkArray>& GradientLegendMarks() const
    {
        return FGradientLegendMarks;
    }
    void SetGradientLegendMarks(const std::shared_ptr<const TGradientLegendMarkArray>& Value);
    const TPalettePainterFilterCallback& PalettePainterFilterCallback() const
    {
        return FPalettePainterFilterCallback;
    }
    void SetPalettePainterFilterCallback(TPalettePainterFilterCallback Value);

    // "Legend: " and the bound layer's name.
    QString GetObjectType() const override;
    QString GetObjectClassType() const override { return QStringLiteral("LEGEND"); }
    // Never raises: a failing painter gives "Error displaying legend".
    void Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) override;

    // What the legend draws into an image of the given size (the map gets
    // it at the rectangle's top-left + (5, 5)).
    QImage RenderContent(const QSize& Size) const;

    static void SetDefaultGeneralOptions(TGeneralOptions& Options);

private:
    void Bind(TBaseMapLayer* Value);
    void Unbind();
    void InvalidateObjectLayer();

    QPointer<TBaseMapLayer> FLegendLayer;
    TLegendOrientation FOrientation = loHorizontal;
    int32_t FGradientBarSize = 30;
    int32_t FPaletteBoxSize = 22;
    QString FFontName = QStringLiteral("Tahoma");
    int32_t FFontSize = 8;
    std::shared_ptr<const TGradientLegendMarkArray> FGradientLegendMarks;
    TPalettePainterFilterCallback FPalettePainterFilterCallback;

    trv::TEventSubscription FLegendChangedToken;
    trv::TEventSubscription FRemovedToken;
};

} // namespace gpn
