// Loading shapefiles: a point file of one million records with a four-field
// table (text, integer, decimal, date), and a polygon file of 20 000 polygons
// of 200 vertices; and loading and drawing New Zealand's coastline (100 lines
// of 10 000 vertices, bench_shape_render's file) in the view of
// 1000 x 800 pixels that reaches past 180 (to 180.6 E) as the program's view
// of New Zealand does. The files are generated into a temporary folder
// first; set TRV_BENCH_DATA_DIR to write them to (and keep them in) a folder
// of your own.
//
// Anchors, in this process (where GDAL's development files are): for the
// loads, OGR opening the same file and reading every feature (geometry and
// fields) through OGR_L_GetNextFeature; for the coastline, GDAL opening the
// same file, reading it feature by feature and burning the lines with
// GDALRasterizeGeometries in batches of 64 into a new MEM dataset over the
// view's area (bench_shape_render's anchor). Memory: the program's large-buffer policy is applied
// first thing, as the program does (process-wide, so OGR runs under it too);
// every iteration makes its objects anew and frees them, so each side's heap
// holds what its earlier iterations freed (no fresh memory after the first);
// the files sit in the page cache. --no-large-buffer-policy runs both with
// glibc's defaults. bench_shape_render times a load in a fresh process.

#include "TestShapeFiles.h"
#include "trvShapeFile.h"

#if __has_include("dbfReader.h")
#include "dbfReader.h"
#define TRV_BENCH_HAS_DBF 1
#endif

#include "TestProcess.h"
#include "trvBenchAnchors.h"
#include "trvBenchMemory.h"
#include "trvBenchShapeView.h"

#include <benchmark/benchmark.h>

#ifdef TRV_BENCH_HAS_GDAL
#include "trvBenchShapeOgr.h"

#include <ogr_api.h>
#endif

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPointCount = 1'000'000;
constexpr int kPolygonCount = 20'000;
constexpr int kPolygonVertices = 200;

template <typename T> void Little(QByteArray& Out, T V)
{
    const auto le = qToLittleEndian(V);
    Out.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile file(Name);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Name));
        std::exit(1);
    }
}

struct DbfField
{
    const char* Name;
    char Type;
    uint8_t Length;
    uint8_t Decimals;
};

// A dBASE III table; Record(i) gives the fields of record i side by side.
template <typename TRecord>
void WriteTable(const QString& Name, const std::vector<DbfField>& Fields, int Count, TRecord Record)
{
    int recordLength = 1;
    for (const DbfField& f : Fields)
        recordLength += f.Length;
    const int headerLength = 32 + 32 * int(Fields.size()) + 1;
    QByteArray dbf;
    dbf.reserve(headerLength + int64_t(recordLength) * Count + 1);
    dbf.append(char(0x03)).append(char(126)).append(char(12)).append(char(14));
    Little<uint32_t>(dbf, uint32_t(Count));
    Little<uint16_t>(dbf, uint16_t(headerLength));
    Little<uint16_t>(dbf, uint16_t(recordLength));
    dbf.append(20, '\0');
    for (const DbfField& f : Fields) {
        QByteArray name(f.Name);
        name.resize(11, '\0');
        dbf.append(name).append(f.Type).append(4, '\0').append(char(f.Length)).append(char(f.Decimals));
        dbf.append(14, '\0');
    }
    dbf.append(char(0x0D));
    for (int i = 0; i < Count; ++i) {
        const QByteArray record = Record(i);
        dbf.append(' ').append(record);
    }
    dbf.append(char(0x1A));
    WriteFile(Name, dbf);
}

QByteArray Padded(const QByteArray& Text, int Width, bool Right)
{
    const QByteArray pad(std::max<int>(0, Width - int(Text.size())), ' ');
    return Right ? pad + Text : Text + pad;
}

