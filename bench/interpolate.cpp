// Regridding a forecast grid to a regular latitude/longitude image, as the
// viewer does for every month it shows: a national grid (New Zealand at half
// a degree), a global quarter-degree grid and a global fifth-of-a-degree grid
// (a 0.1-degree image).
//
// The grids are made here; the counters give the output size and bounds.
//
// Anchor, in this process: GDALWarp (bilinear, -9999 no data on both sides)
// from an in-memory dataset of the same grid (north up, cell centres at the
// coordinates) to an image of the same size and bounds as ours. Memory is
// part of each name: "fresh" makes the output anew at each run on both sides
// (ours its image and working grids, GDAL a MEM dataset; the source dataset
// is made once, as our arrays are); "reused" keeps one set of our buffers and
// hands each image back before the next run, as a map layer does between
// month steps. The heap is the program's (its large-buffer policy applied at
// start; --no-large-buffer-policy for glibc's defaults).
//
// --fresh-process=N: the global 0.1-degree regrid as the program meets it
// first, in a fresh process: N new processes of this program alternate
// between ours and GDAL's warp, each making the grid (not timed), handing
// every free page back to the system, then timing its first regrid (and,
// beside it, a second one in the memory the first left).

#include "BenchGrids.h"
#include "TestProcess.h"
#include "gpnInterpolateImageCreator.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvMemoryPolicy.h"

#include <benchmark/benchmark.h>

#ifdef TRV_BENCH_HAS_GDAL
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using trv::TSingleArray;

struct TBenchGrid
{
    TSingleArray Lats, Lons, Data;
};

using benchgrids::Axis;

TBenchGrid MakeGrid(benchgrids::TGridAxes Axes)
{
    TSingleArray data = benchgrids::Field(Axes.Lats, Axes.Lons);
    return {std::move(Axes.Lats), std::move(Axes.Lons), std::move(data)};
}

TBenchGrid LoadGrid(const std::string& Name)
{
    if (Name == "global01")
        return MakeGrid(benchgrids::GlobalFifthDegree());
    if (Name == "nz")
        return MakeGrid(benchgrids::NewZealandHalfDegree());
    return MakeGrid({Axis(-89.875, 0.25, 720), Axis(0.125, 0.25, 1440)});
}

const TBenchGrid& Grid(const std::string& Name)
{
    static const TBenchGrid nz = LoadGrid("nz"), global = LoadGrid("global"), global01 = LoadGrid("global01");
    return Name == "nz" ? nz : Name == "global" ? global : global01;
}

std::unique_ptr<gpn::TRegriddedImage> Interpolate(const TBenchGrid& G)
{
    return gpn::InterpolateAndCreateImageFromGrid(G.Lats, G.Lons, G.Data, -9999, true);
}

void RunInterpolation(benchmark::State& state, const char* name, bool Reuse)
{
    const TBenchGrid& g = Grid(name);
    std::unique_ptr<gpn::TRegriddedImage> image;
    gpn::TRegridBuffers buffers;
    for (auto _ : state) {
        if (Reuse) {
            buffers.Image = std::move(image);
            image = gpn::InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, g.Data, -9999, true, buffers);
        } else {
            // The previous image goes first, as a layer freed it.
            image.reset();
            image = Interpolate(g);
        }
        benchmark::DoNotOptimize(image.get());
    }
    const idl::TImageHeader& h = *image->Header();
    state.counters["cols"] = h.Width;
    state.counters["rows"] = h.Height;
    state.counters["west"] = h.Minx;
    state.counters["east"] = h.Maxx;
    state.counters["south"] = h.Miny;
    state.counters["north"] = h.Maxy;
}

void BM_Interpolate(benchmark::State& state, const char* name, bool Reuse)
{
    RunInterpolation(state, name, Reuse);
}
BENCHMARK_CAPTURE(BM_Interpolate, NewZealandHalfDegreeFresh, "nz", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interpolate, NewZealandHalfDegreeReused, "nz", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interpolate, GlobalQuarterDegreeFresh, "global", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interpolate, GlobalQuarterDegreeReused, "global", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interpolate, GlobalTenthDegreeFresh, "global01", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interpolate, GlobalTenthDegreeReused, "global01", true)->Unit(benchmark::kMillisecond);

