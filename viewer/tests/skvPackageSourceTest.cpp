#include "skvPackageSource.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "TestXmlDocs.h"
#include "gpnColorCalcKinds.h"
#include "gpnInterpolateImageCreator.h"
#include "idlbIdrisiImages.h"
#include "skTestHelpers.h"
#include "skVarTypes.h"
#include "skvAppConfig.h"
#include "skvBasePkgLocalStore.h"
#include "skvImageUtils.h"
#include "skvLegendsDb.h"
#include "skvPackageImageProvider.h"
#include "skvPackageLegends.h"
#include "skvSkyrandelPackage.h"
#include "skvTestData.h"
#include "trvXml.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <zip.h>

using namespace skv;
using skvtest::ClimatologyPackage;
using skvtest::Floats;
using skvtest::MakeStore;
using skvtest::ManifestVar;
using skvtest::SamplePackage;
using skvtest::SampleTypes;

namespace {

// A month's grid as the manifest lists it: hundredths, -9999 for no data.
trv::TSingleArray GridValues(const QJsonArray& Values)
{
    trv::TSingleArray out;
    for (const QJsonValue& v : Values)
        out.push_back(v.toInt() == -9999 ? -9999.0f : float(v.toInt() / 100.0L));
    return out;
}

} // namespace

TEST(PackageSource, AForecastBringsTheClimatologyOfItsBaseData)
{
    const auto store = MakeStore(QStringLiteral("full"));
    TPackageSource source;
    EXPECT_TRUE(source.IsEmpty());
    source.Open(SamplePackage(QStringLiteral("E2.201311")), store.get());
    ASSERT_NE(source.Forecast(), nullptr);
    ASSERT_NE(source.Historical(), nullptr);
    ASSERT_NE(source.BasePkg(), nullptr);
    EXPECT_EQ(source.Forecast()->Info()->ForecastID.ToString(), QStringLiteral("E2.201311"));
    EXPECT_TRUE(source.Historical()->Info()->ForecastID.IsCLM);
    EXPECT_EQ(source.DefaultPackage(), source.Forecast());
    EXPECT_EQ(source.GetPackage(ssForecast), source.Forecast());
    EXPECT_EQ(source.GetPackage(ssHistorical), source.Historical());
    EXPECT_EQ(source.GetPackage(ssDataLayer), nullptr);
    EXPECT_EQ(source.CountryCode(), QStringLiteral("NZ"));
    EXPECT_EQ(source.GetVars(), QStringList({"precip", "t2m", "tmax"}));
    EXPECT_EQ(source.GetImageProvider(ssDataLayer), nullptr);

    EXPECT_EQ(
        trvtest::MessageOf([&] { source.Open(SamplePackage(QStringLiteral("E1.201311")), store.get()); }),
        QStringLiteral("PackageSource has already been loaded"));
    EXPECT_EQ(source.Forecast()->Info()->ForecastID.ToString(), QStringLiteral("E2.201311"));
}

// A store without the country's base data (cleared, or never downloaded)
// does not refuse the forecast: it opens without them, and says so.
TEST(PackageSource, WithoutClimatologyTheHistoricalProviderHasNothing)
{
    const QString emptyStoreDir = trvtest::UserHome() + QStringLiteral("/stores/empty");
    QDir(emptyStoreDir).removeRecursively();
    struct Case
    {
        const char* What;
        bool Store;
        bool WithBaseData;
        bool WithClimatology;
    };
    for (const Case& c :
         {Case{"no store", false, false, true}, Case{"base data without clm.skpkg", true, true, false},
          Case{"a store without the country's base data", true, false, false}}) {
        const auto store = !c.Store          ? nullptr
                           : !c.WithBaseData ? std::make_unique<sk::TBasePkgLocalStore>(emptyStoreDir)
                                             : MakeStore(QStringLiteral("noclm"), c.WithClimatology);
        TPackageSource source;
        source.Open(SamplePackage(QStringLiteral("E1.201311")), store.get());
        ASSERT_NE(source.Forecast(), nullptr) << c.What;
        EXPECT_EQ(source.Historical(), nullptr) << c.What;
        EXPECT_EQ(source.BasePkg() != nullptr, c.WithBaseData) << c.What;
        EXPECT_EQ(source.BaseDataMissing(), c.Store && !c.WithBaseData) << c.What;
        const IImageProviderPtr provider = source.GetImageProvider(ssHistorical);
        ASSERT_NE(provider, nullptr);
        for (const char* name : {"precip", "t2m", "tmax", ""})
            EXPECT_FALSE(provider->HasVar(QLatin1String(name))) << c.What << " " << name;
        EXPECT_TRUE(source.GetMonths(ssHistorical, QStringLiteral("precip"), SampleTypes()).empty());
    }
}

TEST(PackageSource, AClimatologyPackageOpenedDirectly)
{
    TPackageSource source;
    source.Open(ClimatologyPackage(), nullptr);
    EXPECT_EQ(source.Forecast(), nullptr);
    ASSERT_NE(source.Historical(), nullptr);
    EXPECT_EQ(source.DefaultPackage(), source.Historical());
    EXPECT_EQ(source.GetVars(), QStringList({"precip", "t2m"}));
    EXPECT_EQ(source.CountryCode(), QStringLiteral("NZ"));
    EXPECT_FALSE(source.GetImageProvider(ssForecast)->HasVar(QStringLiteral("precip")));
    EXPECT_TRUE(source.GetImageProvider(ssHistorical)->HasVar(QStringLiteral("precip")));
}

TEST(PackageSource, AFailedOpenLeavesTheSourceEmpty)
{
    const QString notAZip = trvtest::UserHome() + QStringLiteral("/not-a-package.skpkg");
    {
        QFile f(notAZip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a zip archive");
    }
    struct Case
    {
        QString File;
        const sk::TBasePkgLocalStore* Store;
        QString Message;
    };
    const std::vector<Case> cases{
        {trvtest::UserHome() + QStringLiteral("/missing.skpkg"), nullptr,
         QStringLiteral("File not found: ") + trvtest::UserHome() + QStringLiteral("/missing.skpkg")},
        {notAZip, nullptr, QString()},
    };
    for (const Case& c : cases) {
        TPackageSource source;
        const QString msg = trvtest::MessageOf([&] { source.Open(c.File, c.Store); });
        EXPECT_FALSE(msg.isEmpty()) << qPrintable(c.File);
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(msg, c.Message);
        }
        EXPECT_TRUE(source.IsEmpty()) << qPrintable(c.File);
        EXPECT_EQ(source.BasePkg(), nullptr) << qPrintable(c.File);
        // The source can still be opened after the failure.
        source.Open(ClimatologyPackage(), nullptr);
        EXPECT_FALSE(source.IsEmpty());
    }
}

