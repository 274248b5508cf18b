// Loading and drawing a shapefile of about one million vertices into a
// 1000 x 800 buffer, against GDAL doing the same work in the same process.
//
// Inputs, written first: a coastline-like polyline file (100 records of
// 10 000 vertices) and a polygon file (5 000 rings of 200 vertices).
//
// Two tables, each timed per run:
// - load + draw, memory fresh on both sides (nothing kept between runs, each
//   run allocates its own objects and image; the C allocator may hand back
//   memory freed by an earlier run to either side; the files sit in the page
//   cache after the first read). Ours:
//   TShpFile::LoadFromFile, then the shapefile layer's drawing routine into a
//   new 1000 x 800 ARGB32 image. GDAL: GDALOpenEx of the same .shp, every
//   feature's geometry read through OGR, then GDALRasterizeGeometries (burn
//   255) into a new 1000 x 800 Byte dataset of the MEM driver whose extent is
//   the map's visible area;
// - draw only: the file loaded (ours) or its geometries read (GDAL) once
//   before the runs; each run draws or burns into a new image or dataset.
// The layer draws polygons as outlines; GDAL burns them filled. Both are
// timed: "polygons, filled" is GDAL's polygon fill, "polygons, outline" burns
// the same rings as lines (each polygon turned into a multi-linestring by
// OGR, inside the timed work of the first table).
// Runs are interleaved (ours, GDAL, ours, GDAL, ...) after one warm-up pair;
// the median, min and max of each side and the ratio of the medians are
// printed. "--runs=N" sets the number of runs (default 9, at least 5).

#include "gpnShapeFileLayer.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"

#include "TestShapeFiles.h"
#include "trvBenchAnchors.h"
#include "trvBenchOgr.h"
#include "trvShapeFile.h"

#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace gpn;

namespace {

constexpr double kShapeRenderWest = 166, kShapeRenderEast = 179, kShapeRenderSouth = -47,
                 kShapeRenderNorth = -34;
const QSize kShapeRenderBuffer(1000, 800);

// A closed, wiggly ring around (Cx, Cy): a coastline at several scales.
trvtest::TTestShapePart ShapeRenderRing(std::mt19937& Random, double Cx, double Cy, double Radius,
                                        int Vertices)
{
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    const double p1 = phase(Random), p2 = phase(Random), p3 = phase(Random);
    std::normal_distribution<double> jitter(0, 0.004);
    trvtest::TTestShapePart ring;
    ring.reserve(size_t(Vertices));
    for (int i = 0; i < Vertices - 1; ++i) {
        const double t = 2 * M_PI * i / (Vertices - 1);
        const double r = Radius * (1 + 0.25 * std::sin(3 * t + p1) + 0.1 * std::sin(17 * t + p2) +
                                   0.04 * std::sin(91 * t + p3)) +
                         jitter(Random) * Radius;
        ring.emplace_back(std::clamp(Cx + r * std::cos(t), kShapeRenderWest, kShapeRenderEast),
                          std::clamp(Cy + r * std::sin(t), kShapeRenderSouth, kShapeRenderNorth));
    }
    ring.push_back(ring.front());
    return ring;
}

struct TShapeRenderFiles
{
    QTemporaryDir Dir;
    QString Lines, Polygons;
    int64_t LineVertices = 0, PolygonVertices = 0;

