// Loading and drawing a shapefile of about one million vertices into a
// 1000 x 800 buffer, against GDAL doing the same work in the same process.
//
// Inputs, written first: a coastline-like polyline file (100 records of
// 10 000 vertices) and a polygon file (5 000 rings of 200 vertices). The
// files sit in the page cache after they are written.
//
// The work. Ours: TShpFile::LoadFromFile, then the shapefile layer's drawing
// routine into a new 1000 x 800 ARGB32 bitmap made as the layer's render
// makes it (CreateBufferedBitmap). GDAL, its streaming path:
// GDALOpenEx of the same .shp, the features read one by one through OGR and
// their geometries burnt (255) with GDALRasterizeGeometries, a batch at a
// time, into a new 1000 x 800 Byte dataset of the MEM driver whose extent is
// the map's visible area. The layer draws polygons as outlines, so GDAL burns
// each polygon's rings as lines (OGR turns it into a multi-linestring inside
// the timed work): both sides do the same work. Each side ends by counting
// the pixels it drew.
//
// Memory: the process applies the program's large-buffer policy first thing
// (trv::ApplyLargeBufferPolicy, as the program's main does); it is
// process-wide, so GDAL runs under it too. "--no-large-buffer-policy" leaves
// glibc's defaults on both sides instead, to show what the policy is worth.
//
// Three tables:
// - load + draw back to back in one process: each run opens the file, reads
//   it, draws into a new image and frees everything; nothing is kept between
//   runs, and each side's heap holds what its earlier runs freed, as in a
//   program that loads one overlay after another;
// - load + draw once in a fresh process: each run is a new process of this
//   program ("--once", started by this program), timed inside it from before
//   the file is opened to the drawn pixels counted; the process's start
//   (libraries, GDALAllRegister) is not timed on either side. All the memory
//   the work touches is new to the process, as when the program shows its
//   first overlay;
// - draw only: the file loaded (ours) or its geometries read (GDAL, polygons
//   as lines) once before the runs and kept; each run draws or burns into a
//   new image or dataset.
// Every run also counts its page faults (getrusage, minor faults). Runs are
// interleaved (ours, GDAL, ours, GDAL, ...) after one warm-up pair; the
// median, min and max of each side and the ratio of the medians are printed.
// "--runs=N" sets the number of runs (default 9, at least 5).

#include "gpnShapeFileLayer.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"

#include "TestProcess.h"
#include "TestShapeFiles.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvBenchOgr.h"
#include "trvShapeFile.h"

#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <QDir>
#include <QFile>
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

// The inputs, in a temporary folder, or in TRV_BENCH_DATA_DIR (kept there)
// when it is set, for profiling a run on its own.
struct TShapeRenderFiles
{
    QTemporaryDir Temp;
    QDir Dir;
    QString Lines, Polygons;
    int64_t LineVertices = 0, PolygonVertices = 0;