// A package a panel could not draw is refused with a typed error that
// carries the package file and the member; the source stays empty.
TEST(PackageSource, ADamagedPackageIsRefusedWithItsFileAndMember)
{
    const auto store = MakeStore(QStringLiteral("refused"));
    const QString dir = trvtest::UserHome() + QStringLiteral("/refused");
    QDir().mkpath(dir);
    const struct
    {
        const char* What;
        QString Source;
        const char* Member;
        skvtest::TMemberDamage Damage;
    } cases[] = {
        {"a forecast grid that does not fit", SamplePackage(QStringLiteral("E2.201311")), "precip/05.dat",
         skvtest::mdTooFewCells},
        {"a forecast without its latitudes", SamplePackage(QStringLiteral("E2.201311")), "tmax/lats.dat",
         skvtest::mdRemoved},
        {"a climatology opened directly, with a CRC error", ClimatologyPackage(), "t2m/03.dat",
         skvtest::mdFlippedByte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString file = dir + QStringLiteral("/%1.skpkg").arg(QLatin1String(c.What));
        skvtest::WriteDamagedCopy(c.Source, file, QLatin1String(c.Member), c.Damage);
        TPackageSource source;
        try {
            source.Open(file, store.get());
            ADD_FAILURE() << "opened";
        } catch (const sk::EPackageMemberError& e) {
            EXPECT_EQ(e.PackageFile(), file);
            EXPECT_EQ(e.Member(), QLatin1String(c.Member));
        }
        EXPECT_TRUE(source.IsEmpty());
        EXPECT_EQ(source.BasePkg(), nullptr);
    }
}

// The store's climatology is not the user's file: damaged, it leaves the
// forecast open without normals and says why.
TEST(PackageSource, ADamagedClimatologyInTheStoreLeavesTheForecastWithoutNormals)
{
    const auto store = MakeStore(QStringLiteral("damaged-clm"));
    const QString clm = store->GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg");
    ASSERT_TRUE(QFile::exists(clm));
    skvtest::WriteDamagedCopy(ClimatologyPackage(), clm, QStringLiteral("t2m/03.dat"),
                              skvtest::mdFlippedByte);
    TPackageSource source;
    source.Open(SamplePackage(QStringLiteral("E2.201311")), store.get());
    ASSERT_NE(source.Forecast(), nullptr);
    ASSERT_NE(source.BasePkg(), nullptr);
    EXPECT_EQ(source.Historical(), nullptr);
    EXPECT_TRUE(source.HistoricalFileName().isEmpty());
    EXPECT_FALSE(source.HistoricalDamage().isEmpty());
    EXPECT_FALSE(source.GetImageProvider(ssHistorical)->HasVar(QStringLiteral("t2m")));
    EXPECT_NE(source.GetImageProvider(ssForecast)->GetImage(QStringLiteral("t2m"), 0), nullptr);

    // Whole again, the next open brings it and says nothing.
    QFile::remove(clm);
    ASSERT_TRUE(QFile::copy(ClimatologyPackage(), clm));
    TPackageSource again;
    again.Open(SamplePackage(QStringLiteral("E2.201311")), store.get());
    EXPECT_NE(again.Historical(), nullptr);
    EXPECT_TRUE(again.HistoricalDamage().isEmpty());
}

// The legends a package holds are read and parsed once, when the source
// opens (on the worker that opens it): a draw makes its calculator from
// them and reads nothing of the package. So for the forecast and for the
// climatology of the store; a legend asset that does not parse gives no
// legend (the panel takes its gradient), and a variable without an asset
// takes the resource folder's legend.
TEST(PackageSource, PackageLegendsAreReadOnceWhenTheSourceOpens)
{
    const auto store = MakeStore(QStringLiteral("legend-assets"));
    const QString clm = store->GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg");
    const QString dir = trvtest::UserHome() + QStringLiteral("/legend-assets");
    QDir().mkpath(dir);
    const QRgb magenta = qRgb(255, 0, 255), cyan = qRgb(0, 255, 255);
    skvtest::WritePackageWithAssets(ClimatologyPackage(), clm,
                                    {{QStringLiteral("precip.xml"), skvtest::OneClassLegend(cyan)}});
    const QString file = dir + QStringLiteral("/forecast.skpkg");
    skvtest::WritePackageWithAssets(SamplePackage(QStringLiteral("E2.201311")), file,
                                    {{QStringLiteral("precip.xml"), skvtest::OneClassLegend(magenta)},
                                     {QStringLiteral("t2m.xml"), QByteArray("not a legend")}});
    TPackageSource source;
    source.Open(file, store.get());
    ASSERT_NE(source.Forecast(), nullptr);
    ASSERT_NE(source.Historical(), nullptr);
    QStringList reads;
    for (sk::TSkyrandelPackage* package : {source.Forecast(), source.Historical()})
        package->SetOnMemberRead([&reads](const QString& Member) { reads << Member; });

    const TLegendsDb legends(TAppConfig::GetResourceFileName(QStringLiteral("legends")));
    const struct
    {
        TForecastPackageType Source;
        const char* Var;
        bool Legend;
        QRgb At10; // the colour of the value 10
    } cases[] = {
        {ssForecast, "precip", true, magenta},
        {ssHistorical, "precip", true, cyan},
        // The asset does not parse: the resource folder's legend, as for a
        // package without one.
        {ssForecast, "t2m", true, qRgb(0x8C, 0xC8, 0xF0)},
        {ssHistorical, "t2m", true, qRgb(0x8C, 0xC8, 0xF0)}, // the resource folder's legend
    };
    for (int draw = 0; draw < 3; ++draw)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Var << " " << int(c.Source) << " draw " << draw);
            const sk::TSkVarType* type = c.Source == ssHistorical
                                             ? SampleTypes().GetHistoricalVarType(QLatin1String(c.Var))
                                             : SampleTypes().GetVarType(QLatin1String(c.Var));
            ASSERT_NE(type, nullptr);
            const gpn::IBaseColorCalculatorPtr calc = legends.CreateColorCalc(type, c.Source, &source);
            ASSERT_EQ(calc != nullptr, c.Legend);
            if (!calc)
                continue;
            EXPECT_EQ(calc->GetColor(10.0f), c.At10);
            // Each draw has a calculator of its own.
            EXPECT_NE(legends.CreateColorCalc(type, c.Source, &source), calc);
        }
    EXPECT_TRUE(reads.isEmpty()) << "read at a draw: " << reads.join(QStringLiteral(", ")).toStdString();
    const std::vector<TRefusedLegend>& refused = source.GetLegends(ssForecast)->Refused();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Var, QStringLiteral("t2m"));
    EXPECT_TRUE(refused[0].Reason.startsWith(QStringLiteral("assets/t2m.xml: ")))
        << refused[0].Reason.toStdString();
    EXPECT_TRUE(source.GetLegends(ssHistorical)->Refused().empty());
}

