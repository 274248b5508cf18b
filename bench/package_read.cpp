// Opening a forecast package and reading every grid and coordinate array of
// it, as a map panel does when it walks through the months.
//
// The package comes from SK_BENCH_PACKAGE (bench/compare_zipfile.py writes
// the 0.05-degree sample, sets it, and times Python's zipfile reading the
// same members as a separate program).
//
// Anchor, in this process (the figure of record): libzip, which the reader
// is built on, opening the same file and reading the same members (Info.xml,
// every lats.dat, lons.dat and NN.dat) whole into buffers, with no
// conversion, interleaved with ours. Memory: every member is read into a
// new buffer on both sides (ours: a new float grid per month, as the panels
// get them; nothing is kept between runs), from a heap handled as the
// program handles it (its large-buffer policy applied at start);
// --no-large-buffer-policy shows glibc's defaults. The counter "faults" is
// the page faults per run.

#include "skvSkyrandelPackage.h"
#include "trvBenchAnchors.h"
#include "trvBenchLibzip.h"
#include "trvBenchMemory.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <zip.h>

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
    const int64_t faults = trvbench::MinorFaults();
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
    trvbench::SetFaultsPerIteration(state, faults);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["member_bytes"] = double(bytes);
}
BENCHMARK(BM_OpenAndReadEveryGrid)->Unit(benchmark::kMillisecond);

bool IsGridMember(const char* Name)
{
    const std::string name(Name);
    const bool inFolder = name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
    return name == "Info.xml" ||
           (inFolder && name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0);
}

void BM_LibzipReadSameMembers(benchmark::State& state)
{
    const QString path = PackagePath();
    if (path.isEmpty()) {
        state.SkipWithError("set SK_BENCH_PACKAGE to a package file (see bench/compare_zipfile.py)");
        return;
    }
    const QByteArray file = QFile::encodeName(path);
    std::unique_ptr<char[]> buffer;
    trvbench::RunLibzipReadMembers(state, file, ZIP_RDONLY, IsGridMember, [&](size_t Size) {
        buffer.reset(new char[Size + 1]);
        return buffer.get();
    });
}
BENCHMARK(BM_LibzipReadSameMembers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    trvbench::TAnchorReporter reporter(
        "Opening a package and reading every grid. Anchor (the figure of record): libzip in this process,\n"
        "interleaved, reading the same members whole (no conversion to floats). A new buffer per member\n"
        "on both sides, nothing kept between runs; \"faults\" counts page faults per run.\n" +
        trvbench::HeapPolicyText(policy) +
        "\nPython's zipfile (bench/compare_zipfile.py, a separate program) is a secondary figure only.");
    reporter.Compare("open + read every grid", "BM_OpenAndReadEveryGrid", "BM_LibzipReadSameMembers");
    return trvbench::RunAnchored(argc, argv, reporter);
}
