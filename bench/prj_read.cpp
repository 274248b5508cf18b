// The reading of a ".prj" (trv::DescribePrjSystem), through the program's
// helper (trvPrjHelper.h: a process started for each reading), over the
// costliest texts its bounds let through (trvPrjText.h: size, nesting
// depth, number of values, members, systems, parts, parameters), beside the
// largest real one (NZTM with NZVD2016 heights in pretty-printed PROJJSON),
// sound NZTM texts (WKT2 and an authority code), and the texts refused that
// the library once read (PROJ strings hidden in WKT and PROJJSON, the
// costliest texts within the former bounds: trvtest::CostlyPrjTexts). Each
// text is read once in each of several fresh processes (this program with
// "--one=NAME"), after a first reading here that brings the helper and the
// library's files into the page cache: the wall time of the reading, the
// helper's start included, the processor time (user and system) of this
// process and the helper together, and the helper's peak resident memory.
// The table gives the least, the median and the most of the runs, and what
// the reading made of the text; the program exits 1, after the Google
// Benchmark runs of the same texts, when a sound NZTM text takes more than
// 0.1 s of wall time (median) or a text more than 0.2 s of processor time
// (0.1 s of reading, the rest the helper's start).

#include "TestPrjFixtures.h"
#include "trvPrjText.h"
#include "trvShapePrjUtils.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

struct TText
{
    const char* Name;
    QString Text;
};

bool Accepted(const QString& Text)
{
    return trv::ScreenPrjText(Text).Form != trv::ptfRefused;
}

// Head, then Unit as often as the bounds let through, then Tail. The bounds
// only grow stricter with more units: the most is found by halving.
QString Filled(const QString& Head, const QString& Unit, const QString& Tail)
{
    int least = 0, most = int(trv::MaxPrjTextBytes / std::max<qsizetype>(1, Unit.size())) + 1;
    while (least + 1 < most) {
        const int units = (least + most) / 2;
        if (Accepted(Head + Unit.repeated(units) + Tail))
            least = units;
        else
            most = units;
    }
    return Head + Unit.repeated(least) + Tail;
}

// The bound system nested as deep as the bounds let through, its innermost
// datum's name then lengthened to fill the size.
QString DeepestBoundCrs()
{
    int levels = 1;
    while (Accepted(trvtest::NestedBoundCrsJson(levels + 1)))
        ++levels;
    const QString text = trvtest::NestedBoundCrsJson(levels);
    const QString name = QStringLiteral("\"name\":\"x\"");
    const qsizetype at = text.indexOf(name) + name.size() - 1;
    return Filled(text.left(at), QStringLiteral("x"), text.mid(at));
}