namespace {

// A legend of the gradient's stops over 0..50.
QByteArray GradientLegend(const QString& Stops)
{
    return QStringLiteral("<colorCalc colorCalcType=\"GradientColorCalculator\"><defaultColor>#00000000"
                          "</defaultColor><gradient>%1</gradient><minVal>0</minVal><maxVal>50</maxVal>"
                          "</colorCalc>")
        .arg(Stops)
        .toUtf8();
}

// A gradient of Count stops alternating black and white over 0 to 1.
QByteArray GradientOfStops(int Count)
{
    QStringList stops;
    for (int i = 0; i < Count; ++i)
        stops << QString::asprintf("(%.6f:%s)", double(i) / (Count - 1), i % 2 ? "#FFFFFFFF" : "#000000FF");
    return GradientLegend(stops.join(QLatin1Char(',')));
}

// Count classes of equal width over 0 to 50.
QByteArray LegendOfClasses(int Count)
{
    QStringList classes;
    for (int i = 0; i < Count; ++i)
        classes << QString::asprintf("(\"\":%.4f:%.4f:#%02X%02X%02XFF)", 50.0 * i / Count,
                                     50.0 * (i + 1) / Count, i % 256, (i / 256) % 256, 200);
    return QStringLiteral("<colorCalc colorCalcType=\"ColorClassCalculator\"><outOfRangePolicy>0"
                          "</outOfRangePolicy><colorClasses>%1</colorClasses></colorCalc>")
        .arg(classes.join(QLatin1Char(',')))
        .toUtf8();
}

} // namespace

// A legend asset that cannot be used (too large, damaged, of no known kind,
// unable to colour) is left out at open with its reason, in the forecast
// and in the store's climatology alike, and the panel takes the program's
// own legend, as for a package without one: never a legend every draw of
// which fails.
// The bound on a legend's entries refuses only what is over it.
TEST(PackageSource, PackageLegendsOfTheMostEntriesALegendMayHaveAreUsed)
{
    const auto store = MakeStore(QStringLiteral("largest-legends"));
    const QString dir = trvtest::UserHome() + QStringLiteral("/largest-legends");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/forecast.skpkg");
    const int most = int(TLegendsDb::MaxLegendEntries);
    skvtest::WritePackageWithAssets(SamplePackage(QStringLiteral("E2.201311")), file,
                                    {{QStringLiteral("precip.xml"), GradientOfStops(most)},
                                     {QStringLiteral("t2m.xml"), LegendOfClasses(most)}});
    TPackageSource source;
    source.Open(file, store.get());
    const TPackageLegends* legends = source.GetLegends(ssForecast);
    ASSERT_NE(legends, nullptr);
    EXPECT_TRUE(legends->Refused().empty()) << legends->Refused()[0].Reason.toStdString();
    EXPECT_TRUE(legends->Has(QStringLiteral("precip")));
    EXPECT_TRUE(legends->Has(QStringLiteral("t2m")));
}

// A package may list as many variables as the description allows, each
// with a legend of the most classes a legend may have: every one is read.
TEST(PackageSource, PackageLegendsOfTheMostVariablesAreAllUsed)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/many-legends");
    QDir().mkpath(dir);
    const QString plain = dir + QStringLiteral("/plain.skpkg"),
                  file = dir + QStringLiteral("/forecast.skpkg");
    const int vars = sk::TSkyrandelPackage::DefaultMaxVars;
    skvtest::WriteManyVariablePackage(plain, vars);
    const QByteArray legend = LegendOfClasses(int(TLegendsDb::MaxLegendEntries));
    std::vector<trvtest::ZipMember> assets;
    for (int i = 1; i <= vars; ++i)
        assets.push_back({QString::asprintf("v%03d.xml", i), legend});
    skvtest::WritePackageWithAssets(plain, file, assets);
    TPackageSource source;
    source.Open(file, nullptr);
    ASSERT_EQ(source.GetVars().size(), vars);
    const TPackageLegends* legends = source.GetLegends(ssForecast);
    ASSERT_NE(legends, nullptr);
    EXPECT_TRUE(legends->Refused().empty())
        << legends->Refused().size() << " refused, the first: " << legends->Refused()[0].Reason.toStdString();
    QStringList without;
    for (const QString& var : source.GetVars())
        if (!legends->Has(var))
            without << var;
    EXPECT_TRUE(without.isEmpty()) << without.join(QLatin1Char(' ')).toStdString();
}

namespace {

// The label of entry Index: its number, then characters of Alphabet (code
// points) up to Length characters in all.
QString EntryLabel(const std::vector<char32_t>& Alphabet, int Index, int Length)
{
    QString label = QString::asprintf("%04d ", Index);
    for (int k = 0; label.size() < 2 * Length && QStringView(label).toUcs4().size() < Length; ++k)
        label += QString::fromUcs4(&Alphabet[size_t(k) % Alphabet.size()], 1);
    return label;
}

// A legend's XML as a writer of legends writes it: UTF-8, declared.
QByteArray LegendDocument(const QString& Type, const QString& Body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<colorCalc colorCalcType=\"%1\">%2"
                           "</colorCalc>\n")
                .arg(Type, Body))
        .toUtf8();
}

} // namespace

