#pragma once

// The base of raster layers: a colour calculator, an opacity and a value
// range, and the bitmap they give, one pixel per cell. The bitmap is coloured
// only by Render and Invalidate, never while painting: a paint only stretches
// the finished bitmap onto the map.

#include "gpnBaseColorCalculator.h"
#include "gpnBaseLayerManagerLayer.h"
#include "trmType.h"
#include "trvNullable.h"
#include "trvValueRange.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace gpn {

class TBaseRasterMapLayer : public TBaseLayerManagerLayer
{
public:
    // Opacity 255, no bitmap, calculator or climate variable.
    explicit TBaseRasterMapLayer(const ILayerManagerPtr& LayerManager);
    // Frees the bitmap and the layer's legend component.
    ~TBaseRasterMapLayer() override;

    const trv::TNullable<trm::TClimateVariable>& ClimateVariable() const { return FClimateVariable; }
    void SetClimateVariable(const trv::TNullable<trm::TClimateVariable>& Value) { FClimateVariable = Value; }
    uint8_t Opacity() const { return FOpacity; }
    // On a change re-renders a rendered layer.
    void SetOpacity(uint8_t Value);
    // Null until rendered. Format_ARGB32_Premultiplied (what painting
    // blends fastest, so the layer holds no second copy to paint), one pixel
    // per cell.
    const QImage* Bitmap() const { return FBitmap.get(); }
    const IBaseColorCalculatorPtr& ColorCalc() const { return FColorCalc; }
    // Nothing for the calculator already held; otherwise stores it,
    // re-renders a rendered layer and rebuilds the legend component.
    void SetColorCalc(const IBaseColorCalculatorPtr& Calc);
    const trv::TValueRange& ValueRange() const { return FValueRange; }
    // Stores a different range; a value-range calculator is then replaced by
    // its clone over the range (ends as 32-bit floats).
    void SetValueRange(const trv::TValueRange& Range);

    // Replaces the bitmap, converted in place to Format_ARGB32_Premultiplied
    // when it is in another format; a new one marks the layer ready to draw.
    void SetBitmap(std::unique_ptr<QImage> Bitmap);
    void DeleteBitmap();

    // Only for a rendered layer: drops the bitmap, renders again and sends
    // the invalidated notification. A calculator error passes on and leaves
    // the layer without a bitmap.
    void Invalidate() override;
    // Colours the bitmap; nothing here.
    virtual void Render() {}

protected:
    // The base step, the climate variable, the range and a clone of the
    // calculator; not the opacity.
    void UpdateDuplicateRasterMapLayer(TBaseRasterMapLayer& Target) const;
    // Moves the bitmap out (a null image when there is none); the layer is
    // then not ready to draw.
    QImage TakeBitmap();
    // Stores the range without touching the calculator.
    void SetValueRangeDirect(const trv::TValueRange& Range) { FValueRange = Range; }
    // Stretches the bitmap over the layer area, in one piece or two where
    // the world wraps, each piece from its own bitmap columns. Raises
    // ENotImplemented "Not implemented" for a world that is not north up.
    // With Within (in the layer area's coordinates, inside it), only the
    // pixels whose centres lie within it are painted, each from the cell
    // under its centre (the bitmap is placed to the fraction of a pixel),
    // however small the cells are on the screen.
    void PaintBitmap(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas,
                     const TMapArea* Within = nullptr) const;

private:
    trv::TNullable<trm::TClimateVariable> FClimateVariable;
    uint8_t FOpacity = 255;
    std::unique_ptr<QImage> FBitmap;
    IBaseColorCalculatorPtr FColorCalc;
    trv::TValueRange FValueRange;
};

} // namespace gpn