const std::vector<TText>& Texts()
{
    static const std::vector<TText> texts = [] {
        const QString geogcs =
            QStringLiteral("GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                           "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]");
        const QString json =
            trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("projjson")).trimmed();
        const QString member = QStringLiteral("{\"name\":\"World Geodetic System 1984 (G730)\"},");
        const qsizetype members = json.indexOf(QStringLiteral("\"members\":[")) + 11;
        QString deepWkt = geogcs;
        for (int i = 0; i < trv::MaxPrjTextDepth - 2; ++i)
            deepWkt += QStringLiteral(",A[\"a\"");
        std::vector<TText> texts{
            {"real: NZTM + NZVD2016, PROJJSON",
             trvtest::PrjFixture(QStringLiteral("nztm_nzvd2016"), QStringLiteral("projjson"))},
            {"real: NZTM, WKT2 2019",
             trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt2_2019"))},
            {"code: EPSG:2193", QStringLiteral("EPSG:2193")},
            {"bound systems nested deepest", DeepestBoundCrs()},
            {"PROJJSON, ensemble of most members", Filled(json.left(members), member, json.mid(members))},
            {"WKT2, ensemble of most members",
             [] {
                 const QString wkt =
                     trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("wkt2_2019"));
                 const qsizetype at = wkt.indexOf(QStringLiteral("MEMBER["));
                 return Filled(wkt.left(at), QStringLiteral("MEMBER[\"World Geodetic System 1984 (G730)\"],"),
                               wkt.mid(at));
             }()},
            {"WKT2, compound of most heights",
             Filled(QStringLiteral("COMPOUNDCRS[\"x\",") +
                        trvtest::PrjFixture(QStringLiteral("nzgd2000"), QStringLiteral("wkt2_2019")),
                    QStringLiteral(",VERTCRS[\"NZVD2016 height\",VDATUM[\"New Zealand Vertical Datum 2016\"],"
                                   "CS[vertical,1],AXIS[\"h\",up,LENGTHUNIT[\"metre\",1]]]"),
                    QStringLiteral("]"))},
            {"PROJJSON, compound of most heights",
             [] {
                 const QString height = QStringLiteral(
                     "{\"type\":\"VerticalCRS\",\"name\":\"NZVD2016 height\",\"datum\":{\"type\":"
                     "\"VerticalReferenceFrame\",\"name\":\"New Zealand Vertical Datum 2016\"},"
                     "\"coordinate_system\":{\"subtype\":\"vertical\",\"axis\":[{\"name\":\"h\","
                     "\"abbreviation\":\"H\",\"direction\":\"up\",\"unit\":\"metre\"}]}}");
                 return Filled(
                     QStringLiteral("{\"type\":\"CompoundCRS\",\"name\":\"x\",\"components\":[") +
                         trvtest::PrjFixture(QStringLiteral("nzgd2000"), QStringLiteral("projjson")),
                     QLatin1Char(',') + height, QStringLiteral("]}"));
             }()},
            {"WKT1, most authorities",
             Filled(geogcs, QStringLiteral(",AUTHORITY[\"EPSG\",\"4326\"]"), QStringLiteral("]"))},
            {"WKT1, most axes", Filled(geogcs, QStringLiteral(",AXIS[\"Lat\",NORTH]"), QStringLiteral("]"))},
            {"WKT1, deepest, longest name",
             Filled(deepWkt + QStringLiteral(",A[\""), QStringLiteral("x"),
                    QStringLiteral("\"") + QString(trv::MaxPrjTextDepth, QLatin1Char(']')))},
            {"PROJ string, refused", QStringLiteral("+proj=longlat +type=crs") +
                                         QStringLiteral(" +a=1").repeated(int(trv::MaxPrjTextBytes / 6))},
            {"WKT2, NZTM with the longest name",
             [] {
                 const QString nztm =
                     trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt2_2019"));
                 const qsizetype at = nztm.indexOf(QLatin1Char('"')) + 1;
                 return Filled(nztm.left(at), QStringLiteral("x"), nztm.mid(at));
             }()},
        };
        // The most systems the bounds let through, as ESRI names them: each
        // distinct datum name costs the library a search of its aliases.
        const QString esriNztm =
            trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt1_esri")).trimmed();
        const QStringList datums{QStringLiteral("D_NZGD_2000"), QStringLiteral("D_WGS_1984"),
                                 QStringLiteral("D_North_American_1983"), QStringLiteral("D_European_1950")};
        const auto esriGeographic = [](const QString& Datum) {
            return QStringLiteral(
                       "GEOGCS[\"GCS_%1\",DATUM[\"%2\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
                       "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]")
                .arg(Datum.mid(2), Datum);
        };
        const auto bound = [](const QString& Source, const QString& Target) {
            return QStringLiteral("BOUNDCRS[SOURCECRS[%1],TARGETCRS[%2],ABRIDGEDTRANSFORMATION[\"t\",METHOD["
                                  "\"Geocentric translations (geog2D domain)\",ID[\"EPSG\",9603]],PARAMETER["
                                  "\"X-axis translation\",1,ID[\"EPSG\",8605]]]]")
                .arg(Source, Target);
        };
        QString geographic = esriGeographic(datums[0]), projected = esriNztm;
        for (int i = 1; i < 4; ++i)
            geographic = bound(geographic, esriGeographic(datums[i]));
        for (int i = 1; i < 3; ++i)
            projected = bound(projected, QString(esriNztm).replace(datums[0], datums[i]));
        texts.push_back({"WKT1, compound of 3 ESRI NZTMs, distinct datums",
                         QStringLiteral("COMPD_CS[\"x\",%1,%2,%3]")
                             .arg(esriNztm, QString(esriNztm).replace(datums[0], datums[1]),
                                  QString(esriNztm).replace(datums[0], datums[2]))});
        texts.push_back({"WKT, bound systems of 4 ESRI geographic ones", geographic});
        texts.push_back({"WKT, bound systems of 3 ESRI NZTMs", projected});
        // Texts the library once read past the screening, each refused now:
        // PROJ strings naming files that are not there, and the costliest
        // texts within the former bounds.
        for (const trvtest::TNamedPrjText& text :
             trvtest::PrjTextsNamingFiles(QStringLiteral("/nonexistent")))
            texts.push_back({text.Name, text.Text});
        for (const trvtest::TNamedPrjText& text : trvtest::CostlyPrjTexts())
            texts.push_back({text.Name, text.Text});
        // A projected system naming a grid, on which the library crashes.
        const trvtest::TNamedPrjText stopping = trvtest::PrjTextsStoppingTheLibrary().front();
        texts.push_back({stopping.Name, stopping.Text});
        return texts;
    }();
    return texts;
}

