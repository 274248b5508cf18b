/*
 * Checks the charts of a place report against values worked out separately from the same packages.
 * The first tests build reports in a direct call and compare titles, labels, series and axis
 * ranges with a manifest, a small hand-written package or the image provider. The ReportBuild
 * tests run the same build on a worker thread, where the result or the error comes back through a
 * hand-over to the main thread, so the test must process events before a callback can run. The
 * tests that stop a build wait without processing events, which holds the hand-over back. Places,
 * sources and captured locals are declared ahead of the builds that use them and must outlive the
 * worker.
 */
#include "skvReportModel.h"
#include "TestSupport.h"
#include "TestZipFiles.h"
#include "gpnInterpolateImageCreator.h"
#include "skTestHelpers.h"
#include "skUtils.h"
#include "skVarTypes.h"
#include "skvBasePkgLocalStore.h"
#include "skvPackageSource.h"
#include "skvSkyrandelPackage.h"
#include "skvTestData.h"
#include "trvMainThread.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace skv;
using skvtest::Floats;
using skvtest::ManifestVar;

namespace {

// The value at a place of the map of one month, computed from the grid the
// generator wrote: hundredths, -9999 for no data.
float ManifestValueAt(const QString& Path, const QString& VarName, int Month, double Lat, double Lon)
{
    // The JSON object carries the grid axes once, as lats and lons, and one entry per month under
    // files.
    const QJsonObject var = ManifestVar(Path, VarName);
    for (const QJsonValue& f : var.value(QStringLiteral("files")).toArray()) {
        if (f.toObject().value(QStringLiteral("month")).toInt() != Month)
            continue;
        trv::TSingleArray grid;
        // The no-data marker must skip the division: -9999 / 100 would give -99.99, which no
        // longer equals the marker and would be interpolated as a real value. A stored 1230
        // becomes 12.3. The division is done in long double and narrowed to float once, because
        // the caller compares the results exactly.
        for (const QJsonValue& v : f.toObject().value(QStringLiteral("values")).toArray())
            grid.push_back(v.toInt() == -9999 ? -9999.0f : float(v.toInt() / 100.0L));
        gpn::TRegridBuffers buffers;
        const auto image = gpn::InterpolateAndCreateImageFromGrid(
            {std::make_shared<const trv::TSingleArray>(Floats(var.value(QStringLiteral("lats")).toArray())),
             std::make_shared<const trv::TSingleArray>(Floats(var.value(QStringLiteral("lons")).toArray())),
             std::make_shared<const trv::TSingleArray>(grid)},
            -9999.0f, true, buffers);
        float value = 0;
        // Longitude comes before latitude here, the reverse of this function's own parameters. A
        // place outside the image fails the test, so callers must leave such places out.
        EXPECT_TRUE(gpn::ImageValueAt(*image, Lon, Lat, value));
        return value;
    }
    // Reached when no entry has the month. The failure is recorded without stopping the test, and
    // the 0 only gives the caller something to compare.
    ADD_FAILURE() << "no month " << Month << " of " << VarName.toStdString() << " in " << Path.toStdString();
    return 0;
}

// The null argument stands where a places database would go, so these places belong to none and
// the returned pointer is their sole owner.
std::unique_ptr<TPlace> NewReportPlace(const QString& Name, double Lat, double Lon, trv::TColor32 Color)
{
    auto place = std::make_unique<TPlace>(nullptr);
    place->SetName(Name);
    place->SetLatitude(Lat);
    place->SetLongitude(Lon);
    place->SetColor(Color);
    return place;
}

// Owned keeps the places alive and Array holds plain pointers to them in the same order. Growing
// or moving Owned leaves the places themselves where they are, so the pointers stay valid for as
// long as this object lives. A model built from Array must not be used after it.
struct TPlaces
{
    std::vector<std::unique_ptr<TPlace>> Owned;
    TPlaceArray Array;
    void Add(const QString& Name, double Lat, double Lon, trv::TColor32 Color = 0xFF000000)
    {
        Owned.push_back(NewReportPlace(Name, Lat, Lon, Color));
        Array.push_back(Owned.back().get());
    }
};

// The order matters: the tests expect series p of a chart to belong to place p. Three places have
// colours of their own, and the other two take the default opaque black.
TPlaces SamplePlaces()
{
    TPlaces places;
    places.Add(QStringLiteral("Auckland"), -36.85, 174.76, 0xFFFF0000);
    places.Add(QStringLiteral("Christchurch"), -43.53, 172.64, 0xFF00FF00);
    places.Add(QStringLiteral("Wellington"), -41.29, 174.78, 0xFF0000FF);
    places.Add(QStringLiteral("Lake Tekapo"), -44.0, 170.48);
    places.Add(QStringLiteral("Null Island"), 0, 0); // outside every map
    return places;
}

// Store is declared before Source, so it exists when the constructor body passes its address to
// Open and is destroyed after the source that was given it.
struct TOpenSource
{
    std::unique_ptr<sk::TBasePkgLocalStore> Store = skvtest::MakeStore(QStringLiteral("report"));
    TPackageSource Source;
    TOpenSource() { Source.Open(skvtest::SamplePackage(QStringLiteral("E2.201311")), Store.get()); }
};

} // namespace

