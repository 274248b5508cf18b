#include "trvShapeFile.h"
#include "FileModeScope.h"
#include "FileOpenWatch.h"
#include "ProgramHeap.h"
#include "ShpFixture.h"
#include "TestFreshProcess.h"
#include "TestPrjFixtures.h"
#include "TestProcess.h"
#include "TestShapeFiles.h"
#include "TestSupport.h"
#include "trvExecutor.h"
#include "trvNZGD2000ShapeFileConverter.h"
#include "trvNZTMDLL.h"
#include "trvPrjText.h"
#include "trvProjContext.h"
#include "trvProjLibrary.h"
#include "trvShapePrjUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <proj.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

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
    // The easting and northing of a longitude and latitude.
    XY EastNorth(double Lon, double Lat) const
    {
        const PJ_COORD c = proj_trans(FTransform, PJ_INV, proj_coord(Lon, Lat, 0, 0));
        return {c.xy.x, c.xy.y};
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

// The projection library folds a northing beyond a pole over it onto the
// opposite meridian: a corrupt one would land on the globe. Up to the poles
// NZTM converts; beyond them it is no place.
TEST(NZTM, NorthingsBeyondThePolesAreNoPlace)
{
    ProjReference proj;
    ASSERT_TRUE(proj.Ready());
    const struct
    {
        double Northing;
        bool Place;
    } cases[] = {
        {19997964, true},  {2036, true},  {5428000, true},
        {19997966, false}, {2034, false}, {2.1e7, false},
        {1e17, false},     {-1e7, false}, {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Northing);
        double lat = 0, lon = 0, refLon = 0, refLat = 0;
        nztm_geod_r2d(c.Northing, 1600000, &lat, &lon);
        if (c.Place) {
            proj.LonLat(1600000, c.Northing, refLon, refLat);
            EXPECT_NEAR(lat, refLat, 1e-7);
            EXPECT_NEAR(lon, refLon, 1e-7);
        } else {
            EXPECT_TRUE(std::isnan(lat));
            EXPECT_TRUE(std::isnan(lon));
        }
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
    // the file's bounds are those of its places; a record's box corners are
    // converted as pairs
    double minLon = 360, maxLon = -360, minLat = 90, maxLat = -90;
    for (const XY& p : kNZPoints) {
        double lon = 0, lat = 0;
        proj.LonLat(p.X, p.Y, lon, lat);
        minLon = std::min(minLon, lon), maxLon = std::max(maxLon, lon);
        minLat = std::min(minLat, lat), maxLat = std::max(maxLat, lat);
    }
    EXPECT_NEAR(shp->MinX(), minLon, 1e-7);
    EXPECT_NEAR(shp->MaxX(), maxLon, 1e-7);
    EXPECT_NEAR(shp->MinY(), minLat, 1e-7);
    EXPECT_NEAR(shp->MaxY(), maxLat, 1e-7);
    double lon = 0, lat = 0;
    proj.LonLat(1570000, 5180000, lon, lat); // the record's (XMin, YMin)
    EXPECT_NEAR(shp->PolygonZShapes()[0].BoundingBox.XMin, lon, 1e-7);
    EXPECT_NEAR(shp->PolygonZShapes()[0].BoundingBox.YMin, lat, 1e-7);
    // the header's box as stored stays at hand
    EXPECT_EQ(shp->StoredBounds().XMin, 1240000);
    EXPECT_EQ(shp->StoredBounds().YMin, 4846000);
    EXPECT_EQ(shp->StoredBounds().XMax, 1756000);
    EXPECT_EQ(shp->StoredBounds().YMax, 6200000);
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
    // the bounds are where the shapes lie; the header's box stays at hand
    EXPECT_EQ(shp->MinX(), 0);
    EXPECT_EQ(shp->MinY(), 0);
    EXPECT_EQ(shp->MaxX(), 6);
    EXPECT_EQ(shp->MaxY(), 6);
    EXPECT_EQ(shp->PlaceExtent().Places, 9u);
    EXPECT_EQ(shp->StoredBounds().XMin, -1);
    EXPECT_EQ(shp->StoredBounds().YMax, 40);
}

// New Zealand's 200-nautical-mile zone, a box from 160.6 E to 171.2 W in
// NZTM, converted, lies across 180 the short way, as it is drawn; its
// header's corners alone would give it the other way round. Vertices and
// points that are no place (not finite, or converted beyond the pole) leave
// the bounds to the others.
TEST(ShapeFile, BoundsAreThoseOfThePlacesTheShortWayRound)
{
    ProjReference proj;
    ASSERT_TRUE(proj.Ready());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The zone's edges in steps of a degree or less, as a ring in NZTM.
    std::vector<XY> ring;
    auto edge = [&](double Lon0, double Lat0, double Lon1, double Lat1) {
        for (int i = 0; i < 30; ++i)
            ring.push_back(proj.EastNorth(Lon0 + (Lon1 - Lon0) * i / 30, Lat0 + (Lat1 - Lat0) * i / 30));
    };
    edge(160.6, -55.95, 188.8, -55.95);
    edge(188.8, -55.95, 188.8, -25.88);
    edge(188.8, -25.88, 160.6, -25.88);
    edge(160.6, -25.88, 160.6, -55.95);
    ring.push_back(ring.front());
    std::vector<XY> withNoPlaces = ring;
    withNoPlaces.insert(withNoPlaces.begin(), {nan, 5e6});
    withNoPlaces.insert(withNoPlaces.begin() + 20, {inf, 5e6});
    withNoPlaces.insert(withNoPlaces.begin() + 40, {1.6e6, -inf});
    withNoPlaces.insert(withNoPlaces.begin() + 60, {1.6e6, 1e17});
    const struct
    {
        const char* Name;
        std::vector<XY> Ring;
        uint64_t Others;
    } cases[] = {{"the zone", ring, 0}, {"the zone with vertices that are no place", withNoPlaces, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ShpFile file(5);
        double minE = ring[0].X, maxE = minE, minN = ring[0].Y, maxN = minN;
        for (const XY& p : ring) {
            minE = std::min(minE, p.X), maxE = std::max(maxE, p.X);
            minN = std::min(minN, p.Y), maxN = std::max(maxN, p.Y);
        }
        file.Box(minE, minN, maxE, maxN).Add(MultiPart(5, {0}, c.Ring));
        QTemporaryDir dir;
        const QString name = WriteShapeBytes(dir, "zone.shp", file.Bytes());
        const auto shp = TShpFile::LoadFromFile(name, TSHapePointConverterFactory::GetObject("NZGD2000"));
        EXPECT_EQ(shp->PlaceExtent().Places, ring.size());
        EXPECT_EQ(shp->PlaceExtent().Others, c.Others);
        EXPECT_NEAR(shp->MinX(), 160.6, 1e-7);
        EXPECT_NEAR(shp->MaxX(), 188.8, 1e-7);
        EXPECT_NEAR(shp->MinY(), -55.95, 1e-7);
        EXPECT_NEAR(shp->MaxY(), -25.88, 1e-7);
    }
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

// NZTM as other writers put it.
const char* const OgcNZTM =
    "PROJCS[\"NZGD2000 / New Zealand Transverse Mercator 2000\",\n  GEOGCS[\"NZGD2000\",\n    "
    "DATUM[\"New_Zealand_Geodetic_Datum_2000\",\n      SPHEROID[\"GRS 1980\",6378137,298.257222101,"
    "AUTHORITY[\"EPSG\",\"7019\"]],\n      TOWGS84[0,0,0,0,0,0,0],AUTHORITY[\"EPSG\",\"6167\"]],\n    "
    "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],\n    UNIT[\"degree\",0.0174532925199433,"
    "AUTHORITY[\"EPSG\",\"9122\"]],\n    AUTHORITY[\"EPSG\",\"4167\"]],\n  "
    "PROJECTION[\"Transverse_Mercator\"],\n"
    "  PARAMETER[\"latitude_of_origin\",0],\n  PARAMETER[\"central_meridian\",173],\n  "
    "PARAMETER[\"scale_factor\",0.9996],\n  PARAMETER[\"false_easting\",1600000],\n  "
    "PARAMETER[\"false_northing\",10000000],\n  UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],\n  "
    "AXIS[\"Northing\",NORTH],\n  AXIS[\"Easting\",EAST],\n  AUTHORITY[\"EPSG\",\"2193\"]]\n";
const char* const Wkt2NZTM =
    "PROJCRS[\"NZGD2000 / New Zealand Transverse Mercator 2000\",BASEGEOGCRS[\"NZGD2000\","
    "DATUM[\"New Zealand Geodetic Datum 2000\",ELLIPSOID[\"GRS 1980\",6378137,298.257222101,"
    "LENGTHUNIT[\"metre\",1]]],PRIMEM[\"Greenwich\",0,ANGLEUNIT[\"degree\",0.0174532925199433]]],"
    "CONVERSION[\"New Zealand Transverse Mercator 2000\",METHOD[\"Transverse Mercator\",ID[\"EPSG\",9807]],"
    "PARAMETER[\"Latitude of natural origin\",0,ANGLEUNIT[\"degree\",0.0174532925199433]],"
    "PARAMETER[\"Longitude of natural origin\",173,ANGLEUNIT[\"degree\",0.0174532925199433]],"
    "PARAMETER[\"Scale factor at natural origin\",0.9996,SCALEUNIT[\"unity\",1]],"
    "PARAMETER[\"False easting\",1600,LENGTHUNIT[\"kilometre\",1000]],"
    "PARAMETER[\"False northing\",10000000,LENGTHUNIT[\"metre\",1]]],CS[Cartesian,2],"
    "AXIS[\"northing (N)\",north,ORDER[1],LENGTHUNIT[\"metre\",1]],"
    "AXIS[\"easting (E)\",east,ORDER[2],LENGTHUNIT[\"metre\",1]],ID[\"EPSG\",2193]]";
// NZTM's text with one piece replaced.
std::string NZTMWith(const char* From, const char* To)
{
    std::string s = trvtest::NztmPrj;
    const size_t at = s.find(From);
    EXPECT_NE(at, std::string::npos) << From;
    return at == std::string::npos ? s : s.replace(at, strlen(From), To);
}

// Every form the projection library writes, as kept in the fixtures.
TEST(PrjSystem, ReadsEveryFormTheProjectionLibraryWrites)
{
    const struct
    {
        const char* System;
        TPrjSystemKind Kind;
        const char* Name; // not checked when none: the forms name it differently
        double DegreesPerUnit;
        double PrimeMeridian;
    } cases[] = {
        {"nztm", pskNZTM, "NZGD2000 / New Zealand Transverse Mercator 2000", 1, 0},
        {"nzgd2000", pskLatLon, "NZGD2000", 1, 0},
        {"wgs84", pskLatLon, "WGS 84", 1, 0},
        {"wgs84_3d", pskLatLon, nullptr, 1, 0},
        {"ntf_paris", pskLatLon, "NTF (Paris)", 0.9, 2.33722917},
        {"batavia_jakarta", pskLatLon, "Batavia (Jakarta)", 1, 106.807719444444},
        {"wgs84_utm60s", pskOther, "WGS 84 / UTM zone 60S", 1, 0},
        {"nzmg", pskOther, "NZGD49 / New Zealand Map Grid", 1, 0},
    };
    for (const auto& c : cases)
        for (const QString& form : trvtest::PrjFixtureForms()) {
            SCOPED_TRACE(std::string(c.System) + "." + form.toStdString());
            const TPrjSystem system = DescribePrjSystem(trvtest::PrjFixture(QLatin1String(c.System), form));
            EXPECT_EQ(system.Kind, c.Kind);
            if (c.Name)
                EXPECT_EQ(system.Name, QString::fromUtf8(c.Name));
            EXPECT_NEAR(system.DegreesPerUnit, c.DegreesPerUnit, 1e-12);
            EXPECT_NEAR(system.PrimeMeridian, c.PrimeMeridian, 1e-9);
        }
}

// NZTM as other writers spell it, with what is NZTM's in name only.
TEST(PrjSystem, KnowsEverySpellingOfNZTMAndOfLatitudeAndLongitude)
{
    const struct
    {
        std::string Text;
        TPrjSystemKind Kind;
    } cases[] = {
        {trvtest::NztmPrj, pskNZTM},
        {OgcNZTM, pskNZTM},
        {Wkt2NZTM, pskNZTM},
        {"compd_cs[\"NZTM + NZVD2016\"," + std::string(trvtest::NztmPrj) +
             ",VERT_CS[\"NZVD2016 height\",VERT_DATUM[\"New Zealand Vertical Datum 2016\",2005],"
             "UNIT[\"metre\",1]]]",
         pskNZTM},
        {NZTMWith("PROJCS", "projcs"), pskNZTM},
        // the latitude of origin may be left out: it is 0
        {NZTMWith(",PARAMETER[\"Latitude_Of_Origin\",0.0]", ""), pskNZTM},
        {NZTMWith("\"NZGD_2000_New_Zealand_Transverse_Mercator\"", "\"\""), pskNZTM},
        // a degree written to ten digits, as ESRI writes WGS84's
        {NZTMWith("0.0174532925199433", "0.0174532925"), pskNZTM},
        {NZTMWith("\"Transverse_Mercator\"", "\"Transverse Mercator\""), pskNZTM},
        {NZTMWith("D_NZGD_2000", "New_Zealand_Geodetic_Datum_2000"), pskNZTM},
        // codes the library's database knows
        {"EPSG:2193", pskNZTM},
        {"EPSG:4326", pskLatLon},
        {trvtest::Nzgd2000Prj, pskLatLon},
        {trvtest::Wgs84Prj, pskLatLon},
        {"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]],"
         "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925]]",
         pskLatLon},
        {trvtest::Nzgd2000Utm60SPrj, pskOther},
        {trvtest::Wgs84Utm60SPrj, pskOther},
        // NZTM's figures on another datum, in another unit or changed, are not NZTM
        {NZTMWith("D_NZGD_2000", "D_WGS_1984"), pskOther},
        {NZTMWith("UNIT[\"Meter\",1.0]", "UNIT[\"Foot_US\",0.3048006096012192]"), pskOther},
        {NZTMWith("UNIT[\"Meter\",1.0]", "UNIT[\"Kilometer\",1000.0]"), pskOther},
        {NZTMWith("298.257222101", "298.257223563"), pskOther},
        {NZTMWith("PRIMEM[\"Greenwich\",0.0]", "PRIMEM[\"Paris\",2.33722917]"), pskOther},
        {NZTMWith("Transverse_Mercator\"]", "Mercator\"]"), pskOther},
        {NZTMWith("173.0", "175.0"), pskOther},
        {NZTMWith("0.9996", "1.0"), pskOther},
        {NZTMWith("10000000.0", "0.0"), pskOther},
        {NZTMWith(",PARAMETER[\"False_Easting\",1600000.0]", ""), pskOther},
        {NZTMWith("Latitude_Of_Origin\",0.0", "Latitude_Of_Origin\",-41.0"), pskOther},
        {"GEOCCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
         "PRIMEM[\"Greenwich\",0],UNIT[\"metre\",1]]",
         pskOther},
        {"VERT_CS[\"NZVD2016 height\",VERT_DATUM[\"New Zealand Vertical Datum 2016\",2005],"
         "UNIT[\"metre\",1]]",
         pskOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DescribePrjSystem(QString::fromStdString(c.Text)).Kind, c.Kind);
    }
}

// A text that is no coordinate system, or that the library cannot read, is
// told apart from no ".prj", with the reason.
TEST(PrjSystem, TextsThatDescribeNoSystemSayWhy)
{
    const std::string json =
        trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("projjson")).toStdString();
    const struct
    {
        std::string Text;
        const char* Reason;
    } cases[] = {
        {"", "it is empty"},
        {"   \n", "it is empty"},
        {"\xEF\xBB\xBF \r\n", "it is empty"},
        {std::string(trvtest::NztmPrj).substr(0, 200), "missing , or ]"},
        {json.substr(0, json.size() / 2), "parse error"},
        {"{\"type\":\"ProjectedCRS\"}", "Missing \"base_crs\" key"},
        {"NZGD 2000 Transverse Mercator", "it is neither WKT, PROJJSON nor an authority code"},
        {"+proj=longlat +datum=WGS84", "it is a PROJ string"},
        {"EPSG:1565", "not found"},
        {"DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]]",
         "it describes a datum, not a coordinate system"},
        {"SPHEROID[\"WGS_1984\",6378137,298.257223563]",
         "it describes an ellipsoid, not a coordinate system"},
        {"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\"]", "missing ]"},
        {"GEOGCS[\"WGS 84,DATUM[]]", "missing , or ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TPrjSystem system = DescribePrjSystem(QString::fromStdString(c.Text));
        EXPECT_EQ(system.Kind, pskUnreadable);
        EXPECT_TRUE(system.Reason.contains(QString::fromUtf8(c.Reason))) << system.Reason.toStdString();
    }
}

TEST(PrjSystem, HostileTextsAreReadWithoutDeepRecursion)
{
    QString deep;
    for (int i = 0; i < 200'000; ++i)
        deep += QStringLiteral("A[");
    EXPECT_EQ(DescribePrjSystem(deep).Kind, pskUnreadable);
    QString wide = QStringLiteral("GEOGCS[\"x\"");
    for (int i = 0; i < 200'000; ++i)
        wide += QStringLiteral(",\"\"\"\"");
    EXPECT_EQ(DescribePrjSystem(wide + QLatin1Char(']')).Kind, pskUnreadable);
}

namespace {

// The files of Folder opened while Read runs on a thread of its own. Pipe, a
// named pipe in Folder, is held open for writing meanwhile, so that an open
// of it is told at once (and then let go, so that a reader sees its end)
// instead of hanging the read.
QStringList FilesOpenedWhile(const QString& Folder, const QString& Pipe, const std::function<void()>& Read)
{
    int writer = open(QFile::encodeName(Pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(writer, 0);
    trvtest::TFileOpenWatch watch(Folder);
    EXPECT_TRUE(watch.Active()) << watch.Error().toStdString();
    const int done = eventfd(0, EFD_CLOEXEC);
    EXPECT_GE(done, 0);
    std::thread reader([&] {
        try {
            Read();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        const uint64_t one = 1;
        EXPECT_EQ(write(done, &one, sizeof one), ssize_t(sizeof one));
    });
    QStringList opened;
    for (bool finished = false; !finished;) {
        pollfd waits[] = {{watch.Descriptor(), POLLIN, 0}, {done, POLLIN, 0}};
        const bool told = poll(waits, 2, int(trvtest::HangLimit.count())) > 0;
        EXPECT_TRUE(told) << "the reading hangs";
        opened << watch.TakeOpened();
        if ((!told || !opened.isEmpty()) && writer >= 0) {
            close(writer); // the reader of the pipe sees its end
            writer = -1;
        }
        finished = waits[1].revents & POLLIN;
    }
    reader.join();
    opened << watch.TakeOpened();
    if (writer >= 0)
        close(writer);
    close(done);
    return opened;
}

} // namespace

// What a ".prj" may hold is text to read: nothing in it opens a file. The
// folder holds a file a PROJ "+init" would read (a prime meridian of 100°),
// a grid and a named pipe that this test keeps open for writing, so that an
// open of it is told at once (and then let go, so that a reader sees its
// end) instead of hanging the read.
TEST(PrjSystem, HostileTextsOpenNoFileAndReturn)
{
    QTemporaryDir dir;
    WriteShapeBytes(dir, "user.init", "<x> +proj=longlat +ellps=WGS84 +pm=100 +type=crs\n");
    WriteShapeBytes(dir, "grid.gsb", QByteArray(4096, '\0'));
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString d = dir.path();
    const std::vector<trvtest::TNamedPrjText> namingFiles = trvtest::PrjTextsNamingFiles(d);
    const auto named = [&](const char* Name) { return trvtest::PrjTextNamed(namingFiles, Name); };
    const char* const hiddenInExtension =
        "it hides a PROJ string in EXTENSION[\"PROJ4\", ...], which is not read";
    const char* const hiddenInMethod =
        "it hides a PROJ string in a method named \"PROJ ...\" or \"PROJ-based "
        "operation method: ...\", which is not read";
    const struct
    {
        QString Text;
        const char* Reason;
    } cases[] = {
        {"+init=" + d + "/user.init:x +type=crs", "it is a PROJ string"},
        {"+init=" + d + "/pipe:x +type=crs", "it is a PROJ string"},
        {"+proj=hgridshift +grids=" + d + "/grid.gsb", "it is a PROJ string"},
        {"+proj=vgridshift +grids=" + d + "/pipe", "it is a PROJ string"},
        {"+proj=hgridshift +grids=@" + d + "/pipe", "it is a PROJ string"},
        // an operation is built as it is read, opening its grids
        {"COORDINATEOPERATION[\"x\",SOURCECRS[" + QString(trvtest::Wgs84Prj) + "],TARGETCRS[" +
             QString(trvtest::Nzgd2000Prj) +
             "],METHOD[\"NTv2\",ID[\"EPSG\",9615]],PARAMETERFILE[\"Latitude and longitude difference "
             "file\",\"" +
             d + "/pipe\"]]",
         "it describes a coordinate operation, not a coordinate system"},
        {"{\"type\":\"Transformation\",\"name\":\"x\",\"source_crs\":" +
             trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("projjson")) + ",\"target_crs\":" +
             trvtest::PrjFixture(QStringLiteral("nzgd2000"), QStringLiteral("projjson")) +
             ",\"method\":{\"name\":\"NTv2\",\"id\":{\"authority\":\"EPSG\",\"code\":9615}},\"parameters\":"
             "[{\"name\":\"Latitude and longitude difference file\",\"value\":\"" +
             d + "/pipe\",\"id\":{\"authority\":\"EPSG\",\"code\":8656}}]}",
         "it describes a coordinate operation, not a coordinate system"},
        // PROJ strings the library builds from WKT and PROJJSON
        {named("WKT1, EXTENSION[\"PROJ4\"] with +init"), hiddenInExtension},
        {named("WKT1, EXTENSION[\"PROJ4\"] with +grids"), hiddenInExtension},
        {named("WKT1, extension (\"proj4\") naming a pipe"), hiddenInExtension},
        {named("WKT2, CONVERSION of a PROJ-based method"), hiddenInMethod},
        {named("WKT2, PROJCRS of a PROJ method naming a grid"), hiddenInMethod},
        {named("WKT2, PROJCRS of a PROJ-based method in printed quotes"), hiddenInMethod},
        {named("WKT1, PROJECTION of a PROJ method naming a pipe"), hiddenInMethod},
        {named("WKT2, COMPOUNDCRS whose first part has a PROJ method"), hiddenInMethod},
        {named("PROJJSON, Conversion of a PROJ-based method"), hiddenInMethod},
        {named("PROJJSON, ProjectedCRS of a PROJ method"), hiddenInMethod},
        {named("WKT2, rotated pole with a grid as a parameter"), hiddenInMethod},
        {named("PROJJSON, rotated pole with a grid as a parameter"), hiddenInMethod},
        // the library would read up to the NUL
        {named("PROJJSON, Transformation naming a pipe, then a NUL"),
         "it holds a NUL character, which no coordinate system's text holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TPrjSystem system;
        const QStringList opened = FilesOpenedWhile(d, pipe, [&] { system = DescribePrjSystem(c.Text); });
        EXPECT_EQ(opened, QStringList());
        EXPECT_EQ(system.Kind, pskUnreadable);
        EXPECT_NE(system.PrimeMeridian, 100);
        EXPECT_TRUE(system.Reason.startsWith(QString::fromUtf8(c.Reason))) << system.Reason.toStdString();
    }
}

namespace {

// Texts the library reads as PROJ strings hidden in WKT and PROJJSON, %1
// naming the file: a file of the user's (File, in the test's folder), a
// named pipe or standard input.
struct THostileText
{
    const char* Name;
    QString Text;
    TPrjTextForm Form;
    const char* File;
    // Read by the library in a context of its own, which takes none of ours.
    bool OwnContext;
};

std::vector<THostileText> HostileTexts()
{
    const QString geogcs = QString::fromLatin1(trvtest::Wgs84Prj);
    const QString basecrs = QStringLiteral("BASEGEOGCRS[\"WGS 84\",DATUM[\"World Geodetic System 1984\","
                                           "ELLIPSOID[\"WGS 84\",6378137,298.257223563]],"
                                           "ANGLEUNIT[\"degree\",0.0174532925199433]]");
    const QString cartesian =
        QStringLiteral("CS[Cartesian,2],AXIS[\"e\",east],AXIS[\"n\",north],LENGTHUNIT[\"metre\",1]");
    const QString projcrs =
        "PROJCRS[\"x\"," + basecrs + ",CONVERSION[\"x\",METHOD[\"%1\"]]," + cartesian + "]";
    const QString geojson = trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("projjson"));
    const QString cartesianJson =
        QStringLiteral("{\"subtype\":\"Cartesian\",\"axis\":[{\"name\":\"e\",\"abbreviation\":\"E\","
                       "\"direction\":\"east\",\"unit\":\"metre\"},{\"name\":\"n\",\"abbreviation\":\"N\","
                       "\"direction\":\"north\",\"unit\":\"metre\"}]}");
    return {
        {"an +init in WKT1's EXTENSION",
         "PROJCS[\"unnamed\"," + geogcs +
             ",PROJECTION[\"custom_proj4\"],UNIT[\"Meter\",1],EXTENSION[\"PROJ4\",\"+proj=tmerc +init=%1:x "
             "+type=crs\"]]",
         ptfWkt, "user.init", true},
        {"+grids in WKT1's EXTENSION",
         "PROJCS[\"unnamed\"," + geogcs +
             ",PROJECTION[\"custom_proj4\"],UNIT[\"Meter\",1],EXTENSION[\"PROJ4\",\"+proj=hgridshift "
             "+grids=%1\"]]",
         ptfWkt, "grid.gsb", true},
        {"a PROJ method in a conversion of its own", "CONVERSION[\"x\",METHOD[\"PROJ hgridshift grids=%1\"]]",
         ptfWkt, "grid.gsb", false},
        {"a PROJ method in a projected system's conversion", projcrs.arg("PROJ hgridshift grids=%1"), ptfWkt,
         "grid.gsb", false},
        {"a PROJ-based method with an +init in a projected system's conversion",
         projcrs.arg("PROJ-based operation method: +proj=tmerc +init=%1:x"), ptfWkt, "user.init", false},
        {"a PROJ method in WKT1's PROJECTION",
         "PROJCS[\"x\"," + geogcs + ",PROJECTION[\"PROJ hgridshift grids=%1\"],UNIT[\"Meter\",1]]", ptfWkt,
         "grid.gsb", false},
        {"a PROJ method in a compound system's first part",
         "COMPOUNDCRS[\"x\"," + projcrs.arg("PROJ hgridshift grids=%1") +
             ",VERTCRS[\"h\",VDATUM[\"v\"],CS[vertical,1],AXIS[\"h\",up],LENGTHUNIT[\"metre\",1]]]",
         ptfWkt, "grid.gsb", false},
        {"a PROJ method in a PROJJSON conversion",
         "{\"type\":\"Conversion\",\"name\":\"x\",\"method\":{\"name\":\"PROJ hgridshift grids=%1\"}}",
         ptfProjJson, "grid.gsb", false},
        {"a PROJ method in a PROJJSON projected system's conversion",
         "{\"type\":\"ProjectedCRS\",\"name\":\"x\",\"base_crs\":" + geojson +
             ",\"conversion\":{\"name\":\"x\",\"method\":{\"name\":\"PROJ hgridshift grids=%1\"}},"
             "\"coordinate_system\":" +
             cartesianJson + "}",
         ptfProjJson, "grid.gsb", false},
        {"a PROJJSON transformation before a NUL",
         "{\"type\":\"Transformation\",\"name\":\"x\",\"source_crs\":" + geojson + ",\"target_crs\":" +
             trvtest::PrjFixture(QStringLiteral("nzgd2000"), QStringLiteral("projjson")) +
             ",\"method\":{\"name\":\"NTv2\",\"id\":{\"authority\":\"EPSG\",\"code\":9615}},\"parameters\":"
             "[{\"name\":\"Latitude and longitude difference file\",\"value\":\"%1\",\"id\":{\"authority\":"
             "\"EPSG\",\"code\":8656}}]}" +
             QChar(0) + geojson,
         ptfProjJson, "grid.gsb", false},
    };
}

// Runs Read(Text, the file named) for each hostile text naming each of its
// files, on a thread of its own, and fails where a file of Dir is opened
// meanwhile. Dir holds the files: a "user.init" a PROJ "+init" would read (a
// prime meridian of 100°), a grid, and a named pipe (FilesOpenedWhile) that
// stands in for standard input too.
void ExpectNoFileOpened(const std::vector<THostileText>& Texts,
                        const std::function<void(const THostileText& Text, const QString& File)>& Read)
{
    QTemporaryDir dir;
    WriteShapeBytes(dir, "user.init", "<x> +proj=longlat +ellps=WGS84 +pm=100 +type=crs\n");
    WriteShapeBytes(dir, "grid.gsb", QByteArray(4096, '\0'));
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int input = dup(STDIN_FILENO);
    ASSERT_GE(input, 0);
    for (const THostileText& c : Texts) {
        for (const QString& file :
             {dir.filePath(QLatin1String(c.File)), pipe, QStringLiteral("/dev/stdin")}) {
            SCOPED_TRACE(std::string(c.Name) + ", naming " + file.toStdString());
            const int reading = open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reading, 0);
            ASSERT_EQ(dup2(reading, STDIN_FILENO), STDIN_FILENO);
            close(reading);
            const QStringList opened = FilesOpenedWhile(dir.path(), pipe, [&] { Read(c, file); });
            EXPECT_EQ(dup2(input, STDIN_FILENO), STDIN_FILENO);
            EXPECT_EQ(opened, QStringList());
        }
    }
    close(input);
}

} // namespace

// Whatever a text makes the library open, its reading opens no file, the
// screening passed by: the reading's thread is sealed, which also holds for
// the contexts the library makes for itself.
TEST(PrjSystem, TheLibraryOpensNoFileWhateverTheTextNames)
{
    ExpectNoFileOpened(HostileTexts(), [](const THostileText& Text, const QString& File) {
        TPrjText text;
        text.Form = Text.Form;
        text.Utf8 = Text.Text.arg(File).toUtf8();
        EXPECT_NE(DescribeScreenedPrjText(text).PrimeMeridian, 100);
    });
}

// The reading context on its own, on a thread that is not sealed: the
// library opens nothing through it but its own files, the conversions it
// builds as they are asked for included.
TEST(PrjSystem, TheReadingContextOpensOnlyTheLibrarysFiles)
{
    std::vector<THostileText> texts = HostileTexts();
    std::erase_if(texts, [](const THostileText& Text) { return Text.OwnContext; });
    ExpectNoFileOpened(texts, [](const THostileText& Text, const QString& File) {
        const TProjLibrary& proj = ProjLibrary();
        TProjContext context;
        const QByteArray utf8 = Text.Text.arg(File).toUtf8();
        PJ* read = Text.Form == ptfWkt
                       ? proj.CreateFromWkt(context.Get(), utf8.constData(), nullptr, nullptr, nullptr)
                       : proj.Create(context.Get(), utf8.constData());
        PJ* part = read && proj.GetType(read) == PJ_TYPE_COMPOUND_CRS
                       ? proj.CrsGetSubCrs(context.Get(), read, 0)
                       : nullptr;
        PJ* conversion = proj.CrsGetCoordoperation(context.Get(), part ? part : read);
        for (PJ* object : {conversion, part, read})
            proj.Destroy(object);
    });
}

// A reading still in the library when the program ends, on a thread of its
// own that nothing waits for (as the Add Shape pages read a ".prj"), lets the
// program end as usual.
TEST(PrjSystem, AReadingUnderWayLetsTheProgramEnd)
{
    if (trvtest::RanInFreshProcess())
        return;
    // WGS 84 with an ensemble the library takes seconds over, unscreened
    QString wkt = trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("wkt2_2019"));
    wkt.insert(wkt.indexOf(QStringLiteral("MEMBER[")), QStringLiteral("MEMBER[\"x\"],").repeated(1000));
    TPrjText text;
    text.Form = ptfWkt;
    text.Utf8 = wkt.toUtf8();
    const auto readings = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(OwnThreadExecutor().Execute(
        [text, readings] {
            for (;;) {
                DescribeScreenedPrjText(text);
                ++*readings;
            }
        },
        TCancellationTokenFactory::GetObject()));
    // One reading has ended: the next is in the library as the program ends.
    EXPECT_TRUE(trvtest::WaitUntil([&] { return *readings >= 1; }));
}

// Texts whose reading would cost work without bound are refused before the
// library sees them, with the reason.
TEST(PrjSystem, TextsBeyondTheBoundsAreRefusedWithTheReason)
{
    QString manyParameters = QStringLiteral("+proj=longlat +type=crs");
    for (int i = 0; i < 100'000; ++i)
        manyParameters += QStringLiteral(" +a=1");
    QString manyValues = QStringLiteral("GEOGCS[\"x\"");
    for (int i = 0; i < MaxPrjTextValues; ++i)
        manyValues += QStringLiteral(",1");
    QString deepWkt = QStringLiteral("GEOGCS(\"x\"");
    for (int i = 0; i < MaxPrjTextDepth; ++i)
        deepWkt += QStringLiteral(",A(1");
    // WGS 84's ensemble with members added to 33 in all
    QString wktMembers = trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("wkt2_2019"));
    QString jsonMembers = trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("projjson"));
    const int members = int(wktMembers.count(QStringLiteral("MEMBER[")));
    wktMembers.insert(wktMembers.indexOf(QStringLiteral("MEMBER[")),
                      QStringLiteral("MEMBER[\"x\"],").repeated(MaxPrjEnsembleMembers + 1 - members));
    jsonMembers.insert(jsonMembers.indexOf(QStringLiteral("\"members\":[")) + 11,
                       QStringLiteral("{\"name\":\"x\"},").repeated(MaxPrjEnsembleMembers + 1 - members));
    const std::vector<trvtest::TNamedPrjText> costlyTexts = trvtest::CostlyPrjTexts();
    const auto costly = [&](const char* Name) { return trvtest::PrjTextNamed(costlyTexts, Name); };
    const char* const compoundParts =
        "its compound systems have more than 3 parts, more than any compound system has";
    const struct
    {
        QString Text;
        const char* Reason;
    } cases[] = {
        {wktMembers, "its datum ensembles list more than 32 members, more than any datum has"},
        {jsonMembers, "its datum ensembles list more than 32 members, more than any datum has"},
        {manyParameters, "it is larger than 36 KiB, far larger than any coordinate system's text"},
        {trvtest::NestedBoundCrsJson(100),
         "it is larger than 36 KiB, far larger than any coordinate system's text"},
        {trvtest::NestedBoundCrsJson(20), "it nests more than 20 levels deep, deeper than any coordinate "
                                          "system's text"},
        {deepWkt + QString(MaxPrjTextDepth + 1, QLatin1Char(')')),
         "it nests more than 20 levels deep, deeper than any coordinate system's text"},
        {manyValues + QLatin1Char(']'),
         "it holds more than 2000 values, more than any coordinate system's text"},
        {QStringLiteral("NZGD2000"), "it is neither WKT, PROJJSON nor an authority code such as EPSG:2193"},
        // counted as the library reads them, within the former bounds
        {costly("WKT1, compound of 66 projected parts"), compoundParts},
        {costly("WKT1, compound of 133 geographic parts, ESRI names"), compoundParts},
        {costly("WKT1, compound of 133 geographic parts, datum names"), compoundParts},
        {costly("WKT1, 133 parts behind a \" in printed quotes"), compoundParts},
        {costly("WKT2, PROJCRS of 330 parameters"),
         "it gives a method more than 20 parameters, more than any method takes"},
        {costly("WKT2, 307 members as Member [ and MEMBER\\t["),
         "its datum ensembles list more than 32 members, more than any datum has"},
        {costly("WKT, bound systems of 6 ESRI NZTMs"),
         "it holds more than 8 coordinate systems, more than any coordinate system's text"},
        {costly("PROJJSON, 760 members behind a NUL"),
         "it holds a NUL character, which no coordinate system's text holds"},
        {costly("PROJJSON, 1,900 members behind a NUL"),
         "it holds a NUL character, which no coordinate system's text holds"},
        {QStringLiteral("{\"type\":\"GeographicCRS\","),
         "it is PROJJSON with a parse error at byte 24: unterminated object"},
        {QStringLiteral("+proj=longlat +datum=WGS84 +type=crs"),
         "it is a PROJ string, which a \".prj\" does not hold: it holds WKT, PROJJSON or an authority code "
         "such as EPSG:2193"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.left(200).toStdString());
        const TPrjSystem system = DescribePrjSystem(c.Text);
        EXPECT_EQ(system.Kind, pskUnreadable);
        EXPECT_EQ(system.Reason, QString::fromUtf8(c.Reason));
    }
    // Within the bounds the same shapes are read.
    EXPECT_EQ(DescribePrjSystem(trvtest::NestedBoundCrsJson(3)).Kind, pskLatLon);
}

// A map projection takes no grid or model file: a ".prj" whose projection
// names one is refused, wherever the projection sits, in the reader's
// words; a transformation binding a system to WGS 84 by a grid is read.
TEST(PrjSystem, MapProjectionsNamingAFileAreRefusedWithTheReason)
{
    QTemporaryDir dir;
    const auto prjSystemOf = [&](const QString& Text) {
        WriteShapeBytes(dir, "x.prj", Text.toUtf8());
        return PrjSystemOf(dir.filePath("x.shp"));
    };
    for (const trvtest::TNamedPrjText& text : trvtest::ConversionsNamingGrids()) {
        SCOPED_TRACE(text.Name);
        const TPrjSystem system = prjSystemOf(text.Text);
        EXPECT_EQ(system.Kind, pskUnreadable);
        EXPECT_EQ(
            system.Reason,
            QStringLiteral("its map projection names a grid or model file, which no map projection takes"));
    }
    for (const trvtest::TNamedPrjText& text : trvtest::BoundToWgs84ByAGrid()) {
        SCOPED_TRACE(text.Name);
        const TPrjSystem system = prjSystemOf(text.Text);
        EXPECT_EQ(system.Kind, pskNZTM) << system.Reason.toStdString();
        EXPECT_EQ(system.Name, QStringLiteral("NZGD2000 / New Zealand Transverse Mercator 2000"));
    }
}

// WKT1 as GDAL writes it, a PROJ string in EXTENSION["PROJ4", ...] beside
// the system's own clauses, is read by those clauses and named as they name
// it; where the extension alone describes the system, it is refused.
TEST(PrjSystem, GdalsProj4ExtensionIsSetAsideForTheSystemsOwnClauses)
{
    const std::vector<trvtest::TNamedPrjText> texts = trvtest::GdalProj4ExtensionTexts();
    const struct
    {
        const char* Given; // to GDAL
        TPrjSystemKind Kind;
        const char* Name;   // of the system read
        const char* Reason; // of a refusal
    } cases[] = {
        {"EPSG:3857", pskOther, "WGS 84 / Pseudo-Mercator", ""},
        {"ESRI:102100", pskOther, "WGS_1984_Web_Mercator_Auxiliary_Sphere", ""},
        {"ESRI:102113", pskOther, "WGS_1984_Web_Mercator", ""},
        {"+proj=geos +h=35785831 +lon_0=0 +sweep=x +datum=WGS84", pskOther, "unknown", ""},
        {"+proj=healpix +datum=WGS84", pskUnreadable, "",
         "it hides a PROJ string in EXTENSION[\"PROJ4\", ...], which is not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given);
        const TPrjSystem system = DescribePrjSystem(trvtest::PrjTextNamed(texts, c.Given));
        EXPECT_EQ(system.Kind, c.Kind);
        EXPECT_EQ(system.Name, QString::fromUtf8(c.Name));
        EXPECT_EQ(system.Reason, QString::fromUtf8(c.Reason));
    }
}

// The library reads the text less each PROJ4 extension set aside, its
// leading comma with it, every other byte kept; an extension anywhere else,
// or beside clauses that describe nothing without it, is refused.
TEST(PrjSystem, AProj4ExtensionIsSetAsideWithItsCommaOnly)
{
    const QString geogcs = QString::fromLatin1(trvtest::Wgs84Prj);
    const QString mercator =
        QStringLiteral("PROJECTION[\"Mercator_1SP\"],PARAMETER[\"central_meridian\",0],UNIT[\"metre\",1]");
    const QString projcs = QStringLiteral("PROJCS[\"m\",") + geogcs + QLatin1Char(',') + mercator;
    const QString extension = QStringLiteral("EXTENSION[\"PROJ4\",\"+proj=merc +a=6378137 +b=6378137\"]");
    const char* const hidden = "it hides a PROJ string in EXTENSION[\"PROJ4\", ...], which is not read";
    const QString inName = "PROJCS[\"m," + QString(extension).replace('"', QStringLiteral("\"\"")) + "\"," +
                           geogcs + "," + mercator + "]";
    const struct
    {
        const char* Row;
        QString Text;
        QString Read; // the text the library reads; none when refused
        const char* Reason;
    } cases[] = {
        {"last", projcs + "," + extension + "]", projcs + "]", ""},
        {"before the authority", projcs + "," + extension + ",AUTHORITY[\"EPSG\",\"3857\"]]",
         projcs + ",AUTHORITY[\"EPSG\",\"3857\"]]", ""},
        {"blanks around, round brackets, any case, printed quotes",
         projcs + " ,\n extension (\u201Cproj4\u201D, \u201C+proj=merc ]\u201D) ]", projcs + "  ]", ""},
        {"a \" inside printed quotes", projcs + ",EXTENSION[\"PROJ4\",\u201C\"]\u201D],UNIT[\"metre\",1]]",
         projcs + ",UNIT[\"metre\",1]]", ""},
        {"in each projected part of a compound system",
         "COMPD_CS[\"c\"," + projcs + "," + extension + "]," + projcs + "," + extension + "]]",
         "COMPD_CS[\"c\"," + projcs + "]," + projcs + "]]", ""},
        {"within a name, left as it is", inName, inName, ""},
        {"custom_proj4",
         "PROJCS[\"m\"," + geogcs + ",PROJECTION[\u201Ccustom_proj4\u201D]," + extension + "]", QString(),
         hidden},
        {"no PROJECTION", "PROJCS[\"m\"," + geogcs + ",UNIT[\"metre\",1]," + extension + "]", QString(),
         hidden},
        {"in the geographic system",
         "PROJCS[\"m\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298]],"
         "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]," +
             extension + "]," + mercator + "]",
         QString(), hidden},
        {"of a geographic system", geogcs.chopped(1) + "," + extension + "]", QString(), hidden},
        {"without a comma before it", "PROJCS[" + extension + "," + geogcs + "," + mercator + "]", QString(),
         hidden},
        {"unclosed", projcs + "," + extension.chopped(1), QString(), hidden},
        {"in WKT2",
         trvtest::PrjFixture(QStringLiteral("nztm"), QStringLiteral("wkt2_2019"))
             .replace(QStringLiteral("USAGE["), extension + ",USAGE["),
         QString(), hidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        const TPrjText screened = ScreenPrjText(c.Text);
        EXPECT_EQ(screened.Reason, QString::fromUtf8(c.Reason));
        EXPECT_EQ(QString::fromUtf8(screened.Utf8), c.Read);
        EXPECT_EQ(screened.Form, c.Read.isEmpty() ? ptfRefused : ptfWkt);
    }
}

// WKT may use round brackets for square ones, in every version and in its
// outer clause too.
TEST(PrjSystem, WktInRoundBracketsIsReadAsInSquareOnes)
{
    const struct
    {
        const char* System;
        TPrjSystemKind Kind;
    } cases[] = {{"nztm", pskNZTM}, {"wgs84", pskLatLon}, {"nzgd2000", pskLatLon}, {"ntf_paris", pskLatLon}};
    for (const auto& c : cases)
        for (const QString& form : trvtest::PrjFixtureForms()) {
            if (form == QStringLiteral("projjson"))
                continue;
            SCOPED_TRACE(std::string(c.System) + "." + form.toStdString());
            QString text = trvtest::PrjFixture(QLatin1String(c.System), form);
            text.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
            const TPrjSystem system = DescribePrjSystem(text);
            EXPECT_EQ(system.Kind, c.Kind) << system.Reason.toStdString();
            EXPECT_EQ(system.Name,
                      DescribePrjSystem(trvtest::PrjFixture(QLatin1String(c.System), form)).Name);
        }
}

// Latitude and longitude come only from a plain geographic system: one
// derived from another (a rotated pole) or counting longitude west is
// another system, named, whatever order its axes are stated in.
TEST(PrjSystem, OnlyPlainLatitudeAndLongitudeIsTakenForIt)
{
    const QString wgs84 = trvtest::PrjFixture(QStringLiteral("wgs84"), QStringLiteral("wkt2_2019"));
    QString west = wgs84, south = wgs84, eastFirst = wgs84;
    west.replace(QStringLiteral("(Lon)\",east"), QStringLiteral("(Lon)\",west"));
    south.replace(QStringLiteral("(Lat)\",north"), QStringLiteral("(Lat)\",south"));
    eastFirst.replace(QStringLiteral("latitude (Lat)\",north"), QStringLiteral("longitude (Lon)\",x"))
        .replace(QStringLiteral("longitude (Lon)\",east"), QStringLiteral("latitude (Lat)\",north"))
        .replace(QStringLiteral("longitude (Lon)\",x"), QStringLiteral("longitude (Lon)\",east"));
    for (const QString& changed : {west, south, eastFirst})
        ASSERT_NE(changed, wgs84);
    const struct
    {
        const char* Row;
        QString Text;
        TPrjSystemKind Kind;
        const char* Name;
    } cases[] = {
        {"rotated pole, WKT2 2015",
         trvtest::PrjFixture(QStringLiteral("rotated_pole"), QStringLiteral("wkt2_2015")), pskOther,
         "WGS 84 rotated pole"},
        {"rotated pole, WKT2 2019",
         trvtest::PrjFixture(QStringLiteral("rotated_pole"), QStringLiteral("wkt2_2019")), pskOther,
         "WGS 84 rotated pole"},
        {"rotated pole, PROJJSON",
         trvtest::PrjFixture(QStringLiteral("rotated_pole"), QStringLiteral("projjson")), pskOther,
         "WGS 84 rotated pole"},
        {"longitude counted west", west, pskOther, "WGS 84"},
        {"latitude counted south", south, pskOther, "WGS 84"},
        {"latitude first, as EPSG states it", wgs84, pskLatLon, "WGS 84"},
        {"longitude first", eastFirst, pskLatLon, "WGS 84"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        const TPrjSystem system = DescribePrjSystem(c.Text);
        EXPECT_EQ(system.Kind, c.Kind) << system.Reason.toStdString();
        EXPECT_EQ(system.Name, QString::fromUtf8(c.Name));
    }
}

// Longitudes from the Paris meridian in grads come to degrees from
// Greenwich; degrees from Greenwich need no converter.
TEST(PrjSystem, LatLonConverterBringsOtherUnitsAndMeridiansToGreenwichDegrees)
{
    for (const QString& form : trvtest::PrjFixtureForms()) {
        SCOPED_TRACE(form.toStdString());
        const IShapePointConverterPtr paris =
            LatLonConverterOf(DescribePrjSystem(trvtest::PrjFixture(QStringLiteral("ntf_paris"), form)));
        ASSERT_NE(paris, nullptr);
        double lon = 0, lat = 0;
        paris->Convert(0, 50, lon, lat);
        EXPECT_NEAR(lon, 2.33722917, 1e-9);
        EXPECT_NEAR(lat, 45, 1e-12);
        paris->Convert(-10, -100, lon, lat);
        EXPECT_NEAR(lon, 2.33722917 - 9, 1e-9);
        EXPECT_NEAR(lat, -90, 1e-12);
        for (const char* system : {"wgs84", "nzgd2000", "wgs84_3d", "nztm"})
            EXPECT_EQ(LatLonConverterOf(DescribePrjSystem(trvtest::PrjFixture(QLatin1String(system), form))),
                      nullptr)
                << system;
    }
}

TEST(PrjSystem, IsReadBesideTheShapefileWhateverTheCaseOfItsExtension)
{
    QTemporaryDir dir;
    WriteShapeBytes(dir, "nztm.PRJ", trvtest::NztmPrj);
    WriteShapeBytes(dir, "big.prj", QByteArray(trvtest::Wgs84Prj) + QByteArray(1 << 20, ' '));
    WriteShapeBytes(dir, "bom.prj", QByteArray("\xEF\xBB\xBF") + trvtest::Nzgd2000Prj);
    WriteShapeBytes(dir, "cut.prj", QByteArray(trvtest::NztmPrj).left(120));
    WriteShapeBytes(dir, "empty.prj", QByteArray());
    const QString locked = WriteShapeBytes(dir, "locked.prj", trvtest::NztmPrj);
    QDir(dir.path()).mkdir(QStringLiteral("folder.prj"));
    EXPECT_EQ(PrjSystemOf(dir.filePath("nztm.shp")).Kind, pskNZTM);
    EXPECT_EQ(PrjSystemOf(dir.filePath("bom.shp")).Kind, pskLatLon);
    EXPECT_EQ(PrjSystemOf(dir.filePath("none.shp")).Kind, pskUnknown);
    EXPECT_EQ(PrjSystemOf(dir.filePath("folder.shp")).Kind, pskUnknown);
    const struct
    {
        const char* Shp;
        const char* Reason;
    } unreadable[] = {
        {"big.shp", "it is larger than 36 KiB, far larger than any coordinate system's text"},
        {"cut.shp", "missing , or ]"},
        {"empty.shp", "it is empty"},
        {"locked.shp", "Permission denied"},
    };
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const trvtest::TFileModeScope modesBind;
    ASSERT_TRUE(modesBind.Active()) << modesBind.Error().toStdString();
    for (const auto& c : unreadable) {
        const TPrjSystem system = PrjSystemOf(dir.filePath(c.Shp));
        EXPECT_EQ(system.Kind, pskUnreadable) << c.Shp;
        EXPECT_EQ(system.Reason, QString::fromUtf8(c.Reason)) << c.Shp;
    }
}

// Where the library's database cannot be found, NZTM in every form is
// still known, its points still convert, and a ".prj" only the database
// could read says that the database is missing.
TEST(PrjSystem, NZTMIsKnownWithoutTheProjectionLibrarysDatabase)
{
    const QTemporaryDir empty;
    if (trvtest::RanInFreshProcess({"PROJ_DATA=" + empty.path().toStdString(), "PROJ_LIB="}))
        return;
    ASSERT_TRUE(QDir(qEnvironmentVariable("PROJ_DATA")).isEmpty());
    for (const QString& form : trvtest::PrjFixtureForms()) {
        const TPrjSystem system = DescribePrjSystem(trvtest::PrjFixture(QStringLiteral("nztm"), form));
        EXPECT_EQ(system.Kind, pskNZTM) << form.toStdString();
    }
    EXPECT_EQ(DescribePrjSystem(QString::fromUtf8(NZTMWith("0.0174532925199433", "0.0174532925"))).Kind,
              pskNZTM);
    EXPECT_EQ(
        DescribePrjSystem(trvtest::PrjFixture(QStringLiteral("ntf_paris"), QStringLiteral("projjson"))).Kind,
        pskLatLon);
    double latitude = 0, longitude = 0;
    nztm_geod_r2d(5427000, 1748000, &latitude, &longitude);
    EXPECT_NEAR(longitude, 174.76, 0.05);
    EXPECT_NEAR(latitude, -41.29, 0.05);
    const TPrjSystem coded = DescribePrjSystem(QStringLiteral("EPSG:2193"));
    EXPECT_EQ(coded.Kind, pskUnreadable);
    EXPECT_TRUE(coded.Reason.endsWith(
        QStringLiteral("(the projection library's database, proj.db, cannot be found)")))
        << coded.Reason.toStdString();
}

// NZTM's area of use, as its WKT2 and PROJJSON give it and as it is known
// for its WKT1, against where shapes converted from NZTM would lie: New
// Zealand's outlying islands are near it, degrees read as NZTM are not.
TEST(PrjSystem, ShapesAreNearTheAreaOfUseOrNot)
{
    for (const QString& form : trvtest::PrjFixtureForms()) {
        const TAreaOfUse area = DescribePrjSystem(trvtest::PrjFixture(QStringLiteral("nztm"), form)).Area;
        EXPECT_TRUE(area.Known && area.West == 166.37 && area.South == -47.33 && area.East == 178.63 &&
                    area.North == -34.1)
            << form.toStdString();
        EXPECT_TRUE(area.Name.startsWith(QStringLiteral("New Zealand"))) << form.toStdString();
    }
    const TAreaOfUse nztm = DescribePrjSystem(QString::fromUtf8(trvtest::NztmPrj)).Area;
    const TAreaOfUse acrossTheAntimeridian{true, 160.6, -55.95, -171.2, -25.88, QStringLiteral("NZGD2000")};
    const struct
    {
        const char* Where;
        const TAreaOfUse& Area;
        double MinLon, MinLat, MaxLon, MaxLat;
        bool Near;
    } cases[] = {
        {"Wellington", nztm, 174.7, -41.3, 174.85, -41.18, true},
        {"the Chatham Islands west of 180", nztm, -176.9, -44.4, -176.1, -43.7, true},
        {"the Chatham Islands east of 180", nztm, 183.1, -44.4, 183.9, -43.7, true},
        {"Campbell Island", nztm, 169.0, -52.6, 169.3, -52.4, true},
        {"Raoul Island", nztm, 182.0, -29.3, 182.1, -29.2, true},
        {"round the world", nztm, -180, -50, 180, -40, true},
        {"degrees read as NZTM", nztm, 82.9, -75.8, 82.95, -75.75, false},
        {"UTM zone 60 read as NZTM", nztm, 157.5, -41.4, 157.6, -41.2, false},
        {"north of it", nztm, 170, -27.5, 171, -27, false},
        {"a turn away", nztm, 174.7 + 720, -41.3, 174.85 + 720, -41.18, true},
        {"not a number", nztm, std::nan(""), -41.3, 174.85, -41.18, false},
        {"across 180, inside", acrossTheAntimeridian, -176, -44, -175, -43, true},
        {"across 180, outside", acrossTheAntimeridian, 0, -44, 1, -43, false},
        {"an unknown area", TAreaOfUse(), 0, 0, 1, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetsAreaOfUse(c.Area, c.MinLon, c.MinLat, c.MaxLon, c.MaxLat), c.Near) << c.Where;
}

// Places of New Zealand's own data in NZTM, and what other coordinates of
// the same places look like.
TEST(NZTMRange, HoldsNewZealandAndItsIslandsOnly)
{
    const struct
    {
        const char* Place;
        double MinX, MinY, MaxX, MaxY;
        bool Inside;
    } cases[] = {
        {"Wellington", 1742325, 5426545, 1755167, 5439611, true},
        {"Fiordland's coast to the Chatham Islands", 1087141, 4906950, 2469591, 5036679, true},
        {"Campbell Island to the Kermadec Islands", 1335911, 4165080, 2486590, 6735322, true},
        {"the Auckland Islands", 1097776, 4370554, 1105897, 4370554, true},
        {"Wellington in UTM 60S", 307439, 5425387, 319668, 5439032, false},
        {"Gisborne in UTM 60S", 584000, 5700000, 600000, 5720000, false},
        {"Wellington in degrees", 174.7, -41.3, 174.85, -41.18, false},
        {"an empty file's zero box", 0, 0, 0, 0, false},
        {"a box the wrong way round", 1755167, 5439611, 1742325, 5426545, false},
        {"not a number", std::nan(""), 5426545, 1755167, 5439611, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TNZTMRange::Contains(c.MinX, c.MinY, c.MaxX, c.MaxY), c.Inside) << c.Place;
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
