#pragma once

// Draws a place name as a white callout box with a pointer whose tip sits on
// the place. It reports no hit rectangle: place names are not picked.

#include "gpnPinMapLayer.h"

#include <QFont>
#include <QPolygonF>

namespace sk {

class TPlaceNamePinRenderer : public gpn::TPinMapLayerPinRenderer
{
public:
    // Draws the callout and returns false, leaving RenderRect as it is.
    bool RenderPin(QPainter& Canvas, gpn::TPinMapLayer& Layer, gpn::TPin& Pin, const gpn::TMapPoint& ScreenPt,
                   QRectF& RenderRect) override;

    // The canvas font made bold at 10 points of a 96-dpi screen (13 pixels),
    // so a name has the same size on the screen and in an exported image.
    static QFont NameFont(const QFont& CanvasFont);
    // The seven corners of the callout for a name W by H pixels whose place
    // is at (X, Y): the tip, the pointer's left base, the box's bottom left,
    // top left, top right, bottom right, the pointer's right base.
    static QPolygonF CalloutOutline(float X, float Y, float W, float H);
};

} // namespace sk
