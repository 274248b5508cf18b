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
// The view (bench/support/trvBenchShapeView.h): New Zealand fitted into the
// buffer, which is wider than the data, so that its east edge lies past 180
// (at 180.6) and the view shows a sliver of the world's next copy, as the
// program's view of New Zealand does: ours works out for each part which
// copies it meets.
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

#include "TestProcess.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvBenchShapeOgr.h"
#include "trvShapeFile.h"

#include <gdal.h>
#include <ogr_api.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using trvbench::CountInk;
using trvbench::DrawShapes;
using trvbench::LoadAndDrawShapes;
using trvbench::TGdalRaster;
using trvbench::TShapeRenderView;

// The geometries of a file as OGR reads them, kept for the draw-only runs.
class TOgrGeometries
{
public:
    TOgrGeometries(const QString& FileName, bool AsLines)
    {
        trvbench::ReadOgrGeometries(FileName, AsLines, [this](OGRGeometryH G) { FItems.push_back(G); });
    }
    TOgrGeometries(const TOgrGeometries&) = delete;
    TOgrGeometries& operator=(const TOgrGeometries&) = delete;
    ~TOgrGeometries() { trvbench::DestroyGeometries(FItems); }

    int64_t Burn(const TGdalRaster& Raster)
    {
        trvbench::TGdalTarget target(Raster);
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
        Side == "ours" ? Measure([&] { return LoadAndDrawShapes(*Case.File, view); }) : Measure([&] {
            return trvbench::GdalOpenReadBurn(*Case.File, Case.AsLines, trvbench::ShapeViewRaster(view));
        });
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

    const trvbench::TShapeRenderFiles files;
    const TShapeRenderView view;
    const TGdalRaster raster = trvbench::ShapeViewRaster(view);
    const TCase cases[] = {{"coastline (lines)", &files.Lines, files.LineVertices, false},
                           {"polygons (rings)", &files.Polygons, files.PolygonVertices, true}};

    std::printf(
        "Shapefile into a 1000 x 800 buffer, %d interleaved runs (ours, GDAL, ...) after a warm-up pair.\n"
        "Ours: TShpFile::LoadFromFile + the shapefile layer's drawing (polygons as outlines) into a new\n"
        "bitmap made as its render makes it. Anchor: GDAL %s in this process, its streaming path:\n"
        "GDALOpenEx + OGR reading feature by feature + GDALRasterizeGeometries in batches of 64 into a\n"
        "new MEM dataset, polygons burnt as their rings (lines): the same work. The files in the page\n"
        "cache. %s\nProcess-wide, both sides:\n%s\n",
        runs, GDALVersionInfo("RELEASE_NAME"), qPrintable(trvbench::ShapeViewText(view)),
        trvbench::HeapPolicyText(policy).c_str());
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
            [&] { return Measure([&] { return trvbench::GdalOpenReadBurn(*c.File, c.AsLines, raster); }); },
            ours, gdal);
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
            [&] { return Measure([&] { return geometries.Burn(raster); }); }, ours, gdal);
        row(c, ours, gdal);
    }
    std::printf(
        "\nratio = ours median / GDAL median (below 1: ours is faster); flt = median minor page faults\n"
        "per run; px = pixels drawn.\n");
    return 0;
}
