#pragma once

// The user's places on the maps: a pin tinted with the place's colour whose
// bottom middle sits on the place.

#include "gpnPinMapLayer.h"
#include "trvColor.h"

#include <QImage>

namespace skv {

class TPlacePin : public gpn::TPin
{
public:
    trv::TColor32 Color = 0xFF000000;
};

// Dest := Mask's size; each pixel transparent where the mask's alpha is 0,
// otherwise Color with red, green and blue raised by the mask's red (capped
// at 255) and the mask's alpha; then Border blended over it.
void RenderTintedPin(const QImage& Mask, const QImage& Border, QImage& Dest, trv::TColor32 Color);

class TPlacesPinRenderer : public gpn::TPinMapLayerPinRenderer
{
public:
    // Draws a TPlacePin from the registered "pin_mask" and "pin_border" and
    // gives the rectangle it covered; false, drawing nothing, for any other
    // pin.
    bool RenderPin(QPainter& Canvas, gpn::TPinMapLayer& Layer, gpn::TPin& Pin, const gpn::TMapPoint& ScreenPt,
                   QRectF& RenderRect) override;
};

} // namespace skv
