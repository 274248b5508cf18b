// Rendering a shapefile of about one million vertices into a 1000 x 800
// buffer: a coastline-like polyline file (100 records of 10 000 vertices)
// and a polygon file (5 000 rings of 200 vertices), both generated first.
// Beside our drawing, GDAL's gdal_rasterize burns the same file into a raster
// of the same size and extent in the same run (a separate process, so its
// figure includes starting up and reading the file; ours is given both with
// and without loading the file). gdal_rasterize fills polygons where the
// layer draws their outlines. At the end the best time of each is printed
// with the ratio of ours to GDAL's.

#include "gpnShapeFileLayer.h"
#include "nrkLatLonWorldSystem.h"
#include "nrkWorld.h"

#include "TestShapeFiles.h"
#include "trvShapeFile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace gpn;

namespace {

constexpr double kWest = 166, kEast = 179, kSouth = -47, kNorth = -34;
const QSize kBuffer(1000, 800);

// A closed, wiggly ring around (Cx, Cy): a coastline at several scales.
trvtest::TTestShapePart Ring(std::mt19937& Random, double Cx, double Cy, double Radius, int Vertices)
{
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    const double p1 = phase(Random), p2 = phase(Random), p3 = phase(Random);
    std::normal_distribution<double> jitter(0, 0.004);
    trvtest::TTestShapePart ring;
    ring.reserve(size_t(Vertices));
    for (int i = 0; i < Vertices - 1; ++i) {
        const double t = 2 * M_PI * i / (Vertices - 1);
        const double r = Radius * (1 + 0.25 * std::sin(3 * t + p1) + 0.1 * std::sin(17 * t + p2) +
                                   0.04 * std::sin(91 * t + p3)) +
                         jitter(Random) * Radius;
        ring.emplace_back(std::clamp(Cx + r * std::cos(t), kWest, kEast),
                          std::clamp(Cy + r * std::sin(t), kSouth, kNorth));
    }
    ring.push_back(ring.front());
    return ring;
}

struct TFiles
{
    QTemporaryDir Dir;
    QString Lines, Polygons;
    int64_t LineVertices = 0, PolygonVertices = 0;