QString Outcome(const trv::TPrjSystem& System)
{
    switch (System.Kind) {
    case trv::pskLatLon:
        return QStringLiteral("latitude and longitude");
    case trv::pskNZTM:
        return QStringLiteral("NZTM");
    case trv::pskOther:
        return QStringLiteral("other system");
    case trv::pskUnknown:
        return QStringLiteral("none");
    case trv::pskUnreadable:
        return QStringLiteral("refused: ") + System.Reason.left(60);
    }
    return {};
}

double Seconds(const timeval& User, const timeval& System)
{
    return double(User.tv_sec + System.tv_sec) + double(User.tv_usec + System.tv_usec) / 1e6;
}

// Processor time of this process and of its ended children (the helper).
double ProcessorSeconds()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return Seconds(self.ru_utime, self.ru_stime) + Seconds(children.ru_utime, children.ru_stime);
}

// The child: reads the text once and prints milliseconds of wall and of
// processor time, the helper's peak resident MB, and the outcome.
int ReadOne(const QString& Name)
{
    for (const TText& text : Texts()) {
        if (Name != QLatin1String(text.Name))
            continue;
        const auto start = std::chrono::steady_clock::now();
        const double processor = ProcessorSeconds();
        const trv::TPrjSystem system = trv::DescribePrjSystem(text.Text);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double seconds = ProcessorSeconds() - processor;
        rusage helper{};
        getrusage(RUSAGE_CHILDREN, &helper);
        std::printf("%.2f %.2f %.2f %s\n", wall * 1000, seconds * 1000, double(helper.ru_maxrss) / 1024.0,
                    qPrintable(Outcome(system)));
        return 0;
    }
    return 2;
}

struct TSpread
{
    double Least, Median, Most;
};

TSpread SpreadOf(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return {Values.front(), Values[Values.size() / 2], Values.back()};
}

bool IsSoundNztm(const char* Name)
{
    return std::strcmp(Name, "real: NZTM, WKT2 2019") == 0 || std::strcmp(Name, "code: EPSG:2193") == 0;
}

bool TextsWithinBounds(const char* Self)
{
    constexpr int Runs = 7;
    constexpr double MaxNztmWallMs = 100, MaxProcessorMs = 200;
    trv::DescribePrjSystem(QStringLiteral("EPSG:4326")); // the page cache
    std::printf("Each text read once through the helper in %d fresh processes (bounds: a sound NZTM text\n"
                "in %.0f ms of wall time, the median; any text in %.0f ms of processor time, helper's start\n"
                "included); least / median / most:\n",
                Runs, MaxNztmWallMs, MaxProcessorMs);
    std::printf("%-52s %6s %22s %22s %20s  %s\n", "text", "bytes", "wall ms", "processor ms", "helper MB",
                "what the reading made of it");
    bool within = true;
    for (const TText& text : Texts()) {
        std::vector<double> wall, processor, mb;
        QString outcome;
        for (int run = 0; run < Runs; ++run) {
            QProcess child;
            child.start(QString::fromLocal8Bit(Self), {QStringLiteral("--one=") + QLatin1String(text.Name)});
            child.waitForFinished(-1);
            const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
            const QStringList fields = out.split(QLatin1Char(' '));
            if (child.exitCode() != 0 || fields.size() < 4) {
                std::printf("%-52s failed: %s\n", text.Name, qPrintable(out));
                within = false;
                break;
            }
            wall.push_back(fields[0].toDouble());
            processor.push_back(fields[1].toDouble());
            mb.push_back(fields[2].toDouble());
            outcome = fields.mid(3).join(QLatin1Char(' '));
        }
        if (wall.size() != size_t(Runs))
            continue;
        const TSpread w = SpreadOf(wall), p = SpreadOf(processor), m = SpreadOf(mb);
        const bool over = (IsSoundNztm(text.Name) && w.Median > MaxNztmWallMs) || p.Most > MaxProcessorMs;
        within = within && !over;
        std::printf("%-52s %6lld %6.1f /%6.1f /%6.1f %6.1f /%6.1f /%6.1f %6.1f /%5.1f /%5.1f  %s%s\n",
                    text.Name, (long long)text.Text.toUtf8().size(), w.Least, w.Median, w.Most, p.Least,
                    p.Median, p.Most, m.Least, m.Median, m.Most, qPrintable(outcome),
                    over ? "  OVER THE BOUNDS" : "");
    }
    std::printf("\n");
    return within;
}

void BM_Read(benchmark::State& State, const TText* Text)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(trv::DescribePrjSystem(Text->Text));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], "--one=", 6) == 0) {
        QCoreApplication app(argc, argv);
        return ReadOne(QString::fromLocal8Bit(argv[1] + 6));
    }
    QCoreApplication app(argc, argv);
    const bool within = TextsWithinBounds(argv[0]);
    for (const TText& text : Texts())
        // The reading runs in the helper: its wall time counts.
        benchmark::RegisterBenchmark(text.Name, BM_Read, &text)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return within ? 0 : 1;
}
