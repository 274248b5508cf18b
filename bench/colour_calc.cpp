// Colouring a 1200 x 1200 float image through each colour-calculator kind,
// beside a plain lookup-table loop over the same cells into the same image
// and a memcpy of the same bytes into it (the memory-speed bound), all in
// this process. Memory is reused on every side: one image for all runs, the
// cells made once. At the end each kind is set beside the lookup-table loop,
// and that loop beside the memcpy (median, spread, ratio).

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnGradientColorCalculator.h"
#include "gpnMultipartGradientColorCalculator.h"

#include "trvBenchAnchors.h"
#include "trvGR32Utils.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace gpn;
using trv::Color32;

namespace {

constexpr int kSize = 1200;
constexpr float kMin = -5, kMax = 35;

// A smooth field of -5..35 with noise, and a block of -9999 (no data) over
// a tenth of the cells, as a forecast grid over land and sea.
const std::vector<float>& Cells()
{
    static const std::vector<float> cells = [] {
        std::vector<float> v(size_t(kSize) * kSize);
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0, 0.5f);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float value = 15 + 18 * std::sin(x / 97.0f) * std::cos(y / 71.0f) + noise(random);
                v[size_t(y) * kSize + x] =
                    x < kSize / 10 ? -9999.0f : std::fmin(kMax, std::fmax(kMin, value));
            }
        return v;
    }();
    return cells;
}

QImage& Target()
{
    static QImage image(kSize, kSize, QImage::Format_ARGB32);
    return image;
}

// The calculators live for the whole run, as a map's calculator lives for
// the map; the first image (which also prepares the calculator's lookup) is
// coloured before the timing starts. BM_PrepareGradient times that
// preparation on its own.
void ColourWith(benchmark::State& State, IBaseColorCalculator& Calc)
{
    const std::vector<float>& cells = Cells();
    QImage& image = Target();
    ColorCellsToImage(Calc, cells.data(), kSize, kSize, image);
    for (auto _ : State) {
        ColorCellsToImage(Calc, cells.data(), kSize, kSize, image);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * int64_t(cells.size()));
}

trv::IGradientPtr FiveColours()
{
    return trv::TGradientFactory::GetObject({Color32(0, 0, 160), Color32(0, 200, 255), Color32(255, 255, 0),
                                             Color32(255, 0, 0), Color32(120, 0, 90)});
}

void BM_LookupTableLoop(benchmark::State& State)
{
    std::vector<TColor32> table(1024);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = Color32(uint8_t(i / 4), uint8_t(255 - i / 4), 128);
    const std::vector<float>& cells = Cells();
    QImage& image = Target();
    const float scale = float(table.size()) / (kMax - kMin);
    const int last = int(table.size()) - 1;
    for (auto _ : State) {
        for (int y = 0; y < kSize; ++y) {
            const float* row = cells.data() + size_t(y) * kSize;
            auto* out = reinterpret_cast<TColor32*>(image.scanLine(y));
            for (int x = 0; x < kSize; ++x) {
                const int k = int((row[x] - kMin) * scale);
                out[x] = table[size_t(k < 0 ? 0 : (k > last ? last : k))];
            }
        }
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * int64_t(cells.size()));
}

// The same 1200 x 1200 x 4 bytes copied into the image: no work per cell.
void BM_MemcpySameBytes(benchmark::State& State)
{
    QImage& image = Target();
    static const std::vector<TColor32> source(size_t(kSize) * kSize, Color32(10, 20, 30));
    const size_t rowBytes = size_t(kSize) * sizeof(TColor32);
    for (auto _ : State) {
        for (int y = 0; y < kSize; ++y)
            std::memcpy(image.scanLine(y), source.data() + size_t(y) * kSize, rowBytes);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * int64_t(source.size()));
}

void BM_Gradient(benchmark::State& State)
{
    static auto calc = TGradientColorCalculatorFactory::GetObject(kMin, kMax, FiveColours());
    ColourWith(State, *calc);
}

void BM_MultipartGradient(benchmark::State& State)
{
    static auto calc = TMultipartGradientColorCalculatorFactory::GetObject(
        kMin, kMax,
        {TGradientColorCalculatorFactory::GetObject(
             kMin, 15, trv::TGradientFactory::GetObject({Color32(0, 0, 160), Color32(220, 220, 255)})),
         TGradientColorCalculatorFactory::GetObject(15, kMax, FiveColours())});
    ColourWith(State, *calc);
}

void BM_BasicPalette(benchmark::State& State)
{
    static auto calc = [] {
        TColorKeyItems items{{"nodata", 0}};
        for (int i = 0; i < 12; ++i)
            items.push_back({QString(), Color32(uint8_t(20 * i), uint8_t(240 - 20 * i), 90)});
        return TBasicPaletteColorCalculatorFactory::GetObject(trv::TValueRange::Create(kMin, kMax), items,
                                                              true);
    }();
    ColourWith(State, *calc);
}

void BM_ColorClasses(benchmark::State& State)
{
    static auto calc = [] {
        TColorClassArray classes;
        for (int i = 0; i < 8; ++i)
            classes.emplace_back(QString(), kMin + 5 * i, kMin + 5 * (i + 1),
                                 Color32(uint8_t(30 * i), 0, 200));
        auto c = TColorClassCalculatorFactory::GetObject(classes);
        c->SetOutOfRangePolicy(orpClosestMatch);
        return c;
    }();
    ColourWith(State, *calc);
}

// A new gradient calculator's lookup, made once before its first image.
void BM_PrepareGradient(benchmark::State& State)
{
    for (auto _ : State) {
        auto calc = TGradientColorCalculatorFactory::GetObject(kMin, kMax, FiveColours());
        benchmark::DoNotOptimize(calc->GetColorLookup());
    }
}

BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupTableLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipartGradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BasicPalette)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorClasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareGradient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    trvbench::TAnchorReporter reporter(
        "Colouring a 1200 x 1200 float field (a tenth no data) into an ARGB32 image. Anchors, in this\n"
        "process: a plain lookup-table loop (1024 entries) over the same cells into the same image, and\n"
        "memcpy of the same 5.76 MB into it. Memory reused on every side (one image, cells made once).");
    reporter.Compare("lookup-table loop vs memcpy", "BM_LookupTableLoop", "BM_MemcpySameBytes");
    for (const char* kind : {"BM_Gradient", "BM_MultipartGradient", "BM_BasicPalette", "BM_ColorClasses"})
        reporter.Compare(std::string(kind + 3) + " vs lookup loop", kind, "BM_LookupTableLoop");
    return trvbench::RunAnchored(argc, argv, reporter);
}