// The largest legends that are sound: the most entries a legend may have,
// each labelled with 256 characters of one script (a character outside the
// Basic Multilingual Plane takes four bytes, the most there is), the class
// bounds the longest numbers a float writes, and a gradient with every
// optional element. Each is read whole, every label as it was written.
TEST(PackageSource, PackageLegendsOfTheLargestSoundKindAreAllRead)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/largest-sound-legends");
    QDir().mkpath(dir);
    const QString plain = dir + QStringLiteral("/plain.skpkg"),
                  file = dir + QStringLiteral("/forecast.skpkg");
    const int entries = int(TLegendsDb::MaxLegendEntries), length = 256;
    const struct
    {
        const char* Script;
        std::vector<char32_t> Alphabet;
    } scripts[] = {
        {"Latin", {U'a', U'b', U'c', U'x', U'y', U'z'}},
        {"Cyrillic", {U'\u0434', U'\u043E', U'\u0436', U'\u0434', U'\u044C'}},
        {"Maori", {U'\u0101', U'\u0113', U'\u012B', U'\u014D', U'\u016B', U'w', U'h'}},
        {"Devanagari", {U'\u0935', U'\u0930', U'\u094D', U'\u0937', U'\u093E'}},
        {"CJK", {U'\u964D', U'\u6C34', U'\u91CF', U'\u504F', U'\u591A'}},
        {"four-byte CJK", {U'\U00020000', U'\U00020001', U'\U0002A700', U'\U0002B740'}},
    };
    std::vector<trvtest::ZipMember> assets;
    std::vector<std::vector<QString>> labels;
    for (const auto& script : scripts) {
        std::vector<QString> names;
        QStringList classes;
        for (int i = 0; i < entries; ++i) {
            names.push_back(EntryLabel(script.Alphabet, i, length));
            // Bounds near the largest float: the longest text "%.4f" writes.
            classes << QString::asprintf("(\"%s\":%.4f:%.4f:#%02X%02X80FF)", qPrintable(names.back()),
                                         double(float(-3.0e38 + i * 5.0e35)),
                                         double(float(-3.0e38 + (i + 1) * 5.0e35)), i % 256, i / 4);
        }
        labels.push_back(names);
        assets.push_back(
            {QString::asprintf("v%03d.xml", int(assets.size()) + 1),
             LegendDocument(QStringLiteral("ColorClassCalculator"),
                            QStringLiteral("<outOfRangePolicy>0</outOfRangePolicy><colorClasses>%1"
                                           "</colorClasses>")
                                .arg(classes.join(QLatin1Char(','))))});
    }
    std::vector<QString> paletteNames;
    QStringList colours, stops;
    for (int i = 0; i < entries; ++i) {
        paletteNames.push_back(EntryLabel(scripts[5].Alphabet, i, length));
        colours << QString::asprintf("(\"%s\":#%02X40%02XFF)", qPrintable(paletteNames.back()), i % 256,
                                     i / 4);
        stops << QString::asprintf("(%.4f:#%02X%02X%02X%02X)", double(i) / (entries - 1), (i * 97) % 256,
                                   (i * 57) % 256, (i * 31) % 256, 255 - i % 64);
    }
    assets.push_back(
        {QStringLiteral("v007.xml"),
         LegendDocument(QStringLiteral("BasicPaletteColorCalculator"),
                        QStringLiteral("<reserveFirstColorForNoData>true</reserveFirstColorForNoData>"
                                       "<colorKey>%1</colorKey><minVal>0</minVal><maxVal>1023"
                                       "</maxVal>")
                            .arg(colours.join(QLatin1Char(','))))});
    assets.push_back(
        {QStringLiteral("v008.xml"),
         LegendDocument(QStringLiteral("GradientColorCalculator"),
                        QStringLiteral("<defaultColor>#00000000</defaultColor><gradient>%1</gradient>"
                                       "<minVal>-50.00000</minVal><maxVal>50.00000</maxVal>")
                            .arg(stops.join(QLatin1Char(','))))});
    ASSERT_GT(assets[5].Data.size(), 1024 * 1024) << "the four-byte labels are the largest legend";
    skvtest::WriteManyVariablePackage(plain, int(assets.size()));
    skvtest::WritePackageWithAssets(plain, file, assets);

    TPackageSource source;
    source.Open(file, nullptr);
    const TPackageLegends* legends = source.GetLegends(ssForecast);
    ASSERT_NE(legends, nullptr);
    EXPECT_TRUE(legends->Refused().empty())
        << legends->Refused().size() << " refused, the first: " << legends->Refused()[0].Reason.toStdString();
    for (size_t s = 0; s < labels.size(); ++s) {
        SCOPED_TRACE(scripts[s].Script);
        const auto calc = std::dynamic_pointer_cast<gpn::IColorClassCalculator>(
            legends->CreateColorCalc(QString::asprintf("v%03d", int(s) + 1)));
        ASSERT_NE(calc, nullptr);
        const gpn::TColorClassOwningList& classes = calc->GetColorClasses()->GetClasses();
        ASSERT_EQ(classes.size(), size_t(entries));
        for (int i : {0, 511, entries - 1}) {
            EXPECT_EQ(classes[size_t(i)]->Name(), labels[s][size_t(i)]) << i;
            const float inside = classes[size_t(i)]->MinValue() / 2 + classes[size_t(i)]->MaxValue() / 2;
            EXPECT_EQ(calc->GetColor(inside), qRgb(i % 256, i / 4, 0x80)) << i;
        }
    }
    const auto palette =
        std::dynamic_pointer_cast<gpn::IBasicPaletteColorCalculator>(legends->CreateColorCalc("v007"));
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->GetColorKey()->GetColors().size(), size_t(entries));
    EXPECT_EQ(palette->GetColorKey()->GetColors().back().Name, paletteNames.back());
    const auto gradient =
        std::dynamic_pointer_cast<gpn::IGradientColorCalculator>(legends->CreateColorCalc("v008"));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->GetGradient()->GetStops().size(), size_t(entries));
    EXPECT_EQ(gradient->GetColor(50.0f), qRgba((1023 * 97) % 256, (1023 * 57) % 256, (1023 * 31) % 256, 192));
}

// A gradient's colour lookup (its runs of one colour) is made by its first
// draw, not at the open: a gradient of 1,024 stops whose every channel
// swings holds megabytes of runs, and a package may carry hundreds of them
// for the few variables a user looks at.
TEST(PackageSource, PackageLegendsHoldTheirColourLookupsOnlyOnceDrawn)
{
    const int64_t before = trvtest::HeapBytesInUse();
    if (before < 0)
        GTEST_SKIP() << "the heap is not the C library's";
    const QString dir = trvtest::UserHome() + QStringLiteral("/drawn-lookups");
    QDir().mkpath(dir);
    const QString plain = dir + QStringLiteral("/plain.skpkg"),
                  file = dir + QStringLiteral("/forecast.skpkg");
    const int entries = int(TLegendsDb::MaxLegendEntries), vars = 8;
    QStringList stops;
    for (int i = 0; i < entries; ++i)
        stops << QString::asprintf("(%.4f:#%02X%02X%02X%02X)", double(i) / (entries - 1), (i * 97) % 256,
                                   (i * 57) % 256, (i * 31) % 256, 255 - i % 64);
    const QByteArray legend = GradientLegend(stops.join(QLatin1Char(',')));
    std::vector<trvtest::ZipMember> assets;
    for (int i = 1; i <= vars; ++i)
        assets.push_back({QString::asprintf("v%03d.xml", i), legend});
    skvtest::WriteManyVariablePackage(plain, vars);
    skvtest::WritePackageWithAssets(plain, file, assets);

    auto source = std::make_unique<TPackageSource>();
    const int64_t heldBefore = trvtest::HeapBytesInUse();
    source->Open(file, nullptr);
    const int64_t opened = trvtest::HeapBytesInUse() - heldBefore;
    const TPackageLegends* legends = source->GetLegends(ssForecast);
    ASSERT_NE(legends, nullptr);
    ASSERT_TRUE(legends->Refused().empty()) << legends->Refused()[0].Reason.toStdString();
    // One draw: its lookup is made then, and gives the gradient's colours.
    const gpn::IBaseColorCalculatorPtr calc = legends->CreateColorCalc(QStringLiteral("v001"));
    const int64_t heldDrawn = trvtest::HeapBytesInUse();
    const gpn::TColorLookupPtr lookup = calc->GetColorLookup();
    const int64_t oneLookup = trvtest::HeapBytesInUse() - heldDrawn;
    for (float v : {-1.0f, 0.0f, 12.5f, 37.25f, 50.0f})
        EXPECT_EQ(lookup->ColorOf(v), calc->GetColor(v)) << v;
    EXPECT_EQ(legends->CreateColorCalc(QStringLiteral("v001"))->GetColorLookup(), lookup)
        << "a later draw's clone shares the lookup";
    EXPECT_GT(oneLookup, 1024 * 1024);
    EXPECT_LT(opened, oneLookup) << "the open held " << opened << " bytes, one lookup " << oneLookup
                                 << ": it made lookups of legends no panel drew";
}