    TShapeRenderFiles()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(kShapeRenderWest + 1, kShapeRenderEast - 1),
            y(kShapeRenderSouth + 1, kShapeRenderNorth - 1);
        std::vector<trvtest::TTestShapeRecord> lines, polygons;
        for (int i = 0; i < 100; ++i) {
            lines.push_back({ShapeRenderRing(random, x(random), y(random), 1.5, 10'000)});
            LineVertices += 10'000;
        }
        for (int i = 0; i < 5'000; ++i) {
            polygons.push_back({ShapeRenderRing(random, x(random), y(random), 0.1, 200)});
            PolygonVertices += 200;
        }
        Lines = Dir.filePath(QStringLiteral("coast"));
        Polygons = Dir.filePath(QStringLiteral("islands"));
        trvtest::WriteTestShapeFile(Lines, trvtest::tstPolyLine, lines);
        trvtest::WriteTestShapeFile(Polygons, trvtest::tstPolygon, polygons);
        Lines += QStringLiteral(".shp");
        Polygons += QStringLiteral(".shp");
    }
};

// The map: lat/lon, the data's area fitted into the buffer.
struct TShapeRenderView
{
    TWorld World{TLatLonWorldSystemFactory::GetObject()};
    TWorldViewport Viewport{&World};
    TBufferRenderView Render;

    TShapeRenderView()
    {
        Viewport.SetViewSize(kShapeRenderBuffer);
        Viewport.ZoomTo(TMapArea(kShapeRenderWest, kShapeRenderNorth, kShapeRenderEast, kShapeRenderSouth));
        Render.ViewSize = kShapeRenderBuffer;
        Render.VisibleArea = Viewport.GetVisibleMapArea();
        Render.Local = Viewport.GetLocal();
        Render.ShouldStop = [] { return false; };
    }
};

int64_t CountInk(const QImage& Image)
{
    int64_t drawn = 0;
    for (int y = 0; y < Image.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(Image.constScanLine(y));
        drawn += std::count_if(line, line + Image.width(), [](uint32_t p) { return p != 0; });
    }
    return drawn;
}

// Ours: draw a loaded file into a new buffer. Gives the pixels drawn.
int64_t DrawShapes(const trv::TShpFile& File, const TShapeRenderView& View)
{
    QImage buffer(kShapeRenderBuffer, QImage::Format_ARGB32);
    buffer.fill(0);
    TShapeFileLayer::DrawShapeFile(File, TWGS84ShapeFileProjection(), 0xFF000000u, View.Render, buffer);
    return CountInk(buffer);
}

int64_t LoadAndDrawShapes(const QString& FileName, const TShapeRenderView& View)
{
    return DrawShapes(*trv::TShpFile::LoadFromFile(FileName), View);
}

// The geometries of a file as OGR reads them, owned; with AsLines polygons
// become their rings as lines.
class TOgrGeometries
{
public:
    TOgrGeometries(const QString& FileName, bool AsLines)
    {
        GDALDatasetH source = trvbench::OpenOgrOrExit(FileName);
        OGRLayerH layer = GDALDatasetGetLayer(source, 0);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            if (OGRGeometryH g = OGR_F_StealGeometry(feature))
                FItems.push_back(AsLines ? OGR_G_ForceToMultiLineString(g) : g);
            OGR_F_Destroy(feature);
        }
        GDALClose(source);
    }
    TOgrGeometries(const TOgrGeometries&) = delete;
    TOgrGeometries& operator=(const TOgrGeometries&) = delete;
    ~TOgrGeometries()
    {
        for (OGRGeometryH g : FItems)
            OGR_G_DestroyGeometry(g);
    }

    // Burns every geometry (255) into a new MEM dataset of the buffer's size
    // over Area. Gives the pixels burnt.
    int64_t Burn(const TMapArea& Area)
    {
        const int width = kShapeRenderBuffer.width(), height = kShapeRenderBuffer.height();
        GDALDatasetH target = GDALCreate(GDALGetDriverByName("MEM"), "", width, height, 1, GDT_Byte, nullptr);
        const double left = double(Area.Left), top = double(Area.Top);
        double transform[6] = {left, (double(Area.Right) - left) / width, 0, top,
                               0,    (double(Area.Bottom) - top) / height};
        GDALSetGeoTransform(target, transform);
        int band = 1;
        std::vector<double> burn(FItems.size(), 255.0);
        if (GDALRasterizeGeometries(target, 1, &band, int(FItems.size()), FItems.data(), nullptr, nullptr,
                                    burn.data(), nullptr, nullptr, nullptr) != CE_None) {
            std::fprintf(stderr, "GDALRasterizeGeometries failed: %s\n", CPLGetLastErrorMsg());
            std::exit(1);
        }
        std::vector<uint8_t> pixels(size_t(width) * size_t(height));
        if (GDALRasterIO(GDALGetRasterBand(target, 1), GF_Read, 0, 0, width, height, pixels.data(), width,
                         height, GDT_Byte, 0, 0) != CE_None) {
            std::fprintf(stderr, "reading the burnt raster failed: %s\n", CPLGetLastErrorMsg());
            std::exit(1);
        }
        GDALClose(target);
        return std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; });
    }

private:
    std::vector<OGRGeometryH> FItems;
};

struct TShapeRenderTimes
{
    std::vector<double> Ms;
    int64_t Pixels = 0;

    double Median() const { return trvbench::Median(Ms); }
    double Min() const { return *std::min_element(Ms.begin(), Ms.end()); }
    double Max() const { return *std::max_element(Ms.begin(), Ms.end()); }
};