    TShapeRenderFiles() : Dir(Temp.path())
    {
        if (const QByteArray kept = qgetenv("TRV_BENCH_DATA_DIR"); !kept.isEmpty()) {
            Dir.setPath(QString::fromLocal8Bit(kept));
            Dir.mkpath(QStringLiteral("."));
        }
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

// Ours: draw a loaded file into a new bitmap, made as the layer's render
// makes its own. Gives the pixels drawn.
int64_t DrawShapes(const trv::TShpFile& File, const TShapeRenderView& View)
{
    const std::unique_ptr<TBufferedBitmap> buffer =
        CreateBufferedBitmap(kShapeRenderBuffer, TMapArea(kShapeRenderWest, kShapeRenderNorth,
                                                          kShapeRenderEast, kShapeRenderSouth));
    TShapeFileLayer::DrawShapeFile(File, TWGS84ShapeFileProjection(), 0xFF000000u, View.Render,
                                   buffer->Bitmap);
    return CountInk(buffer->Bitmap);
}

int64_t LoadAndDrawShapes(const QString& FileName, const TShapeRenderView& View)
{
    return DrawShapes(*trv::TShpFile::LoadFromFile(FileName), View);
}

[[noreturn]] void GdalFailed(const char* What)
{
    std::fprintf(stderr, "%s failed: %s\n", What, CPLGetLastErrorMsg());
    std::exit(1);
}

// GDAL's target: a new MEM dataset of the buffer's size over Area, burnt
// into geometry by geometry.
class TGdalTarget
{
public:
    explicit TGdalTarget(const TMapArea& Area)
        : FDataset(GDALCreate(GDALGetDriverByName("MEM"), "", kShapeRenderBuffer.width(),
                              kShapeRenderBuffer.height(), 1, GDT_Byte, nullptr))
    {
        if (!FDataset)
            GdalFailed("GDALCreate (MEM)");
        const double left = double(Area.Left), top = double(Area.Top);
        double transform[6] = {left, (double(Area.Right) - left) / kShapeRenderBuffer.width(), 0, top,
                               0,    (double(Area.Bottom) - top) / kShapeRenderBuffer.height()};
        GDALSetGeoTransform(FDataset, transform);
    }
    TGdalTarget(const TGdalTarget&) = delete;
    TGdalTarget& operator=(const TGdalTarget&) = delete;
    ~TGdalTarget() { GDALClose(FDataset); }

    void Burn(std::vector<OGRGeometryH>& Geometries)
    {
        if (Geometries.empty())
            return;
        int band = 1;
        FBurnValues.resize(Geometries.size(), 255.0);
        if (GDALRasterizeGeometries(FDataset, 1, &band, int(Geometries.size()), Geometries.data(), nullptr,
                                    nullptr, FBurnValues.data(), nullptr, nullptr, nullptr) != CE_None)
            GdalFailed("GDALRasterizeGeometries");
    }

    // The pixels burnt so far.
    int64_t Pixels() const
    {
        const int width = kShapeRenderBuffer.width(), height = kShapeRenderBuffer.height();
        std::vector<uint8_t> pixels(size_t(width) * size_t(height));
        if (GDALRasterIO(GDALGetRasterBand(FDataset, 1), GF_Read, 0, 0, width, height, pixels.data(), width,
                         height, GDT_Byte, 0, 0) != CE_None)
            GdalFailed("reading the burnt raster");
        return std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; });
    }

private:
    GDALDatasetH FDataset;
    std::vector<double> FBurnValues;
};

// Reads the file's features in order, each geometry (with AsLines polygons
// as their rings as lines) handed to Take, which owns it from then on.
void ReadOgrGeometries(const QString& FileName, bool AsLines, const std::function<void(OGRGeometryH)>& Take)
{
    GDALDatasetH source = trvbench::OpenOgrOrExit(FileName);
    OGRLayerH layer = GDALDatasetGetLayer(source, 0);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        if (OGRGeometryH g = OGR_F_StealGeometry(feature))
            Take(AsLines ? OGR_G_ForceToMultiLineString(g) : g);
        OGR_F_Destroy(feature);
    }
    GDALClose(source);
}

void DestroyGeometries(std::vector<OGRGeometryH>& Geometries)
{
    for (OGRGeometryH g : Geometries)
        OGR_G_DestroyGeometry(g);
    Geometries.clear();
}

// GDAL's streaming path: open, read the features one by one and burn them in
// batches (the batch's geometries freed after each burn). Gives the pixels
// burnt.
int64_t GdalOpenReadBurn(const QString& FileName, bool AsLines, const TMapArea& Area)
{
    constexpr size_t kBatch = 64;
    TGdalTarget target(Area);
    std::vector<OGRGeometryH> batch;
    batch.reserve(kBatch);
    ReadOgrGeometries(FileName, AsLines, [&](OGRGeometryH G) {
        batch.push_back(G);
        if (batch.size() == kBatch) {
            target.Burn(batch);
            DestroyGeometries(batch);
        }
    });
    target.Burn(batch);
    DestroyGeometries(batch);
    return target.Pixels();
}

// The geometries of a file as OGR reads them, kept for the draw-only runs.
class TOgrGeometries
{
public:
    TOgrGeometries(const QString& FileName, bool AsLines)
    {
        ReadOgrGeometries(FileName, AsLines, [this](OGRGeometryH G) { FItems.push_back(G); });
    }
    TOgrGeometries(const TOgrGeometries&) = delete;
    TOgrGeometries& operator=(const TOgrGeometries&) = delete;
    ~TOgrGeometries() { DestroyGeometries(FItems); }

    int64_t Burn(const TMapArea& Area)
    {
        TGdalTarget target(Area);
        target.Burn(FItems);
        return target.Pixels();
    }

private:
    std::vector<OGRGeometryH> FItems;
};