// The benchmark's files, made once per run.
class TData
{
public:
    TData()
    {
        const QByteArray dir = qgetenv("TRV_BENCH_DATA_DIR");
        if (!dir.isEmpty()) {
            FFolder = QString::fromLocal8Bit(dir);
            QDir().mkpath(FFolder);
        } else {
            FTemp = std::make_unique<QTemporaryDir>();
            FFolder = FTemp->path();
        }
        WritePoints();
        WritePolygons();
    }
    QString Points() const { return FFolder + "/points"; }
    QString Polygons() const { return FFolder + "/polygons"; }

private:
    void WritePoints()
    {
        std::mt19937_64 random(20261214);
        std::uniform_real_distribution<double> lon(166.0, 179.0), lat(-47.5, -34.0);
        std::vector<trvtest::TTestShapeRecord> records;
        records.reserve(kPointCount);
        for (int i = 0; i < kPointCount; ++i) {
            const double x = lon(random);
            records.push_back({{QPointF(x, lat(random))}});
        }
        trvtest::WriteTestShapeFile(Points(), trvtest::tstPoint, records);
        WriteTable(Points() + ".dbf",
                   {{"NAME", 'C', 20, 0}, {"COUNT", 'N', 10, 0}, {"VALUE", 'N', 12, 4}, {"DATE", 'D', 8, 0}},
                   kPointCount, [](int i) {
                       return Padded("Place " + QByteArray::number(i), 20, false) +
                              Padded(QByteArray::number(i * 7 - 3000), 10, true) +
                              Padded(QByteArray::number(i * 0.0625 - 100.5, 'f', 4), 12, true) +
                              QByteArray::number(20000101 + (i % 28));
                   });
    }

    void WritePolygons()
    {
        std::vector<trvtest::TTestShapeRecord> records;
        records.reserve(kPolygonCount);
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < kPolygonCount; ++k) {
            const double cx = 1100000 + (k % 200) * 5000.0;
            const double cy = 4700000 + (k / 200) * 15000.0;
            const double r = 2000;
            trvtest::TTestShapePart ring;
            ring.reserve(kPolygonVertices);
            for (int v = 0; v < kPolygonVertices; ++v) {
                // clockwise, closed: the last vertex repeats the first
                const double a = v == kPolygonVertices - 1 ? 0 : -2 * pi * v / (kPolygonVertices - 1);
                ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
            }
            records.push_back({std::move(ring)});
        }
        trvtest::WriteTestShapeFile(Polygons(), trvtest::tstPolygon, records);
        WriteTable(Polygons() + ".dbf", {{"ID", 'N', 10, 0}}, kPolygonCount,
                   [](int i) { return Padded(QByteArray::number(i), 10, true); });
    }

    std::unique_ptr<QTemporaryDir> FTemp;
    QString FFolder;
};

const TData& Data()
{
    static const TData data;
    return data;
}

