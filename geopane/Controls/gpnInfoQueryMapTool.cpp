#include "gpnInfoQueryMapTool.h"

#include "nrkWorld.h"
#include "trvGR32Utils.h"

#include <QPainter>

namespace gpn {

TInfoQueryPoint* TInfoQueryMapTool::MouseDown(const TWorldViewport& Viewport, const QPoint& Pt)
{
    if (!FLayer)
        return nullptr;
    const TMapPoint mapPt = Viewport.PointToMapPoint(TMapPoint(Pt));
    return FLayer->Points().Add(
        std::make_unique<TInfoQueryPoint>(FLayer.data(), mapPt, trv::GetRandomColor32()));
}

void TInfoQueryMapTool::Paint(const TWorld& World, const TWorldViewport& Viewport, QPainter& Canvas) const
{
    if (!FLayer)
        return;
    Canvas.save();
    FLayer->Paint(World, Viewport, Canvas);
    Canvas.restore();
}

} // namespace gpn
