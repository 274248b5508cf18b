// The open check of a package (TSkyrandelPackage::CheckMembers: the
// directory's sizes, then every coordinate and month grid member read through
// into one block) on a global 0.1-degree package: 3600 x 1800 cells, twelve
// months, three variables (933 MB of grids unpacked), written once per run
// into a temporary folder with the tests' zip writer. It tells whether the
// check may run while the window waits, or needs the open's progress.
//
// Anchor (the figure of record): libzip, in this process, interleaved,
// opening the same file and reading the same members (every lats.dat,
// lons.dat and NN.dat) whole into one reused buffer, as the check does; no
// conversion on either side.

#include "TestProcess.h"
#include "TestZipFiles.h"
#include "skvSkyrandelPackage.h"
#include "trvBenchAnchors.h"
#include "trvBenchLibzip.h"
#include "trvBenchMemory.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>
#include <zip.h>

namespace {

constexpr int kLons = 3600;
constexpr int kLats = 1800;
constexpr int kMonths = 12;
const char* const kVars[] = {"precip", "t2m", "tmax"};

// Smooth fields with sea cells without data, as forecasts are: they pack
// about as well as real grids do.
QByteArray MonthGrid(int Month)
{
    std::vector<int32_t> cells(size_t(kLons) * kLats);
    for (int r = 0; r < kLats; ++r) {
        const double lat = -89.95 + 0.1 * r;
        for (int c = 0; c < kLons; ++c) {
            const double lon = -179.95 + 0.1 * c;
            const double land = std::sin(lat * 0.07) * std::cos(lon * 0.05 + Month);
            cells[size_t(r) * kLons + c] = land < -0.2
                                               ? -9999
                                               : int32_t(std::lround(2500.0 * std::cos(lat * 0.0175) +
                                                                     300.0 * land + (c * 7 + r * 13) % 17));
        }
    }
    return trvtest::IntBytes(cells);
}

const QString& PackagePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("global-0.1.skpkg"));
        std::vector<double> lats, lons;
        for (int r = 0; r < kLats; ++r)
            lats.push_back(-89.95 + 0.1 * r);
        for (int c = 0; c < kLons; ++c)
            lons.push_back(-179.95 + 0.1 * c);
        QByteArray info =
            "<skpkg code=\"GL\" name=\"Globe\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">";
        for (const char* var : kVars)
            info += QByteArray("<var>") + var + "</var>";
        info += "</skpkg>";
        std::vector<trvtest::ZipMember> members = {{QStringLiteral("Info.xml"), info}};
        std::vector<QByteArray> months;
        for (int m = 0; m < kMonths; ++m)
            months.push_back(MonthGrid(m));
        // The variables share their months' bytes (one copy in memory).
        for (const char* var : kVars) {
            const QString v = QString::fromLatin1(var);
            members.push_back({v + QStringLiteral("/lats.dat"), trvtest::DoubleBytes(lats)});
            members.push_back({v + QStringLiteral("/lons.dat"), trvtest::DoubleBytes(lons)});
            for (int m = 0; m < kMonths; ++m)
                members.push_back(
                    {v + QStringLiteral("/%1.dat").arg(m + 1, 2, 10, QLatin1Char('0')), months[size_t(m)]});
        }
        std::fprintf(stderr, "writing the global 0.1-degree package...\n");
        trvtest::WriteZip(file, members);
        std::fprintf(stderr, "%s: %lld bytes\n", qPrintable(file),
                     static_cast<long long>(QFile(file).size()));
        return file;
    }();
    return path;
}

void BM_OpenAndCheck(benchmark::State& state)
{
    const QString& path = PackagePath();
    int64_t bytes = 0;
    const int64_t faults = trvtest::MinorFaults();
    for (auto _ : state) {
        auto package = sk::TSkyrandelPackage::OpenPackage(path);
        package->CheckMembers([&](int64_t Done, int64_t) { bytes = Done; });
    }
    trvbench::SetFaultsPerIteration(state, faults);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["member_bytes"] = double(bytes);
}
BENCHMARK(BM_OpenAndCheck)->Unit(benchmark::kMillisecond);

void BM_LibzipReadSameMembers(benchmark::State& state)
{
    const QByteArray file = QFile::encodeName(PackagePath());
    std::vector<char> buffer;
    trvbench::RunLibzipReadMembers(
        state, file, ZIP_RDONLY | ZIP_CHECKCONS,
        [](const char* Name) { return QByteArray(Name) != "Info.xml"; },
        [&](size_t Size) {
            buffer.resize(Size);
            return buffer.data();
        });
}
BENCHMARK(BM_LibzipReadSameMembers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
    trvbench::TAnchorReporter reporter(
        "The open check of a global 0.1-degree package (3 variables x 12 months of 3600 x 1800 cells).\n"
        "Anchor (the figure of record): libzip in this process, interleaved, reading the same members\n"
        "whole into one reused buffer, as the check does. \"faults\" counts page faults per run.\n" +
        trvbench::HeapPolicyText(policy));
    reporter.Compare("open + check every member", "BM_OpenAndCheck", "BM_LibzipReadSameMembers");
    return trvbench::RunAnchored(argc, argv, reporter);
}
