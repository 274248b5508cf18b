#include "trvShapeFile.h"
#include "ProgramHeap.h"
#include "ShpFixture.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "trvNZGD2000ShapeFileConverter.h"
#include "trvNZTMDLL.h"
#include "trvShapePrjUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <proj.h>

#include <sys/resource.h>

using namespace trv;
using trvtest::ThrowsWithMessage;
using namespace shpfixture;

namespace {

QString WriteShapeBytes(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString path = Dir.filePath(Name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(Bytes);
    return path;
}

// NZTM easting/northing to NZGD2000 latitude/longitude by PROJ from the
// EPSG definitions, independent of the converter's own set-up.
class ProjReference
{
public:
    ProjReference()
    {
        FContext = proj_context_create();
        PJ* raw = proj_create_crs_to_crs(FContext, "EPSG:2193", "EPSG:4167", nullptr);
        FTransform = raw ? proj_normalize_for_visualization(FContext, raw) : nullptr;
        proj_destroy(raw);
    }
    ~ProjReference()
    {
        proj_destroy(FTransform);
        proj_context_destroy(FContext);
    }
    bool Ready() const { return FTransform != nullptr; }
    // Longitude and latitude of an easting and northing.
    void LonLat(double E, double N, double& Lon, double& Lat) const
    {
        const PJ_COORD c = proj_trans(FTransform, PJ_FWD, proj_coord(E, N, 0, 0));
        Lon = c.xy.x;
        Lat = c.xy.y;
    }

private:
    PJ_CONTEXT* FContext;
    PJ* FTransform;
};

const std::vector<XY> kNZPoints{
    {1756000, 5915100}, // Auckland
    {1748735, 5428000}, // Wellington
    {1570000, 5180000}, // Christchurch
    {1240000, 4846000}, // Invercargill
    {1600000, 6200000}, // far north on the central meridian
};

TEST(NZTM, MatchesPROJWithinATenMillionthOfADegree)
{
    ProjReference proj;
    ASSERT_TRUE(proj.Ready());
    for (const XY& p : kNZPoints) {
        double lat = 0, lon = 0, refLon = 0, refLat = 0;
        nztm_geod_r2d(p.Y, p.X, &lat, &lon); // northing first
        proj.LonLat(p.X, p.Y, refLon, refLat);
        EXPECT_NEAR(lat, refLat, 1e-7);
        EXPECT_NEAR(lon, refLon, 1e-7);
        EXPECT_GT(lon, 166);
        EXPECT_LT(lat, -34);
    }
}

TEST(NZTM, ConvertTakesEastingAndNorthingAndGivesLongitudeAndLatitude)
{
    TNZGD2000ShapeFileConverter converter;
    double lon = 0, lat = 0;
    converter.Convert(1756000, 5915100, lon, lat);
    EXPECT_NEAR(lon, 174.7508494, 1e-6);
    EXPECT_NEAR(lat, -36.8972017, 1e-6);
    EXPECT_EQ(converter.GetName(), "NZGD2000");
}

TEST(ShapeFile, NZGD2000FileConvertsEveryPointButNotHeights)
{
    ProjReference proj;
    ASSERT_TRUE(proj.Ready());
    Content polygonZ = MultiPart(15, {0}, {kNZPoints[0], kNZPoints[1], kNZPoints[2], kNZPoints[0]});
    polygonZ.Range({10, 20, 30, 10});
    ShpFile file(1);
    file.Box(1240000, 4846000, 1756000, 6200000);
    for (const XY& p : kNZPoints)
        file.Add(PointContent(p.X, p.Y));
    file.Add(polygonZ);
    QTemporaryDir dir;
    const QString name = WriteShapeBytes(dir, "nz.shp", file.Bytes());

    const auto shp = TShpFile::LoadFromFile(name, TSHapePointConverterFactory::GetObject("D_NZGD_2000"));
    ASSERT_EQ(shp->Points().size(), kNZPoints.size());
    for (size_t i = 0; i < kNZPoints.size(); ++i) {
        double lon = 0, lat = 0;
        proj.LonLat(kNZPoints[i].X, kNZPoints[i].Y, lon, lat);
        EXPECT_NEAR(shp->Points()[i].Point.X, lon, 1e-7);
        EXPECT_NEAR(shp->Points()[i].Point.Y, lat, 1e-7);
        EXPECT_EQ(shp->Points()[i].RecordNo, i + 1);
    }
    ASSERT_EQ(shp->PolygonZShapes().size(), 1u);
    const auto& ring = shp->PolygonZShapes()[0].Parts[0];
    for (size_t i = 0; i < 3; ++i) {
        double lon = 0, lat = 0;
        proj.LonLat(kNZPoints[i].X, kNZPoints[i].Y, lon, lat);
        EXPECT_NEAR(ring[i].X, lon, 1e-7);
        EXPECT_NEAR(ring[i].Y, lat, 1e-7);
    }
    EXPECT_EQ(ring[1].Z, 20);
    EXPECT_EQ(shp->PolygonZShapes()[0].BoundingBox.ZMax, 30);
    // the box corners are converted as pairs
    double lon = 0, lat = 0;
    proj.LonLat(1240000, 4846000, lon, lat);
    EXPECT_NEAR(shp->MinX(), lon, 1e-7);
    EXPECT_NEAR(shp->MinY(), lat, 1e-7);
    proj.LonLat(1570000, 5180000, lon, lat); // the record's (XMin, YMin)
    EXPECT_NEAR(shp->PolygonZShapes()[0].BoundingBox.XMin, lon, 1e-7);
    EXPECT_NEAR(shp->PolygonZShapes()[0].BoundingBox.YMin, lat, 1e-7);
}

TEST(ShapeFile, SortsRecordsIntoListsByKind)
{
    Content pointZ(11);
    pointZ.Dbl(1).Dbl(2).Dbl(3).Dbl(4);
    ShpFile file(5);
    file.Box(-1, -2, 30, 40)
        .Add(MultiPart(5, {0}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}}))
        .Add(pointZ)
        .Add(MultiPart(5, {0}, {{5, 5}, {5, 6}, {6, 6}, {5, 5}}));
    QTemporaryDir dir;
    const QString name = WriteShapeBytes(dir, "mixed.shp", file.Bytes());
    const auto shp = TShpFile::LoadFromFile(name, nullptr);
    EXPECT_EQ(shp->FileName(), name);
    EXPECT_EQ(shp->ShapeType(), stPolygon);
    ASSERT_EQ(shp->PolygonShapes().size(), 2u);
    ASSERT_EQ(shp->PointZs().size(), 1u);
    EXPECT_EQ(shp->PolygonShapes()[0].RecordNo, 1u);
    EXPECT_EQ(shp->PolygonShapes()[1].RecordNo, 3u);
    EXPECT_EQ(shp->PolygonShapes()[1].Parts[0][2].X, 6);
    EXPECT_EQ(shp->PointZs()[0].PointZ.Z, 3);
    EXPECT_TRUE(shp->Points().empty());
    EXPECT_TRUE(shp->NullShapes().empty());
    EXPECT_TRUE(shp->PolyLineShapes().empty());
    EXPECT_TRUE(shp->MultiPointShapes().empty());
    EXPECT_EQ(shp->MinX(), -1);
    EXPECT_EQ(shp->MinY(), -2);
    EXPECT_EQ(shp->MaxX(), 30);
    EXPECT_EQ(shp->MaxY(), 40);
}

