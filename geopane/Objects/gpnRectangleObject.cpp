/*
 * Builds a resizable grey rectangle and paints it entirely through the base item's background and
 * border; the class adds no content of its own and calls PaintGrabbers once the base has painted.
 */
#include "gpnRectangleObject.h"

namespace gpn {

TRectangleObjectTypeItem::TRectangleObjectTypeItem(TObjectMapLayer* Layer) : TBaseObjectLayerItem(Layer)
{
    SetGrabberOptions({goResizable});
    SetRect(MakeRect(0, 0, 100, 100));
    // Not through the setters: a new item reports nothing.
    SetBackgroundColorDirect(0xFF808080);
    SetShowBackgroundDirect(true);
    SetBorderColorDirect(0xFF000000);
    SetShowBorderDirect(true);
}

void TRectangleObjectTypeItem::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas)
{
    TBaseObjectLayerItem::Paint(World, Viewport, Canvas);
    PaintGrabbers(Canvas);
}

} // namespace gpn
