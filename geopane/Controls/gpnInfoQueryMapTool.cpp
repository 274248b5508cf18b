/*
 * Converts a press position to map coordinates and adds a query point there; the layer's point
 * list receives ownership of the new point.
 */
#include "gpnInfoQueryMapTool.h"

#include "gpnGeoPaneControl.h"
#include "gpnInfoQueryPointsLayer.h"
#include "nrkWorld.h"
#include "trvGR32Utils.h"

namespace gpn {

bool TInfoQueryMapTool::Press(TGeoPaneControl& Map, const QPointF& Pos)
{
    TInfoQueryPointLayer* layer = Map.SpecialInfoQueryPointsLayer();
    if (layer == nullptr)
        return false;
    const TMapPoint mapPt = PointerMapPoint(Map, Pos);
    layer->Points().Add(std::make_unique<TInfoQueryPoint>(layer, mapPt, trv::GetRandomColor32()));
    return false;
}

} // namespace gpn