TEST(ShapeFile, LoadFailsWithTheReadersMessage)
{
    QTemporaryDir dir;
    const QString name = WriteShapeBytes(dir, "bad.shp", ShpFile(1).Add(PointContent(1, 1)).Bytes(1));
    std::unique_ptr<TShpFile> shp;
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { shp = TShpFile::LoadFromFile(name, nullptr); },
                                             "Length of .shp file differs from expected size."));
    EXPECT_EQ(shp, nullptr);
}

// The address space a test may still use: what the process maps now and
// Extra bytes more. Restored when the guard goes.
class AddressSpaceCap
{
public:
    explicit AddressSpaceCap(int64_t Extra)
    {
        getrlimit(RLIMIT_AS, &FOld);
        QFile status("/proc/self/status");
        int64_t mappedKb = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    mappedKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        rlimit capped = FOld;
        capped.rlim_cur = rlim_t(mappedKb * 1024 + Extra);
        FActive = mappedKb > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap()
    {
        if (FActive)
            setrlimit(RLIMIT_AS, &FOld);
    }
    bool Active() const { return FActive; }

private:
    rlimit FOld{};
    bool FActive = false;
};

// A header claiming gigabytes over a file of a few bytes must not make the
// loader ask for room for the claimed points: it fails with the length
// error, within a small address space.
TEST(ShapeFile, HeaderLengthDoesNotSizeTheMemoryAskedFor)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#endif
    QTemporaryDir dir;
    const QString name =
        WriteShapeBytes(dir, "claims.shp", ShpFile(1).Add(PointContent(1, 1)).Bytes(0x7FFFFFF0 - 64));
    std::string message;
    {
        AddressSpaceCap cap(int64_t(512) << 20);
        ASSERT_TRUE(cap.Active());
        try {
            TShpFile::LoadFromFile(name, nullptr);
        } catch (const std::exception& e) {
            message = e.what();
        }
    }
    EXPECT_EQ(message, "Length of .shp file differs from expected size.");
}

