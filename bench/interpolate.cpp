// Regridding a forecast grid to a regular latitude/longitude image, as the
// viewer does for every month it shows: a national grid (New Zealand at half
// a degree), a global quarter-degree grid and a global fifth-of-a-degree grid
// (a 0.1-degree image).
//
// Memory handling is part of each name: "Fresh" makes every working grid and
// the image anew at each call (each page is faulted in again, as every call
// did before map layers kept their buffers); "Reused" keeps one set of
// buffers and hands each image back before the next call, as a map layer
// does between month steps. Run interleaved with repetitions for the spread:
//   bench_interpolate --benchmark_enable_random_interleaving=true
//                     --benchmark_repetitions=5
//
// With INTERP_BENCH_DIR set, the first two grids are read from <name>_lats.f32,
// <name>_lons.f32 and <name>_data.f32 there (raw little-endian floats, as
// bench/compare_warp.py writes them for GDAL too); otherwise they are made
// here. The counters give the output size and bounds for the comparison.

#include "BenchGrids.h"
#include "gpnInterpolateImageCreator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using trv::TSingleArray;

struct TBenchGrid
{
    TSingleArray Lats, Lons, Data;
};

TSingleArray ReadFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    TSingleArray values(size_t(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
    return values;
}

using benchgrids::Axis;

TBenchGrid MakeGrid(TSingleArray Lats, TSingleArray Lons)
{
    TSingleArray data = benchgrids::Field(Lats, Lons);
    return {std::move(Lats), std::move(Lons), std::move(data)};
}

TBenchGrid LoadGrid(const char* name)
{
    // Made here always: compare_warp.py writes only the other two.
    if (std::string(name) == "global01")
        return MakeGrid(Axis(-89.9, 0.2, 900), Axis(0.1, 0.2, 1800));
    if (const char* dir = std::getenv("INTERP_BENCH_DIR")) {
        const std::string stem = std::string(dir) + "/" + name;
        return {ReadFloats(stem + "_lats.f32"), ReadFloats(stem + "_lons.f32"),
                ReadFloats(stem + "_data.f32")};
    }
    if (std::string(name) == "nz")
        return MakeGrid(Axis(-48, 0.5, 29), Axis(166, 0.5, 27));
    return MakeGrid(Axis(-89.875, 0.25, 720), Axis(0.125, 0.25, 1440));
}

void RunInterpolation(benchmark::State& state, const char* name, bool Reuse)
{
    const TBenchGrid g = LoadGrid(name);
    std::unique_ptr<idl::TRealImage> image;
    gpn::TRegridBuffers buffers;
    for (auto _ : state) {
        if (Reuse) {
            buffers.Image = std::move(image);
            image = gpn::InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, g.Data, -9999, true, buffers);
        } else {
            // The previous image goes first, as a layer freed it.
            image.reset();
            image = gpn::InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, g.Data, -9999, true);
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

void BM_InterpolateNewZealandHalfDegree(benchmark::State& state)
{
    RunInterpolation(state, "nz", false);
}
BENCHMARK(BM_InterpolateNewZealandHalfDegree)->Apply(benchgrids::WithSpread);

void BM_InterpolateGlobalQuarterDegree(benchmark::State& state)
{
    RunInterpolation(state, "global", false);
}
BENCHMARK(BM_InterpolateGlobalQuarterDegree)->Apply(benchgrids::WithSpread);

// The two above under the names compare_warp.py reads; the rest here.
void BM_Interpolate(benchmark::State& state, const char* name, bool Reuse)
{
    RunInterpolation(state, name, Reuse);
}
BENCHMARK_CAPTURE(BM_Interpolate, NewZealandHalfDegreeReused, "nz", true)->Apply(benchgrids::WithSpread);
BENCHMARK_CAPTURE(BM_Interpolate, GlobalQuarterDegreeReused, "global", true)->Apply(benchgrids::WithSpread);
BENCHMARK_CAPTURE(BM_Interpolate, GlobalTenthDegreeFresh, "global01", false)->Apply(benchgrids::WithSpread);
BENCHMARK_CAPTURE(BM_Interpolate, GlobalTenthDegreeReused, "global01", true)->Apply(benchgrids::WithSpread);

} // namespace

BENCHMARK_MAIN();