#ifdef TRV_BENCH_HAS_GDAL
// The grid as a north-up MEM dataset, and the warp options that give our
// image's size and bounds.
class TWarpAnchor
{
public:
    explicit TWarpAnchor(const TBenchGrid& G)
    {
        const int cols = int(G.Lons.size()), rows = int(G.Lats.size());
        const double dx = G.Lons[1] - G.Lons[0];
        const bool southFirst = G.Lats.front() < G.Lats.back();
        const double dy = std::abs(double(G.Lats[1] - G.Lats[0]));
        const double north = std::max(G.Lats.front(), G.Lats.back()) + dy / 2;
        FSource = GDALCreate(GDALGetDriverByName("MEM"), "", cols, rows, 1, GDT_Float32, nullptr);
        double transform[6] = {G.Lons.front() - dx / 2, dx, 0, north, 0, -dy};
        GDALSetGeoTransform(FSource, transform);
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(srs, 4326);
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        GDALSetSpatialRef(FSource, srs);
        OSRDestroySpatialReference(srs);
        GDALRasterBandH band = GDALGetRasterBand(FSource, 1);
        GDALSetRasterNoDataValue(band, -9999);
        for (int r = 0; r < rows; ++r) {
            const int from = southFirst ? rows - 1 - r : r;
            if (GDALRasterIO(band, GF_Write, 0, r, cols, 1,
                             const_cast<float*>(G.Data.data() + size_t(from) * cols), cols, 1, GDT_Float32, 0,
                             0) != CE_None)
                Fail("writing the source grid");
        }
        const std::unique_ptr<idl::TRealImage> ours = Interpolate(G);
        const idl::TImageHeader& h = *ours->Header();
        std::vector<std::string> args{"-of",
                                      "MEM",
                                      "-r",
                                      "bilinear",
                                      "-srcnodata",
                                      "-9999",
                                      "-dstnodata",
                                      "-9999",
                                      "-ts",
                                      std::to_string(h.Width),
                                      std::to_string(h.Height),
                                      "-te",
                                      Text(h.Minx),
                                      Text(h.Miny),
                                      Text(h.Maxx),
                                      Text(h.Maxy)};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        FOptions = GDALWarpAppOptionsNew(argv.data(), nullptr);
        if (!FOptions)
            Fail("making the warp options");
    }
    TWarpAnchor(const TWarpAnchor&) = delete;
    TWarpAnchor& operator=(const TWarpAnchor&) = delete;
    ~TWarpAnchor()
    {
        GDALWarpAppOptionsFree(FOptions);
        GDALClose(FSource);
    }

    // A new warped MEM dataset, closed at once.
    void Warp() const
    {
        GDALDatasetH source = FSource;
        int usageError = 0;
        GDALDatasetH out = GDALWarp("", nullptr, 1, &source, FOptions, &usageError);
        if (!out)
            Fail("GDALWarp");
        GDALClose(out);
    }

private:
    static std::string Text(double V)
    {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", V);
        return text;
    }
    [[noreturn]] static void Fail(const char* What)
    {
        std::fprintf(stderr, "%s failed: %s\n", What, CPLGetLastErrorMsg());
        std::exit(1);
    }

    GDALDatasetH FSource = nullptr;
    GDALWarpAppOptions* FOptions = nullptr;
};

void RunWarp(benchmark::State& state, const char* name)
{
    const TWarpAnchor anchor(Grid(name));
    for (auto _ : state)
        anchor.Warp();
}

