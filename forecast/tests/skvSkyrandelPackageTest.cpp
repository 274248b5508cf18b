/*
 * Tests the reading of forecast packages, zip files that hold an "Info.xml" and one folder per
 * variable with latitudes, longitudes and numbered month grids. Some packages come from the sample
 * data and are compared value by value with its manifest; the others are built here, whole or with
 * one chosen defect. Opening reads the description, the member check goes through the listed
 * variables, and a month read returns a grid with its coordinates, through a cache if asked.
 * Limits have to be set before the open or the read they govern. The tests also pin the order in
 * which faults are found, the wording of refusals, the progress reports and what the cache lets
 * go.
 */
#include "skvSkyrandelPackage.h"
#include "skTestHelpers.h"
#include "trvXml.h"

#include "TestSupport.h"
#include "TestXmlDocs.h"
#include "trvSysUtils.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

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
    // The test parameter is the index into the manifest's list of packages. A value there that is
    // no object comes back empty, which the test refuses before it uses it.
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
    // The manifest writes the date with hyphens; without them it has the form the package uses,
    // such as 20131112.
    const QString pub = entry[QStringLiteral("pubdate")].toString().remove(QLatin1Char('-'));
    // The date is held as a count of days from 30 December 1899, so 12 November 2013 is 41590.
    EXPECT_EQ(info->PubDate,
              double(QDate(1899, 12, 30).daysTo(QDate::fromString(pub, QStringLiteral("yyyyMMdd")))));

    const QJsonObject vars = entry[QStringLiteral("vars")].toObject();
    // A QJsonObject keeps its keys sorted, so the order in which the variables were written has to
    // come from an array of its own.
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

        // Built in the order of the files, so this checks the sequence of the months and not only
        // which ones are there.
        trv::TIntegerArray expectedMonths;
        for (const auto f : files)
            expectedMonths.push_back(f.toObject()[QStringLiteral("month")].toInt());
        EXPECT_EQ(package->GetMonths(var), expectedMonths);

        const QJsonArray jl = v[QStringLiteral("lats")].toArray();
        const QJsonArray jo = v[QStringLiteral("lons")].toArray();
        for (const auto f : files) {
            const QJsonObject file = f.toObject();
            const int month = file[QStringLiteral("month")].toInt();
            const QJsonArray values = file[QStringLiteral("values")].toArray();
            // Reads past the cache, so each comparison is with values taken from the package
            // itself.
            const TVarMonthGrid read = package->ReadCheckedMonth(var, month, false);
            const TSharedSingleArray& lats = read.Lats;
            const TSharedSingleArray& lons = read.Lons;
            const TSharedSingleArray& grid = read.Data;
            // The sizes are fatal checks because the loops below index the arrays by the
            // manifest's lengths.
            ASSERT_EQ(lats->size(), size_t(jl.size()));
            ASSERT_EQ(lons->size(), size_t(jo.size()));
            for (qsizetype i = 0; i < jl.size(); ++i)
                ASSERT_EQ((*lats)[size_t(i)], float(jl[i].toDouble())) << i;
            for (qsizetype i = 0; i < jo.size(); ++i)
                ASSERT_EQ((*lons)[size_t(i)], float(jo[i].toDouble())) << i;
            ASSERT_EQ(grid->size(), lats->size() * lons->size());
            ASSERT_EQ(grid->size(), size_t(values.size()));
            int noData = 0;
            for (qsizetype i = 0; i < values.size(); ++i) {
                const int scaled = values[i].toInt();
                // Values are stored as whole hundredths, so 1234 becomes 12.34, while -9999 marks
                // a cell without data and is passed on undivided. The division is done in long
                // double and rounded once to float, and the comparison is exact.
                const float expected = scaled == -9999 ? -9999.0f : float(scaled / 100.0L);
                ASSERT_EQ((*grid)[size_t(i)], expected)
                    << "file " << file[QStringLiteral("number")].toInt() << " cell " << i;
                noData += scaled == -9999;
            }
            // Both bounds together rule out a reader that turns everything, or nothing, into
            // missing data.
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
    // A forecast from November 2013 starts with the month after it: file 01 is December, file 02
    // January, and so on around the year.
    EXPECT_EQ(forecast->GetMonths(QStringLiteral("precip")),
              (trv::TIntegerArray{12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(forecast->GetMonths(QStringLiteral("tmax")), (trv::TIntegerArray{12, 1, 2, 3, 4, 5}));
    try {
        // June would be file 07 (6 - 11 + 12), but tmax has six files, which end with May. The
        // error gives the file's name and not the calendar month.
        forecast->ReadCheckedMonth(QStringLiteral("tmax"), 6, true);
        FAIL();
    } catch (const EPackageMemberError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to locate entry: tmax/07.dat"));
        EXPECT_EQ(e.Member(), QStringLiteral("tmax/07.dat"));
    }
    auto clm = TSkyrandelPackage::OpenPackage(dir + QStringLiteral("/base/NZ/clm.skpkg"));
    // A climatology has no starting month, so its file numbers are the calendar months.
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
    // Numbers the files so that a test can write several packages without overwriting one it still
    // has open. The fixture is made anew for each test, and the folder goes with it.
    QString Write(const std::vector<ZipMember>& members)
    {
        const QString name = FDir.filePath(QStringLiteral("p%1.skpkg").arg(FCount++));
        sktest::WriteZip(name, members);
        return name;
    }
    QString WriteWithInfo(const QByteArray& info, std::vector<ZipMember> more = {})
    {
        // Puts the description in front, so it is the first member of the zip.
        more.insert(more.begin(), ZipMember{QStringLiteral("Info.xml"), info});
        return Write(more);
    }
    QTemporaryDir FDir;
    int FCount = 0;
};

TEST_F(BuiltPackage, ReadsTheDescription)
{
    auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(GoodPackageInfo));
    EXPECT_EQ(p->Info()->CountryName, QString::fromUtf8("Aotearoa \xC5\x8C"));
    // The XML comment between the two variables is skipped, and "empty" is listed although the
    // package has no folder for it.
    EXPECT_EQ(p->Info()->Vars, (QStringList{QStringLiteral("precip"), QStringLiteral("empty")}));
    // The identifier "E2.201311" splits into 2, the year 2013 and the month 11.
    EXPECT_EQ(p->Info()->ForecastID, TForecastID::Create(2, 2013, 11));
}

// Every refusal of the description names the package file and "Info.xml"
// and says why; the system's own texts stay in front.
TEST_F(BuiltPackage, DescriptionFailures)
{
    struct Case
    {
        QByteArray info;
        const char* message; // after the file named as "\"<file>\" (Info.xml)"
        const char* cause;   // the first nested cause; "" for none
    };
    // Each entry spoils one thing and keeps the other required attributes valid, so the message
    // can be tied to that one fault. In the first it is the root's name, which differs in case
    // alone.
    const Case cases[] = {
        {"<SKPKG id=\"E1.201301\" level=\"1\" pubdate=\"20130101\"/>",
         "Invalid node name in %1: the root element is \"SKPKG\", not \"skpkg\"", ""},
        {"<skpkg id=\"E1.201301\" pubdate=\"20130101\"/>",
         "Unable to load info from %1: the attribute \"level\" is missing",
         "Info.xml: the attribute \"level\" is missing"},
        {"<skpkg level=\"1\" pubdate=\"20130101\"/>",
         "Unable to load info from %1: the attribute \"id\" is missing",
         "Info.xml: the attribute \"id\" is missing"},
        {"<skpkg id=\"E1.201301\" level=\"1\"/>",
         "Unable to load info from %1: the attribute \"pubdate\" is missing",
         "Info.xml: the attribute \"pubdate\" is missing"},
        {"<skpkg id=\"X1.201301\" level=\"1\" pubdate=\"20130101\"/>",
         "Unable to load info from %1: the attribute \"id\" holds \"X1.201301\"",
         "Info.xml: the attribute \"id\" holds \"X1.201301\""},
        {"<skpkg id=\"E1.201301\" level=\"one\" pubdate=\"20130101\"/>",
         "Unable to load info from %1: the attribute \"level\" holds \"one\"",
         "Info.xml: the attribute \"level\" holds \"one\""},
        {"<skpkg id=\"E1.201301\" level=\"1\" pubdate=\"2013/01/01\"/>",
         "Unable to load info from %1: the attribute \"pubdate\" holds \"2013/01/01\"",
         "Info.xml: the attribute \"pubdate\" holds \"2013/01/01\""},
    };
    for (const Case& c : cases) {
        const QString file = WriteWithInfo(c.info);
        try {
            TSkyrandelPackage::OpenPackage(file);
            ADD_FAILURE() << c.info.toStdString();
        } catch (const trv::EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message).arg("\"" + file + "\" (Info.xml)"))
                << c.info.toStdString();
            // value(0) gives an empty string when there is no nested cause, which is what the
            // wrong root element expects.
            EXPECT_EQ(trv::ExceptionCauses(e).value(0), QString::fromLatin1(c.cause)) << c.info.toStdString();
        }
    }
    // Text that is not XML, or that the reading step refuses, names the file
    // and the member too.
    const QByteArray Start = "<skpkg code=\"NZ\" id=\"E1.201301\" level=\"1\" pubdate=\"20130101\">";
    // The reported column is the number of characters read before the text ran out: 21 for the XML
    // declaration plus 16 for the comment make 37, and the unfinished start tag has 21.
    const struct
    {
        QByteArray info;
        const char* says; // after "Info.xml of \"<file>\""
    } refused[] = {
        {"<?xml version=\"1.0\"?><!-- nothing -->", ": Premature end of document. (line 1, column 37)"},
        {"<skpkg id=\"E1.201301\"", ": Premature end of document. (line 1, column 21)"},
        {trvtest::EntityBombXml(Start, "<var>precip</var>"), " is not read: it declares entities"},
        {trvtest::DeeplyNestedXml(Start, 40000), " is not read: its elements nest deeper than 256 levels"},
    };
    for (const auto& c : refused) {
        const QString file = WriteWithInfo(c.info);
        const QString message =
            trvtest::MessageOf<trv::EXmlDocError>([&] { TSkyrandelPackage::OpenPackage(file); });
        // Compares the beginning only, so further detail may follow the part that is pinned.
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("Info.xml of \"%1\"%2").arg(file, QLatin1String(c.says))))
            << message.toStdString();
    }
    // A plain document type declaration still reads.
    auto plain =
        TSkyrandelPackage::OpenPackage(WriteWithInfo(trvtest::PlainDoctypeXml(Start, "<var>precip</var>")));
    // The declaration of entities is what gets refused above, not a document type as such.
    EXPECT_EQ(plain->Info()->Vars, QStringList{QStringLiteral("precip")});
    try {
        // A valid zip without the expected member: the open fails with a text of its own, which
        // names no file.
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
    // Closed before the open below, so the text is on disk and it is the content that fails, not a
    // missing file.
    f.write("this is not a zip archive");
    f.close();
    EXPECT_THROW(TSkyrandelPackage::OpenPackage(notZip), trv::Exception);

    auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(GoodPackageInfo));
    try {
        // The second file is a good package too, so the refusal can only come from the object
        // already being open.
        p->Open(WriteWithInfo(GoodPackageInfo));
        FAIL();
    } catch (const trv::EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SkyrandelPackage is already open"));
    }
    // No package was opened on this object, so there is nothing to load a description from.
    TSkyrandelPackage closed;
    EXPECT_THROW(closed.LoadInfo(), trv::EInvalidOperation);
}

