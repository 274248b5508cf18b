#pragma once

// Turns a raster frame into a 32-bit bitmap, one pixel per cell, through a
// colour calculator.

#include "gpnBaseColorCalculator.h"
#include "gpnRasterFrame.h"

#include <QImage>

#include <memory>

namespace gpn {

class IRasterFrameBitmapRenderer
{
public:
    virtual ~IRasterFrameBitmapRenderer() = default;
    virtual void SetColorCalc(const IBaseColorCalculatorPtr& Value) = 0;
    virtual IBaseColorCalculatorPtr GetColorCalc() const = 0;
    virtual void SetRasterFrame(const IRasterFramePtr& Value) = 0;
    virtual IRasterFramePtr GetRasterFrame() const = 0;
    // A new ARGB32 image of the frame's width and height: each cell above
    // -9990 in the calculator's colour, the rest transparent. No frame raises
    // EInvalidOperation "RasterFrame has not been specified", no calculator
    // "ColorCalc has not been specified".
    virtual QImage RenderBitmap() = 0;
};

using IRasterFrameBitmapRendererPtr = std::shared_ptr<IRasterFrameBitmapRenderer>;

// Renders any frame kind: only the cells by row and column are read.
class TRasterFrameBitmapRenderer : public IRasterFrameBitmapRenderer
{
public:
    void SetColorCalc(const IBaseColorCalculatorPtr& Value) override { FColorCalc = Value; }
    IBaseColorCalculatorPtr GetColorCalc() const override { return FColorCalc; }
    void SetRasterFrame(const IRasterFramePtr& Value) override { FRasterFrame = Value; }
    IRasterFramePtr GetRasterFrame() const override { return FRasterFrame; }
    QImage RenderBitmap() override;

private:
    IBaseColorCalculatorPtr FColorCalc;
    IRasterFramePtr FRasterFrame;
};

class TRasterFrameBitmapRendererFactory
{
public:
    TRasterFrameBitmapRendererFactory() = delete;
    // A new renderer without calculator or frame.
    static IRasterFrameBitmapRendererPtr GetObject();
};

} // namespace gpn
