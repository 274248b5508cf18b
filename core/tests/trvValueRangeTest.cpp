/*
 * Checks the arithmetic and text form of TValueRange, then a process-wide registry of named images
 * and the loader that reads them from disk. The registry tests share one TExternalResources
 * instance and remove nothing from it, so entries outlive the test that added them. To stay
 * independent, they register under names from Unique and write most images to the fixture's
 * temporary folder. The last test calls the loader directly to pin down how file names are
 * resolved.
 */
#include "trvValueRange.h"
#include "TestSupport.h"
#include "trvExternalResources.h"
#include "trvSysUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace trv;
using trvtest::ThrowsWithMessage;

namespace {

TEST(ValueRange, SizeContainsAndPercentage)
{
    const TValueRange r = TValueRange::Create(10, 20);
    EXPECT_EQ(r.Size(), 10);
    EXPECT_TRUE(r.Contains(10));
    EXPECT_TRUE(r.Contains(20));
    EXPECT_FALSE(r.Contains(20.000001));
    // NaN fails every comparison, so a check written as "not below Min and not above Max" would
    // wrongly accept it.
    EXPECT_FALSE(r.Contains(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(r.GetPcnt(15), 0.5);
    // Values outside the range are not clamped: (25 - 10) / 10 gives 1.5, and 5 gives -0.5.
    EXPECT_EQ(r.GetPcnt(25), 1.5);
    EXPECT_EQ(r.GetPcnt(5), -0.5);
    EXPECT_ANY_THROW(TValueRange::Create(3, 3).GetPcnt(3));
    EXPECT_EQ(TValueRange::Empty().Min, 0);
    EXPECT_EQ(TValueRange::Empty().Max, 0);
}

TEST(ValueRange, EqualsWithinTheDefaultTolerance)
{
    const TValueRange r = TValueRange::Create(10, 20);
    // The tolerance must lie between 1e-13 and 1e-6. The two failing cases move one end each, so
    // both ends have to be compared.
    EXPECT_TRUE(r.Equals(TValueRange::Create(10 + 1e-13, 20 - 1e-13)));
    EXPECT_FALSE(r.Equals(TValueRange::Create(10 + 1e-6, 20)));
    EXPECT_FALSE(r.Equals(TValueRange::Create(10, 20 + 1e-6)));
}

TEST(ValueRange, ToStringUsesTheProcessDecimalSeparator)
{
    // Must be declared before the separator is changed below, because that setting reaches beyond
    // this test.
    TFormatSettingsGuard guard;
    EXPECT_EQ(TValueRange::Create(10, 20).ToString(), "10.000 - 20.000");
    // 0.0005 sits on the half step of the third decimal and must become 0.001, not 0.000.
    EXPECT_EQ(TValueRange::Create(-1.23456, 0.0005).ToString(), "-1.235 - 0.001");
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(TValueRange::Create(10, 20.5).ToString(), "10,000 - 20,500");
}

class ExternalResources : public ::testing::Test
{
protected:
    // PNG is lossless, so tests can compare pixels exactly. The image is 3 by 2, which makes (2,
    // 1) its last valid pixel. A failed save is reported but the path is still returned.
    QString WriteImage(const QString& Name, QRgb Color)
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(Color);
        const QString path = FDir.filePath(Name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // The counter is shared by all prefixes and lives as long as the process, so a first call with
    // "Logo" gives "Logo-1" and a later "Later" gives "Later-2".
    static QString Unique(const char* Name)
    {
        static int counter = 0;
        return QStringLiteral("%1-%2").arg(QLatin1String(Name)).arg(++counter);
    }
    // Deleted with the fixture after each test, while the registry entries that point into it
    // remain.
    QTemporaryDir FDir;
};

TEST_F(ExternalResources, OneRegistryForTheProcess)
{
    EXPECT_EQ(&TExternalResources::Instance(), &TExternalResources::Instance());
    EXPECT_TRUE(TExternalResources::IsReady());
}

TEST_F(ExternalResources, UnknownNamesAndCaseSensitiveNames)
{
    auto& registry = TExternalResources::Instance();
    const QString name = Unique("Logo");
    registry.Add(name, ertPng, WriteImage("logo.png", 0xFF112233u), lpPreload);
    EXPECT_TRUE(registry.HasResource(name));
    EXPECT_FALSE(registry.HasResource(name.toLower()));
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { registry.GetObject(name.toLower()); },
                                             "Resource not found: " + name.toLower()));
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { registry.GetResource("never"); }, "Item not found"));
    EXPECT_EQ(registry.GetObject(name)->pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(registry.GetObject(name)->format(), QImage::Format_ARGB32);
}

TEST_F(ExternalResources, OnDemandEntryLoadsOnceTheFileExists)
{
    auto& registry = TExternalResources::Instance();
    const QString name = Unique("Later");
    const QString path = FDir.filePath("later.png");
    // Succeeds although the file does not exist yet, since without a policy argument the entry is
    // loaded on demand.
    TExternalResource* entry = registry.Add(name, ertBitmap32, path);
    EXPECT_FALSE(entry->IsLoaded());
    EXPECT_EQ(entry->LoadPolicy(), lpOnDemmand);
    // A failed load must leave the entry unloaded and able to retry, or the call after WriteImage
    // could not succeed.
    EXPECT_THROW(registry.GetObject(name), Exception);
    EXPECT_FALSE(entry->IsLoaded());
    WriteImage("later.png", 0xFF00FF00u);
    QImage* image = registry.GetObject(name);
    EXPECT_TRUE(entry->IsLoaded());
    EXPECT_EQ(image->pixel(2, 1), 0xFF00FF00u);
    // The same pointer shows that the second request reuses the loaded image.
    EXPECT_EQ(registry.GetObject(name), image);
}

TEST_F(ExternalResources, FailedPreloadLeavesTheNameFree)
{
    auto& registry = TExternalResources::Instance();
    const QString name = Unique("Missing");
    EXPECT_THROW(registry.Add(name, ertPng, FDir.filePath("none.png"), lpPreload), Exception);
    EXPECT_FALSE(registry.HasResource(name));
    EXPECT_NO_THROW(registry.Add(name, ertPng, WriteImage("now.png", 0xFFFFFFFFu), lpPreload));
    // This file is valid, so only the taken name can cause the exception.
    EXPECT_THROW(registry.Add(name, ertPng, WriteImage("again.png", 0xFF000000u), lpPreload), Exception);
    EXPECT_EQ(registry.GetObject(name)->pixel(0, 0), 0xFFFFFFFFu); // the first entry stays
}

TEST_F(ExternalResources, EntryWithItsOwnObject)
{
    auto& registry = TExternalResources::Instance();
    const QString name = Unique("Object");
    // Not deleted here, because the entry reports itself as owner once the image is added.
    auto* image = new QImage(1, 1, QImage::Format_ARGB32);
    TExternalResource* entry = registry.Add(name, ertBitmap32, image);
    EXPECT_EQ(registry.GetObject(name), image);
    EXPECT_TRUE(entry->IsLoaded());
    EXPECT_TRUE(entry->FileName().isEmpty());
    EXPECT_EQ(entry->LoadPolicy(), lpPreload);
    EXPECT_TRUE(entry->IsOwner());
    EXPECT_TRUE(ThrowsWithMessage<EArgumentException>([&] { registry.Add(Unique("Null"), ertPng, nullptr); },
                                                      "ResObj is null"));
}

TEST_F(ExternalResources, LoaderNames)
{
    EXPECT_TRUE(ThrowsWithMessage<EInvalidOperation>([] { TExternalResourceTypeLoader::Load(ertPng, ""); },
                                                     "Specified file name is empty string"));
    // "@" names are joined to the program's folder, ".." kept
    const QString programDir = QCoreApplication::applicationDirPath();
    // Saving an image does not create missing folders, so this one has to exist first.
    QDir(programDir + "/..").mkpath("trv-resource-test");
    const QString relative = QStringLiteral("../trv-resource-test/icon.png");
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(0xFF0000FFu);
    ASSERT_TRUE(image.save(programDir + "/" + relative));
    const auto loaded = TExternalResourceTypeLoader::Load(ertPng, "@" + relative);
    EXPECT_EQ(loaded->pixel(1, 1), 0xFF0000FFu);
    // Lies outside the temporary folder, so it needs its own cleanup.
    QDir(programDir + "/../trv-resource-test").removeRecursively();
    // a name without "@" is used unchanged
    const QString plain = WriteImage("plain.png", 0xFF123456u);
    EXPECT_EQ(TExternalResourceTypeLoader::Load(ertBitmap32, plain)->pixel(0, 0), 0xFF123456u);
    // Even an absolute path is joined to the program's folder after "@", which leads to a file
    // that does not exist.
    EXPECT_THROW(TExternalResourceTypeLoader::Load(ertPng, "@" + plain), Exception);
}

} // namespace
