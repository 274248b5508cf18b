#include "gpnInfoQueryMapTool.h"

#include "gpnGeoPaneControl.h"
#include "gpnInfoQueryPointsLayer.h"
#include "nrkWorld.h"
#include "trvGR32Utils.h"

namespace gpn {

bool TInfoQueryMapTool::Press(TGeoPaneControl& Map, const QPoint& Pt)
{
    TInfoQueryPointLayer* layer = Map.SpecialInfoQueryPointsLayer();
    if (layer == nullptr)
        return false;
    const TMapPoint mapPt = Map.Viewport()->PixelToMapPoint(Pt);
    layer->Points().Add(std::make_unique<TInfoQueryPoint>(layer, mapPt, trv::GetRandomColor32()));
    return false;
}

} // namespace gpn