    TFiles()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(kWest + 1, kEast - 1), y(kSouth + 1, kNorth - 1);
        std::vector<trvtest::TTestShapeRecord> lines, polygons;
        for (int i = 0; i < 100; ++i) {
            lines.push_back({Ring(random, x(random), y(random), 1.5, 10'000)});
            LineVertices += 10'000;
        }
        for (int i = 0; i < 5'000; ++i) {
            polygons.push_back({Ring(random, x(random), y(random), 0.1, 200)});
            PolygonVertices += 200;
        }
        Lines = Dir.filePath(QStringLiteral("coast"));
        Polygons = Dir.filePath(QStringLiteral("islands"));
        trvtest::WriteTestShapeFile(Lines, trvtest::tstPolyLine, lines);
        trvtest::WriteTestShapeFile(Polygons, trvtest::tstPolygon, polygons);
        Lines += QStringLiteral(".shp");
        Polygons += QStringLiteral(".shp");
    }
};

const TFiles& Files()
{
    static const TFiles files;
    return files;
}

// The map: lat/lon, the data's area fitted into the buffer.
struct TView
{
    TWorld World{TLatLonWorldSystemFactory::GetObject()};
    TWorldViewport Viewport{&World};
    TBufferRenderView Render;

    TView()
    {
        Viewport.SetViewSize(kBuffer);
        Viewport.ZoomTo(TMapArea(kWest, kNorth, kEast, kSouth));
        Render.ViewSize = kBuffer;
        Render.VisibleArea = Viewport.GetVisibleMapArea();
        Render.Local = Viewport.GetLocal();
        Render.ShouldStop = [] { return false; };
    }
};

const TView& View()
{
    static const TView view;
    return view;
}

int64_t Draw(const trv::TShpFile& File)
{
    QImage buffer(kBuffer, QImage::Format_ARGB32);
    buffer.fill(0);
    TShapeFileLayer::DrawShapeFile(File, TWGS84ShapeFileProjection(), 0xFF000000u, View().Render, buffer);
    int64_t drawn = 0;
    for (int y = 0; y < buffer.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(buffer.constScanLine(y));
        drawn += std::count_if(line, line + buffer.width(), [](uint32_t p) { return p != 0; });
    }
    return drawn;
}

void DrawOnly(benchmark::State& State, const QString& FileName, int64_t Vertices)
{
    const std::unique_ptr<trv::TShpFile> file = trv::TShpFile::LoadFromFile(FileName);
    int64_t drawn = 0;
    for (auto _ : State)
        drawn = Draw(*file);
    State.counters["vertices"] = double(Vertices);
    State.counters["pixels"] = double(drawn);
}

void LoadAndDraw(benchmark::State& State, const QString& FileName)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(Draw(*trv::TShpFile::LoadFromFile(FileName)));
}

void GdalRasterize(benchmark::State& State, const QString& FileName)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gdal_rasterize"));
    if (program.isEmpty()) {
        State.SkipWithError("gdal_rasterize not found (Debian package gdal-bin)");
        return;
    }
    const TMapArea a = View().Render.VisibleArea;
    const QString out = Files().Dir.filePath(QStringLiteral("burnt.tif"));
    const QStringList args{QStringLiteral("-q"),
                           QStringLiteral("-burn"),
                           QStringLiteral("255"),
                           QStringLiteral("-ot"),
                           QStringLiteral("Byte"),
                           QStringLiteral("-ts"),
                           QString::number(kBuffer.width()),
                           QString::number(kBuffer.height()),
                           QStringLiteral("-te"),
                           QString::number(double(a.Left), 'g', 17),
                           QString::number(double(a.Bottom), 'g', 17),
                           QString::number(double(a.Right), 'g', 17),
                           QString::number(double(a.Top), 'g', 17),
                           FileName,
                           out};
    for (auto _ : State) {
        QFile::remove(out);
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            State.SkipWithError(("gdal_rasterize failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
    }
}

void BM_DrawCoastline(benchmark::State& S)
{
    DrawOnly(S, Files().Lines, Files().LineVertices);
}
void BM_DrawPolygons(benchmark::State& S)
{
    DrawOnly(S, Files().Polygons, Files().PolygonVertices);
}
void BM_LoadAndDrawCoastline(benchmark::State& S)
{
    LoadAndDraw(S, Files().Lines);
}
void BM_LoadAndDrawPolygons(benchmark::State& S)
{
    LoadAndDraw(S, Files().Polygons);
}
void BM_GdalRasterizeCoastline(benchmark::State& S)
{
    GdalRasterize(S, Files().Lines);
}
void BM_GdalRasterizePolygons(benchmark::State& S)
{
    GdalRasterize(S, Files().Polygons);
}

BENCHMARK(BM_DrawCoastline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawPolygons)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndDrawCoastline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndDrawPolygons)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalRasterizeCoastline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalRasterizePolygons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps each benchmark's time per iteration and prints ours against GDAL's.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& run : Runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                FMs[run.run_name.function_name].push_back(run.real_accumulated_time * 1000.0 /
                                                          double(run.iterations));
    }

    void PrintRatios() const
    {
        std::printf("\n%-12s %14s %16s %18s %14s %14s\n", "file", "draw ms", "load+draw ms",
                    "gdal_rasterize ms", "draw/gdal", "load+draw/gdal");
        for (const char* kind : {"Coastline", "Polygons"}) {
            const double draw = Best("BM_Draw" + std::string(kind));
            const double load = Best("BM_LoadAndDraw" + std::string(kind));
            const double gdal = Best("BM_GdalRasterize" + std::string(kind));
            std::printf("%-12s %14.1f %16.1f %18.1f %14.3f %14.3f\n", kind, draw, load, gdal, draw / gdal,
                        load / gdal);
        }
    }

private:
    double Best(const std::string& Name) const
    {
        const auto it = FMs.find(Name);
        return it == FMs.end() ? std::nan("") : *std::min_element(it->second.begin(), it->second.end());
    }

    std::map<std::string, std::vector<double>> FMs;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=3")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