// A file that is all hole after its header (1,500 MiB long, a few bytes on
// disk) is refused at its first record without memory made ready for what
// its length claims: few page faults, nothing left resident. Under the
// program's heap policy, each shape type in a process of its own.
class SparseShapeFile : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(SparseShapeFile, IsRefusedAtItsFirstRecordWithoutReadyingMemory)
{
    if (!programheap::RunsUnderTheProgramsHeap())
        return;
    constexpr int64_t kLength = int64_t(1500) << 20;
    QTemporaryDir dir;
    const QString name = dir.filePath("sparse.shp");
    {
        const QByteArray header = ShpFile(GetParam()).Bytes(kLength / 2 - 50);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
        ASSERT_TRUE(file.resize(kLength));
    }
    const int64_t faults = trvtest::MinorFaults(), resident = trvtest::ResidentBytes();
    EXPECT_TRUE(ThrowsWithMessage<Exception>(
        [&] { TShpFile::LoadFromFile(name, nullptr); },
        "Record 0 has a content length of 0 bytes, too short for a shape type."));
    EXPECT_LT(trvtest::MinorFaults() - faults, 4096); // 16 MiB in 4 KiB pages
    EXPECT_LT(trvtest::ResidentBytes() - resident, int64_t(16) << 20);
}

INSTANTIATE_TEST_SUITE_P(PolygonsAndPoints, SparseShapeFile, ::testing::Values(5, 1));

// A polygon record with an empty part (two parts starting at the same point).
TEST(ShapeFile, EmptyPartsAreReadAsEmpty)
{
    QTemporaryDir dir;
    const QString name = WriteShapeBytes(
        dir, "empty.shp", ShpFile(5).Add(MultiPart(5, {0, 0}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}})).Bytes());
    const auto shp = TShpFile::LoadFromFile(name, nullptr);
    ASSERT_EQ(shp->PolygonShapes().size(), 1u);
    ASSERT_EQ(shp->PolygonShapes()[0].Parts.size(), 2u);
    EXPECT_TRUE(shp->PolygonShapes()[0].Parts[0].empty());
    EXPECT_EQ(shp->PolygonShapes()[0].Parts[1].size(), 4u);
}

struct Probe
{
    double X, Y;
    bool WithoutHoles, WithHoles;
};

class PolygonProbe : public ::testing::TestWithParam<Probe>
{
};

TEST_P(PolygonProbe, OuterRingAndHoles)
{
    TShpFilePolygonShape polygon(
        1, TShpBoundingBox{0, 0, 10, 10},
        TShpPartArr{{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}});
    const Probe& p = GetParam();
    EXPECT_EQ(polygon.PointInPolygon(p.X, p.Y, false), p.WithoutHoles);
    EXPECT_EQ(polygon.PointInPolygon(p.X, p.Y, true), p.WithHoles);
}

INSTANTIATE_TEST_SUITE_P(Points, PolygonProbe,
                         ::testing::Values(Probe{5, 5, true, false}, Probe{2, 2, true, true},
                                           Probe{11, 5, false, false}, Probe{-0.5, 5, false, false},
                                           Probe{9.9, 0.1, true, true}, Probe{4.5, 5.5, true, false}));

TEST(ShapeFile, PolygonWithoutPartsContainsNothing)
{
    TShpFilePolygonShape polygon(1, TShpBoundingBox{0, 0, 10, 10}, {});
    EXPECT_FALSE(polygon.PointInPolygon(5, 5, false));
}