double ShapeRenderMs(const std::function<int64_t()>& Work, int64_t& Pixels)
{
    const auto t0 = std::chrono::steady_clock::now();
    Pixels = Work();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// One warm-up pair, then Runs pairs, ours first in each.
void Interleave(int Runs, const std::function<int64_t()>& Ours, const std::function<int64_t()>& Gdal,
                TShapeRenderTimes& OurTimes, TShapeRenderTimes& GdalTimes)
{
    int64_t pixels = 0;
    ShapeRenderMs(Ours, pixels);
    ShapeRenderMs(Gdal, pixels);
    for (int i = 0; i < Runs; ++i) {
        OurTimes.Ms.push_back(ShapeRenderMs(Ours, OurTimes.Pixels));
        GdalTimes.Ms.push_back(ShapeRenderMs(Gdal, GdalTimes.Pixels));
    }
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 9;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::atoi(argv[i] + 7);
        } else {
            std::fprintf(stderr, "usage: %s [--runs=N]  (N >= 5)\n", argv[0]);
            return 2;
        }
    }
    if (runs < 5) {
        std::fprintf(stderr, "at least 5 runs, not %d\n", runs);
        return 2;
    }

    GDALAllRegister();
    const TShapeRenderFiles files;
    const TShapeRenderView view;
    const TMapArea area = view.Render.VisibleArea;

    struct TCase
    {
        const char* Work;
        const QString* File;
        int64_t Vertices;
        bool AsLines;
    } cases[] = {{"coastline (lines)", &files.Lines, files.LineVertices, false},
                 {"polygons, filled", &files.Polygons, files.PolygonVertices, false},
                 {"polygons, outline", &files.Polygons, files.PolygonVertices, true}};

    std::printf("Shapefile into a 1000 x 800 buffer, %d interleaved runs (ours, GDAL, ...) after a warm-up\n"
                "pair. Anchor: GDAL %s in this process: GDALOpenEx + OGR reading + GDALRasterizeGeometries\n"
                "into a MEM dataset. Ours draws polygons as outlines in every case.\n",
                runs, GDALVersionInfo("RELEASE_NAME"));
    auto header = [](const char* Title) {
        std::printf("\n%s\n%-18s %9s %10s %16s %10s %16s %7s %9s %9s\n", Title, "work", "vertices", "GDAL ms",
                    "GDAL min-max", "ours ms", "ours min-max", "ratio", "GDAL px", "ours px");
    };
    auto row = [](const TCase& C, const TShapeRenderTimes& Ours, const TShapeRenderTimes& Gdal) {
        char gdalSpread[40], ourSpread[40];
        std::snprintf(gdalSpread, sizeof gdalSpread, "%.1f-%.1f", Gdal.Min(), Gdal.Max());
        std::snprintf(ourSpread, sizeof ourSpread, "%.1f-%.1f", Ours.Min(), Ours.Max());
        std::printf("%-18s %9lld %10.1f %16s %10.1f %16s %7.2f %9lld %9lld\n", C.Work, (long long)C.Vertices,
                    Gdal.Median(), gdalSpread, Ours.Median(), ourSpread, Ours.Median() / Gdal.Median(),
                    (long long)Gdal.Pixels, (long long)Ours.Pixels);
    };

    header(
        "Load + draw; memory fresh on both sides: the file opened and read, a new object and image per run");
    for (const TCase& c : cases) {
        TShapeRenderTimes ours, gdal;
        Interleave(
            runs, [&] { return LoadAndDrawShapes(*c.File, view); },
            [&] { return TOgrGeometries(*c.File, c.AsLines).Burn(area); }, ours, gdal);
        row(c, ours, gdal);
    }

    header("Draw only: the file read once before the runs (kept), a new image per run");
    for (const TCase& c : cases) {
        const std::unique_ptr<trv::TShpFile> loaded = trv::TShpFile::LoadFromFile(*c.File);
        TOgrGeometries geometries(*c.File, c.AsLines);
        TShapeRenderTimes ours, gdal;
        Interleave(
            runs, [&] { return DrawShapes(*loaded, view); }, [&] { return geometries.Burn(area); }, ours,
            gdal);
        row(c, ours, gdal);
    }
    std::printf("\nratio = ours median / GDAL median (below 1: ours is faster).\n");
    return 0;
}