// Every value of every chart is the package's value at the place, for every
// variable and month of the forecast and of the climatology.
TEST(ReportModel, ChartsHoldThePackagesValuesAtThePlaces)
{
    TOpenSource open;
    // The comparison below needs both packages, so the test ends here when opening the forecast
    // did not bring the climatology with it.
    ASSERT_NE(open.Source.Historical(), nullptr);
    const TPlaces places = SamplePlaces();
    TReportModel model(places.Array, &skvtest::SampleTypes());
    model.BuildReport(&open.Source);

    const QString forecastPath = skvtest::SamplePackage(QStringLiteral("E2.201311"));
    const QString climatologyPath = skvtest::ClimatologyPackage();
    EXPECT_EQ(model.Vars(), QStringList({"precip", "t2m", "tmax"}));
    int dataValues = 0;
    for (const QString& var : model.Vars()) {
        const TReportModelData* data = model.Data(var);
        ASSERT_NE(data, nullptr) << var.toStdString();
        const sk::TSkVarType* type = skvtest::SampleTypes().GetVarType(var);
        // The climatology may keep the variable under another ID than the forecast does, so its
        // type is looked up from the forecast type, and that ID is used to find the expected
        // values.
        const sk::TSkVarType* historicalType = skvtest::SampleTypes().GetHistoricalVarType(type->ID());
        const trv::TIntegerArray months = open.Source.Forecast()->GetMonths(var);
        EXPECT_EQ(data->NumMonths(), int(months.size()));
        QStringList labels;
        // Month numbers run from 1 and the list from 0, so month 12 takes index 11, "Dec". Both
        // charts of a variable are expected to carry these forecast months, in this order.
        for (int m : months)
            labels << QStringList(
                {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})[m - 1];

        // Pairs a chart with the package its numbers must come from, so that one loop can check
        // forecast and climatology alike.
        struct Source
        {
            const TChartData* Chart;
            QString Path;
            // The ID of the variable inside the package at Path, which for the climatology can
            // differ from the ID the report lists.
            QString PackageVar;
            QString Title;
        };
        const Source sources[] = {
            {data->ForecastData(), forecastPath, var,
             type->ForecastName() + QStringLiteral(" (") + type->ForecastUnits() + QStringLiteral(")")},
            {data->HistoricalData(), climatologyPath, historicalType->ID(),
             QStringLiteral("Historical ") + historicalType->HistoricalName() + QStringLiteral(" (") +
                 historicalType->HistoricalUnits() + QStringLiteral(")")},
        };
        for (const Source& s : sources) {
            SCOPED_TRACE((var + QLatin1Char(' ') + s.Title).toStdString());
            ASSERT_NE(s.Chart, nullptr);
            EXPECT_EQ(s.Chart->Title, s.Title);
            EXPECT_EQ(s.Chart->XAxis.Labels, labels);
            // A place off the map still gets a series, which keeps the indexes of series and
            // places equal. The sizes must match before the loop indexes both.
            ASSERT_EQ(s.Chart->Series.size(), places.Array.size());
            // Start values beyond real data, so the first value replaces both. If low is still
            // 1e30 after the loop, no place had data and there is no range to check.
            float low = 1e30f, high = -1e30f;
            for (size_t p = 0; p < places.Array.size(); ++p) {
                const TPlace* place = places.Array[p];
                const auto* series = dynamic_cast<const TLineChartSeries*>(s.Chart->Series[p].get());
                ASSERT_NE(series, nullptr);
                EXPECT_EQ(series->Title, place->Name());
                EXPECT_EQ(series->Color, place->Color());
                // Outside the map the series stays in the chart but is hidden and empty. Skipping
                // the rest also keeps ManifestValueAt from failing on a place its image does not
                // cover.
                if (place->Name() == QLatin1String("Null Island")) {
                    EXPECT_FALSE(series->IsVisible);
                    EXPECT_TRUE(series->Data.empty());
                    continue;
                }
                EXPECT_TRUE(series->IsVisible);
                ASSERT_EQ(series->Data.size(), months.size());
                for (size_t k = 0; k < months.size(); ++k) {
                    // Point k belongs to months[k]. The comparison is exact, with no tolerance, so
                    // the chart's value and the one worked out here have to agree to the last bit.
                    const float want = ManifestValueAt(s.Path, s.PackageVar, months[k], place->Latitude(),
                                                       place->Longitude());
                    EXPECT_EQ(series->Data[k].Value, want)
                        << place->Name().toStdString() << " month " << months[k];
                    // No-data points stay in the series but must not reach the range: a single
                    // -9999 would pull the axis minimum down to -10000.
                    if (!sk::IsNODATA(want)) {
                        low = std::min(low, want);
                        high = std::max(high, want);
                        ++dataValues;
                    }
                }
            }
            ASSERT_LT(low, 1e30f) << "no place has data";
            // The axis leaves at least one whole unit free on either side: a low of 12.0 gives 11,
            // and a low of 12.9 gives 11 as well.
            EXPECT_EQ(s.Chart->YAxis.MinValue, std::floor(low) - 1);
            EXPECT_EQ(s.Chart->YAxis.MaxValue, std::ceil(high) + 1);
            EXPECT_EQ(s.Chart->YAxis.NumBars, 5);
        }
    }
    // Guards against a run that compares almost nothing but no-data points and passes for that
    // reason.
    EXPECT_GT(dataValues, 100);

    // The shared month count moves every chart's X divisions.
    model.SharedData().SetShowingNumMonths(3);
    // The count is set once, after the charts were built, and has to show in both charts of each
    // variable without another build.
    for (const QString& var : model.Vars()) {
        EXPECT_EQ(model.Data(var)->ForecastData()->XAxis.NumBars, 3);
        EXPECT_EQ(model.Data(var)->HistoricalData()->XAxis.NumBars, 3);
    }
}