TEST(ShapeFile, SecondOuterRingCountsAsAHole)
{
    TShpFilePolygonShape polygon(
        1, TShpBoundingBox{0, 0, 30, 10},
        TShpPartArr{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{20, 0}, {20, 10}, {30, 10}, {30, 0}}});
    EXPECT_FALSE(polygon.PointInPolygon(25, 5, true));
    EXPECT_TRUE(polygon.PointInPolygon(5, 5, true));
}

struct DatumCase
{
    const char* Text;
    const char* Datum; // nullptr: not found
};

class PrjDatum : public ::testing::TestWithParam<DatumCase>
{
};

TEST_P(PrjDatum, FirstQuotedDatumName)
{
    const DatumCase& c = GetParam();
    const QString text = QString::fromUtf8(c.Text);
    if (c.Datum)
        EXPECT_EQ(FindDatum(text), c.Datum);
    else
        EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { FindDatum(text); }, "Datum not found"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrjDatum,
    ::testing::Values(
        DatumCase{
            "PROJCS[\"NZGD_2000_New_Zealand_Transverse_Mercator\",GEOGCS[\"GCS_NZGD_2000\",DATUM[\"D_NZGD_"
            "2000\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]]]]",
            "D_NZGD_2000"},
        DatumCase{"DATUM[\"D_WGS_1984\"] DATUM[\"D_NZGD_2000\"]", "D_WGS_1984"},
        DatumCase{"GEOGCS[\"x\",datum[\"D_WGS_1984\"]]", nullptr}, DatumCase{"", nullptr},
        DatumCase{"DATUM[\"", nullptr}, DatumCase{"DATUM[\"abc", nullptr},
        // at least one character, which may be a quotation mark
        DatumCase{"DATUM[\"\"x\"", "\"x"}, DatumCase{"DATUM[\"\"", nullptr},
        // the name lies on one line: the next clause is tried
        DatumCase{"DATUM[\"a\nb\" DATUM[\"c\"", "c"}, DatumCase{"DATUM[\"a\nb\"", nullptr},
        DatumCase{"DATUM[\"a\rb\"", "a\rb"}));

TEST(PrjDatum, LongHostileTextsAreScannedWithoutDeepRecursion)
{
    QString longName = QStringLiteral("DATUM[\"") + QString(2'000'000, QLatin1Char('a')) + QLatin1Char('"');
    EXPECT_EQ(FindDatum(longName).size(), 2'000'000);
    QString unclosed = QStringLiteral("DATUM[\"") + QString(2'000'000, QLatin1Char('a'));
    EXPECT_THROW(FindDatum(unclosed), Exception);
    QString manyOpenings;
    for (int i = 0; i < 200'000; ++i)
        manyOpenings += QStringLiteral("DATUM[\"\n");
    EXPECT_THROW(FindDatum(manyOpenings), Exception);
    EXPECT_EQ(FindDatum(manyOpenings + QStringLiteral("DATUM[\"D_X\"")), "D_X");
}

TEST(PrjDatum, ReadsTheFileAndReportsAMissingOne)
{
    QTemporaryDir dir;
    const QString name = WriteShapeBytes(dir, "nz.prj", "GEOGCS[\"GCS_NZGD_2000\",DATUM[\"D_NZGD_2000\"]]");
    EXPECT_EQ(GetDatum(name), "D_NZGD_2000");
    EXPECT_THROW(GetDatum(dir.filePath("none.prj")), EFOpenError);
}

TEST(PointConverterFactory, KnowsTheTwoNZGD2000Spellings)
{
    for (const char* datum : {"D_NZGD_2000", "NZGD2000", "nzgd2000", "d_nzgd_2000"}) {
        const auto converter = TSHapePointConverterFactory::GetObject(datum);
        ASSERT_NE(converter, nullptr) << datum;
        EXPECT_EQ(converter->GetName(), "NZGD2000");
    }
    for (const char* datum : {"D_WGS_1984", "WGS84", "", "NZGD_2000", " NZGD2000"})
        EXPECT_EQ(TSHapePointConverterFactory::GetObject(datum), nullptr) << datum;
    EXPECT_NE(TSHapePointConverterFactory::GetObject("NZGD2000"),
              TSHapePointConverterFactory::GetObject("NZGD2000"));
}

} // namespace
