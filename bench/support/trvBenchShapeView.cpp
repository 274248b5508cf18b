/*
 * Generates the shape benchmarks' files, fits the map view to them and draws them through the
 * shapefile layer's own routine. TShapeRenderFiles writes rings from a seeded generator, and
 * TShapeRenderView holds the fitted area and size in Render. DrawShapes combines a loaded file
 * with that view in a bitmap made for the call, and returns the count of nonzero pixels. The
 * data's bounds and the view size are shared constants, so files, view and bitmap agree.
 */
#include "trvBenchShapeView.h"

#include "TestShapeFiles.h"
#include "gpnShapeFileLayer.h"
#include "nrkLatLonWorldSystem.h"
#include "trvShapeFile.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace gpn;

namespace trvbench {

namespace {

// A closed, wiggly ring around (Cx, Cy): a coastline at several scales.
trvtest::TTestShapePart ShapeRenderRing(std::mt19937& Random, double Cx, double Cy, double Radius,
                                        int Vertices)
{
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    const double p1 = phase(Random), p2 = phase(Random), p3 = phase(Random);
    std::normal_distribution<double> jitter(0, 0.004);
    trvtest::TTestShapePart ring;
    ring.reserve(size_t(Vertices));
    // Vertices includes the closing point, so 200 means 199 points around the circle and a copy of
    // the first. It must be at least 2, or front() below would have no point to copy.
    for (int i = 0; i < Vertices - 1; ++i) {
        const double t = 2 * M_PI * i / (Vertices - 1);
        // Waves of 3, 17 and 91 per turn shape bays down to notches. Before the jitter, r stays
        // between 0.61 and 1.39 of Radius.
        const double r = Radius * (1 + 0.25 * std::sin(3 * t + p1) + 0.1 * std::sin(17 * t + p2) +
                                   0.04 * std::sin(91 * t + p3)) +
                         jitter(Random) * Radius;
        // Centres lie at least 1 degree inside the data's bounds, but a coastline ring can reach
        // about 2.1 degrees (1.5 * 1.39). Points beyond are pulled onto the border, which keeps
        // the data inside its stated area.
        ring.emplace_back(std::clamp(Cx + r * std::cos(t), kShapeDataWest, kShapeDataEast),
                          std::clamp(Cy + r * std::sin(t), kShapeDataSouth, kShapeDataNorth));
    }
    ring.push_back(ring.front());
    return ring;
}

} // namespace

TMapArea ShapeDataArea()
{
    return TMapArea(kShapeDataWest, kShapeDataNorth, kShapeDataEast, kShapeDataSouth);
}

TShapeRenderFiles::TShapeRenderFiles(bool WithPolygons) : Dir(Temp.path())
{
    if (const QByteArray kept = qgetenv("TRV_BENCH_DATA_DIR"); !kept.isEmpty()) {
        Dir.setPath(QString::fromLocal8Bit(kept));
        Dir.mkpath(QStringLiteral("."));
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(kShapeDataWest + 1, kShapeDataEast - 1),
        y(kShapeDataSouth + 1, kShapeDataNorth - 1);
    std::vector<trvtest::TTestShapeRecord> lines;
    for (int i = 0; i < 100; ++i) {
        lines.push_back({ShapeRenderRing(random, x(random), y(random), 1.5, 10'000)});
        LineVertices += 10'000;
    }
    // The writer is given the path without an extension; the suffix is added afterwards so that
    // the member names the file to load.
    Lines = Dir.filePath(QStringLiteral("coast"));
    trvtest::WriteTestShapeFile(Lines, trvtest::tstPolyLine, lines);
    Lines += QStringLiteral(".shp");
    // The lines have already taken their random numbers, so leaving out the islands cannot alter
    // them. Polygons then stays empty and PolygonVertices 0.
    if (!WithPolygons)
        return;
    std::vector<trvtest::TTestShapeRecord> polygons;
    for (int i = 0; i < 5'000; ++i) {
        polygons.push_back({ShapeRenderRing(random, x(random), y(random), 0.1, 200)});
        PolygonVertices += 200;
    }
    Polygons = Dir.filePath(QStringLiteral("islands"));
    trvtest::WriteTestShapeFile(Polygons, trvtest::tstPolygon, polygons);
    Polygons += QStringLiteral(".shp");
}

TShapeRenderView::TShapeRenderView() : World(TLatLonWorldSystemFactory::GetObject()), Viewport(&World)
{
    Viewport.SetViewSize(kShapeViewSize);
    // The height decides the fit: 13 degrees over 800 pixels is 0.01625 a pixel, so 1000 pixels
    // show 16.25 degrees around 172.5, from about 164.4 to 180.6 E. The area and Local are read
    // only after this.
    Viewport.ZoomTo(ShapeDataArea());
    Render.ViewSize = kShapeViewSize;
    Render.VisibleArea = Viewport.GetVisibleMapArea();
    Render.Local = Viewport.GetLocal();
    Render.ShouldStop = [] { return false; };
    // The view is there to reach past the world's edge: a change to the
    // fitting that kept it inside would measure another case unnoticed.
    if (!(Render.VisibleArea.Right > 180)) {
        std::fprintf(stderr, "the view ends at %.3f E, short of 180: not the case this measures\n",
                     double(Render.VisibleArea.Right));
        std::exit(1);
    }
}

QString ShapeViewText(const TShapeRenderView& View)
{
    const TMapArea& area = View.Render.VisibleArea;
    // Southern latitudes are negative, so the sign is turned for the "S" label: -34 prints as
    // 34.0.
    return QStringLiteral("View: %1 to %2 E (past 180: a sliver of the world's next copy), %3 to %4 S.")
        .arg(double(area.Left), 0, 'f', 1)
        .arg(double(area.Right), 0, 'f', 1)
        .arg(-double(area.Top), 0, 'f', 1)
        .arg(-double(area.Bottom), 0, 'f', 1);
}

int64_t CountInk(const QImage& Image)
{
    int64_t drawn = 0;
    for (int y = 0; y < Image.height(); ++y) {
        // Reads each pixel as one 32-bit value, so Image must have a 32-bit format.
        const auto* line = reinterpret_cast<const uint32_t*>(Image.constScanLine(y));
        drawn += std::count_if(line, line + Image.width(), [](uint32_t p) { return p != 0; });
    }
    return drawn;
}

int64_t DrawShapes(const trv::TShpFile& File, const TShapeRenderView& View)
{
    const std::unique_ptr<TBufferedBitmap> buffer = CreateBufferedBitmap(kShapeViewSize, ShapeDataArea());
    // The colour is opaque black: its alpha alone makes a drawn pixel nonzero, which is what
    // CountInk looks for.
    TShapeFileLayer::DrawShapeFile(File, TWGS84ShapeFileProjection(), 0xFF000000u, View.Render,
                                   buffer->Bitmap);
    return CountInk(buffer->Bitmap);
}

int64_t LoadAndDrawShapes(const QString& FileName, const TShapeRenderView& View)
{
    return DrawShapes(*trv::TShpFile::LoadFromFile(FileName), View);
}

} // namespace trvbench
