#pragma once

// The shape benchmarks' view as GDAL's raster: GDAL burns over the area the
// view shows, at its size.

#include "trvBenchOgr.h"
#include "trvBenchShapeView.h"

namespace trvbench {

inline TGdalRaster ShapeViewRaster(const TShapeRenderView& View)
{
    const gpn::TMapArea& area = View.Render.VisibleArea;
    return {View.Render.ViewSize, double(area.Left), double(area.Top), double(area.Right),
            double(area.Bottom)};
}

} // namespace trvbench
