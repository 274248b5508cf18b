// Building a report: 50 places, 6 variables, 12 months, forecast and
// climatology (144 grids read and regridded, 7200 values read back).
//
// The packages are written here: grids of the sample country's size (55 x 53
// cells at 0.25 degrees) with the sea as no data.
//
// No library builds such a report. Anchor, in this process: the report's
// input alone, the same 144 grids and their coordinates read through the
// package reader (so the table shows what the regridding and the read-back
// add to reading). Memory fresh on both sides (new grids every run).

#include "skVarTypes.h"
#include "skvPackageSource.h"
#include "skvPlace.h"
#include "skvReportModel.h"
#include "skvSkyrandelPackage.h"
#include "trvXml.h"

#include "TestZipFiles.h"
#include "trvBenchAnchors.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

constexpr int NumVars = 6;
constexpr int NumMonths = 12;
constexpr int NumPlaces = 50;

// A package of NumVars variables and NumMonths months over the country.
void WritePackage(const QString& FileName, double Offset)
{
    std::vector<trvtest::ZipMember> members;
    members.reserve(1 + NumVars * (NumMonths + 2));
    QByteArray info =
        "<skpkg code=\"NZ\" name=\"New Zealand\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">";
    for (int v = 1; v <= NumVars; ++v)
        info += "<var>v" + QByteArray::number(v) + "</var>";
    members.push_back({QStringLiteral("Info.xml"), info + "</skpkg>"});

    std::vector<double> lats, lons;
    for (int i = 0; i < 55; ++i)
        lats.push_back(-47.5 + 0.25 * i);
    for (int i = 0; i < 53; ++i)
        lons.push_back(166.0 + 0.25 * i);
    for (int v = 1; v <= NumVars; ++v) {
        const QString var = QStringLiteral("v%1").arg(v);
        members.push_back({var + QStringLiteral("/lats.dat"), trvtest::DoubleBytes(lats)});
        members.push_back({var + QStringLiteral("/lons.dat"), trvtest::DoubleBytes(lons)});
        for (int m = 1; m <= NumMonths; ++m) {
            std::vector<int32_t> grid;
            for (double lat : lats)
                for (double lon : lons) {
                    // A diagonal band of land along the country's axis.
                    const bool land = std::fabs((lat + 41) + (lon - 173) * 1.1) < 3.0;
                    grid.push_back(land ? int32_t(std::lround(100 * (Offset + v + m + std::sin(lat) * 3)))
                                        : -9999);
                }
            members.push_back(
                {var + QStringLiteral("/%1.dat").arg(m, 2, 10, QLatin1Char('0')), trvtest::IntBytes(grid)});
        }
    }
    trvtest::WriteZip(FileName, members);
}

struct TFixture
{
    QTemporaryDir Dir;
    sk::TSkVarTypes Types;
    skv::TPackageSource Source;
    std::vector<std::unique_ptr<skv::TPlace>> Places;
    skv::TPlaceArray PlaceArray;
    std::string Error; // why the packages could not be written

    TFixture()
    {
        QByteArray types = "<skTypes>";
        for (int v = 1; v <= NumVars; ++v) {
            const QByteArray id = "v" + QByteArray::number(v);
            types += "<type id=\"" + id + "\" name=\"Variable " + id + "\" forecastName=\"Forecast " + id +
                     "\" historicalName=\"Normal " + id +
                     "\" forecastUnits=\"mm\" historicalUnits=\"mm\" refNames=\"" + id +
                     "\" forecastLegend=\"x\" historicalLegend=\"x\" historicalType=\"" + id + "\"/>";
        }
        Types.Load(trv::XmlParseDocument(types + "</skTypes>", QStringLiteral("types")).documentElement());

        const QString forecast = Dir.filePath(QStringLiteral("forecast.skpkg"));
        const QString climatology = Dir.filePath(QStringLiteral("clm.skpkg"));
        try {
            WritePackage(forecast, 10);
            WritePackage(climatology, 5);
        } catch (const std::exception& e) {
            Error = e.what();
            return;
        }
        Source.SetForecast(sk::TSkyrandelPackage::OpenPackage(forecast));
        Source.SetHistorical(sk::TSkyrandelPackage::OpenPackage(climatology));
        for (int i = 0; i < NumPlaces; ++i) {
            auto place = std::make_unique<skv::TPlace>(nullptr);
            place->SetName(QStringLiteral("Place %1").arg(i));
            // Along the band of land, so the values read are data.
            const double lon = 168.0 + 10.0 * i / NumPlaces;
            place->SetLongitude(lon);
            place->SetLatitude(-41 - 1.1 * (lon - 173) + (i % 3 - 1) * 0.5);
            PlaceArray.push_back(place.get());
            Places.push_back(std::move(place));
        }
    }
};

// The packages, written once: the report and its anchor read the same files.
const TFixture& Fixture()
{
    static const TFixture fixture;
    if (!fixture.Error.empty()) {
        std::fprintf(stderr, "the report's packages could not be written: %s\n", fixture.Error.c_str());
        std::exit(1);
    }
    return fixture;
}

void BM_BuildReport(benchmark::State& state)
{
    const TFixture& fixture = Fixture();
    int64_t values = 0;
    for (auto _ : state) {
        skv::TReportModel model(fixture.PlaceArray, &fixture.Types);
        model.BuildReport(&fixture.Source);
        if (model.Vars().size() != NumVars || !model.Data(QStringLiteral("v1"))->HistoricalData()) {
            state.SkipWithError("the report is incomplete");
            return;
        }
        benchmark::DoNotOptimize(model.DataCount());
        values = 0;
        for (const QString& var : model.Vars())
            for (const skv::TChartData* chart :
                 {model.Data(var)->ForecastData(), model.Data(var)->HistoricalData()})
                for (const auto& series : chart->Series)
                    for (const auto& item : static_cast<const skv::TLineChartSeries&>(*series).Data)
                        values += item.Value > -9990;
    }
    state.counters["grids"] = NumVars * NumMonths * 2;
    state.counters["data_values"] = double(values);
}
BENCHMARK(BM_BuildReport)->Unit(benchmark::kMillisecond);

void BM_ReadTheReportGrids(benchmark::State& state)
{
    const TFixture& fixture = Fixture();
    for (auto _ : state)
        for (sk::TSkyrandelPackage* package : {fixture.Source.Forecast(), fixture.Source.Historical()})
            for (const QString& var : package->Info()->Vars)
                for (const int32_t month : package->GetMonths(var))
                    benchmark::DoNotOptimize(package->ReadCheckedMonth(var, month, false).Data->data());
}
BENCHMARK(BM_ReadTheReportGrids)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    trvbench::TAnchorReporter reporter(
        "Building a report (50 places, 6 variables, 12 months, forecast and climatology). Anchor: the\n"
        "package reader reading the same 144 grids in this process. Memory fresh on both sides.");
    reporter.Compare("report of 144 grids", "BM_BuildReport", "BM_ReadTheReportGrids");
    return trvbench::RunAnchored(argc, argv, reporter);
}