// A package written here over a map east of 180 degrees: constant fields,
// and a month whose only value lies far from the place.
TEST(ReportModel, WrapsWesternLongitudesAndKeepsNoDataOutOfTheRange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.skpkg"));
    const std::vector<double> lats = {-10, -5, 0, 5, 10};
    const std::vector<double> lons = {180, 185, 190, 195, 200, 205, 210};
    // Makes a full grid of one value: 5 latitudes by 7 longitudes, 35 numbers in hundredths.
    const auto field = [&](int32_t v) { return std::vector<int32_t>(lats.size() * lons.size(), v); };
    std::vector<int32_t> corner = field(-9999);
    // The last number belongs to the last latitude and longitude, 10 and 210. The tested place
    // lies at -1 and 190, too far away for this value to reach it.
    corner.back() = 2000; // one corner of the grid
    sktest::WriteZip(file,
                     {{QStringLiteral("Info.xml"),
                       "<skpkg code=\"NZ\" name=\"Wide\" id=\"E1.201311\" level=\"1\" pubdate=\"20131101\">"
                       "<var>t2m</var></skpkg>"},
                      {QStringLiteral("t2m/lats.dat"), sktest::DoubleBytes(lats)},
                      {QStringLiteral("t2m/lons.dat"), sktest::DoubleBytes(lons)},
                      {QStringLiteral("t2m/01.dat"), sktest::IntBytes(field(1230))},
                      {QStringLiteral("t2m/02.dat"), sktest::IntBytes(corner)},
                      {QStringLiteral("t2m/03.dat"), sktest::IntBytes(field(2780))}});
    TPackageSource source;
    // Without a store there is nowhere to find a climatology, which is why the historical chart is
    // expected to be null below.
    source.Open(file, nullptr);
    TPlaces places;
    // The longitude -170 is the grid's 190 after adding 360. Without the wrap the place would fall
    // outside 180 to 210 and its series would be hidden.
    places.Add(QStringLiteral("Date line"), -1, -170);
    // Latitude -80 is outside the grid's -10 to 10, so this second series must be hidden.
    places.Add(QStringLiteral("Far south"), -80, 10);
    TReportModel model(places.Array, &skvtest::SampleTypes());
    model.BuildReport(&source);

    ASSERT_NE(model.Data(QStringLiteral("t2m")), nullptr);
    const TChartData* chart = model.Data(QStringLiteral("t2m"))->ForecastData();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(model.Data(QStringLiteral("t2m"))->HistoricalData(), nullptr);
    const auto* wrapped = dynamic_cast<const TLineChartSeries*>(chart->Series[0].get());
    // The month without data keeps its point, so the series has three points and the third is
    // still the third month.
    ASSERT_EQ(wrapped->Data.size(), 3u);
    EXPECT_TRUE(wrapped->IsVisible);
    EXPECT_FLOAT_EQ(wrapped->Data[0].Value, 12.3f);
    EXPECT_TRUE(sk::IsNODATA(wrapped->Data[1].Value)) << wrapped->Data[1].Value;
    EXPECT_FLOAT_EQ(wrapped->Data[2].Value, 27.8f);
    EXPECT_FALSE(chart->Series[1]->IsVisible);
    // The lowest value 12.3 gives floor 12 minus 1, and the highest 27.8 gives ceiling 28 plus 1.
    // The no-data month between them leaves no trace in either limit.
    EXPECT_EQ(chart->YAxis.MinValue, 11);
    EXPECT_EQ(chart->YAxis.MaxValue, 29);
    // The grid files are numbered from the month after the package's own: for November 2013,
    // 01.dat is December, 02.dat January and 03.dat February.
    EXPECT_EQ(chart->XAxis.Labels, QStringList({"Dec", "Jan", "Feb"}));
}