// One run's figures.
struct TSample
{
    double Ms = 0;
    int64_t Faults = 0;
    int64_t Pixels = 0;
};

TSample Measure(const std::function<int64_t()>& Work)
{
    TSample sample;
    const int64_t faults = trvtest::MinorFaults();
    const auto t0 = std::chrono::steady_clock::now();
    sample.Pixels = Work();
    const auto t1 = std::chrono::steady_clock::now();
    sample.Faults = trvtest::MinorFaults() - faults;
    sample.Ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    return sample;
}

struct TShapeRenderTimes
{
    std::vector<double> Ms;
    std::vector<double> Faults;
    int64_t Pixels = 0;

    void Add(const TSample& Sample)
    {
        Ms.push_back(Sample.Ms);
        Faults.push_back(double(Sample.Faults));
        Pixels = Sample.Pixels;
    }
    double Median() const { return trvbench::Median(Ms); }
    double Min() const { return *std::min_element(Ms.begin(), Ms.end()); }
    double Max() const { return *std::max_element(Ms.begin(), Ms.end()); }
};

// One warm-up pair, then Runs pairs, ours first in each.
void Interleave(int Runs, const std::function<TSample()>& Ours, const std::function<TSample()>& Gdal,
                TShapeRenderTimes& OurTimes, TShapeRenderTimes& GdalTimes)
{
    Ours();
    Gdal();
    for (int i = 0; i < Runs; ++i) {
        OurTimes.Add(Ours());
        GdalTimes.Add(Gdal());
    }
}

// The work of one side of a table, by file.
struct TCase
{
    const char* Work;
    const QString* File;
    int64_t Vertices;
    bool AsLines; // GDAL burns polygons' rings as lines
};

// A run in a new process of this program: "--once=ours|gdal --case=N
// --file=PATH", which prints its sample on one line.
TSample RunInFreshProcess(const char* Side, int Case, const QString& File, bool Policy)
{
    std::vector<std::string> args{trvtest::ThisProgram(), std::string("--once=") + Side,
                                  "--case=" + std::to_string(Case),
                                  "--file=" + QFile::encodeName(File).toStdString()};
    if (!Policy)
        args.push_back(trvbench::NoPolicySwitch);
    const trvtest::TProgramRun run = trvtest::RunProgram(args);
    TSample sample;
    long long faults = 0, pixels = 0;
    if (run.ExitCode != 0 ||
        std::sscanf(run.Output.c_str(), "%lf %lld %lld", &sample.Ms, &faults, &pixels) != 3) {
        std::fprintf(stderr, "the run in a fresh process (%s, case %d) failed: %s \"%s\"\n", Side, Case,
                     run.Failure.c_str(), run.Output.c_str());
        std::exit(1);
    }
    sample.Faults = faults;
    sample.Pixels = pixels;
    return sample;
}

// The child's side of RunInFreshProcess.
int RunOnce(const std::string& Side, const TCase& Case)
{
    const TShapeRenderView view;
    const TSample sample =
        Side == "ours"
            ? Measure([&] { return LoadAndDrawShapes(*Case.File, view); })
            : Measure([&] { return GdalOpenReadBurn(*Case.File, Case.AsLines, view.Render.VisibleArea); });
    std::printf("%.4f %lld %lld\n", sample.Ms, (long long)sample.Faults, (long long)sample.Pixels);
    return 0;
}

