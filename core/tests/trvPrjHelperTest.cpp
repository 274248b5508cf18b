#include "trvPrjHelper.h"
#include "TestPrjFixtures.h"
#include "TestSupport.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

// An address space that the helper starts in, with room for its own code and
// little more: the projection library or its database does not fit.
constexpr int PrjHelperTestAddressSpaceMb = 110;

TPrjText Unscreened(const QString& Wkt)
{
    TPrjText text;
    text.Form = ptfWkt;
    text.Utf8 = Wkt.toUtf8();
    return text;
}

// A program standing in for the helper: a shell script in Dir.
QString WriteScript(const QTemporaryDir& Dir, const char* Name, const QString& Body)
{
    const QString path = Dir.filePath(QLatin1String(Name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + Body.toUtf8() + '\n');
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void ExpectSame(const TPrjSystem& Got, const TPrjSystem& Expected)
{
    EXPECT_EQ(Got.Kind, Expected.Kind);
    EXPECT_EQ(Got.Name, Expected.Name);
    EXPECT_EQ(Got.DegreesPerUnit, Expected.DegreesPerUnit);
    EXPECT_EQ(Got.PrimeMeridian, Expected.PrimeMeridian);
    EXPECT_EQ(Got.Reason, Expected.Reason);
    EXPECT_EQ(Got.Area.Known, Expected.Area.Known);
    EXPECT_EQ(Got.Area.West, Expected.Area.West);
    EXPECT_EQ(Got.Area.South, Expected.Area.South);
    EXPECT_EQ(Got.Area.East, Expected.Area.East);
    EXPECT_EQ(Got.Area.North, Expected.Area.North);
    EXPECT_EQ(Got.Area.Name, Expected.Area.Name);
}

} // namespace

// Texts on which the library crashes, the screening passed by, stop its
// helper and not this process: each is unreadable with the reason, and the
// next reading is read as before. Beside a shapefile, the screening refuses
// them.
TEST(PrjHelper, ATextThatStopsTheLibraryIsUnreadableAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    for (const trvtest::TNamedPrjText& text : trvtest::PrjTextsStoppingTheLibrary()) {
        SCOPED_TRACE(text.Name);
        const TPrjSystem system = DescribeScreenedPrjText(Unscreened(text.Text));
        EXPECT_EQ(system.Kind, pskUnreadable);
        EXPECT_EQ(system.Reason, QStringLiteral("the coordinate system library stopped while reading it"));
        // As the ".prj" beside a shapefile: refused before the library sees it.
        QFile prj(dir.filePath(QStringLiteral("grid.prj")));
        ASSERT_TRUE(prj.open(QIODevice::WriteOnly | QIODevice::Truncate));
        prj.write(text.Text.toUtf8());
        prj.close();
        const TPrjSystem beside = PrjSystemOf(dir.filePath(QStringLiteral("grid.shp")));
        EXPECT_EQ(beside.Kind, pskUnreadable);
        EXPECT_EQ(
            beside.Reason,
            QStringLiteral("its map projection names a grid or model file, which no map projection takes"));
    }
    EXPECT_EQ(
        DescribePrjSystem(trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt1_esri"))).Kind,
        pskNZTM);
}

// What the helper answers comes back whole: every field of real readings,
// names with line breaks and backslashes included.
TEST(PrjHelper, TheAnswerCarriesTheWholeReading)
{
    const QStringList texts{
        trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt2_2019")),
        trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt1_esri")),
        trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("projjson")),
        QStringLiteral("EPSG:2193"),
        QStringLiteral("GEOGCS[\"a\\\\b\nc\r\",DATUM[\"x\",SPHEROID[\"s\",6378137,298.257223563]],"
                       "PRIMEM[\"Paris\",2.33722917],UNIT[\"grad\",0.015707963267949]]"),
        QStringLiteral("PROJCRS[\"p\"]"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(60).toStdString());
        const TPrjText screened = ScreenPrjText(text);
        ASSERT_NE(screened.Form, ptfRefused);
        const TPrjSystem here = ReadPrjTextInThisProcess(screened);
        ExpectSame(PrjSystemOfAnswer(PrjHelperAnswer(PrjHelperRequest(screened))), here);
        ExpectSame(DescribeScreenedPrjText(screened), here);
    }
}

// An answer that is not whole and well formed is not taken for a system.
TEST(PrjHelper, AnAnswerNotWellFormedIsUnreadable)
{
    const char* const answers[] = {
        "",
        "kind nztm",                           // cut short
        "kind nztm\nname x\nname y\n",         // a key twice
        "name x\nkind nztm\n",                 // the kind not first
        "kind nztm\nsize 3\n",                 // no such key
        "kind round\n",                        // no such kind
        "kind latlon\nunit 1,5\n",             // not a number
        "kind latlon\nunit nan\n",             // not a finite one
        "kind latlon\nname a\\tb\n",           // no such escape
        "kind latlon\nname a\\\n",             // an escape cut short
        "kind nztm\narea 1 2 3\nareaname a\n", // three bounds
        "kind nztm\narea 1 2 3 4\n",           // an area without its name
        "kind unreadable\nreason \n",          // unreadable without a reason
        "kind nztm\nname\n",                   // no space after the key
        "kind nztm\n\n",                       // an empty line
        "error the library\nkind nztm\n",      // an error among lines
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        const TPrjSystem system = PrjSystemOfAnswer(QByteArray(answer));
        EXPECT_EQ(system.Kind, pskUnreadable);
        EXPECT_EQ(system.Reason,
                  QStringLiteral("the coordinate system library gave an answer that cannot be read"));
    }
    EXPECT_TRUE(ThrowsWithMessage<Exception>([] { PrjSystemOfAnswer("error no library\\nhere\n"); },
                                             QStringLiteral("no library\nhere")));
}

// A helper that passes a limit is killed and reaped, and the reading says
// which limit in words the user reads; so does one that ends otherwise.
TEST(PrjHelper, AHelperPastItsLimitsIsTold)
{
    QTemporaryDir dir;
    TPrjHelperOptions sleeping;
    sleeping.Program = WriteScript(dir, "sleeping", QStringLiteral("exec sleep 60"));
    sleeping.Limits.Deadline = std::chrono::milliseconds(300);
    TPrjHelperOptions spinning = DefaultPrjHelperOptions();
    spinning.Program = WriteScript(dir, "spinning", QStringLiteral("while :; do :; done"));
    spinning.Limits.CpuSeconds = 1;
    TPrjHelperOptions small = DefaultPrjHelperOptions();
    small.Limits.AddressSpaceBytes = uint64_t(PrjHelperTestAddressSpaceMb) << 20;
    TPrjHelperOptions garbled = DefaultPrjHelperOptions();
    garbled.Program = WriteScript(dir, "garbled", QStringLiteral("printf 'kind nztm\\nname x'"));
    TPrjHelperOptions failing = DefaultPrjHelperOptions();
    failing.Program = WriteScript(dir, "failing", QStringLiteral("echo 'kind nztm'; exit 1"));
    TPrjHelperOptions chatty = DefaultPrjHelperOptions();
    chatty.Program = WriteScript(dir, "chatty", QStringLiteral("exec yes"));
    const struct
    {
        const char* Name;
        const TPrjHelperOptions& Options;
        QString Reason;
    } cases[] = {
        {"past the deadline", sleeping, QStringLiteral("it took longer than 0.3 s to read")},
        {"past its processor time", spinning,
         QStringLiteral("it took more than 1 s of processor time to read")},
        {"past its memory", small,
         QStringLiteral("reading it needs more memory than the coordinate system library may use (%1 MB)")
             .arg(PrjHelperTestAddressSpaceMb)},
        {"answering what cannot be read", garbled,
         QStringLiteral("the coordinate system library gave an answer that cannot be read")},
        {"answering without end", chatty,
         QStringLiteral("the coordinate system library gave an answer that cannot be read")},
        {"failing", failing, QStringLiteral("the coordinate system library stopped while reading it")},
    };
    const TPrjText nztm =
        ScreenPrjText(trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt2_2019")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A sanitizer build of the helper cannot start under an address-space limit.
        if (&c.Options == &small && !AddressSpaceLimitLetsThisBuildStart)
            continue;
        const TPrjSystem system = ReadPrjTextInHelper(nztm, c.Options);
        EXPECT_EQ(system.Kind, pskUnreadable);
        EXPECT_EQ(system.Reason, c.Reason);
    }
    TPrjHelperOptions missing;
    missing.Program = dir.filePath(QStringLiteral("missing"));
    EXPECT_TRUE(ThrowsWithMessage<Exception>(
        [&] { ReadPrjTextInHelper(nztm, missing); },
        QStringLiteral("Cannot start \"%1\": No such file or directory").arg(missing.Program)));
}