// Calls BuildData directly, without a report around it. Each row of the table breaks a single
// precondition, so the message shows which check refused. A variable that the package lacks is no
// error and returns null.
TEST(ReportModel, BuildingOneChartRefusesWhatItCannotBuild)
{
    TOpenSource open;
    TPlaces places;
    TSharedReportData shared;
    // The data object is given the address of shared, which is declared before it and so is
    // destroyed after it.
    TReportModelData data(&shared, places.Array, {}, skvtest::SampleTypes());
    struct Case
    {
        QString Var;
        trv::TIntegerArray Months;
        sk::TSkyrandelPackage* Package;
        const char* Message;
    };
    const Case cases[] = {
        {"t2m", {}, open.Source.Forecast(), "Months"},
        {"t2m", {1}, nullptr, "Package"},
        {"", {1}, open.Source.Forecast(), "CVar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trvtest::MessageOf([&] { data.BuildData(c.Var, c.Months, c.Package, bdForecast); }),
                  QLatin1String(c.Message));
    // A package without the variable gives no chart, also for a variable
    // that no type lists.
    EXPECT_EQ(data.BuildData(QStringLiteral("tmax"), {1}, open.Source.Historical(), bdForecast), nullptr);
    EXPECT_EQ(data.BuildData(QStringLiteral("no such variable"), {1}, open.Source.Forecast(), bdForecast),
              nullptr);
}

// A variable that no variable type lists is charted under its own name,
// without units, with the values of its grids; the report of the variables
// beside it is built as ever.
TEST(ReportModel, AVariableWithoutATypeIsChartedUnderItsName)
{
    const QString file = trvtest::UserHome() + QStringLiteral("/report-unknown-variable.skpkg");
    skvtest::WriteUnknownVariablePackage(file);
    TPackageSource source;
    source.Open(file, nullptr);
    TPlaces places;
    places.Add(QStringLiteral("Taupo"), -38.69, 176.07, 0xFFFF0000);
    TReportModel model(places.Array, &skvtest::SampleTypes());
    model.BuildReport(&source);
    ASSERT_EQ(model.Vars(), QStringList({"precip", "sst"}));
    const TReportModelData* data = model.Data(QStringLiteral("sst"));
    ASSERT_NE(data, nullptr);
    const TChartData* chart = data->ForecastData();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Title, QStringLiteral("sst"));
    EXPECT_EQ(chart->XAxis.Labels, QStringList({"Dec", "Jan", "Feb", "Mar", "Apr", "May"}));
    EXPECT_EQ(data->HistoricalData(), nullptr) << "no climatology is open";
    ASSERT_EQ(chart->Series.size(), 1u);
    const auto* series = dynamic_cast<const TLineChartSeries*>(chart->Series[0].get());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->Data.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // The expected value is read from the map image the source provides for the same step. The
        // index is the position in the forecast, so 0 is December, and not a month number.
        const auto image = source.GetImageProvider(ssForecast)->GetImage(QStringLiteral("sst"), i);
        float value = 0;
        ASSERT_TRUE(gpn::ImageValueAt(*image, 176.07, -38.69, value));
        EXPECT_FLOAT_EQ(series->Data[size_t(i)].Value, value) << i;
    }
    EXPECT_NE(model.Data(QStringLiteral("precip"))->ForecastData(), nullptr);
}