TEST_F(BuiltPackage, GridsAndCoordinates)
{
    // One package holds a sound month, an empty one, one of 10 bytes, a folder that the
    // description does not list and two folders with faulty coordinates. Since it opens, the open
    // does not look at grids or coordinates.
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

    const TVarMonthGrid dec = p->ReadCheckedMonth(QStringLiteral("precip"), 12, true);
    EXPECT_EQ(*dec.Lats, (trv::TSingleArray{-40.5f, -41.25f}));
    EXPECT_EQ(*dec.Lons, (trv::TSingleArray{170.0f, 170.5f, 171.0f}));
    // Of the negative values just -9999 is kept as it stands; -1 is a real value and becomes
    // -0.01. The largest 32-bit integer must survive the conversion without overflowing.
    EXPECT_EQ(*dec.Data,
              (trv::TSingleArray{12.34f, -9999.0f, -0.01f, 2.5f, 0.0f, float(2147483647 / 100.0L)}));
    const TVarMonthGrid again = p->ReadCheckedMonth(QStringLiteral("precip"), 12, true);
    // Compares addresses, not contents: the second read must return the very same arrays, and the
    // read without the cache a new one.
    EXPECT_EQ(again.Lats.get(), dec.Lats.get()) << "coordinates come from the cache";
    EXPECT_EQ(again.Data.get(), dec.Data.get()) << "the grid comes from the cache";
    EXPECT_NE(p->ReadCheckedMonth(QStringLiteral("precip"), 12, false).Data.get(), dec.Data.get());

    // An empty grid member and one of broken cells do not fit the grid's
    // coordinates, which the message names too.
    for (const auto& [month, member, bytes] :
         {std::tuple(1, "precip/02.dat", 0), std::tuple(2, "precip/03.dat", 10)}) {
        try {
            p->ReadCheckedMonth(QStringLiteral("precip"), month, true);
            ADD_FAILURE() << member;
        } catch (const EPackageMemberError& e) {
            EXPECT_EQ(e.Member(), QLatin1String(member));
            EXPECT_EQ(e.Message(), QStringLiteral("The package member %1 holds %2 bytes, but its coordinates "
                                                  "(precip/lats.dat: 2 latitudes, precip/lons.dat: 3 "
                                                  "longitudes) make a grid of 6 cells, which needs 24")
                                       .arg(QLatin1String(member))
                                       .arg(bytes));
        }
    }
    // A number outside 1 to 12 is an error of the argument and must not be reported as a missing
    // package member.
    for (int month : {0, 13, -1}) {
        try {
            p->ReadCheckedMonth(QStringLiteral("precip"), month, true);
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

    struct CoordCase
    {
        const char* var;
        const char* member;
        const char* message;
    };
    // Shows the order of the read: latitudes, then longitudes, then the grid. "bad" has no month
    // file at all, yet the error is about its 12 bytes of latitudes, which are no whole number of
    // 8-byte values; "nolons" gets past its latitudes and stops at the longitudes.
    for (const CoordCase& c :
         {CoordCase{"bad", "bad/lats.dat",
                    "The package member bad/lats.dat cannot be read: Invalid data size"},
          CoordCase{"nolons", "nolons/lons.dat",
                    "The package member nolons/lons.dat cannot be read: Cannot find longitude location data "
                    "for nolons"},
          CoordCase{"hidden", "hidden/lats.dat",
                    "The package member hidden/lats.dat cannot be read: Cannot find latitude location data "
                    "for hidden"}}) {
        try {
            p->ReadCheckedMonth(QString::fromLatin1(c.var), 12, true);
            ADD_FAILURE() << c.var;
        } catch (const EPackageMemberError& e) {
            EXPECT_EQ(e.Member(), QLatin1String(c.member));
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }

    // Assets are asked for by their bare name and looked up in the "assets" folder.
    EXPECT_TRUE(p->HasAsset(QStringLiteral("legend.xml")));
    EXPECT_EQ(p->ReadAsset(QStringLiteral("legend.xml")), QByteArray("<legend/>"));
    EXPECT_FALSE(p->HasAsset(QStringLiteral("other.xml")));
    // A missing asset raises the general exception with a short text, unlike a missing month,
    // which names its member.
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
                      {{QStringLiteral("t/lats.dat"), DoubleBytes({-41.0, -40.0})},
                       {QStringLiteral("t/lons.dat"), DoubleBytes({172.0, 173.0})},
                       {QStringLiteral("t/01.dat"), IntBytes({100, 1, 1, 1})},
                       {QStringLiteral("t/02.dat"), IntBytes({200, 1, 1, 1})},
                       {QStringLiteral("t/03.dat"), IntBytes({300, 1, 1, 1})}}));
    // March is file 03, whose first cell 300 gives 3.0. Counted as a forecast's months, the same
    // file would be some other month.
    EXPECT_EQ(*p->ReadCheckedMonth(QStringLiteral("t"), 3, true).Data,
              (trv::TSingleArray{3.0f, 0.01f, 0.01f, 0.01f}));
    EXPECT_EQ(p->GetMonths(QStringLiteral("t")), (trv::TIntegerArray{1, 2, 3}));
}

// A member whose bytes were damaged after packing: the error says which
// member and why, and the package reads its other members afterwards.
TEST_F(BuiltPackage, ADamagedMemberNamesItselfAndTheReason)
{
    // Multiplying by a large odd constant and letting it wrap gives values with little repetition,
    // which keeps the member uncompressed in the zip. The search below depends on finding the
    // bytes as they are here.
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 64; ++i)
        values.push_back(int32_t(0x9E3779B9u * uint32_t(i + 1)));
    const QByteArray grid = IntBytes(values);
    const QString name = WriteWithInfo(
        GoodPackageInfo,
        {{QStringLiteral("precip/lats.dat"), DoubleBytes({-44, -43, -42, -41, -40, -39, -38, -37})},
         {QStringLiteral("precip/lons.dat"), DoubleBytes({170, 171, 172, 173, 174, 175, 176, 177})},
         {QStringLiteral("precip/01.dat"), IntBytes(std::vector<int32_t>(64, 2))},
         {QStringLiteral("precip/02.dat"), grid}});
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(grid.left(16));
    ASSERT_GE(at, 0) << "the member is stored as it stands";
    // Byte 100 lies well inside the 64 * 4 = 256 bytes of the grid, so the sizes and headers of
    // the zip stay right and only the data is wrong. The XOR with a value other than zero is
    // certain to change the byte.
    bytes[at + 100] = char(bytes[at + 100] ^ 0x55);
    // Reading moved the position to the end of the file; without the seek the bytes would be
    // appended.
    file.seek(0);
    file.write(bytes);
    file.close();

    // The open succeeds: the damage comes to light when the member itself is read.
    auto p = TSkyrandelPackage::OpenPackage(name);
    try {
        p->ReadCheckedMonth(QStringLiteral("precip"), 1, true);
        ADD_FAILURE() << "no error";
    } catch (const EPackageMemberError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The package member precip/02.dat is damaged: ")))
            << e.what();
        // Something must follow the fixed beginning, so the reason is not left empty.
        EXPECT_GT(e.Message().size(), QStringLiteral("The package member precip/02.dat is damaged: ").size());
    }
    // December is file 01, packed beside the damaged one; 2 hundredths read as 0.02.
    EXPECT_EQ(*p->ReadCheckedMonth(QStringLiteral("precip"), 12, true).Data, trv::TSingleArray(64, 0.02f));
}