TEST(PackageSource, PackageLegendsThatCannotBeUsedGiveWayToTheProgramsOwn)
{
    const auto store = MakeStore(QStringLiteral("refused-legends"));
    const QString clm = store->GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg");
    const QString dir = trvtest::UserHome() + QStringLiteral("/refused-legends");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/forecast.skpkg");
    const struct
    {
        const char* What;
        QByteArray Legend;
        const char* Reason; // a part of the reason given
    } cases[] = {
        {"a gradient of one stop", GradientLegend(QStringLiteral("(0.5:#FF0000FF)")),
         "Two or more color stops are required to get gradient color"},
        {"a gradient without stops", GradientLegend(QString()),
         "Two or more color stops are required to get gradient color"},
        {"a palette without colours",
         "<colorCalc colorCalcType=\"BasicPaletteColorCalculator\"><minVal>0</minVal><maxVal>50</maxVal>"
         "</colorCalc>",
         "ColorKey not specified"},
        {"a class legend without classes",
         "<colorCalc colorCalcType=\"ColorClassCalculator\"><outOfRangePolicy>0</outOfRangePolicy>"
         "</colorCalc>",
         "ColorClasses not specified"},
        {"a calculator of no known kind", "<colorCalc colorCalcType=\"RainbowCalculator\"/>",
         "The legend's colour calculator \"RainbowCalculator\" is of no known kind"},
        {"damaged XML", "<colorCalc colorCalcType=", "assets/precip.xml: "},
        {"over the asset limit", "<colorCalc>" + QByteArray(2 * 1024 * 1024, ' ') + "</colorCalc>",
         "The package member assets/precip.xml is larger than 1310720 bytes"},
        {"a gradient of more stops than a legend may have", GradientOfStops(1025),
         "The legend has 1025 colour stops, more than the 1024 a legend may have"},
        {"more classes than a legend may have", LegendOfClasses(1025),
         "The legend has 1025 classes, more than the 1024 a legend may have"},
        // Each legend is read whole at the open: a few hundred kilobytes of
        // empty elements would build tens of megabytes and hold the open.
        {"more nodes than a legend may make",
         LegendOfClasses(10).replace("</colorCalc>", QByteArray("<x/>").repeated(1024) + "</colorCalc>"),
         "assets/precip.xml is not read: it has more than 1024 elements"},
    };
    for (const auto& c : cases)
        for (TForecastPackageType kind : {ssForecast, ssHistorical}) {
            SCOPED_TRACE(testing::Message()
                         << c.What << (kind == ssForecast ? " in the forecast" : " in the climatology"));
            const std::vector<trvtest::ZipMember> assets{{QStringLiteral("precip.xml"), c.Legend}};
            skvtest::WritePackageWithAssets(
                ClimatologyPackage(), clm, kind == ssHistorical ? assets : std::vector<trvtest::ZipMember>{});
            skvtest::WritePackageWithAssets(SamplePackage(QStringLiteral("E2.201311")), file,
                                            kind == ssForecast ? assets : std::vector<trvtest::ZipMember>{});
            TPackageSource source;
            source.Open(file, store.get());
            ASSERT_NE(source.GetPackage(kind), nullptr);
            const TPackageLegends* legends = source.GetLegends(kind);
            ASSERT_NE(legends, nullptr);
            EXPECT_FALSE(legends->Has(QStringLiteral("precip")));
            ASSERT_EQ(legends->Refused().size(), 1u);
            EXPECT_EQ(legends->Refused()[0].Var, QStringLiteral("precip"));
            EXPECT_TRUE(legends->Refused()[0].Reason.contains(QLatin1String(c.Reason)))
                << legends->Refused()[0].Reason.toStdString();
            const sk::TSkVarType* type = kind == ssHistorical
                                             ? SampleTypes().GetHistoricalVarType(QStringLiteral("precip"))
                                             : SampleTypes().GetVarType(QStringLiteral("precip"));
            const gpn::IBaseColorCalculatorPtr calc =
                TLegendsDb(TAppConfig::GetResourceFileName(QStringLiteral("legends")))
                    .CreateColorCalc(type, kind, &source);
            ASSERT_NE(calc, nullptr);
            // The rainfall legend of the resource folder: 100 to 150 mm green.
            EXPECT_EQ(calc->GetColor(120.0f), qRgb(0x64, 0xB4, 0x50));
            EXPECT_NO_THROW(calc->GetColorLookup());
        }
}

// The XML reader refuses a legend that declares entities or nests deeper
// than its bound; such a legend is left out as any unreadable one, and the
// open goes on.
TEST(PackageSource, PackageLegendsTheXmlReaderRefusesAreLeftOut)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/xml-refused-legends");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/forecast.skpkg");
    const QByteArray sound = skvtest::OneClassLegend(qRgb(255, 0, 255));
    QByteArray deep = sound;
    deep.replace("</colorCalc>",
                 QByteArray("<x>").repeated(400) + QByteArray("</x>").repeated(400) + "</colorCalc>");
    QByteArray entity = sound;
    entity.replace("All", "&e;");
    entity.prepend("<!DOCTYPE colorCalc [<!ENTITY e \"All\">]>");
    for (const QByteArray& legend : {deep, entity}) {
        skvtest::WritePackageWithAssets(SamplePackage(QStringLiteral("E2.201311")), file,
                                        {{QStringLiteral("precip.xml"), legend}});
        TPackageSource source;
        source.Open(file, nullptr);
        ASSERT_NE(source.Forecast(), nullptr);
        EXPECT_FALSE(source.GetLegends(ssForecast)->Has(QStringLiteral("precip")));
        EXPECT_EQ(source.GetLegends(ssForecast)->Refused().size(), 1u);
    }
}