// ---------------------------------------------------------------------------
// Builds on the worker thread

TEST(ReportBuild, CompletesOnTheMainThreadWithTheSameCharts)
{
    TOpenSource open;
    const TPlaces places = SamplePlaces();
    // Built in a direct call on this thread, as the reference for the worker's result.
    TReportModel direct(places.Array, &skvtest::SampleTypes());
    direct.BuildReport(&open.Source);

    // The build takes shared ownership, so the model cannot disappear while the worker fills it.
    auto model = std::make_shared<TReportModel>(places.Array, &skvtest::SampleTypes());
    TReportModel* completed = nullptr;
    bool onMainThread = false;
    QString error;
    const auto build = TReportModel::BuildReportAsync(
        model, &open.Source,
        [&](TReportModel* m) {
            completed = m;
            onMainThread = trv::IsMainThread();
        },
        [&](TReportModel*, const QString& e) { error = e; });
    // The completion callback is handed to this thread, so the loop has to process events while it
    // waits. A plain wait would never see it.
    ASSERT_TRUE(trvtest::PumpUntil([&] { return completed != nullptr; })) << error.toStdString();
    EXPECT_EQ(completed, model.get());
    EXPECT_TRUE(onMainThread);
    // The callback can run before the worker has ended. Waiting here keeps the source and the
    // captured locals alive until it has.
    EXPECT_TRUE(build->WaitFinished(10000));
    EXPECT_EQ(model->Vars(), direct.Vars());
    // The inner loop runs over two member-function pointers, so the same comparison is made for
    // the forecast and then the historical chart.
    for (const QString& var : direct.Vars())
        for (size_t p = 0; p < places.Array.size(); ++p)
            for (auto chart : {&TReportModelData::ForecastData, &TReportModelData::HistoricalData}) {
                const auto* want =
                    dynamic_cast<const TLineChartSeries*>((direct.Data(var)->*chart)()->Series[p].get());
                const auto* got =
                    dynamic_cast<const TLineChartSeries*>((model->Data(var)->*chart)()->Series[p].get());
                // The sizes must agree before the points are indexed. For the place outside the
                // map both are 0 and no point is compared.
                ASSERT_EQ(got->Data.size(), want->Data.size());
                for (size_t k = 0; k < want->Data.size(); ++k)
                    EXPECT_EQ(got->Data[k].Value, want->Data[k].Value);
            }
}

