#pragma once

// Colours raster cells into a bitmap of one pixel per cell.

#include "gpnBaseColorCalculator.h"
#include "gpnMapData.h"

#include <QImage>

#include <memory>

namespace gpn {

class IRasterRenderer
{
public:
    virtual ~IRasterRenderer() = default;
    // A new Format_ARGB32_Premultiplied bitmap of the mask's size. Opacity
    // runs from 0 to 1.
    virtual QImage Render(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                          const IBaseColorCalculatorPtr& ColorCalc) = 0;
    // Fills Image, which must have the mask's size; it becomes
    // Format_ARGB32_Premultiplied.
    virtual void Render(const ICookieDataPtr& Cookie, const IMapDataPtr& Data, float Opacity,
                        const IBaseColorCalculatorPtr& ColorCalc, QImage* Image) = 0;
};

using IRasterRendererPtr = std::shared_ptr<IRasterRenderer>;

} // namespace gpn
