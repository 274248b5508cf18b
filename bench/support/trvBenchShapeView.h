#pragma once

// The shape benchmarks' inputs and map: New Zealand's coastline and islands
// as shapefiles of about one million vertices each, and a 1000 x 800 view of
// them that reaches past 180 degrees east, drawn as the shapefile layer's
// render draws.

#include "gpnBufferedMapLayer.h"
#include "nrkWorld.h"

#include <QDir>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace trv {
class TShpFile;
}

namespace trvbench {

// Where the data lies: New Zealand, inside the world.
inline constexpr double kShapeDataWest = 166, kShapeDataEast = 179, kShapeDataSouth = -47,
                        kShapeDataNorth = -34;
inline constexpr QSize kShapeViewSize(1000, 800);

gpn::TMapArea ShapeDataArea();

// The inputs, in a temporary folder, or in TRV_BENCH_DATA_DIR (kept there)
// when it is set, for profiling a run on its own. Lines: a coastline of 100
// wiggly closed lines of 10 000 vertices; Polygons (written only when asked):
// 5 000 islands, rings of 200 vertices. The same seed makes the same files
// every time, and the coastline is the same with or without the islands.
struct TShapeRenderFiles
{
    QTemporaryDir Temp;
    QDir Dir;
    QString Lines, Polygons;
    int64_t LineVertices = 0, PolygonVertices = 0;

    explicit TShapeRenderFiles(bool WithPolygons = true);
};

// The map: lat/lon, the data's area fitted into the view, which is wider
// than the data: its east edge lies past 180 (180.6), where the world's
// next copy begins.
struct TShapeRenderView
{
    gpn::TWorld World;
    gpn::TWorldViewport Viewport;
    gpn::TBufferRenderView Render;

    TShapeRenderView();
};

// One line saying what the view shows, for a benchmark's heading.
QString ShapeViewText(const TShapeRenderView& View);

// The pixels of Image that are not transparent.
int64_t CountInk(const QImage& Image);

// Ours: draws a loaded file into a new bitmap, made as the layer's render
// makes its own. Gives the pixels drawn.
int64_t DrawShapes(const trv::TShpFile& File, const TShapeRenderView& View);

// The file loaded, then drawn as DrawShapes does.
int64_t LoadAndDrawShapes(const QString& FileName, const TShapeRenderView& View);

} // namespace trvbench