TEST(ReportBuild, AnErrorReachesTheMainThread)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("broken.skpkg"));
    // The worker opens the file itself: it meets the broken grid the open
    // did not see.
    skvtest::WriteBrokenPackage(file, false);
    TPackageSource source;
    source.Open(file, nullptr);
    // Replaces the file under the same name only after the source has opened it. Written earlier,
    // the broken grid could already be met by Open on this thread.
    skvtest::WriteBrokenPackage(file);
    TPlaces places;
    places.Add(QStringLiteral("A"), 0, 45);
    auto model = std::make_shared<TReportModel>(places.Array, &skvtest::SampleTypes());
    QString error;
    bool completed = false;
    bool onMainThread = false;
    const auto build = TReportModel::BuildReportAsync(
        model, &source, [&](TReportModel*) { completed = true; },
        [&](TReportModel* m, const QString& e) {
            EXPECT_EQ(m, model.get());
            error = e;
            onMainThread = trv::IsMainThread();
        });
    // The text itself is the signal that the callback ran, so an error with empty words would
    // count here as no error and the wait would fail.
    ASSERT_TRUE(trvtest::PumpUntil([&] { return !error.isEmpty(); }));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(build->WaitFinished(10000));
}

// Closing the window mid-build: the window asks the build to stop and lets
// go of the model without waiting; nothing is delivered afterwards, and the
// model goes once the worker has ended.
TEST(ReportBuild, StoppedMidBuildDeliversNothingAndFreesTheModelAfterTheWorker)
{
    TOpenSource open;
    const TPlaces places = SamplePlaces();
    struct TCase
    {
        const char* What;
        bool ResultWaiting; // the main thread closes once the worker waits for it
    };
    // At once (wherever the worker is) and late (its result waits for the main
    // thread, which has not processed events meanwhile).
    for (const TCase c : {TCase{"at once", false}, TCase{"with the result waiting", true}}) {
        SCOPED_TRACE(c.What);
        // The late case waits for exactly one waiting hand-over, so one left from an earlier build
        // must be gone first, or it would be taken for this build's result.
        ASSERT_TRUE(trvtest::PumpUntil([] { return trv::MainThreadHandOversWaiting() == 0; }));
        auto model = std::make_shared<TReportModel>(places.Array, &skvtest::SampleTypes());
        // Watches the model without keeping it alive, to show when the last owner lets go.
        const std::weak_ptr<TReportModel> watch = model;
        int callbacks = 0;
        const auto build = TReportModel::BuildReportAsync(
            model, &open.Source, [&](TReportModel*) { ++callbacks; },
            [&](TReportModel*, const QString&) { ++callbacks; });
        if (c.ResultWaiting)
            ASSERT_TRUE(trvtest::WaitUntil([] { return trv::MainThreadHandOversWaiting() == 1; }));
        build->Stop();
        // Drops the test's own share. Until the worker ends, the build may still hold the model,
        // so this does not have to destroy it.
        model.reset();
        // The worker still waits for this thread: the window did not wait for it.
        if (c.ResultWaiting)
            EXPECT_FALSE(build->Finished());
        // This thread processes no events while it waits, so the worker has to end through the
        // stop alone, even when its result was already waiting to be taken.
        EXPECT_TRUE(build->WaitFinished(10000));
        EXPECT_TRUE(watch.expired());
        // Runs whatever is still posted before the count is checked. Without it, a callback left
        // in the queue would go unnoticed.
        trvtest::DeliverPostedEvents();
        EXPECT_EQ(callbacks, 0);
    }
}

