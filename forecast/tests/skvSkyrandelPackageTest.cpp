#include "skvSkyrandelPackage.h"
#include "skTestHelpers.h"
#include "trvXml.h"

#include "TestSupport.h"
#include "trvSysUtils.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sk;
using sktest::DoubleBytes;
using sktest::IntBytes;
using sktest::ZipMember;

namespace {

// ---------------------------------------------------------------------------
// Packages written by the sample-data generator

class GeneratedPackage : public testing::TestWithParam<int>
{
protected:
    QJsonObject Entry() const
    {
        return sktest::SampleManifest()[QStringLiteral("packages")].toArray()[GetParam()].toObject();
    }
};

TEST_P(GeneratedPackage, GivesBackEveryValueWritten)
{
    const QJsonObject entry = Entry();
    ASSERT_FALSE(entry.isEmpty());
    auto package = TSkyrandelPackage::OpenPackage(entry[QStringLiteral("path")].toString());
    const TSkyrandelPackageInfo* info = package->Info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->CountryCode, entry[QStringLiteral("code")].toString());
    EXPECT_EQ(info->CountryName, entry[QStringLiteral("name")].toString());
    EXPECT_EQ(info->ForecastID, StrToForecastID(entry[QStringLiteral("id")].toString()));
    EXPECT_EQ(info->Level, entry[QStringLiteral("level")].toInt());
    const QString pub = entry[QStringLiteral("pubdate")].toString().remove(QLatin1Char('-'));
    EXPECT_EQ(info->PubDate,
              double(QDate(1899, 12, 30).daysTo(QDate::fromString(pub, QStringLiteral("yyyyMMdd")))));