// A legend is unpacked only as far as the XML reader reads it: one it
// refuses is unpacked no further than where it is refused, so damage past
// that point is never reached, and the refusal is its reason. One read
// whole is still checked whole.
TEST(PackageSource, PackageLegendsAreUnpackedNoFurtherThanTheXmlReaderRefusesThem)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/unpacked-legends");
    QDir().mkpath(dir);
    const QString whole = dir + QStringLiteral("/whole.skpkg");
    const QString damaged = dir + QStringLiteral("/damaged.skpkg");
    const QByteArray tenClasses = LegendOfClasses(10);
    const struct
    {
        const char* What;
        QByteArray Legend; // damaged halfway
        const char* Reason;
    } cases[] = {
        {"references to an undeclared entity",
         trvtest::EntityReferencesXml("<colorCalc colorCalcType=\"ColorClassCalculator\">", 15000),
         "assets/precip.xml is not read: it has more than 1024 elements"},
        {"empty elements",
         QByteArray(tenClasses)
             .replace("</colorCalc>", QByteArray("<a b=''/>").repeated(6000) + "</colorCalc>"),
         "assets/precip.xml is not read: it has more than 1024 elements"},
        {"a legend of a few nodes, long by a comment",
         QByteArray(tenClasses).replace("</colorCalc>", "<!--" + QByteArray(50000, 'x') + "--></colorCalc>"),
         "The package member assets/precip.xml is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        skvtest::WritePackageWithAssets(SamplePackage(QStringLiteral("E2.201311")), whole,
                                        {{QStringLiteral("precip.xml"), c.Legend}});
        skvtest::WriteDamagedCopy(whole, damaged, QStringLiteral("assets/precip.xml"),
                                  skvtest::mdFlippedByte);
        TPackageSource source;
        source.Open(damaged, nullptr);
        const TPackageLegends* legends = source.GetLegends(ssForecast);
        ASSERT_NE(legends, nullptr);
        ASSERT_EQ(legends->Refused().size(), 1u);
        EXPECT_TRUE(legends->Refused()[0].Reason.startsWith(QLatin1String(c.Reason)))
            << legends->Refused()[0].Reason.toStdString();
    }
}

// Every variable and month of every sample package gives the image that the
// manifest's grid of that month regrids to.
TEST(PackageImageProvider, TheImageOfEveryVariableAndMonth)
{
    QStringList packages;
    for (const QJsonValue& p : sktest::SampleManifest().value(QStringLiteral("packages")).toArray())
        packages << p.toObject().value(QStringLiteral("path")).toString();
    ASSERT_GE(packages.size(), 4);
    for (const QString& path : packages) {
        TPackageSource source;
        source.Open(path, nullptr);
        const TForecastPackageType kind = source.Forecast() ? ssForecast : ssHistorical;
        const IImageProviderPtr provider = source.GetImageProvider(kind);
        for (const QString& var : source.GetVars()) {
            ASSERT_TRUE(provider->HasVar(var));
            const QJsonObject expected = ManifestVar(path, var);
            const QJsonArray files = expected.value(QStringLiteral("files")).toArray();
            ASSERT_FALSE(files.isEmpty()) << qPrintable(path) << " " << qPrintable(var);
            trv::TIntegerArray months;
            for (const QJsonValue& f : files)
                months.push_back(f.toObject().value(QStringLiteral("month")).toInt());
            EXPECT_EQ(source.GetPackage(kind)->GetMonths(var), months);

            const trv::TSingleArray lats = Floats(expected.value(QStringLiteral("lats")).toArray());
            const trv::TSingleArray lons = Floats(expected.value(QStringLiteral("lons")).toArray());
            for (int i = 0; i < files.size(); ++i) {
                SCOPED_TRACE(QStringLiteral("%1 %2 month index %3").arg(path, var).arg(i).toStdString());
                const auto image = provider->GetImage(var, i);
                ASSERT_NE(image, nullptr);
                const auto want = gpn::InterpolateAndCreateImageFromGrid(
                    lats, lons, GridValues(files[i].toObject().value(QStringLiteral("values")).toArray()),
                    -9999.0f, true);
                const auto* got = dynamic_cast<const idl::TRealImage*>(image.get());
                ASSERT_NE(got, nullptr);
                EXPECT_EQ(got->Header()->Height, want->Header()->Height);
                EXPECT_EQ(got->Header()->Width, want->Header()->Width);
                EXPECT_EQ(got->Header()->Minx, want->Header()->Minx);
                EXPECT_EQ(got->Header()->Maxy, want->Header()->Maxy);
                EXPECT_EQ(got->Buffer, want->Buffer);
                // The sample land has values: not every cell is a flag.
                EXPECT_TRUE(
                    std::any_of(got->Buffer.begin(), got->Buffer.end(), [](float v) { return v > -9990; }));
            }
        }
    }
}

TEST(PackageImageProvider, AMonthIndexPastTheEndIsClamped)
{
    TPackageSource source;
    source.Open(SamplePackage(QStringLiteral("E1.201311")), nullptr);
    const IImageProviderPtr provider = source.GetImageProvider(ssForecast);
    const int32_t count = int32_t(source.Forecast()->GetMonths(QStringLiteral("precip")).size());
    ASSERT_EQ(count, 6);
    const auto last = provider->GetImage(QStringLiteral("precip"), count - 1);
    const auto past = provider->GetImage(QStringLiteral("precip"), 11);
    const auto first = provider->GetImage(QStringLiteral("precip"), 0);
    EXPECT_EQ(dynamic_cast<idl::TRealImage&>(*past).Buffer, dynamic_cast<idl::TRealImage&>(*last).Buffer);
    EXPECT_NE(dynamic_cast<idl::TRealImage&>(*first).Buffer, dynamic_cast<idl::TRealImage&>(*last).Buffer);
    EXPECT_EQ(trvtest::MessageOf([&] { provider->GetImage(QStringLiteral("precip"), -1); }),
              QStringLiteral("Month index -1 is outside the month list of \"precip\""));
    EXPECT_EQ(
        trvtest::MessageOf([] { TPackageImageProvider(nullptr).GetImage(QStringLiteral("precip"), 0); }),
        QStringLiteral("No package holds the variable \"precip\""));
}

TEST(PackageImageProvider, ClampMonthIndex)
{
    struct Case
    {
        int32_t Index, Count, Expected;
    };
    for (const Case& c : {Case{0, 6, 0}, Case{5, 6, 5}, Case{6, 6, 5}, Case{11, 6, 5}, Case{3, 1, 0}})
        EXPECT_EQ(ClampMonthIndex(c.Index, c.Count, QStringLiteral("v")), c.Expected)
            << c.Index << "/" << c.Count;
    EXPECT_EQ(trvtest::MessageOf([] { ClampMonthIndex(0, 0, QStringLiteral("v")); }),
              QStringLiteral("The variable \"v\" has no months"));
}