// The window closes while the worker reads its own copy of a package: the
// reading ends at its next step, nothing more is read and nothing delivered.
TEST(ReportBuild, StoppedWhileReadingAPackageReadsNoFurther)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("forecast.skpkg"));
    // Works on a copy, because the file is overwritten below and the shared sample must stay as it
    // is.
    ASSERT_TRUE(QFile::copy(skvtest::SamplePackage(QStringLiteral("E2.201311")), file));
    const auto store = skvtest::MakeStore(QStringLiteral("report"));
    TPackageSource source;
    source.Open(file, store.get());
    // The worker opens the file itself: it meets a long description.
    trvtest::WriteZip(file, {{QStringLiteral("Info.xml"),
                              "<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">" +
                                  QByteArray("<c/>").repeated(100000) + "<var>precip</var></skpkg>"}});
    const TPlaces places = SamplePlaces();
    auto model = std::make_shared<TReportModel>(places.Array, &skvtest::SampleTypes());
    // Counted by the worker and read by this thread, hence atomic, as is the flag that lets the
    // worker go on.
    std::atomic<int> heard{0};
    std::atomic<bool> closed{false};
    // Held at the first step of the reading until the window has closed.
    model->SetOnPackageProgress([&](int64_t, int64_t) {
        if (heard++ == 0)
            trvtest::WaitUntil([&] { return closed.load(); });
    });
    int callbacks = 0;
    const auto build = TReportModel::BuildReportAsync(
        model, &source, [&](TReportModel*) { ++callbacks; },
        [&](TReportModel*, const QString&) { ++callbacks; });
    // The progress handler was set on the model, and the worker still needs it after this share is
    // gone. The build's own share keeps it there.
    model.reset();
    // Stopping before the reading has begun would prove nothing about ending it midway, so the
    // first step must have been heard.
    ASSERT_TRUE(trvtest::WaitUntil([&] { return heard > 0; }));
    // Stop has to come before the flag. The other way round, the released worker could take
    // another step before it learns of the stop, and heard would reach 2.
    build->Stop();
    closed = true;
    ASSERT_TRUE(build->WaitFinished(int(trvtest::HangLimit.count())));
    EXPECT_EQ(heard, 1) << "the worker read on after the report closed";
    trvtest::DeliverPostedEvents();
    EXPECT_EQ(callbacks, 0);
}

TEST(ReportBuild, RefusesASourceWhosePackageHasNoFile)
{
    TPackageSource source;
    // The source gets its forecast as an opened package object and not through Open, so it has no
    // file name for a worker to open again.
    source.SetForecast(
        sk::TSkyrandelPackage::OpenPackage(skvtest::SamplePackage(QStringLiteral("E1.201311"))));
    auto model = std::make_shared<TReportModel>(TPlaceArray(), &skvtest::SampleTypes());
    // The refusal is raised by the call itself, on the calling thread, so neither callback is
    // needed and both can be null.
    EXPECT_TRUE(trvtest::MessageOf([&] {
                    TReportModel::BuildReportAsync(model, &source, nullptr, nullptr);
                }).startsWith(QStringLiteral("A report is built from package files")));
}
