// Regridding a forecast grid to a regular latitude/longitude image, as the
// viewer does for every month it shows: a national grid (New Zealand at half
// a degree) and a global quarter-degree grid.
//
// With INTERP_BENCH_DIR set, the grids are read from <name>_lats.f32,
// <name>_lons.f32 and <name>_data.f32 there (raw little-endian floats, as
// bench/compare_warp.py writes them for GDAL too); otherwise they are made
// here. The counters give the output size and bounds for the comparison.

#include "gpnInterpolateImageCreator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

TSingleArray Axis(double First, double Step, int Count)
{
    TSingleArray values;
    for (int i = 0; i < Count; ++i)
        values.push_back(float(First + Step * i));
    return values;
}

// A smooth field with a scattering of no-data cells.
TBenchGrid MakeGrid(TSingleArray Lats, TSingleArray Lons)
{
    TBenchGrid g{std::move(Lats), std::move(Lons), {}};
    for (size_t i = 0; i < g.Lats.size(); ++i)
        for (size_t j = 0; j < g.Lons.size(); ++j)
            g.Data.push_back((i * 7 + j * 3) % 11 == 0
                                 ? -9999.0f
                                 : float(15 + 10 * std::sin(g.Lats[i] * 0.1) * std::cos(g.Lons[j] * 0.05)));
    return g;
}

TBenchGrid LoadGrid(const char* name)
{
    if (const char* dir = std::getenv("INTERP_BENCH_DIR")) {
        const std::string stem = std::string(dir) + "/" + name;
        return {ReadFloats(stem + "_lats.f32"), ReadFloats(stem + "_lons.f32"),
                ReadFloats(stem + "_data.f32")};
    }
    if (std::string(name) == "nz")
        return MakeGrid(Axis(-48, 0.5, 29), Axis(166, 0.5, 27));
    return MakeGrid(Axis(-89.875, 0.25, 720), Axis(0.125, 0.25, 1440));
}

void RunInterpolation(benchmark::State& state, const char* name)
{
    const TBenchGrid g = LoadGrid(name);
    std::unique_ptr<idl::TRealImage> image;
    for (auto _ : state) {
        image = gpn::InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, g.Data, -9999, true);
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
    RunInterpolation(state, "nz");
}
BENCHMARK(BM_InterpolateNewZealandHalfDegree)->Unit(benchmark::kMillisecond);

void BM_InterpolateGlobalQuarterDegree(benchmark::State& state)
{
    RunInterpolation(state, "global");
}
BENCHMARK(BM_InterpolateGlobalQuarterDegree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
