// Opening a forecast package and reading every grid and coordinate array of
// it, as a map panel does when it walks through the months.
//
// The package comes from SK_BENCH_PACKAGE (bench/compare_zipfile.py sets it
// and compares with Python's zipfile reading the same members).

#include "skvSkyrandelPackage.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

QString PackagePath()
{
    const char* path = std::getenv("SK_BENCH_PACKAGE");
    return path ? QString::fromLocal8Bit(path) : QString();
}

void BM_OpenAndReadEveryGrid(benchmark::State& state)
{
    const QString path = PackagePath();
    if (path.isEmpty()) {
        state.SkipWithError("set SK_BENCH_PACKAGE to a package file (see bench/compare_zipfile.py)");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        auto package = sk::TSkyrandelPackage::OpenPackage(path);
        bytes = 0;
        for (const QString& var : package->Info()->Vars) {
            sk::TSharedSingleArray lats, lons;
            package->ReadVarGrid(var, lats, lons);
            bytes += int64_t(lats->size() + lons->size()) * 8;
            for (const int32_t month : package->GetMonths(var)) {
                const sk::TSharedSingleArray grid = package->ReadMonthData(var, month, false);
                benchmark::DoNotOptimize(grid->data());
                bytes += int64_t(grid->size()) * 4;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["member_bytes"] = double(bytes);
}
BENCHMARK(BM_OpenAndReadEveryGrid)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