// A historical panel's variable is looked up in the climatology package under
// its historical type's identifier: "tmax" is shown from "t2m". A variable
// that no type lists ("snow") stands under its own name in both packages.
TEST(PackageSource, HistoricalPanelsFindTheirVariableByTheHistoricalType)
{
    const auto store = MakeStore(QStringLiteral("lookup"));
    TPackageSource source;
    source.Open(SamplePackage(QStringLiteral("E2.201311")), store.get());
    const sk::TSkVarTypes& types = SampleTypes();
    struct Case
    {
        TForecastPackageType Kind;
        const char* Var;
        const char* PackageVar;
        size_t Months;
    };
    for (const Case& c : {Case{ssForecast, "tmax", "tmax", 6}, Case{ssHistorical, "tmax", "t2m", 12},
                          Case{ssForecast, "rain", "precip", 12}, Case{ssHistorical, "rain", "precip", 12},
                          Case{ssHistorical, "t2m", "t2m", 12}, Case{ssForecast, "snow", "snow", 0},
                          Case{ssHistorical, "snow", "snow", 0}, Case{ssDataLayer, "precip", "", 0}}) {
        const QString var = QLatin1String(c.Var);
        EXPECT_EQ(TPackageSource::GetPackageVarName(c.Kind, var, types), QLatin1String(c.PackageVar))
            << c.Var;
        EXPECT_EQ(source.GetMonths(c.Kind, var, types).size(), c.Months) << c.Kind << " " << c.Var;
    }
    // The forecast package has no "tmax" in its climatology: the historical
    // type is what the panel shows.
    EXPECT_FALSE(source.Historical()->HasVar(QStringLiteral("tmax")));
    const IImageProviderPtr provider = source.GetImageProvider(ssHistorical);
    const QString name = TPackageSource::GetPackageVarName(ssHistorical, QStringLiteral("tmax"), types);
    ASSERT_TRUE(provider->HasVar(name));
    EXPECT_NE(provider->GetImage(name, 0), nullptr);
}

namespace {

// A package of New Zealand built here: "Info.xml" with the identifier Id
// listing t2m, on Lats by Lons, with Months months whose cells are Cell.
std::vector<sktest::ZipMember> BuiltPackage(const char* Id, const std::vector<double>& Lats,
                                            const std::vector<double>& Lons, int Months, int32_t Cell = 1250)
{
    std::vector<sktest::ZipMember> m{
        {QStringLiteral("Info.xml"),
         QStringLiteral("<skpkg code=\"NZ\" name=\"New Zealand\" id=\"%1\" level=\"2\" pubdate=\"20131112\">"
                        "<var>t2m</var></skpkg>")
             .arg(QLatin1String(Id))
             .toUtf8()},
        {QStringLiteral("t2m/lats.dat"), sktest::DoubleBytes(Lats)},
        {QStringLiteral("t2m/lons.dat"), sktest::DoubleBytes(Lons)}};
    for (int n = 1; n <= Months; ++n)
        m.push_back({QString::asprintf("t2m/%.2d.dat", n),
                     sktest::IntBytes(std::vector<int32_t>(Lats.size() * Lons.size(), Cell))});
    return m;
}

} // namespace

// The country the description names is looked up in the store: a package
// that names none opens without base data; a code that cannot name a folder
// there, or a description the XML reading step refuses, is refused with the
// package file and "Info.xml" named.
TEST(PackageSource, TheDescriptionsCountryAndItsRefusalsNameThePackage)
{
    const auto store = MakeStore(QStringLiteral("countries"));
    const QString dir = trvtest::UserHome() + QStringLiteral("/countries");
    QDir().mkpath(dir);
    const QByteArray Rest = "id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">";
    const struct
    {
        const char* What;
        QByteArray Info;
        const char* Says; // after the package file named; nullptr: opens without base data
    } cases[] = {
        {"no code", "<skpkg " + Rest + "<var>t2m</var></skpkg>", nullptr},
        {"an empty code", "<skpkg code=\"\" " + Rest + "<var>t2m</var></skpkg>", nullptr},
        {"a code leading out of the store", "<skpkg code=\"../NZ\" " + Rest + "<var>t2m</var></skpkg>",
         "\". The country code of Info.xml cannot be looked up in the base data: Country code \"../NZ\""},
        {"an entity bomb", trvtest::EntityBombXml("<skpkg code=\"NZ\" " + Rest, "<var>t2m</var>"),
         "\" is not read: it declares entities"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<sktest::ZipMember> members = BuiltPackage("E2.201311", {-41, -40}, {174, 175}, 2);
        members[0].Data = c.Info;
        const QString file = dir + QStringLiteral("/%1.skpkg").arg(QLatin1String(c.What));
        sktest::WriteZip(file, members);
        TPackageSource source;
        if (!c.Says) {
            source.Open(file, store.get());
            EXPECT_TRUE(source.BaseDataMissing());
            EXPECT_EQ(source.GetVars(), QStringList{QStringLiteral("t2m")});
            continue;
        }
        const QString message = trvtest::MessageOf([&] { source.Open(file, store.get()); });
        EXPECT_TRUE(message.contains(file + QLatin1String(c.Says))) << message.toStdString();
        EXPECT_TRUE(source.IsEmpty());
    }
}

// The open's progress is one range over both packages: planned from both
// directories before either is read, it never goes back.
TEST(PackageSource, TheProgressIsOneRangeForBothPackages)
{
    const auto store = MakeStore(QStringLiteral("progress"));
    const QString forecastFile = SamplePackage(QStringLiteral("E2.201311"));
    const QString clmFile = store->GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg");
    const int64_t planned = sk::TSkyrandelPackage::OpenPackage(forecastFile)->PlannedBytes() +
                            sk::TSkyrandelPackage::OpenPackage(clmFile)->PlannedBytes();
    std::vector<std::pair<int64_t, int64_t>> heard;
    TPackageSource source;
    source.Open(forecastFile, store.get(),
                [&](int64_t Done, int64_t Total) { heard.emplace_back(Done, Total); });
    ASSERT_NE(source.Historical(), nullptr);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), std::make_pair(int64_t(0), int64_t(0))) << "heard before anything is read";
    EXPECT_EQ(heard.back(), std::make_pair(planned, planned));
    bool planning = true;
    int64_t last = 0;
    for (const auto& [done, total] : heard) {
        if (planning && total == 0) {
            EXPECT_EQ(done, 0);
            continue;
        }
        planning = false;
        ASSERT_EQ(total, planned) << "one total for both";
        ASSERT_GE(done, last) << "the bar never goes back";
        last = done;
    }
}