    const QJsonObject vars = entry[QStringLiteral("vars")].toObject();
    QStringList order;
    for (const auto v : entry[QStringLiteral("varorder")].toArray())
        order.append(v.toString());
    ASSERT_EQ(info->Vars, order);
    for (const QString& var : info->Vars) {
        SCOPED_TRACE(var.toStdString());
        ASSERT_TRUE(vars.contains(var));
        EXPECT_TRUE(package->HasVar(var));
        const QJsonObject v = vars[var].toObject();
        const QJsonArray files = v[QStringLiteral("files")].toArray();
        EXPECT_EQ(package->GetFileCount(var), files.size());

        trv::TIntegerArray expectedMonths;
        for (const auto f : files)
            expectedMonths.push_back(f.toObject()[QStringLiteral("month")].toInt());
        EXPECT_EQ(package->GetMonths(var), expectedMonths);

        TSharedSingleArray lats, lons;
        package->ReadVarGrid(var, lats, lons);
        const QJsonArray jl = v[QStringLiteral("lats")].toArray();
        const QJsonArray jo = v[QStringLiteral("lons")].toArray();
        ASSERT_EQ(lats->size(), size_t(jl.size()));
        ASSERT_EQ(lons->size(), size_t(jo.size()));
        for (qsizetype i = 0; i < jl.size(); ++i)
            ASSERT_EQ((*lats)[size_t(i)], float(jl[i].toDouble())) << i;
        for (qsizetype i = 0; i < jo.size(); ++i)
            ASSERT_EQ((*lons)[size_t(i)], float(jo[i].toDouble())) << i;

        for (const auto f : files) {
            const QJsonObject file = f.toObject();
            const int month = file[QStringLiteral("month")].toInt();
            const QJsonArray values = file[QStringLiteral("values")].toArray();
            const TSharedSingleArray grid = package->ReadMonthData(var, month, false);
            ASSERT_EQ(grid->size(), lats->size() * lons->size());
            ASSERT_EQ(grid->size(), size_t(values.size()));
            int noData = 0;
            for (qsizetype i = 0; i < values.size(); ++i) {
                const int scaled = values[i].toInt();
                const float expected = scaled == -9999 ? -9999.0f : float(scaled / 100.0L);
                ASSERT_EQ((*grid)[size_t(i)], expected)
                    << "file " << file[QStringLiteral("number")].toInt() << " cell " << i;
                noData += scaled == -9999;
            }
            EXPECT_GT(noData, 0) << "the sea carries no data";
            EXPECT_LT(noData, values.size()) << "the land carries data";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Packages, GeneratedPackage, testing::Values(0, 1, 2, 3));

TEST(GeneratedPackageMonths, ForecastAndClimatologyNumbering)
{
    const QString dir = sktest::SampleDataDir();
    auto forecast = TSkyrandelPackage::OpenPackage(dir + QStringLiteral("/forecasts/NZ_E2.201311.skpkg"));
    EXPECT_EQ(forecast->GetMonths(QStringLiteral("precip")),
              (trv::TIntegerArray{12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(forecast->GetMonths(QStringLiteral("tmax")), (trv::TIntegerArray{12, 1, 2, 3, 4, 5}));
    try {
        forecast->ReadMonthData(QStringLiteral("tmax"), 6, true);
        FAIL();
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to locate entry: tmax/07.dat"));
    }
    auto clm = TSkyrandelPackage::OpenPackage(dir + QStringLiteral("/base/NZ/clm.skpkg"));
    EXPECT_TRUE(clm->Info()->ForecastID.IsCLM);
    EXPECT_EQ(clm->GetMonths(QStringLiteral("t2m")),
              (trv::TIntegerArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// ---------------------------------------------------------------------------
// Packages built in the test

const char* const GoodPackageInfo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><skpkg code=\"NZ\" name=\"Aotearoa \xC5\x8C\" "
    "id=\"E2.201311\" "
    "level=\"2\" pubdate=\"20131112\"><var>precip</var><!-- c --><var>empty</var></skpkg>";

class BuiltPackage : public testing::Test
{
protected:
    QString Write(const std::vector<ZipMember>& members)
    {
        const QString name = FDir.filePath(QStringLiteral("p%1.skpkg").arg(FCount++));
        sktest::WriteZip(name, members);
        return name;
    }
    QString WriteWithInfo(const char* info, std::vector<ZipMember> more = {})
    {
        more.insert(more.begin(), ZipMember{QStringLiteral("Info.xml"), QByteArray(info)});
        return Write(more);
    }
    QTemporaryDir FDir;
    int FCount = 0;
};

TEST_F(BuiltPackage, ReadsTheDescription)
{
    auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(GoodPackageInfo));
    EXPECT_EQ(p->Info()->CountryName, QString::fromUtf8("Aotearoa \xC5\x8C"));
    EXPECT_EQ(p->Info()->Vars, (QStringList{QStringLiteral("precip"), QStringLiteral("empty")}));
    EXPECT_EQ(p->Info()->ForecastID, TForecastID::Create(2, 2013, 11));
}

TEST_F(BuiltPackage, DescriptionFailures)
{
    struct Case
    {
        const char* info;
        const char* message;
        const char* cause; // the first nested cause; "" for none
    };
    const Case cases[] = {
        {"<SKPKG id=\"E1.201301\" level=\"1\" pubdate=\"20130101\"/>", "Invalid node name", ""},
        {"<skpkg id=\"E1.201301\" pubdate=\"20130101\"/>", "Unable to load info",
         "Info.xml: the attribute \"level\" is missing"},
        {"<skpkg level=\"1\" pubdate=\"20130101\"/>", "Unable to load info",
         "Info.xml: the attribute \"id\" is missing"},
        {"<skpkg id=\"E1.201301\" level=\"1\"/>", "Unable to load info",
         "Info.xml: the attribute \"pubdate\" is missing"},
        {"<skpkg id=\"X1.201301\" level=\"1\" pubdate=\"20130101\"/>", "Unable to load info",
         "Info.xml: the attribute \"id\" holds \"X1.201301\""},
        {"<skpkg id=\"E1.201301\" level=\"one\" pubdate=\"20130101\"/>", "Unable to load info",
         "Info.xml: the attribute \"level\" holds \"one\""},
        {"<skpkg id=\"E1.201301\" level=\"1\" pubdate=\"2013/01/01\"/>", "Unable to load info",
         "Info.xml: the attribute \"pubdate\" holds \"2013/01/01\""},
    };
    for (const Case& c : cases) {
        try {
            TSkyrandelPackage::OpenPackage(WriteWithInfo(c.info));
            ADD_FAILURE() << c.info;
        } catch (const trv::EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message)) << c.info;
            EXPECT_EQ(trv::ExceptionCauses(e).value(0), QString::fromLatin1(c.cause)) << c.info;
        }
    }
    // Text without a document element does not parse at all.
    EXPECT_THROW(TSkyrandelPackage::OpenPackage(WriteWithInfo("<?xml version=\"1.0\"?><!-- nothing -->")),
                 trv::EXmlDocError);
    try {
        TSkyrandelPackage::OpenPackage(Write({{QStringLiteral("other.xml"), "<skpkg/>"}}));
        ADD_FAILURE();
    } catch (const trv::EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Info data not found"));
    }
}

TEST_F(BuiltPackage, OpeningFailures)
{
    const QString missing = FDir.filePath(QStringLiteral("none.skpkg"));
    try {
        TSkyrandelPackage::OpenPackage(missing);
        FAIL();
    } catch (const trv::EFileNotFoundException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File not found: ") + missing);
    }
    const QString notZip = FDir.filePath(QStringLiteral("text.skpkg"));
    QFile f(notZip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a zip archive");
    f.close();
    EXPECT_THROW(TSkyrandelPackage::OpenPackage(notZip), trv::Exception);

    auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(GoodPackageInfo));
    try {
        p->Open(WriteWithInfo(GoodPackageInfo));
        FAIL();
    } catch (const trv::EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SkyrandelPackage is already open"));
    }
    TSkyrandelPackage closed;
    EXPECT_THROW(closed.LoadInfo(), trv::EInvalidOperation);
}

TEST_F(BuiltPackage, GridsAndCoordinates)
{
    auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(
        GoodPackageInfo, {{QStringLiteral("precip/lats.dat"), DoubleBytes({-40.5, -41.25})},
                          {QStringLiteral("precip\\lons.dat"), DoubleBytes({170.0, 170.5, 171.0})},
                          {QStringLiteral("precip/01.dat"), IntBytes({1234, -9999, -1, 250, 0, 2147483647})},
                          {QStringLiteral("precip\\02.dat"), QByteArray()},
                          {QStringLiteral("precip/03.dat"), QByteArray(10, '\0')},
                          {QStringLiteral("hidden/01.dat"), IntBytes({5})},
                          {QStringLiteral("bad/lats.dat"), QByteArray(12, '\0')},
                          {QStringLiteral("bad/lons.dat"), DoubleBytes({1})},
                          {QStringLiteral("nolons/lats.dat"), DoubleBytes({1})},
                          {QStringLiteral("assets/legend.xml"), QByteArray("<legend/>")}}));
    // Members stored with either separator are found.
    EXPECT_EQ(p->GetFileCount(QStringLiteral("precip")), 3);
    EXPECT_EQ(p->GetMonths(QStringLiteral("precip")), (trv::TIntegerArray{12, 1, 2}));

    TSharedSingleArray lats, lons;
    p->ReadVarGrid(QStringLiteral("precip"), lats, lons);
    EXPECT_EQ(*lats, (trv::TSingleArray{-40.5f, -41.25f}));
    EXPECT_EQ(*lons, (trv::TSingleArray{170.0f, 170.5f, 171.0f}));
    TSharedSingleArray lats2, lons2;
    p->ReadVarGrid(QStringLiteral("precip"), lats2, lons2);
    EXPECT_EQ(lats2.get(), lats.get()) << "coordinates come from the cache";

    const TSharedSingleArray dec = p->ReadMonthData(QStringLiteral("precip"), 12, true);
    EXPECT_EQ(*dec, (trv::TSingleArray{12.34f, -9999.0f, -0.01f, 2.5f, 0.0f, float(2147483647 / 100.0L)}));
    EXPECT_EQ(p->ReadMonthData(QStringLiteral("precip"), 12, true).get(), dec.get());
    EXPECT_NE(p->ReadMonthData(QStringLiteral("precip"), 12, false).get(), dec.get());

    const TSharedSingleArray jan = p->ReadMonthData(QStringLiteral("precip"), 1, true);
    EXPECT_TRUE(jan->empty()) << "an empty member is an empty grid";
    EXPECT_NE(p->ReadMonthData(QStringLiteral("precip"), 1, true).get(), jan.get())
        << "empty grids are not cached";

    for (int month : {2}) {
        try {
            p->ReadMonthData(QStringLiteral("precip"), month, true);
            ADD_FAILURE();
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid data size"));
        }
    }
    for (int month : {0, 13, -1}) {
        try {
            p->ReadMonthData(QStringLiteral("precip"), month, true);
            ADD_FAILURE();
        } catch (const trv::EArgumentException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("MonthIndex is not valid"));
        }
    }

    // Listed without files; present but not listed.
    EXPECT_EQ(p->GetFileCount(QStringLiteral("empty")), 0);
    EXPECT_TRUE(p->GetMonths(QStringLiteral("empty")).empty());
    EXPECT_FALSE(p->HasVar(QStringLiteral("hidden")));
    EXPECT_FALSE(p->HasVar(QStringLiteral("PRECIP")));
    EXPECT_EQ(p->GetFileCount(QStringLiteral("hidden")), 0);
    EXPECT_EQ(*p->ReadMonthData(QStringLiteral("hidden"), 12, false), (trv::TSingleArray{0.05f}));

    struct CoordCase
    {
        const char* var;
        const char* message;
    };
    for (const CoordCase& c : {CoordCase{"bad", "Invalid data size"},
                               CoordCase{"nolons", "Cannot find longitude location data for nolons"},
                               CoordCase{"none", "Cannot find latitude location data for none"}}) {
        try {
            p->ReadVarGrid(QString::fromLatin1(c.var), lats, lons);
            ADD_FAILURE() << c.var;
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }

    EXPECT_TRUE(p->HasAsset(QStringLiteral("legend.xml")));
    EXPECT_EQ(p->ReadAsset(QStringLiteral("legend.xml")), QByteArray("<legend/>"));
    EXPECT_FALSE(p->HasAsset(QStringLiteral("other.xml")));
    try {
        p->ReadAsset(QStringLiteral("other.xml"));
        FAIL();
    } catch (const trv::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Asset not found"));
    }
}

TEST_F(BuiltPackage, ClimatologyUsesTheCalendarMonth)
{
    auto p = TSkyrandelPackage::OpenPackage(
        WriteWithInfo("<skpkg id=\"clm\" level=\"0\" pubdate=\"20130101\"><var>t</var></skpkg>",
                      {{QStringLiteral("t/01.dat"), IntBytes({100})},
                       {QStringLiteral("t/02.dat"), IntBytes({200})},
                       {QStringLiteral("t/03.dat"), IntBytes({300})}}));
    EXPECT_EQ(*p->ReadMonthData(QStringLiteral("t"), 3, true), (trv::TSingleArray{3.0f}));
    EXPECT_EQ(p->GetMonths(QStringLiteral("t")), (trv::TIntegerArray{1, 2, 3}));
}

// A member whose bytes were damaged after packing: the error says which
// member and why, and the package reads its other members afterwards.
TEST_F(BuiltPackage, ADamagedMemberNamesItselfAndTheReason)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 64; ++i)
        values.push_back(int32_t(0x9E3779B9u * uint32_t(i + 1)));
    const QByteArray grid = IntBytes(values);
    const QString name = WriteWithInfo(GoodPackageInfo, {{QStringLiteral("precip/01.dat"), IntBytes({1, 2})},
                                                         {QStringLiteral("precip/02.dat"), grid}});
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(grid.left(16));
    ASSERT_GE(at, 0) << "the member is stored as it stands";
    bytes[at + 100] = char(bytes[at + 100] ^ 0x55);
    file.seek(0);
    file.write(bytes);
    file.close();

    auto p = TSkyrandelPackage::OpenPackage(name);
    try {
        p->ReadMonthData(QStringLiteral("precip"), 1, true);
        ADD_FAILURE() << "no error";
    } catch (const trv::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The package member precip/02.dat is damaged: ")))
            << e.what();
        EXPECT_GT(e.Message().size(), QStringLiteral("The package member precip/02.dat is damaged: ").size());
    }
    EXPECT_EQ(*p->ReadMonthData(QStringLiteral("precip"), 12, true), (trv::TSingleArray{0.01f, 0.02f}));
}

// Checking a package reads every grid and coordinate member of its listed
// variables: the first broken one is named, with "/" and its reason; a
// whole package passes and keeps its coordinates for the first panel.
TEST_F(BuiltPackage, CheckMembersFindsTheFirstBrokenMember)
{
    const QByteArray grid = IntBytes({1, 2, 3, 4});
    const struct
    {
        const char* Name;
        const char* Member; // replaced by Bytes; none for a whole package
        QByteArray Bytes;
        const char* Expected; // the start of the message
    } cases[] = {
        {"whole", nullptr, {}, nullptr},
        {"a grid of broken cells", "precip\\02.dat", grid.left(6),
         "The package member precip/02.dat cannot be read: Invalid data size"},
        {"broken latitudes", "precip\\lats.dat", QByteArray(12, '\0'),
         "The package member precip/lats.dat cannot be read: Invalid data size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<ZipMember> members = {{QStringLiteral("precip\\lats.dat"), DoubleBytes({-41.0, -40.0})},
                                          {QStringLiteral("precip\\lons.dat"), DoubleBytes({172.0, 173.0})},
                                          {QStringLiteral("precip\\01.dat"), grid},
                                          {QStringLiteral("precip\\02.dat"), grid}};
        for (ZipMember& m : members)
            if (c.Member && m.Name == QLatin1String(c.Member))
                m.Data = c.Bytes;
        auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(GoodPackageInfo, members));
        if (!c.Expected) {
            EXPECT_NO_THROW(p->CheckMembers());
            continue;
        }
        try {
            p->CheckMembers();
            ADD_FAILURE() << "no error";
        } catch (const trv::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Expected));
        }
    }
}