int Usage(const char* Program)
{
    std::fprintf(stderr, "usage: %s [--runs=N] [%s]  (N >= 5)\n", Program, trvbench::NoPolicySwitch);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    int runs = 9;
    std::string once, onceFile;
    int onceCase = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--once=", 7) == 0)
            once = argv[i] + 7;
        else if (std::strncmp(argv[i], "--case=", 7) == 0)
            onceCase = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--file=", 7) == 0)
            onceFile = argv[i] + 7;
        else
            return Usage(argv[0]);
    }
    GDALAllRegister();

    if (!once.empty()) {
        const QString file = QFile::decodeName(onceFile.c_str());
        const TCase cases[] = {{"", &file, 0, false}, {"", &file, 0, true}};
        if ((once != "ours" && once != "gdal") || onceCase < 0 || onceCase > 1 || onceFile.empty())
            return Usage(argv[0]);
        return RunOnce(once, cases[onceCase]);
    }
    if (runs < 5) {
        std::fprintf(stderr, "at least 5 runs, not %d\n", runs);
        return 2;
    }

    const TShapeRenderFiles files;
    const TShapeRenderView view;
    const TMapArea area = view.Render.VisibleArea;
    const TCase cases[] = {{"coastline (lines)", &files.Lines, files.LineVertices, false},
                           {"polygons (rings)", &files.Polygons, files.PolygonVertices, true}};

    std::printf(
        "Shapefile into a 1000 x 800 buffer, %d interleaved runs (ours, GDAL, ...) after a warm-up pair.\n"
        "Ours: TShpFile::LoadFromFile + the shapefile layer's drawing (polygons as outlines) into a new\n"
        "bitmap made as its render makes it. Anchor: GDAL %s in this process, its streaming path:\n"
        "GDALOpenEx + OGR reading feature by feature + GDALRasterizeGeometries in batches of 64 into a\n"
        "new MEM dataset, polygons burnt as their rings (lines): the same work. The files in the page\n"
        "cache. Process-wide, both sides:\n%s\n",
        runs, GDALVersionInfo("RELEASE_NAME"), trvbench::HeapPolicyText(policy).c_str());
    auto header = [](const char* Title) {
        std::printf("\n%s\n%-18s %9s %8s %14s %8s %14s %6s %8s %8s %8s %8s\n", Title, "work", "vertices",
                    "GDAL ms", "GDAL min-max", "ours ms", "ours min-max", "ratio", "GDAL flt", "ours flt",
                    "GDAL px", "ours px");
    };
    auto row = [](const TCase& C, const TShapeRenderTimes& Ours, const TShapeRenderTimes& Gdal) {
        char gdalSpread[40], ourSpread[40];
        std::snprintf(gdalSpread, sizeof gdalSpread, "%.1f-%.1f", Gdal.Min(), Gdal.Max());
        std::snprintf(ourSpread, sizeof ourSpread, "%.1f-%.1f", Ours.Min(), Ours.Max());
        std::printf("%-18s %9lld %8.1f %14s %8.1f %14s %6.2f %8.0f %8.0f %8lld %8lld\n", C.Work,
                    (long long)C.Vertices, Gdal.Median(), gdalSpread, Ours.Median(), ourSpread,
                    Ours.Median() / Gdal.Median(), trvbench::Median(Gdal.Faults),
                    trvbench::Median(Ours.Faults), (long long)Gdal.Pixels, (long long)Ours.Pixels);
    };

    header(
        "Load + draw back to back in this process: opened, read, drawn into a new image and freed per run,\n"
        "nothing kept between runs (each side's heap holds what its earlier runs freed)");
    for (const TCase& c : cases) {
        TShapeRenderTimes ours, gdal;
        Interleave(
            runs, [&] { return Measure([&] { return LoadAndDrawShapes(*c.File, view); }); },
            [&] { return Measure([&] { return GdalOpenReadBurn(*c.File, c.AsLines, area); }); }, ours, gdal);
        row(c, ours, gdal);
    }

    header("Load + draw once in a fresh process per run (started by this program, timed inside it from the\n"
           "file's opening to the drawn pixels counted; all memory new to the process)");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        TShapeRenderTimes ours, gdal;
        Interleave(
            runs, [&] { return RunInFreshProcess("ours", int(i), *c.File, policy); },
            [&] { return RunInFreshProcess("gdal", int(i), *c.File, policy); }, ours, gdal);
        row(c, ours, gdal);
    }

    header("Draw only: the file read once before the runs (kept), a new image or dataset per run");
    for (const TCase& c : cases) {
        const std::unique_ptr<trv::TShpFile> loaded = trv::TShpFile::LoadFromFile(*c.File);
        TOgrGeometries geometries(*c.File, c.AsLines);
        TShapeRenderTimes ours, gdal;
        Interleave(
            runs, [&] { return Measure([&] { return DrawShapes(*loaded, view); }); },
            [&] { return Measure([&] { return geometries.Burn(area); }); }, ours, gdal);
        row(c, ours, gdal);
    }
    std::printf(
        "\nratio = ours median / GDAL median (below 1: ours is faster); flt = median minor page faults\n"
        "per run; px = pixels drawn.\n");
    return 0;
}