// A forecast package as the check takes it: precip on 3 latitudes by 2
// longitudes with twelve months (file 01 is December), t2m with two, and
// "Info.xml" listing them (and More after them).
std::vector<ZipMember> CheckedPackageMembers(const QString& More = QString())
{
    // The description comes first, and several tests replace it as element 0. The precip members
    // are stored with a backslash and the t2m members with a slash, so both spellings go through
    // the check.
    std::vector<ZipMember> members = {
        {QStringLiteral("Info.xml"),
         QStringLiteral("<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">"
                        "<var>precip</var><var>t2m</var>%1</skpkg>")
             .arg(More)
             .toUtf8()},
        {QStringLiteral("precip\\lats.dat"), DoubleBytes({-41.0, -40.0, -39.0})},
        {QStringLiteral("precip\\lons.dat"), DoubleBytes({172.0, 173.0})}};
    // The first cell holds the file's number, so a read can show which month it got.
    for (int n = 1; n <= 12; ++n)
        members.push_back(
            {QStringLiteral("precip\\%1.dat").arg(n, 2, 10, QLatin1Char('0')), IntBytes({n, 2, 3, 4, 5, 6})});
    // These latitudes descend while those of precip ascend; both orders are valid.
    members.push_back({QStringLiteral("t2m/lats.dat"), DoubleBytes({-40.0, -41.0})});
    // The two longitudes are exactly 360 degrees apart, the same meridian given twice, which is
    // the widest span allowed.
    members.push_back({QStringLiteral("t2m/lons.dat"), DoubleBytes({-10.0, 350.0})});
    for (int n = 1; n <= 2; ++n)
        members.push_back(
            {QStringLiteral("t2m/%1.dat").arg(n, 2, 10, QLatin1Char('0')), IntBytes({1, 2, 3, 4})});
    return members;
}

// Compares names with slashes whichever way they are stored. The reference points into the vector
// and is void once members are added or removed. An unknown name throws, so a mistyped case cannot
// pass without doing its damage.
ZipMember& Member(std::vector<ZipMember>& Members, const QString& Name)
{
    for (ZipMember& m : Members)
        if (QString(m.Name).replace(QLatin1Char('\\'), QLatin1Char('/')) == Name)
            return m;
    throw std::runtime_error("no member " + Name.toStdString());
}

void Remove(std::vector<ZipMember>& Members, const QString& Name)
{
    const ZipMember& m = Member(Members, Name);
    // The element's distance from the start of the vector is its index, which gives the iterator
    // to erase.
    Members.erase(Members.begin() + (&m - Members.data()));
}

// Changes the zip file's own record of Member: Central the directory's
// entry (from its signature), Local the member's header. Both are found
// through the name, stored as it stands after each.
void PatchZipRecords(const QString& FileName, const QByteArray& Member,
                     const std::function<void(char* Central, char* Local)>& Patch)
{
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The name follows the 30 fixed bytes of a local header and the 46 of a directory entry, and
    // the directory stands at the end of the zip. So the first occurrence leads to the header and
    // the last to the entry, as long as no member's data contains the name.
    const qsizetype local = bytes.indexOf(Member) - 30;
    const qsizetype central = bytes.lastIndexOf(Member) - 46;
    // A name that is not found gives -31, which fails here before anything is read from it. The
    // signatures confirm that the step back reached the start of a record.
    ASSERT_TRUE(local >= 0 && bytes.mid(local, 4) == QByteArray("PK\x03\x04", 4));
    ASSERT_TRUE(central > local && bytes.mid(central, 4) == QByteArray("PK\x01\x02", 4));
    // The pointers go into the local copy and are good only during the call; the patched bytes are
    // then written over the file at the same length.
    Patch(bytes.data() + central, bytes.data() + local);
    file.seek(0);
    file.write(bytes);
}

void PutUInt32(char* At, uint32_t Value)
{
    qToLittleEndian(Value, At);
}