TEST_F(BuiltPackage, OversizedMembersAreRefused)
{
    // A highly compressible member that unpacks beyond the cap.
    const QString name =
        WriteWithInfo(GoodPackageInfo, {{QStringLiteral("precip/01.dat"), QByteArray(4096, '\0')},
                                        {QStringLiteral("precip/02.dat"), IntBytes({1, 2})}});
    auto p = TSkyrandelPackage::OpenPackage(name);
    p->SetMaxMemberSize(64);
    EXPECT_THROW(p->ReadMonthData(QStringLiteral("precip"), 12, true), trv::Exception);
    EXPECT_EQ(*p->ReadMonthData(QStringLiteral("precip"), 1, true), (trv::TSingleArray{0.01f, 0.02f}));
}

TEST(PackageCache, KeysAndEntries)
{
    EXPECT_EQ(TSkyrandelPackageCache::Key(QStringLiteral("precip"), 6), QStringLiteral("_var=precip;_id=6"));
    TSkyrandelPackageCache cache;
    EXPECT_FALSE(cache.HasData(QStringLiteral("precip"), 6));
    EXPECT_THROW(cache.GetData(QStringLiteral("precip"), 6), trv::Exception);
    cache.SetData(QStringLiteral("precip"), 6, std::make_shared<const trv::TSingleArray>());
    EXPECT_FALSE(cache.HasData(QStringLiteral("_var=precip;_id=6"))) << "empty arrays are not stored";
    auto a = std::make_shared<const trv::TSingleArray>(trv::TSingleArray{1.0f});
    auto b = std::make_shared<const trv::TSingleArray>(trv::TSingleArray{2.0f});
    cache.SetData(QStringLiteral("_var=precip;_id=6"), a);
    cache.SetData(QStringLiteral("precip"), 6, b);
    EXPECT_EQ(cache.GetData(QStringLiteral("precip"), 6).get(), b.get()) << "a later entry replaces";
}

} // namespace