void BM_GdalWarp(benchmark::State& state, const char* name)
{
    RunWarp(state, name);
}
BENCHMARK_CAPTURE(BM_GdalWarp, NewZealandHalfDegree, "nz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GdalWarp, GlobalQuarterDegree, "global")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GdalWarp, GlobalTenthDegree, "global01")->Unit(benchmark::kMillisecond);
#endif

// One regrid timed in this process: ms and page faults.
struct TFreshRun
{
    double Ms = 0;
    int64_t Faults = 0;
};

template <typename F> TFreshRun TimeOnce(F&& Work)
{
    const int64_t faults = trvtest::MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    Work();
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    return {ms.count(), trvtest::MinorFaults() - faults};
}

// The child of --fresh-process: prints "first-ms first-faults second-ms
// second-faults" of its side's regrid of the global 0.1-degree grid.
int RunFreshChild(const char* Side)
{
    const TBenchGrid& g = Grid("global01");
    std::function<void()> work;
    std::unique_ptr<gpn::TRegriddedImage> image;
#ifdef TRV_BENCH_HAS_GDAL
    std::unique_ptr<TWarpAnchor> anchor;
    if (std::strcmp(Side, "gdal") == 0) {
        GDALAllRegister();
        anchor = std::make_unique<TWarpAnchor>(g);
        work = [&] { anchor->Warp(); };
    }
#endif
    if (std::strcmp(Side, "ours") == 0)
        work = [&] {
            image.reset();
            image = Interpolate(g);
        };
    if (!work) {
        std::fprintf(stderr, "no such side: %s\n", Side);
        return 2;
    }
    // Both sides start from a heap that holds no free pages.
    trv::ReleaseFreeMemory();
    const TFreshRun first = TimeOnce(work), second = TimeOnce(work);
    std::printf("%.3f %lld %.3f %lld\n", first.Ms, (long long)first.Faults, second.Ms,
                (long long)second.Faults);
    return 0;
}

// Runs Count fresh processes per side, alternating, and prints the table.
int RunFreshProcesses(int Count, bool Policy)
{
    std::vector<std::string> sides{"ours"};
#ifdef TRV_BENCH_HAS_GDAL
    sides.push_back("gdal");
#endif
    std::map<std::string, std::vector<TFreshRun>> first, second;
    for (int i = 0; i < Count; ++i)
        for (const std::string& side : sides) {
            std::vector<std::string> args{trvtest::ThisProgram(), "--fresh-child=" + side};
            if (!Policy)
                args.push_back(trvbench::NoPolicySwitch);
            const trvtest::TProgramRun run = trvtest::RunProgram(args);
            double ms1 = 0, ms2 = 0;
            long long f1 = 0, f2 = 0;
            if (run.ExitCode != 0 ||
                std::sscanf(run.Output.c_str(), "%lf %lld %lf %lld", &ms1, &f1, &ms2, &f2) != 4) {
                std::fprintf(stderr, "the fresh process of %s failed: %s \"%s\"\n", side.c_str(),
                             run.Failure.c_str(), run.Output.c_str());
                return 1;
            }
            first[side].push_back({ms1, f1});
            second[side].push_back({ms2, f2});
        }
    std::printf(
        "Global 0.1-degree regrid (a fifth-of-a-degree grid to 3600 x 1800 cells) in FRESH PROCESSES:\n"
        "%d new processes per side, alternating ours and GDAL's warp (in-memory source, MEM output);\n"
        "each makes its grid untimed, hands its free pages back (malloc_trim), then times its first\n"
        "regrid and a second one in the memory the first left.\n%s\n\n",
        Count, trvbench::HeapPolicyText(Policy).c_str());
    std::printf("%-22s %10s %16s %12s\n", "work (ms per run)", "median", "min-max", "faults (med)");
    auto row = [](const std::string& Name, const std::vector<TFreshRun>& Runs) {
        std::vector<double> ms;
        std::vector<double> faults;
        for (const TFreshRun& r : Runs) {
            ms.push_back(r.Ms);
            faults.push_back(double(r.Faults));
        }
        const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
        std::printf("%-22s %10.3f %8.3f-%-8.3f %12.0f\n", Name.c_str(), trvbench::Median(ms), *lo, *hi,
                    trvbench::Median(faults));
        return trvbench::Median(ms);
    };
    const double ours = row("ours, first regrid", first["ours"]);
    row("ours, second regrid", second["ours"]);
    if (first.count("gdal")) {
        const double gdal = row("GDAL warp, first", first["gdal"]);
        row("GDAL warp, second", second["gdal"]);
        std::printf("ratio of the first regrids (ours / GDAL): %.2f\n", ours / gdal);
    } else {
        std::printf("GDAL's warp: NOT BUILT (no GDAL development files)\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--fresh-child=", 14) == 0)
            return RunFreshChild(argv[i] + 14);
        if (std::strncmp(argv[i], "--fresh-process=", 16) == 0)
            return RunFreshProcesses(std::max(1, std::atoi(argv[i] + 16)), policy);
    }
#ifdef TRV_BENCH_HAS_GDAL
    GDALAllRegister();
    trvbench::TAnchorReporter reporter(
        "Regridding to a lat/lon image. Anchor: GDALWarp (bilinear, -9999 no data) in this process, from\n"
        "a MEM dataset of the same grid to the same size and bounds. Memory fresh on both sides, except\n"
        "where a row says ours reuses its buffers.\n" +
        trvbench::HeapPolicyText(policy) + "\nA fresh process's first regrid: --fresh-process=N.");
#else
    trvbench::TAnchorReporter reporter("Regridding to a lat/lon image. Anchor: GDALWarp, NOT BUILT (no GDAL "
                                       "development files): the rows below are not run.\n" +
                                       trvbench::HeapPolicyText(policy));
#endif
    reporter.Compare("New Zealand 0.5 degree", "BM_Interpolate/NewZealandHalfDegreeFresh",
                     "BM_GdalWarp/NewZealandHalfDegree");
    reporter.Compare("globe 0.25 degree", "BM_Interpolate/GlobalQuarterDegreeFresh",
                     "BM_GdalWarp/GlobalQuarterDegree");
    reporter.Compare("globe 0.1 degree", "BM_Interpolate/GlobalTenthDegreeFresh",
                     "BM_GdalWarp/GlobalTenthDegree");
    reporter.Compare("globe 0.25 degree, ours reused", "BM_Interpolate/GlobalQuarterDegreeReused",
                     "BM_GdalWarp/GlobalQuarterDegree");
    reporter.Compare("globe 0.1 degree, ours reused", "BM_Interpolate/GlobalTenthDegreeReused",
                     "BM_GdalWarp/GlobalTenthDegree");
    return trvbench::RunAnchored(argc, argv, reporter);
}