// Every damage a panel would meet later: the open check refuses it, naming
// the member, and the month read that would meet it refuses it alike, so the
// regrid never gets a grid that does not fit.
TEST_F(BuiltPackage, TheCheckRefusesWhatAPanelCouldNotDraw)
{
    using TMembers = std::vector<ZipMember>;
    // Builds a grid of the given number of cells with a valid value in each, so that only its size
    // can be wrong.
    const auto grid = [](int Cells) { return IntBytes(std::vector<int32_t>(size_t(Cells), 7)); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // t2m on longitudes from First, Step apart, added up a step at a time in
    // single precision as some writers do.
    const auto addedUpLons = [&](double First, double Step, int Count) {
        // Captures by value, because the function returned is run long after First, Step and Count
        // are gone.
        return [=](TMembers& m) {
            std::vector<double> lons;
            // Adding in float is the point: the rounding error grows with each step. A full turn
            // has 3601 values including the seam, and that drift must pass, while 3602 values are
            // a whole step too many and must not.
            float lon = float(First);
            for (int j = 0; j < Count; ++j, lon += float(Step))
                lons.push_back(double(lon));
            Member(m, "t2m/lons.dat").Data = DoubleBytes(lons);
            // The grids are resized to the new count of longitudes, so that the longitudes are the
            // one thing that can be refused.
            for (const char* month : {"t2m/01.dat", "t2m/02.dat"})
                Member(m, month).Data = grid(2 * Count);
        };
    };
    const struct
    {
        const char* Name;
        std::function<void(TMembers&)> Damage;
        const char* Member; // the member refused; none for a package that passes
        // Zero also stands for a fault that no month read would meet, such as a file past the
        // twelfth month; then the check alone is tried.
        int32_t ReadMonth;  // the calendar month whose read meets it; 0 for none
        // Changes the written file, for damage that a zip writer would not produce from the
        // members.
        std::function<void(const QString&)> PatchFile = {};
        const char* Says = nullptr; // the whole message, where it matters
    } cases[] = {
        {"whole", [](TMembers&) {}, nullptr, 0},
        {"a grid one cell short",
         [&](TMembers& m) { Member(m, "precip/03.dat").Data = grid(5); },
         "precip/03.dat",
         2,
         {},
         "The package member precip/03.dat holds 20 bytes, but its coordinates (precip/lats.dat: 3 "
         "latitudes, "
         "precip/lons.dat: 2 longitudes) make a grid of 6 cells, which needs 24"},
        {"a grid one cell too long", [&](TMembers& m) { Member(m, "precip/03.dat").Data = grid(7); },
         "precip/03.dat", 2},
        {"a grid of 0 bytes", [](TMembers& m) { Member(m, "precip/03.dat").Data.clear(); }, "precip/03.dat",
         2},
        {"a grid of broken cells", [](TMembers& m) { Member(m, "precip/02.dat").Data.chop(2); },
         "precip/02.dat", 1},
        {"every grid a third of its length",
         [&](TMembers& m) {
             // With every month wrong, the first file is the one to be named.
             for (int n = 1; n <= 12; ++n)
                 Member(m, QStringLiteral("precip/%1.dat").arg(n, 2, 10, QLatin1Char('0'))).Data = grid(2);
         },
         "precip/01.dat", 12},
        {"latitudes one value short",
         [](TMembers& m) {
             // Two latitudes are valid by themselves but make 2 * 2 = 4 cells, 16 bytes, while the
             // grids hold 24. So the error names the first grid and not the shortened latitudes.
             Member(m, "precip/lats.dat").Data = DoubleBytes({-41.0, -40.0});
         },
         "precip/01.dat", 12},
        {"latitudes and longitudes swapped",
         [](TMembers& m) { std::swap(Member(m, "precip/lats.dat").Data, Member(m, "precip/lons.dat").Data); },
         "precip/lats.dat", 12},
        {"latitudes of broken size",
         [](TMembers& m) { Member(m, "precip/lats.dat").Data = QByteArray(12, '\0'); }, "precip/lats.dat",
         12},
        {"latitudes missing", [](TMembers& m) { Remove(m, "precip/lats.dat"); }, "precip/lats.dat", 12},
        {"latitudes all NaN",
         [&](TMembers& m) {
             // NaN compares false with everything, so a test that asks whether a value is below
             // -90 or above 90 would let it through.
             Member(m, "precip/lats.dat").Data = DoubleBytes({nan, nan, nan});
         },
         "precip/lats.dat", 12},
        {"latitudes out of order",
         [](TMembers& m) {
             // The values lie within range but go up and then down; latitudes have to run in one
             // direction.
             Member(m, "precip/lats.dat").Data = DoubleBytes({-41.0, -39.0, -40.0});
         },
         "precip/lats.dat", 12},
        {"a latitude beyond the pole",
         [](TMembers& m) {
             // The order is right here, so the range is left as the fault.
             Member(m, "precip/lats.dat").Data = DoubleBytes({-41.0, -40.0, 91.0});
         },
         "precip/lats.dat", 12},
        {"longitudes reaching -10.9 million degrees",
         [](TMembers& m) {
             Member(m, "precip/lons.dat").Data = DoubleBytes({-10878976.0, 173.0});
         },
         "precip/lons.dat", 12},
        {"longitudes around more than the globe",
         [](TMembers& m) {
             // Each value lies within -180 to 360, but together they span 520 degrees, so the span
             // has to be checked apart from the range.
             Member(m, "t2m/lons.dat").Data = DoubleBytes({-170.0, 350.0});
         },
         "t2m/lons.dat", 12},
        // A turn of 0.1 degree: from -180 and from 0 with the seam given
        // twice, added up to 180.0036 and 360.0128.
        {"a turn from -180 added up in single precision", addedUpLons(-180, 0.1, 3601), nullptr, 0},
        {"a turn from 0 added up in single precision", addedUpLons(0, 0.1, 3601), nullptr, 0},
        {"longitudes a step more than a turn",
         addedUpLons(0, 0.1, 3602),
         "t2m/lons.dat",
         12,
         {},
         "The package member t2m/lons.dat holds the longitude 360.113 (value 3601), outside -180 to 360 "
         "degrees"},
        {"longitudes a step more than a turn from -180",
         addedUpLons(-180, 0.1, 3602),
         "t2m/lons.dat",
         12,
         {},
         "The package member t2m/lons.dat spans 360.104 degrees of longitude, more than the globe's 360"},
        {"longitudes descending",
         [](TMembers& m) {
             // Unlike latitudes, longitudes must ascend.
             Member(m, "precip/lons.dat").Data = DoubleBytes({173.0, 172.0});
         },
         "precip/lons.dat", 12},
        {"the first month missing", [](TMembers& m) { Remove(m, "precip/01.dat"); }, "precip/01.dat", 12},
        {"a middle month missing", [](TMembers& m) { Remove(m, "precip/03.dat"); }, "precip/03.dat", 2},
        {"a variable listed with no members",
         [](TMembers& m) { m[0] = CheckedPackageMembers(QStringLiteral("<var>empty</var>"))[0]; },
         "empty/01.dat", 0},
        // Refused from its directory entry, before a buffer is made for it.
        {"a grid that declares 128 MiB", [](TMembers&) {}, "precip/05.dat", 4,
         [](const QString& File) {
             PatchZipRecords(File, "precip\\05.dat", [](char* Central, char* Local) {
                 // These offsets hold the unpacked size in the directory entry and in the local
                 // header. Both get the same number, since a directory that disagrees with its
                 // members would stop the open before the check could run.
                 PutUInt32(Central + 24, 134217792u);
                 PutUInt32(Local + 22, 134217792u);
             });
         },
         "The package member precip/05.dat holds 134217792 bytes, but its coordinates (precip/lats.dat: 3 "
         "latitudes, precip/lons.dat: 2 longitudes) make a grid of 6 cells, which needs 24"},
        {"a thirteenth month",
         [&](TMembers& m) {
             // The grid has the right size, so the number in the file's name is the only fault. No
             // calendar month leads to file 13, hence no month read for this case.
             m.push_back({QStringLiteral("precip/13.dat"), grid(6)});
         },
         "precip/13.dat",
         0,
         {},
         "The package member precip/13.dat is past the twelfth month: a package holds at most twelve months "
         "of "
         "\"precip\""},
        {"a month past the twelfth after a gap",
         [&](TMembers& m) {
             // With this file t2m has just three months, so it must be refused by its number and
             // not by a count.
             m.push_back({QStringLiteral("t2m/20.dat"), IntBytes({1, 2, 3, 4})});
         },
         "t2m/20.dat", 0},
        {"a month all without data",
         [](TMembers& m) { Member(m, "precip/04.dat").Data = IntBytes(std::vector<int32_t>(6, -9999)); },
         "precip/04.dat",
         0,
         {},
         "The package member precip/04.dat holds no value: every cell of it is without data"},
        {"a month all flags once converted",
         [](TMembers& m) {
             // Divided by 100 the cells are -9991, -9990, the untouched -9999 and -21474836.48.
             // Just one of them is the stored mark for missing data, so the check has to look at
             // the converted values. The last is written as a subtraction because 2147483648 does
             // not fit an int.
             Member(m, "t2m/02.dat").Data = IntBytes({-999100, -999000, -9999, -2147483647 - 1});
         },
         "t2m/02.dat", 0},
        {"a description listing no variable",
         [](TMembers& m) {
             // The package still opens with this description; it is the check that refuses it.
             m[0].Data = "<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\"/>";
         },
         "Info.xml",
         0,
         {},
         "The package member Info.xml lists no variable: the package has nothing to show"},
        // What the regrid would refuse to draw: half a float step of latitude.
        {"latitudes one float step apart",
         [](TMembers& m) {
             // Near 41 neighbouring floats are 2^-18 apart, and the cell is half of that, 2^-19 or
             // 1.91e-06 degrees. One degree of longitude then takes 524288 cells and one more, and
             // two degrees of latitude 1048576 and one more, the figures in the message.
             Member(m, "precip/lats.dat").Data =
                 DoubleBytes({-41.0, double(std::nextafter(-41.0f, 0.0f)), -39.0});
         },
         "precip/lats.dat",
         12,
         {},
         "The grid of \"precip\" (package members precip/lats.dat and precip/lons.dat) is too fine to be "
         "shown: it would be drawn as 524289 by 1048577 cells of 1.91e-06 degrees, more than the 33554432 "
         "cells "
         "a map can show. Grids of 0.1 degree or coarser can be shown."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Built afresh for each case, so no damage carries over to the next.
        TMembers members = CheckedPackageMembers();
        c.Damage(members);
        const QString file = Write(members);
        if (c.PatchFile)
            c.PatchFile(file);
        // Outside any try block: none of these faults may stop the open itself.
        auto p = TSkyrandelPackage::OpenPackage(file);
        if (!c.Member) {
            EXPECT_NO_THROW(p->CheckMembers());
            // February is file 03, so the first cell is 0.03 and the other cells are the same in
            // each month.
            const TVarMonthGrid g = p->ReadCheckedMonth(QStringLiteral("precip"), 2, true);
            EXPECT_EQ(*g.Lats, (trv::TSingleArray{-41.0f, -40.0f, -39.0f}));
            EXPECT_EQ(*g.Lons, (trv::TSingleArray{172.0f, 173.0f}));
            EXPECT_EQ(*g.Data, (trv::TSingleArray{0.03f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f}));
            // Compares the shared pointers, so the second read must return the stored array and
            // not an equal copy.
            EXPECT_EQ(p->ReadCheckedMonth(QStringLiteral("precip"), 2, true).Data, g.Data)
                << "through the cache";
            continue;
        }
        const auto expectRefused = [&](const char* What, const std::function<void()>& Run) {
            try {
                Run();
                ADD_FAILURE() << What << " let it pass";
            } catch (const EPackageMemberError& e) {
                EXPECT_EQ(e.PackageFile(), file) << What;
                // The member named matters as much as the refusal, since it tells which part of
                // the package is at fault.
                EXPECT_EQ(e.Member(), QLatin1String(c.Member)) << What << ": " << e.what();
                if (c.Says)
                    EXPECT_EQ(e.Message(), QLatin1String(c.Says)) << What;
            } catch (const trv::Exception& e) {
                // Another core exception is recorded under the case's name instead of ending the
                // loop over the cases.
                ADD_FAILURE() << What << " raised no member error: " << e.what();
            }
        };
        expectRefused("the check", [&] { p->CheckMembers(); });
        if (c.ReadMonth == 0)
            continue;
        // A package the check was not run on: the month read refuses alike.
        auto unchecked = TSkyrandelPackage::OpenPackage(file);
        // The variable is the member's folder: "precip/03.dat" gives "precip".
        const QString var = QString::fromLatin1(c.Member).section(QLatin1Char('/'), 0, 0);
        expectRefused("the month read", [&] { unchecked->ReadCheckedMonth(var, c.ReadMonth, true); });
    }
}

// A byte changed in a member's name in the zip's directory: without the
// consistency check the member would count as missing (coordinates skipped,
// months cut short); the open refuses the archive instead.
TEST_F(BuiltPackage, ADirectoryThatDisagreesWithItsMembersDoesNotOpen)
{
    for (const char* member : {"precip\\lats.dat", "precip\\02.dat"}) {
        SCOPED_TRACE(member);
        const QString file = Write(CheckedPackageMembers());
        // Offset 46 is the first letter of the name in the directory entry. Flipping its top bit
        // turns it into another byte, while the member's own header keeps the true name.
        PatchZipRecords(file, member, [](char* Central, char*) { Central[46] = char(Central[46] ^ 0x80); });
        try {
            TSkyrandelPackage::OpenPackage(file);
            ADD_FAILURE() << "opened";
        } catch (const trv::Exception& e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.what();
        }
    }
}

// A variable listed a thousand times is checked once; and what one check
// reads is bounded as a whole, refused from the directory before anything
// is read.
TEST_F(BuiltPackage, TheCheckReadsEachVariableOnceAndWithinItsBound)
{
    QString listings;
    for (int i = 0; i < 1000; ++i)
        listings += QStringLiteral("<var>precip</var>");
    // The sizes unpacked: 3 latitudes and 2 longitudes of 8 bytes, then twelve months of 6 cells
    // at 4 bytes, 328 in all. The t2m members add 64, so a full check reads 392 bytes.
    const int64_t precipBytes = 24 + 16 + 12 * 24;
    const int64_t t2mBytes = 16 + 16 + 2 * 16;
    // Precip is listed 1001 times in this description; counted each time, the plan would be over
    // 300000 bytes.
    auto p = TSkyrandelPackage::OpenPackage(Write(CheckedPackageMembers(listings)));
    EXPECT_EQ(p->Info()->Vars, (QStringList{QStringLiteral("precip"), QStringLiteral("t2m")}))
        << "a variable listed again is listed once";
    EXPECT_EQ(p->PlannedBytes(), precipBytes + t2mBytes);
    std::vector<std::pair<int64_t, int64_t>> heard;
    p->CheckMembers([&](int64_t Done, int64_t Total) { heard.emplace_back(Done, Total); });
    ASSERT_FALSE(heard.empty());
    // The last report must reach the total exactly, so a progress display ends full.
    EXPECT_EQ(heard.back(), std::make_pair(precipBytes + t2mBytes, precipBytes + t2mBytes));

    auto bounded = TSkyrandelPackage::OpenPackage(Write(CheckedPackageMembers()));
    // Room for precip, the t2m coordinates and the first t2m month, 376 bytes in all. The second
    // month's 16 bytes go past that, so it is the member named.
    bounded->SetMaxCheckedBytes(precipBytes + 16 + 16 + 16);
    heard.clear();
    try {
        bounded->CheckMembers([&](int64_t Done, int64_t Total) { heard.emplace_back(Done, Total); });
        ADD_FAILURE() << "no error";
    } catch (const EPackageMemberError& e) {
        EXPECT_EQ(e.Member(), QStringLiteral("t2m/02.dat"));
    }
    EXPECT_TRUE(heard.empty()) << "nothing read before the refusal";
}

// Each member is refused above its limit from its directory entry, before
// anything is read or made for it; the package reads its other members.
TEST_F(BuiltPackage, MembersAreRefusedAboveTheirLimits)
{
    // The added folder and assets are not listed as variables; the default limits must still let
    // all of them through at the end.
    std::vector<ZipMember> members = CheckedPackageMembers();
    // Highly compressible: small in the file, large unpacked.
    members.push_back({QStringLiteral("big/lats.dat"), QByteArray(4096, '\0')});
    members.push_back({QStringLiteral("assets/small.xml"), QByteArray(64, ' ')});
    members.push_back({QStringLiteral("assets/big.xml"), QByteArray(4096, ' ')});
    members.push_back({QStringLiteral("assets/doc.xml"), "<r>" + QByteArray(40, ' ') + "</r>"});
    // 44 characters, six of them references: counted as 62.
    members.push_back({QStringLiteral("assets/refs.xml"), "<r>&amp;&#x4E2D;&amp;&#x4E2D;&#38;&#x26;</r>"});
    const QString file = Write(members);
    const struct
    {
        const char* Name;
        // Runs before the open, because the description is read, and measured, during the open.
        std::function<void(TSkyrandelPackage&)> Limit;
        std::function<void(TSkyrandelPackage&)> Read;
        const char* Member;
        const char* Says;
    } cases[] = {
        {"the description", [](TSkyrandelPackage& P) { P.SetMaxInfoSize(64); }, [](TSkyrandelPackage&) {},
         "Info.xml", "The package member Info.xml is larger than 64 bytes"},
        {"the description under the members' limit", [](TSkyrandelPackage& P) { P.SetMaxMemberSize(64); },
         [](TSkyrandelPackage&) {}, "Info.xml", "The package member Info.xml is larger than 64 bytes"},
        {"an asset", [](TSkyrandelPackage& P) { P.SetMaxAssetSize(100); },
         [](TSkyrandelPackage& P) {
             // At 64 bytes this one is under the limit of 100, which shows that the limit applies
             // to a single asset and does not close the folder.
             EXPECT_EQ(P.ReadAsset(QStringLiteral("small.xml")).size(), 64);
             P.ReadAsset(QStringLiteral("big.xml"));
         },
         "assets/big.xml", "The package member assets/big.xml is larger than 100 bytes"},
        // Counted as they unpack, whichever way they are read.
        {"the assets together", [](TSkyrandelPackage& P) { P.SetMaxAssetBytes(100); },
         [](TSkyrandelPackage& P) {
             // The first asset is 3 + 40 + 4 = 47 bytes. With the next one's 64 the sum is 111,
             // past 100, though each alone would pass, and reading one as XML and the other as
             // bytes makes no difference.
             EXPECT_EQ(P.ReadAssetXml(QStringLiteral("doc.xml"), {}).documentElement().tagName(), "r");
             P.ReadAsset(QStringLiteral("small.xml"));
         },
         "assets/small.xml",
         "The package member assets/small.xml is not read: with it the package's assets would unpack to more "
         "than 100 bytes together"},
        // Counted in characters as the XML step decodes them, the one that
        // passes the bound refused as it does.
        {"the XML assets' text together", [](TSkyrandelPackage& P) { P.SetMaxAssetChars(60); },
         [](TSkyrandelPackage& P) {
             // The same asset read twice counts twice: 47 characters fit in 60, and 94 do not.
             EXPECT_EQ(P.ReadAssetXml(QStringLiteral("doc.xml"), {}).documentElement().tagName(), "r");
             P.ReadAssetXml(QStringLiteral("doc.xml"), {});
         },
         "assets/doc.xml",
         "The package member assets/doc.xml is not read: with it the package's legends would hold more than "
         "60 "
         "characters of text together"},
        // A character reference counted at what it costs the reading.
        {"references", [](TSkyrandelPackage& P) { P.SetMaxAssetChars(61); },
         [](TSkyrandelPackage& P) { P.ReadAssetXml(QStringLiteral("refs.xml"), {}); }, "assets/refs.xml",
         "The package member assets/refs.xml is not read: with it the package's legends would hold more than "
         "61 characters of text together"},
        {"coordinates", [](TSkyrandelPackage& P) { P.SetMaxMemberSize(1024); },
         [](TSkyrandelPackage& P) {
             // The limit holds per member: those of precip are far below 1024 bytes and still
             // read, while the 4096 bytes of the other folder's latitudes do not.
             EXPECT_EQ(P.ReadCheckedMonth(QStringLiteral("precip"), 12, true).Data->size(), 6u);
             P.ReadCheckedMonth(QStringLiteral("big"), 12, true);
         },
         "big/lats.dat", "The package member big/lats.dat is larger than 1024 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made empty and opened by hand, since OpenPackage would read the description before a
        // limit could be set.
        TSkyrandelPackage p;
        c.Limit(p);
        try {
            p.Open(file);
            c.Read(p);
            ADD_FAILURE() << "not refused";
        } catch (const EPackageMemberError& e) {
            EXPECT_EQ(e.Member(), QLatin1String(c.Member));
            EXPECT_EQ(e.Message(), QLatin1String(c.Says));
        }
    }
    // At the defaults every one of them reads.
    auto p = TSkyrandelPackage::OpenPackage(file);
    // Under the defaults the same asset that was refused above reads in full.
    EXPECT_EQ(p->ReadAsset(QStringLiteral("big.xml")).size(), 4096);
    EXPECT_EQ(TSkyrandelPackage::DefaultMaxInfoSize, 1024 * 1024);
    EXPECT_EQ(TSkyrandelPackage::DefaultMaxAssetSize, 1280 * 1024);
    EXPECT_EQ(TSkyrandelPackage::DefaultMaxAssetBytes, 88 * 1024 * 1024);
    EXPECT_EQ(TSkyrandelPackage::DefaultMaxAssetChars, 36 * 1024 * 1024);
    // The references must come out as characters, two of them outside ASCII, and the numeric forms
    // of the ampersand must give the same character as the named one.
    EXPECT_EQ(p->ReadAssetXml(QStringLiteral("refs.xml"), {}).documentElement().text(),
              QStringLiteral("&\u4E2D&\u4E2D&&"));
}

// The description is read as a stream: a name that cannot be a member
// folder, or one variable more than the limit, ends the read there.
TEST_F(BuiltPackage, TheDescriptionListsVariablesThatCanBeFolders)
{
    const auto info = [](const QString& Vars) {
        return QStringLiteral(
                   "<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">%1</skpkg>")
            .arg(Vars)
            .toUtf8();
    };
    // One character over the longest name allowed, so the message quotes a shortened form. The
    // test ends with a name of exactly 255, which passes.
    const QString longName(256, QLatin1Char('n'));
    const struct
    {
        QString Vars;
        const char* Says;
    } refused[] = {
        {QStringLiteral("<var>precip</var><var/>"), "lists a variable without a name"},
        {QStringLiteral("<var>a/b</var>"),
         "lists the variable \"a/b\", whose name cannot be a folder of the package"},
        {QStringLiteral("<var>a\\b</var>"),
         "lists the variable \"a\\b\", whose name cannot be a folder of the package"},
        {QStringLiteral("<var>..</var>"),
         "lists the variable \"..\", whose name cannot be a folder of the package"},
        {QStringLiteral("<var>.</var>"),
         "lists the variable \".\", whose name cannot be a folder of the package"},
        {QStringLiteral("<var>%1</var>").arg(longName),
         "lists a variable whose name is longer than 255 bytes "
         "(\"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\")"},
        {QStringLiteral("<var>a</var><var>b</var><var>a</var><var>c</var><var>d</var>"),
         "lists more than 3 variables"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Vars.left(60).toStdString());
        TSkyrandelPackage p;
        // The limit is on different names. In the last entry the repeated "a" is not counted, "c"
        // is the third name and "d" the one too many.
        p.SetMaxVars(3);
        try {
            p.Open(Write({{QStringLiteral("Info.xml"), info(c.Vars)}}));
            ADD_FAILURE() << "opened";
        } catch (const EPackageMemberError& e) {
            EXPECT_EQ(e.Member(), QStringLiteral("Info.xml"));
            EXPECT_EQ(e.Message(), QStringLiteral("The package member Info.xml ") + QLatin1String(c.Says));
        }
        // After a refused open no half-read description is left behind.
        EXPECT_EQ(p.Info(), nullptr);
    }
    // As many as the limit, each listed again and again, in first-listed order;
    // a name of 255 bytes is a folder name.
    QString many;
    // Six thousand entries but three names, so a count of entries would refuse this at once.
    for (int i = 0; i < 2000; ++i)
        many += QStringLiteral("<var>b</var><var>%1</var><var>a</var>").arg(QString(255, QLatin1Char('n')));
    TSkyrandelPackage p;
    p.SetMaxVars(3);
    p.Open(Write({{QStringLiteral("Info.xml"), info(many)}}));
    EXPECT_EQ(p.Info()->Vars,
              (QStringList{QStringLiteral("b"), QString(255, QLatin1Char('n')), QStringLiteral("a")}));
    EXPECT_TRUE(p.HasVar(QStringLiteral("a")));
}

// What a progress throws stops the open or the check at once and passes out
// as it is, at any point: before anything is read, while a large description
// is read, and while a member is read.
TEST_F(BuiltPackage, AProgressThatThrowsStopsTheOpenAnywhere)
{
    // A plain struct that derives from no exception class, so a handler for the library's
    // exceptions cannot catch it and turn it into another error.
    struct TStop
    {
        int64_t Call;
    };
    // A description of some 3 MiB: a few dozen thousand elements.
    QByteArray info = "<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\">"
                      "<var>precip</var><var>t2m</var>";
    // The parser has to pass over these elements, as they are no variables. At 43 bytes each some
    // 73000 of them fill the 3 MiB.
    while (info.size() < 3 * 1024 * 1024)
        info += "<note>a forecast of the months ahead</note>";
    info += "</skpkg>";
    std::vector<ZipMember> members = CheckedPackageMembers();
    members[0].Data = info;
    const QString file = Write(members);

    const auto open = [&](const TPackageProgress& Progress) {
        auto p = std::make_unique<TSkyrandelPackage>();
        // The description is larger than the default limit of 1 MiB and would be refused before
        // its parsing could report anything. The bound on nodes is set well above the number of
        // elements.
        p->SetMaxInfoSize(4 * 1024 * 1024);
        p->SetInfoXmlLimits({.MaxNodes = 1 << 20});
        p->Open(file, Progress);
        // Reached only if nothing was thrown; otherwise the unique_ptr frees the half-opened
        // package on the way out.
        return p;
    };
    // Heard often while the description is read, and with no total yet.
    int64_t calls = 0;
    auto p = open([&](int64_t Done, int64_t Total) {
        ++calls;
        // While the description is being read the sizes of the members are not yet added up, so
        // both numbers stay 0.
        EXPECT_EQ(Done, 0);
        EXPECT_EQ(Total, 0);
    });
    EXPECT_EQ(p->Info()->Vars, (QStringList{QStringLiteral("precip"), QStringLiteral("t2m")}));
    EXPECT_GT(calls, 3 + 40) << "each chunk read and every few thousand elements parsed";
    // The first call comes before the file is even looked at.
    try {
        // The file does not exist, yet the stop must arrive and not an error about the missing
        // file.
        TSkyrandelPackage().Open(FDir.filePath(QStringLiteral("missing.skpkg")),
                                 [](int64_t, int64_t) { throw TStop{1}; });
        ADD_FAILURE() << "not stopped";
    } catch (const TStop& stop) {
        EXPECT_EQ(stop.Call, 1);
    }
    // Stopped at the first call and at the last.
    for (const int64_t stopAt : {int64_t(1), calls / 2, calls}) {
        SCOPED_TRACE(stopAt);
        int64_t heard = 0;
        try {
            open([&](int64_t, int64_t) {
                if (++heard == stopAt)
                    throw TStop{heard};
            });
            ADD_FAILURE() << "not stopped";
        } catch (const TStop& stop) {
            EXPECT_EQ(stop.Call, stopAt);
        }
        // Code that caught the exception and went on would call the progress again and raise this
        // count.
        EXPECT_EQ(heard, stopAt) << "nothing heard after the stop";
    }

    // In the check, inside a member's read: a core exception thrown by the
    // progress is not taken for the member's own error.
    // A month of 600 x 600 cells: more than one chunk.
    std::vector<double> axis(600);
    // Runs from -60 to 59.8, so the same values are valid both as latitudes and as longitudes.
    for (size_t i = 0; i < axis.size(); ++i)
        axis[i] = -60.0 + 0.2 * double(i);
    auto checked = TSkyrandelPackage::OpenPackage(
        Write({{QStringLiteral("Info.xml"),
                "<skpkg code=\"NZ\" id=\"E2.201311\" level=\"2\" pubdate=\"20131112\"><var>v</var></skpkg>"},
               {QStringLiteral("v/lats.dat"), DoubleBytes(axis)},
               {QStringLiteral("v/lons.dat"), DoubleBytes(axis)},
               {QStringLiteral("v/01.dat"), IntBytes(std::vector<int32_t>(600 * 600, 1))}}));
    std::vector<int64_t> done;
    try {
        checked->CheckMembers([&](int64_t Done, int64_t) {
            done.push_back(Done);
            // The fourth report falls inside the read of the month, where an exception from the
            // library's own family could be mistaken for damage to the member.
            if (done.size() == 4)
                throw trv::EAbort(QStringLiteral("cancelled"));
        });
        ADD_FAILURE() << "not stopped";
    } catch (const EPackageMemberError& e) {
        ADD_FAILURE() << "taken for the member's error: " << e.what();
    } catch (const trv::EAbort& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("cancelled"));
    }
    // Each axis is 600 * 8 = 4800 bytes. The month is 600 * 600 * 4 = 1440000 bytes, and the stop
    // comes after its first chunk.
    EXPECT_EQ(done, (std::vector<int64_t>{0, 4800, 9600, 9600 + TSkyrandelPackage::ProgressChunk}))
        << "heard before the first read, after each coordinate member and after the month's first chunk";
}

TEST(PackageCache, KeysAndEntries)
{
    // A variable and a number are joined into one text key; the checks below use both forms for
    // the same entry.
    EXPECT_EQ(TSkyrandelPackageCache::Key(QStringLiteral("precip"), 6), QStringLiteral("_var=precip;_id=6"));
    TSkyrandelPackageCache cache;
    EXPECT_FALSE(cache.HasData(QStringLiteral("precip"), 6));
    // Asking for an entry that is not there throws and gives no null pointer, so HasData has to be
    // asked first.
    EXPECT_THROW(cache.GetData(QStringLiteral("precip"), 6), trv::Exception);
    cache.SetData(QStringLiteral("precip"), 6, std::make_shared<const trv::TSingleArray>());
    EXPECT_FALSE(cache.HasData(QStringLiteral("_var=precip;_id=6"))) << "empty arrays are not stored";
    auto a = std::make_shared<const trv::TSingleArray>(trv::TSingleArray{1.0f});
    auto b = std::make_shared<const trv::TSingleArray>(trv::TSingleArray{2.0f});
    // Stored under the ready-made key and then replaced through the variable and number, so one
    // entry must be left, not two.
    cache.SetData(QStringLiteral("_var=precip;_id=6"), a);
    cache.SetData(QStringLiteral("precip"), 6, b);
    EXPECT_EQ(cache.GetData(QStringLiteral("precip"), 6).get(), b.get()) << "a later entry replaces";
}

// The cache's budget: storing past it lets go of the least recently stored
// or taken arrays first; an array larger than half the budget is not kept;
// an array let go stays whole for its holders.
TEST(PackageCache, KeepsTheMostRecentlyUsedArraysWithinItsBudget)
{
    TSkyrandelPackageCache cache;
    EXPECT_EQ(cache.MaxBytes(), TSkyrandelPackageCache::DefaultMaxBytes);
    // Each array takes 4 * 4 = 16 bytes, so three of them fill the budget exactly without going
    // past it.
    cache.SetMaxBytes(48); // three arrays of four floats
    const auto array = [](float Value, size_t Count = 4) {
        return std::make_shared<const trv::TSingleArray>(Count, Value);
    };
    // Held by the test as well as by the cache, which makes it possible to look at the array after
    // the cache has dropped it.
    const TSharedSingleArray b = array(2);
    struct TStep
    {
        const char* What;
        std::function<void()> Run;
        std::vector<const char*> Kept;
        int64_t Bytes;
    };
    // The steps run on one cache and build on each other, so their order is part of the test. Half
    // the budget of 48 is 24 bytes: the seven floats in "e" need 28 and are turned away.
    const std::vector<TStep> steps{
        {"three fit",
         [&] {
             cache.SetData(QStringLiteral("a"), array(1));
             cache.SetData(QStringLiteral("b"), b);
             cache.SetData(QStringLiteral("c"), array(3));
         },
         {"a", "b", "c"},
         48},
        {"a taken, then a fourth stored: b, the least recently used, goes",
         [&] {
             // Taken for its effect on the order alone: it makes "a" more recent than "b".
             cache.GetData(QStringLiteral("a"));
             cache.SetData(QStringLiteral("d"), array(4));
         },
         {"a", "c", "d"},
         48},
        {"a replacement counts its own size",
         [&] { cache.SetData(QStringLiteral("c"), array(3, 2)); },
         {"a", "c", "d"},
         40},
        {"larger than half the budget: not kept, nothing else goes",
         [&] { cache.SetData(QStringLiteral("e"), array(5, 7)); },
         {"a", "c", "d"},
         40},
        {"a smaller budget keeps the most recent: c replaced last, then d",
         [&] { cache.SetMaxBytes(24); },
         {"c", "d"},
         24},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        step.Run();
        QStringList kept;
        for (const char* key : {"a", "b", "c", "d", "e"})
            if (cache.HasData(QString::fromLatin1(key)))
                kept << QString::fromLatin1(key);
        QStringList expected;
        for (const char* key : step.Kept)
            expected << QString::fromLatin1(key);
        EXPECT_EQ(kept, expected);
        // Keeps the byte count in step with the kept entries, also after a replacement of another
        // size, where "c" drops from 16 to 8.
        EXPECT_EQ(cache.Bytes(), step.Bytes);
    }
    EXPECT_EQ(*b, trv::TSingleArray(4, 2.0f)) << "an array let go stays whole for its holder";
}

// Stepping through the months of a package keeps the grids it read within
// the package's budget: each read gives the month's values, a month still
// kept is not read again, one let go is.
TEST_F(BuiltPackage, MonthReadsKeepTheCacheWithinItsBudget)
{
    std::vector<ZipMember> members{{QStringLiteral("precip/lats.dat"), DoubleBytes({-40, -41})},
                                   {QStringLiteral("precip/lons.dat"), DoubleBytes({170, 171, 172})}};
    for (int month = 1; month <= 4; ++month)
        members.push_back({QStringLiteral("precip/%1.dat").arg(month, 2, 10, QLatin1Char('0')),
                           IntBytes(std::vector<int32_t>(6, month * 100))});
    auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(GoodPackageInfo, members));
    // The coordinates (2 + 3 floats) and two months of 6 floats.
    const int64_t budget = 20 + 2 * 24;
    p->SetMaxCacheBytes(budget);
    QStringList reads;
    // Records the members actually taken from the package; a month served from the cache does not
    // appear.
    p->SetOnMemberRead([&](const QString& Member) { reads << Member; });
    // File N holds the value N, for the calendar month months[N - 1].
    const trv::TIntegerArray months = p->GetMonths(QStringLiteral("precip"));
    ASSERT_EQ(months.size(), 4u);
    // File 01 is in the cache before the steps begin, and its array is held to the end.
    const TVarMonthGrid first = p->ReadCheckedMonth(QStringLiteral("precip"), months[0], true);
    // The months kept, oldest first, starting from file 1: reading 2 gives 1, 2; taking 1 gives 2,
    // 1; reading 3 drops 2; taking 1 gives 3, 1; reading 2 drops 3; reading 4 drops 1; taking 2
    // gives 4, 2; and 1 has to be read again.
    const struct
    {
        int File;
        bool Read;
    } steps[] = {{2, true}, {1, false}, {3, true}, {1, false}, {2, true}, {4, true}, {2, false}, {1, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.File);
        reads.clear();
        const TVarMonthGrid grid =
            p->ReadCheckedMonth(QStringLiteral("precip"), months[size_t(step.File - 1)], true);
        EXPECT_EQ(*grid.Data, trv::TSingleArray(6, float(step.File)));
        EXPECT_EQ(reads.contains(QStringLiteral("precip/0%1.dat").arg(step.File)), step.Read)
            << reads.join(QLatin1Char(' ')).toStdString();
        EXPECT_LE(p->Cache().Bytes(), budget);
    }
    // File 01 was dropped from the cache and read again on the way, but the array from the first
    // read is untouched.
    EXPECT_EQ(*first.Data, trv::TSingleArray(6, 1.0f));
}

// At the package's own budget, a panel stepping between two months of a
// global 0.1-degree grid reads each month once: the month it showed a moment
// ago comes back from the cache. The largest grid the open lets through is
// never kept (drawn, it alone takes a panel near its memory bound), so each
// step reads it again.
TEST_F(BuiltPackage, AMonthShownAMomentAgoIsNotReadAgain)
{
    struct Case
    {
        const char* What;
        int Lats, Lons;
        double Step;
        bool ReadAgain;
    };
    // A month of the first grid is 1801 * 3600 * 4 = 25934400 bytes and two of them must fit
    // beside their coordinates. A month of the second is 2048 * 4096 * 4 = 33554432 bytes.
    const Case cases[] = {
        {"global at 0.1 degrees", 1801, 3600, 0.1, false},
        {"the largest grid the open lets through", 2048, 4096, 1.0 / 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<double> lats(size_t(c.Lats)), lons(size_t(c.Lons));
        for (int i = 0; i < c.Lats; ++i)
            lats[size_t(i)] = -90.0 + c.Step * i;
        for (int j = 0; j < c.Lons; ++j)
            lons[size_t(j)] = -180.0 + c.Step * j;
        std::vector<ZipMember> members{{QStringLiteral("precip/lats.dat"), DoubleBytes(lats)},
                                       {QStringLiteral("precip/lons.dat"), DoubleBytes(lons)}};
        for (int month = 1; month <= 2; ++month)
            members.push_back({QStringLiteral("precip/0%1.dat").arg(month),
                               IntBytes(std::vector<int32_t>(lats.size() * lons.size(), month * 100))});
        auto p = TSkyrandelPackage::OpenPackage(WriteWithInfo(GoodPackageInfo, members));
        // The months read; the coordinates are read once with the first.
        QStringList reads;
        p->SetOnMemberRead([&](const QString& Member) {
            // The coordinate files, lats.dat and lons.dat, both end in "s.dat", while a month's
            // name ends in a digit before the extension.
            if (!Member.endsWith(QLatin1String("s.dat")))
                reads << Member;
        });
        const trv::TIntegerArray months = p->GetMonths(QStringLiteral("precip"));
        ASSERT_EQ(months.size(), 2u);
        // Shown at the open, then forward and back, twice.
        for (const int file : {1, 2, 1, 2, 1}) {
            const TVarMonthGrid grid =
                p->ReadCheckedMonth(QStringLiteral("precip"), months[size_t(file - 1)], true);
            ASSERT_EQ(grid.Data->size(), lats.size() * lons.size());
            // The month's number fills the whole grid, so the last cell tells which file was read
            // and that the array is filled to its end.
            EXPECT_EQ(grid.Data->back(), float(file));
        }
        const QStringList once{QStringLiteral("precip/01.dat"), QStringLiteral("precip/02.dat")};
        // When the cache holds both months the log stops after 01 and 02. Otherwise it repeats the
        // whole sequence shown: 01, 02, 01, 02, 01.
        EXPECT_EQ(reads, c.ReadAgain ? once + once + QStringList{once.front()} : once);
        EXPECT_LE(p->Cache().Bytes(), p->MaxCacheBytes());
    }
}

} // namespace
