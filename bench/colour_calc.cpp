// Colouring a 1200 x 1200 float image through each colour-calculator kind,
// beside a plain lookup-table loop over the same cells into the same image
// (the memory-speed bound). At the end the mean time per image of each kind
// is printed with its ratio to the lookup-table loop.

#include "gpnBasicPaletteColorCalculator.h"
#include "gpnColorClassCalculator.h"
#include "gpnGradientColorCalculator.h"
#include "gpnMultipartGradientColorCalculator.h"

#include "trvGR32Utils.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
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

BENCHMARK(BM_LookupTableLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipartGradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BasicPalette)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorClasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareGradient)->Unit(benchmark::kMillisecond);

// Keeps the real time per image of every repetition for the closing table:
// the fastest repetition of each (the least disturbed by other load on the
// machine) and its ratio to the fastest lookup-table loop.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& run : Runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                FMs[run.run_name.function_name].push_back(run.real_accumulated_time * 1000.0 /
                                                          double(run.iterations));
    }

    void PrintRatios() const
    {
        const auto base = FMs.find("BM_LookupTableLoop");
        if (base == FMs.end())
            return;
        const double baseMs = Fastest(base->second);
        std::printf("\n%-24s %10s %10s %10s\n", "per 1200 x 1200 image", "best ms", "median ms", "x lookup");
        for (const auto& [name, ms] : FMs)
            std::printf("%-24s %10.3f %10.3f %10.2f\n", name.c_str(), Fastest(ms), Median(ms),
                        Fastest(ms) / baseMs);
    }

private:
    static double Fastest(const std::vector<double>& Ms) { return *std::min_element(Ms.begin(), Ms.end()); }
    static double Median(std::vector<double> Ms)
    {
        std::sort(Ms.begin(), Ms.end());
        return Ms[Ms.size() / 2];
    }

    std::map<std::string, std::vector<double>> FMs;
};

} // namespace

int main(int argc, char** argv)
{
    // Repetitions interleaved at random, so that load from elsewhere falls
    // on every kind alike; flags given on the command line come after and win.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=7"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
