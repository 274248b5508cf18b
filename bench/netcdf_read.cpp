// Reading a whole 12 x 720 x 1440 float variable (twelve months of a global
// quarter-degree grid) through the NetCDF reader, beside the same read made
// with nc_get_vara_float directly, in the same run on the same file.
//
// The file is written once into the temporary folder (or to NC_BENCH_FILE
// when set) before the benchmarks run, and removed afterwards; it sits in the
// page cache for every run. Two pairs: memory fresh on both sides (a new
// array per read) and reused on both sides (one buffer kept across reads).

#include "trvBenchAnchors.h"
#include "trvNetCDFReader.h"

#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr size_t Months = 12, Lats = 720, Lons = 1440;
constexpr size_t Cells = Months * Lats * Lons;

std::string g_file;

void Require(int status, const char* what)
{
    if (status != NC_NOERR) {
        std::fprintf(stderr, "%s: %s\n", what, nc_strerror(status));
        std::exit(1);
    }
}

void WriteFile(const std::string& path)
{
    int nc = 0, dims[3] = {}, var = 0;
    Require(nc_create(path.c_str(), NC_CLOBBER, &nc), "nc_create");
    Require(nc_def_dim(nc, "time", Months, &dims[0]), "nc_def_dim");
    Require(nc_def_dim(nc, "lat", Lats, &dims[1]), "nc_def_dim");
    Require(nc_def_dim(nc, "lon", Lons, &dims[2]), "nc_def_dim");
    Require(nc_def_var(nc, "t", NC_FLOAT, 3, dims, &var), "nc_def_var");
    Require(nc_enddef(nc), "nc_enddef");
    std::vector<float> values(Cells);
    for (size_t i = 0; i < Cells; ++i)
        values[i] = float(i % 100000) * 0.01f - 40.0f;
    Require(nc_put_var_float(nc, var, values.data()), "nc_put_var_float");
    Require(nc_close(nc), "nc_close");
}

const size_t Start[3] = {0, 0, 0};
const size_t Count[3] = {Months, Lats, Lons};

// The reader's array form: a new array per read.
void BM_ReaderReadFloatArray(benchmark::State& state)
{
    auto reader = trvnc::TNetCDFReaderFactory::GetObject(QString::fromStdString(g_file));
    const trvnc::TNCVarItem* var = reader->GetVarItem(QByteArray("t"));
    const trvnc::TNCHyperSlab slab = reader->GetDefaultHyperSlab(var);
    for (auto _ : state) {
        trvnc::TSingleArray values = reader->ReadFloat(var->VarID, slab);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Cells * sizeof(float)));
}

// The library directly, into a new buffer per read.
void BM_PlainGetVaraFloatNewBuffer(benchmark::State& state)
{
    int nc = 0, var = 0;
    Require(nc_open(g_file.c_str(), NC_NOWRITE, &nc), "nc_open");
    Require(nc_inq_varid(nc, "t", &var), "nc_inq_varid");
    for (auto _ : state) {
        std::vector<float> values(Cells);
        Require(nc_get_vara_float(nc, var, Start, Count, values.data()), "nc_get_vara_float");
        benchmark::DoNotOptimize(values.data());
    }
    nc_close(nc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Cells * sizeof(float)));
}

// The reader's pointer form into one buffer kept across reads.
void BM_ReaderReadFloatInto(benchmark::State& state)
{
    auto reader = trvnc::TNetCDFReaderFactory::GetObject(QString::fromStdString(g_file));
    const trvnc::TNCVarItem* var = reader->GetVarItem(QByteArray("t"));
    const trvnc::TNCHyperSlab slab = reader->GetDefaultHyperSlab(var);
    std::vector<float> values(Cells);
    for (auto _ : state) {
        reader->ReadFloat(var->VarID, slab, values.data());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Cells * sizeof(float)));
}

// The library directly into one buffer kept across reads.
void BM_PlainGetVaraFloatInto(benchmark::State& state)
{
    int nc = 0, var = 0;
    Require(nc_open(g_file.c_str(), NC_NOWRITE, &nc), "nc_open");
    Require(nc_inq_varid(nc, "t", &var), "nc_inq_varid");
    std::vector<float> values(Cells);
    for (auto _ : state) {
        Require(nc_get_vara_float(nc, var, Start, Count, values.data()), "nc_get_vara_float");
        benchmark::DoNotOptimize(values.data());
    }
    nc_close(nc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Cells * sizeof(float)));
}

BENCHMARK(BM_ReaderReadFloatArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGetVaraFloatNewBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderReadFloatInto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGetVaraFloatInto)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const char* given = std::getenv("NC_BENCH_FILE");
    g_file = given ? std::string(given)
                   : (std::filesystem::temp_directory_path() / "bench_netcdf_read.nc").string();
    WriteFile(g_file);
    trvbench::TAnchorReporter reporter(
        "Reading a 12 x 720 x 1440 float variable (NetCDF classic file in the page cache). Anchor:\n"
        "nc_get_vara_float of the netCDF-C library in this process, the same slab of the same file.");
    reporter.Compare("whole variable, memory fresh", "BM_ReaderReadFloatArray",
                     "BM_PlainGetVaraFloatNewBuffer");
    reporter.Compare("whole variable, memory reused", "BM_ReaderReadFloatInto", "BM_PlainGetVaraFloatInto");
    const int status = trvbench::RunAnchored(argc, argv, reporter);
    if (!given)
        std::filesystem::remove(g_file);
    return status;
}