// What the progress throws (a cancel) ends the open wherever it is: before
// anything is read, and while the store's climatology is checked, where a
// failure of the climatology's own would only leave it out.
TEST(PackageSource, AProgressThatThrowsEndsTheOpen)
{
    const auto store = MakeStore(QStringLiteral("cancel"));
    const QString forecastFile = SamplePackage(QStringLiteral("E2.201311"));
    const int64_t forecastBytes = sk::TSkyrandelPackage::OpenPackage(forecastFile)->PlannedBytes();
    const struct
    {
        const char* What;
        std::function<bool(int64_t Done, int64_t Total)> StopAt;
    } cases[] = {
        {"at the first call", [](int64_t, int64_t) { return true; }},
        {"in the climatology's check",
         [&](int64_t Done, int64_t Total) { return Total > 0 && Done > forecastBytes; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TPackageSource source;
        int calls = 0;
        bool stoppedAt = false;
        try {
            source.Open(forecastFile, store.get(), [&](int64_t Done, int64_t Total) {
                ++calls;
                EXPECT_FALSE(stoppedAt) << "heard after the stop";
                if (c.StopAt(Done, Total)) {
                    stoppedAt = true;
                    throw trv::EAbort(QStringLiteral("cancelled"));
                }
            });
            ADD_FAILURE() << "opened";
        } catch (const trv::EAbort& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("cancelled"));
        }
        EXPECT_TRUE(stoppedAt);
        EXPECT_TRUE(source.IsEmpty());
        EXPECT_EQ(source.BasePkg(), nullptr);
    }
}

// The legends' read at the end of the open hears the progress before every
// asset, so a cancel (or the program's end) stops it there and passes out
// as it is.
TEST(PackageSource, TheLegendsReadHearsTheProgress)
{
    const QString dir = trvtest::UserHome() + QStringLiteral("/legend-progress");
    QDir().mkpath(dir);
    const QString plain = SamplePackage(QStringLiteral("E2.201311"));
    const QString file = dir + QStringLiteral("/forecast.skpkg");
    skvtest::WritePackageWithAssets(plain, file,
                                    {{QStringLiteral("precip.xml"), skvtest::OneClassLegend(qRgb(1, 2, 3))},
                                     {QStringLiteral("t2m.xml"), skvtest::OneClassLegend(qRgb(4, 5, 6))}});
    const auto calls = [](const QString& File) {
        int count = 0;
        TPackageSource source;
        source.Open(File, nullptr, [&](int64_t, int64_t) { ++count; });
        return count;
    };
    const int withoutLegends = calls(plain);
    const int withLegends = calls(file);
    EXPECT_GE(withLegends, withoutLegends + 2) << "each legend heard";
    // Stopped at the last of them: the open ends with nothing kept.
    TPackageSource source;
    int count = 0;
    try {
        source.Open(file, nullptr, [&](int64_t, int64_t) {
            if (++count == withLegends)
                throw trv::EAbort(QStringLiteral("cancelled"));
        });
        ADD_FAILURE() << "opened";
    } catch (const trv::EAbort& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("cancelled"));
    }
    EXPECT_EQ(count, withLegends);
    EXPECT_TRUE(source.IsEmpty());
}

// The store's climatology opens through the same check and limits: one the
// panels could not draw, or larger than its limits, is left out and the
// forecast opens without normals, saying why.
TEST(PackageSource, TheStoresClimatologyHasTheSameLimits)
{
    const auto store = MakeStore(QStringLiteral("clm-limits"));
    const QString clm = store->GetPath(QStringLiteral("NZ")) + QStringLiteral("/clm.skpkg");
    const std::vector<double> lats{-47, -41, -34}, lons{166, 172, 179};
    auto bigInfo = BuiltPackage("clm", lats, lons, 12);
    bigInfo[0].Data.replace("</skpkg>", "<!--" + QByteArray(2 * 1024 * 1024, 'x') + "--></skpkg>");
    const struct
    {
        const char* What;
        std::vector<sktest::ZipMember> Members;
        const char* Damage; // empty for a climatology that opens
    } cases[] = {
        {"whole", BuiltPackage("clm", lats, lons, 12), ""},
        {"a description of 2 MiB", bigInfo, "The package member Info.xml is larger than 1048576 bytes"},
        {"thirteen months", BuiltPackage("clm", lats, lons, 13),
         "The package member t2m/13.dat is past the twelfth month"},
        {"months without a value", BuiltPackage("clm", lats, lons, 12, -9999),
         "The package member t2m/01.dat holds no value"},
        {"a grid too fine to draw", BuiltPackage("clm", {-47, -46.999, -34}, lons, 12),
         "(package members t2m/lats.dat and t2m/lons.dat) is too fine to be shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        sktest::WriteZip(clm, c.Members);
        TPackageSource source;
        source.Open(SamplePackage(QStringLiteral("E2.201311")), store.get());
        ASSERT_NE(source.Forecast(), nullptr);
        if (*c.Damage == 0) {
            EXPECT_NE(source.Historical(), nullptr);
            EXPECT_TRUE(source.HistoricalDamage().isEmpty()) << source.HistoricalDamage().toStdString();
            continue;
        }
        EXPECT_EQ(source.Historical(), nullptr);
        EXPECT_TRUE(source.HistoricalFileName().isEmpty());
        EXPECT_TRUE(source.HistoricalDamage().contains(QLatin1String(c.Damage)))
            << source.HistoricalDamage().toStdString();
        EXPECT_TRUE(source.HistoricalDamage().contains(clm)) << "says which file";
    }
}

// A global grid at 0.1 degree opens and draws: the open asks the regrid's
// own size and its limit is above what 0.1 degree needs. Its longitudes are
// the whole 0.1-degree circle; three latitudes make the same size of image
// as a full column would (the smallest step sets it).
TEST(PackageSource, AGlobalGridAtOneTenthOfADegreeOpensAndDraws)
{
    std::vector<double> lons(3600);
    for (size_t i = 0; i < lons.size(); ++i)
        lons[i] = -179.95 + 0.1 * double(i);
    const QString file = trvtest::UserHome() + QStringLiteral("/global-0.1.skpkg");
    sktest::WriteZip(file, BuiltPackage("E2.201311", {-89.95, -89.85, 89.95}, lons, 1));
    TPackageSource source;
    source.Open(file, nullptr);
    ASSERT_NE(source.Forecast(), nullptr);
    const auto image = CreateMonthImage(*source.Forecast(), QStringLiteral("t2m"), 0, true);
    const auto* raster = dynamic_cast<const idl::TRealImage*>(image.get());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->Header()->Width, 7201);
    EXPECT_EQ(raster->Header()->Height, 3600);
    EXPECT_EQ(raster->Header()->MaxValue, 12.5f);
}