void BM_LoadPointsWithTable(benchmark::State& State)
{
    const TData& data = Data();
    for (auto _ : State) {
        const auto shp = trv::TShpFile::LoadFromFile(data.Points() + ".shp");
        int64_t rows = 0;
#ifdef TRV_BENCH_HAS_DBF
        trv::TDBFReader table(data.Points() + ".dbf");
        for (auto row = table.Next(); !row.empty(); row = table.Next())
            ++rows;
#else
        State.SkipWithError("the dBASE reader is not in this build");
#endif
        benchmark::DoNotOptimize(rows);
        if (int64_t(shp->Points().size()) != kPointCount)
            State.SkipWithError("wrong number of points");
    }
    State.SetItemsProcessed(State.iterations() * kPointCount);
}
BENCHMARK(BM_LoadPointsWithTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPointsOnly(benchmark::State& State)
{
    const TData& data = Data();
    for (auto _ : State) {
        const auto shp = trv::TShpFile::LoadFromFile(data.Points() + ".shp");
        benchmark::DoNotOptimize(shp->Points().data());
    }
    State.SetItemsProcessed(State.iterations() * kPointCount);
}
BENCHMARK(BM_LoadPointsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPolygons(benchmark::State& State)
{
    const TData& data = Data();
    for (auto _ : State) {
        const auto shp = trv::TShpFile::LoadFromFile(data.Polygons() + ".shp");
        if (shp->PolygonShapes().size() != size_t(kPolygonCount))
            State.SkipWithError("wrong number of polygons");
    }
    State.SetItemsProcessed(State.iterations() * kPolygonCount);
}
BENCHMARK(BM_LoadPolygons)->Unit(benchmark::kMillisecond)->UseRealTime();

// The coastline and the view past 180 it is drawn in, made once per run.
struct TCoast
{
    trvbench::TShapeRenderFiles Files{false};
    trvbench::TShapeRenderView View;
};

const TCoast& Coast()
{
    static const TCoast coast;
    return coast;
}

// Each iteration loads the file, draws it into a new bitmap and frees both.
void BM_LoadDrawCoastPast180(benchmark::State& State)
{
    const TCoast& coast = Coast();
    const int64_t faults = trvtest::MinorFaults();
    for (auto _ : State)
        if (trvbench::LoadAndDrawShapes(coast.Files.Lines, coast.View) == 0)
            State.SkipWithError("the coastline drew no pixel");
    trvbench::SetFaultsPerIteration(State, faults);
    State.SetItemsProcessed(State.iterations() * coast.Files.LineVertices);
}
BENCHMARK(BM_LoadDrawCoastPast180)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TRV_BENCH_HAS_GDAL
// Every feature of the file read through OGR: geometry and, with Fields,
// every field as text; gives the number of features.
int64_t ReadWithOgr(const QString& FileName, bool Fields)
{
    GDALDatasetH source = trvbench::OpenOgrOrExit(FileName);
    OGRLayerH layer = GDALDatasetGetLayer(source, 0);
    int64_t features = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        benchmark::DoNotOptimize(OGR_F_GetGeometryRef(feature));
        if (Fields)
            for (int i = 0, n = OGR_F_GetFieldCount(feature); i < n; ++i)
                benchmark::DoNotOptimize(OGR_F_GetFieldAsString(feature, i));
        OGR_F_Destroy(feature);
        ++features;
    }
    GDALClose(source);
    return features;
}

void BM_OgrPointsWithTable(benchmark::State& State)
{
    for (auto _ : State)
        if (ReadWithOgr(Data().Points() + ".shp", true) != kPointCount)
            State.SkipWithError("OGR read a wrong number of points");
    State.SetItemsProcessed(State.iterations() * kPointCount);
}
BENCHMARK(BM_OgrPointsWithTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OgrPolygons(benchmark::State& State)
{
    for (auto _ : State)
        if (ReadWithOgr(Data().Polygons() + ".shp", false) != kPolygonCount)
            State.SkipWithError("OGR read a wrong number of polygons");
    State.SetItemsProcessed(State.iterations() * kPolygonCount);
}
BENCHMARK(BM_OgrPolygons)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdalCoastPast180(benchmark::State& State)
{
    const TCoast& coast = Coast();
    const trvbench::TGdalRaster raster = trvbench::ShapeViewRaster(coast.View);
    const int64_t faults = trvtest::MinorFaults();
    for (auto _ : State)
        if (trvbench::GdalOpenReadBurn(coast.Files.Lines, false, raster) == 0)
            State.SkipWithError("GDAL burnt no pixel of the coastline");
    trvbench::SetFaultsPerIteration(State, faults);
    State.SetItemsProcessed(State.iterations() * coast.Files.LineVertices);
}
BENCHMARK(BM_GdalCoastPast180)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

int main(int argc, char** argv)
{
    const bool policy = trvbench::ApplyProgramHeapPolicy(argc, argv);
#ifdef TRV_BENCH_HAS_GDAL
    GDALAllRegister();
    trvbench::TAnchorReporter reporter(
        std::string(
            "Loading shapefiles. Anchor: OGR (GDAL) in this process reading every feature of the same file\n"
            "(geometry; fields as text where ours reads the table too). The coastline: loaded and drawn by\n"
            "the shapefile layer's drawing into a new 1000 x 800 bitmap; anchor GDAL opening, reading and\n"
            "burning it (GDALRasterizeGeometries, batches of 64) into a new MEM dataset of that area.\n") +
        trvbench::ShapeViewText(Coast().View).toStdString() +
        "\nObjects made anew per iteration in a heap that holds what earlier iterations freed (reused on\n"
        "both sides); files in the page cache.\n" +
        trvbench::HeapPolicyText(policy));
#else
    trvbench::TAnchorReporter reporter(
        "Loading shapefiles, and the coastline loaded and drawn in a view past 180. Anchor: OGR and GDAL,\n"
        "NOT BUILT (no GDAL development files): rows are not run.\n"
        "Objects made anew per iteration in a heap that holds what earlier iterations freed.\n" +
        trvbench::HeapPolicyText(policy));
#endif
    reporter.Compare("1 M points with table", "BM_LoadPointsWithTable", "BM_OgrPointsWithTable");
    reporter.Compare("20 000 polygons (geometry)", "BM_LoadPolygons", "BM_OgrPolygons");
    reporter.Compare("1 M-vertex coast, load + draw", "BM_LoadDrawCoastPast180", "BM_GdalCoastPast180");
    return trvbench::RunAnchored(argc, argv, reporter);
}
