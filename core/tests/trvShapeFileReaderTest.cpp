/*
 * Feeds shapefile bytes built in memory to an event-driven reader and checks what its callbacks
 * deliver, and which error text comes out when the bytes contradict themselves. A read goes
 * through the file header, then for each record its header and its shape, with lengths and counts
 * checked before the points are delivered. The recorder turns the events into lines of text and
 * keeps the latest shape of each kind for closer checks. Further tests cover the cursor and the
 * count arithmetic below the reader, reading from a file in windows, and the nullable number used
 * for measures that may be absent.
 */
#include "trvShapeFileReader.h"
#include "ShpFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

using namespace trv;
using trvtest::ThrowsWithMessage;
using namespace shpfixture;
using R = TShapeFileReader;

namespace {

// Collects what the events report as one line of text per event.
struct Recorder
{
    // The callbacks set in the constructor hold the address of this recorder, so it must not be
    // copied or moved once built.
    R Reader;
    QStringList Log;
    // Each of these keeps the latest shape of its kind. A later record overwrites it, so tests
    // with several records look at the log for the earlier ones.
    R::TShpPartArr LastParts;
    R::TShpPartMArr LastPartsM;
    R::TShpPartZArr LastPartsZ;
    R::TShpBoundingBoxM LastBoxM;
    R::TShpBoundingBoxZ LastBoxZ;
    R::TShpBoundingBox LastBox;
    R::TShpPointZArr LastPointsZ;
    R::TShpPointMArr LastPointsM;
    R::TShpPointArr LastPoints;
    R::TShpPointM LastPointM;
    R::TShpPointZ LastPointZ;

    Recorder()
    {
        // The event passes the four minimums before the four maximums, while the log line pairs
        // minimum and maximum for z and m. Absent measures are written as "none" because their own
        // text is empty.
        Reader.OnFileHeader = [this](R*, uint32_t code, int64_t length, uint32_t version, TShapeTypeEnum type,
                                     double xmin, double ymin, TNullableDouble zmin, TNullableDouble mmin,
                                     double xmax, double ymax, TNullableDouble zmax, TNullableDouble mmax) {
            Log << QStringLiteral("header %1 %2 %3 %4 box %5 %6 %7 %8 z %9 %10 m %11 %12")
                       .arg(code)
                       .arg(length)
                       .arg(version)
                       .arg(int(type))
                       .arg(xmin)
                       .arg(ymin)
                       .arg(xmax)
                       .arg(ymax)
                       .arg(zmin.ToString(), zmax.ToString(), mmin.IsValid() ? mmin.ToString() : "none",
                            mmax.IsValid() ? mmax.ToString() : "none");
        };
        Reader.OnRecordHeader = [this](R*, uint32_t no, uint32_t length) {
            Log << QStringLiteral("record %1 %2").arg(no).arg(length);
        };
        Reader.OnNullShape = [this](R*, uint32_t no) { Log << QStringLiteral("null %1").arg(no); };
        Reader.OnPointShape = [this](R*, uint32_t no, const TShpPoint& p) {
            Log << QStringLiteral("point %1 %2 %3").arg(no).arg(p.X).arg(p.Y);
        };
        Reader.OnPointMShape = [this](R*, uint32_t no, const R::TShpPointM& p) {
            LastPointM = p;
            Log << QStringLiteral("pointm %1").arg(no);
        };
        Reader.OnPointZShape = [this](R*, uint32_t no, const R::TShpPointZ& p) {
            LastPointZ = p;
            Log << QStringLiteral("pointz %1").arg(no);
        };
        // Builds one handler per shape kind, differing just in the word logged. The handler keeps
        // the bare pointer kind, so it has to be given a string literal.
        auto parts = [this](const char* kind) {
            return [this, kind](R*, uint32_t no, R::TShpBoundingBox& box, R::TShpPartArr& p) {
                LastBox = box;
                // The array arrives by non-const reference, so a handler may take it over instead
                // of copying. The count below is therefore read from LastParts, not from the array
                // that was moved from.
                LastParts = std::move(p);
                Log << QStringLiteral("%1 %2 parts %3").arg(kind).arg(no).arg(LastParts.size());
            };
        };
        Reader.OnPolygonShape = parts("polygon");
        Reader.OnPolyLineShape = parts("polyline");
        auto partsM = [this](const char* kind) {
            return [this, kind](R*, uint32_t no, R::TShpBoundingBoxM& box, R::TShpPartMArr& p) {
                LastBoxM = box;
                LastPartsM = p;
                Log << QStringLiteral("%1 %2 parts %3").arg(kind).arg(no).arg(p.size());
            };
        };
        Reader.OnPolygonMShape = partsM("polygonm");
        Reader.OnPolyLineMShape = partsM("polylinem");
        auto partsZ = [this](const char* kind) {
            return [this, kind](R*, uint32_t no, R::TShpBoundingBoxZ& box, R::TShpPartZArr& p) {
                LastBoxZ = box;
                LastPartsZ = p;
                Log << QStringLiteral("%1 %2 parts %3").arg(kind).arg(no).arg(p.size());
            };
        };
        Reader.OnPolygonZShape = partsZ("polygonz");
        Reader.OnPolyLineZShape = partsZ("polylinez");
        Reader.OnMultiPointShape = [this](R*, uint32_t no, R::TShpBoundingBox& box, R::TShpPointArr& p) {
            LastBox = box;
            LastPoints = p;
            Log << QStringLiteral("multipoint %1 points %2").arg(no).arg(p.size());
        };
        Reader.OnMultiPointMShape = [this](R*, uint32_t no, R::TShpBoundingBoxM& box, R::TShpPointMArr& p) {
            LastBoxM = box;
            LastPointsM = p;
            Log << QStringLiteral("multipointm %1 points %2").arg(no).arg(p.size());
        };
        Reader.OnMultiPointZShape = [this](R*, uint32_t no, R::TShpBoundingBoxZ& box, R::TShpPointZArr& p) {
            LastBoxZ = box;
            LastPointsZ = p;
            Log << QStringLiteral("multipointz %1 points %2").arg(no).arg(p.size());
        };
    }

    // The log is not cleared here, so a second read adds its lines after those of the first.
    void Read(const QByteArray& Bytes) { Reader.ReadData(Bytes.constData(), Bytes.size()); }
};

// Nine points for two parts: the first five form a closed outer ring and the last four a hole that
// does not repeat its first point. Part starts of 0 and 5 split them.
const std::vector<XY> kSquareWithHole{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0},
                                      {4, 4}, {6, 4},  {6, 6},   {4, 6}};

TEST(ShapeFileReader, HeaderOnlyFileFiresTheHeaderEvent)
{
    Recorder r;
    // The header event reports the length in bytes, here the 100 bytes of a bare header. A measure
    // of -1e39 stands for no data and comes out as an absent value, while the 7 beside it stays
    // valid.
    r.Read(ShpFile(5).Box(1, 2, 3, 4).ZM(-5, 6, -1e39, 7).Bytes());
    ASSERT_EQ(r.Log.size(), 1);
    EXPECT_EQ(r.Log[0], "header 9994 100 1000 5 box 1 2 3 4 z -5 6 m none 7");
}

TEST(ShapeFileReader, ReadsPointKindsAndNullShapes)
{
    // The file is declared as type 1 but mixes four record types, since the reader goes by the
    // type stored in each record. The lengths are 4 bytes of type plus 8 per number: 20 for a
    // point, 28 with a measure and 36 with height and measure.
    ShpFile file(1);
    file.Add(PointContent(1.5, -2.25))
        .Add(Content(0))
        .Add(Content(21).Dbl(3).Dbl(4).Dbl(std::numeric_limits<double>::quiet_NaN()))
        .Add(Content(11).Dbl(5).Dbl(6).Dbl(7).Dbl(8.5));
    Recorder r;
    r.Read(file.Bytes());
    EXPECT_EQ(r.Log.mid(1), QStringList({"record 1 20", "point 1 1.5 -2.25", "record 2 4", "null 2",
                                         "record 3 28", "pointm 3", "record 4 36", "pointz 4"}));
    EXPECT_EQ(r.LastPointM.X, 3);
    EXPECT_FALSE(r.LastPointM.M().IsValid()); // NaN is no data
    EXPECT_EQ(r.LastPointZ.Z, 7);
    EXPECT_EQ(r.LastPointZ.M().Value(), 8.5);
}

TEST(ShapeFileReader, SplitsPolygonPartsAtTheirStarts)
{
    Recorder r;
    // A part ends where the next one starts, and the last ends with the points. Starts 0 and 5 of
    // nine points give parts of 5 and 4, so the second part's first point is the sixth of the
    // record.
    r.Read(ShpFile(5).Add(MultiPart(5, {0, 5}, kSquareWithHole)).Bytes());
    ASSERT_EQ(r.Log.last(), "polygon 1 parts 2");
    ASSERT_EQ(r.LastParts.size(), 2u);
    EXPECT_EQ(r.LastParts[0].size(), 5u);
    EXPECT_EQ(r.LastParts[1].size(), 4u);
    EXPECT_EQ(r.LastParts[1][0].X, 4);
    EXPECT_EQ(r.LastParts[1][3].Y, 6);
    EXPECT_EQ(r.LastBox.XMax, 10);
    // A point on the edge of the box counts as inside.
    EXPECT_TRUE(r.LastBox.Contains(10, 0));
    EXPECT_FALSE(r.LastBox.Contains(10.5, 0));
}

TEST(ShapeFileReader, MultipartPolylineWithEmptyPartAndNoParts)
{
    Recorder r;
    // Two equal starts make the middle part empty, and it still counts as a part. The second
    // record has no parts at all, yet its event fires and delivers an empty array.
    r.Read(ShpFile(3)
               .Add(MultiPart(3, {0, 2, 2}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}))
               .Add(MultiPart(3, {}, {}))
               .Bytes());
    EXPECT_EQ(r.Log.last(), "polyline 2 parts 0");
    EXPECT_TRUE(r.LastParts.empty());
    EXPECT_TRUE(r.Log.contains("polyline 1 parts 3"));
}

TEST(ShapeFileReader, PolygonMWithoutMeasuresCarriesNoData)
{
    Recorder r;
    // The measure block is optional in this record type. When the content ends after the points,
    // the raw fields are filled with -1e39, so that M() reports no value instead of a zero that
    // could pass for a real measure.
    r.Read(ShpFile(25).Add(MultiPart(25, {0}, {{0, 0}, {1, 0}, {0, 1}, {0, 0}})).Bytes());
    ASSERT_EQ(r.LastPartsM.size(), 1u);
    for (const auto& p : r.LastPartsM[0]) {
        EXPECT_EQ(p.FM, -1e39);
        EXPECT_FALSE(p.M().IsValid());
    }
    EXPECT_EQ(r.LastBoxM.FMMin, -1e39);
    EXPECT_FALSE(r.LastBoxM.MMax().IsValid());
    EXPECT_EQ(r.LastBoxM.XMax, 1);
}

TEST(ShapeFileReader, PolyLineMMeasuresFollowThePointsAcrossParts)
{
    // Measures are numbered over the whole record and not per part. Part 1 starts at point 2, so
    // its first measure is the third one, 30.
    Content c = MultiPart(23, {0, 2}, {{0, 0}, {1, 1}, {2, 2}});
    c.Range({10, 20, 30});
    Recorder r;
    r.Read(ShpFile(23).Add(c).Bytes());
    ASSERT_EQ(r.LastPartsM.size(), 2u);
    EXPECT_EQ(r.LastPartsM[0][1].M().Value(), 20);
    EXPECT_EQ(r.LastPartsM[1][0].M().Value(), 30);
    EXPECT_EQ(r.LastBoxM.MMin().Value(), 10);
    EXPECT_EQ(r.LastBoxM.MMax().Value(), 30);
}

// A record's points lie in one block, part after part; points ahead of the
// first part's start belong to no part. The measures stay with their points.
TEST(ShapeFileReader, PartsLieInOneBlockFromTheFirstStart)
{
    // The starts 2 and 4 leave points 0 and 1 out, so four of the six points remain. Their
    // measures must shift along with them: the first point kept is (2, 2) with measure 30, not 10.
    Content c = MultiPart(23, {2, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    c.Range({10, 20, 30, 40, 50, 60});
    Recorder r;
    r.Read(ShpFile(23).Add(c).Bytes());
    ASSERT_EQ(r.LastPartsM.size(), 2u);
    ASSERT_EQ(r.LastPartsM.Points().size(), 4u);
    EXPECT_EQ(r.LastPartsM[0].size(), 2u);
    EXPECT_EQ(r.LastPartsM[0][0].X, 2);
    EXPECT_EQ(r.LastPartsM[0][0].M().Value(), 30);
    EXPECT_EQ(r.LastPartsM[1][1].Y, 5);
    EXPECT_EQ(r.LastPartsM[1][1].M().Value(), 60);
    EXPECT_EQ(r.LastPartsM[1].data(), r.LastPartsM[0].data() + 2);
    // A copy holds points of its own.
    R::TShpPartMArr copy = r.LastPartsM;
    copy[0][0].X = 99;
    EXPECT_EQ(r.LastPartsM[0][0].X, 2);
    EXPECT_EQ(copy[1][1].M().Value(), 60);
}

TEST(ShapeFileReader, PolygonZReadsHeightsWithAndWithoutMeasures)
{
    const std::vector<XY> pts{{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    Content plain = MultiPart(15, {0}, pts);
    // Heights come first and measures second. One block after the points is therefore read as
    // heights and leaves the measures absent, while two blocks supply both.
    plain.Range({1, 2, 3, 1});
    Content measured = MultiPart(13, {0}, pts);
    measured.Range({1, 2, 3, 1}).Range({5, 6, 7, 8});
    Recorder r;
    r.Read(ShpFile(15).Add(plain).Bytes());
    EXPECT_EQ(r.Log.last(), "polygonz 1 parts 1");
    EXPECT_EQ(r.LastPartsZ[0][2].Z, 3);
    EXPECT_FALSE(r.LastPartsZ[0][2].M().IsValid());
    EXPECT_EQ(r.LastBoxZ.ZMax, 3);
    r.Read(ShpFile(13).Add(measured).Bytes());
    EXPECT_EQ(r.Log.last(), "polylinez 1 parts 1");
    EXPECT_EQ(r.LastPartsZ[0][3].M().Value(), 8);
    EXPECT_EQ(r.LastPartsZ[0][1].Z, 2);
    EXPECT_EQ(r.LastBoxZ.MMin().Value(), 5);
}

TEST(ShapeFileReader, ReadsMultipointKinds)
{
    const std::vector<XY> pts{{1, 2}, {3, 4}};
    Content m = MultiPointBody(28, pts);
    m.Range({9, 11});
    Content z = MultiPointBody(18, pts);
    z.Range({-1, -2});
    Recorder r;
    r.Read(ShpFile(8).Add(MultiPointBody(8, pts)).Add(m).Add(z).Bytes());
    EXPECT_TRUE(r.Log.contains("multipoint 1 points 2"));
    EXPECT_EQ(r.LastPoints[1].Y, 4);
    EXPECT_EQ(r.LastPointsM[1].M().Value(), 11);
    // The box is the one stored in the record and is not worked out from the points: XMin is -1
    // although the smallest X is 1.
    EXPECT_EQ(r.LastBoxM.XMin, -1);
    EXPECT_EQ(r.LastPointsZ[1].Z, -2);
    EXPECT_FALSE(r.LastPointsZ[0].M().IsValid());
    EXPECT_EQ(r.LastBoxZ.ZMin, -2);
    EXPECT_EQ(r.LastBoxZ.YMax, 4);
}

TEST(ShapeFileReader, SkipsMultiPatchRecords)
{
    // The content is 4 bytes of type, 4 for the integer and 24 for three doubles, 32 in all. The
    // record header is still reported, no shape event follows, and reading resumes exactly at the
    // next record.
    Content patch(31);
    patch.Int(7).Dbl(1).Dbl(2).Dbl(3);
    Recorder r;
    r.Read(ShpFile(1).Add(PointContent(1, 1)).Add(patch).Add(PointContent(2, 2)).Bytes());
    EXPECT_EQ(r.Log.mid(1),
              QStringList({"record 1 20", "point 1 1 1", "record 2 32", "record 3 20", "point 3 2 2"}));
}

TEST(ShapeFileReader, WrongFileLengthFailsBeforeAnyRecord)
{
    Recorder r;
    // The argument makes the length in the header disagree with the real size. The header event
    // comes before that check, so one log line is expected in spite of the failure.
    const QByteArray bytes = ShpFile(1).Add(PointContent(1, 1)).Bytes(-1);
    EXPECT_TRUE(ThrowsWithMessage<EShapeFileError>([&] { r.Read(bytes); },
                                                   "Length of .shp file differs from expected size."));
    ASSERT_EQ(r.Log.size(), 1);
    EXPECT_TRUE(r.Log[0].startsWith("header"));
}

TEST(ShapeFileReader, ContentLongerThanTheRecordFailsThePositionCheck)
{
    Recorder r;
    // The record claims 14 words, which are 28 bytes, but a point fills 20. Content starts at byte
    // 108, so reading stops at 128 where 136 was announced. The position is checked before the
    // point event, which is why the log ends with the record header.
    const QByteArray bytes = ShpFile(1).Add(PointContent(1, 1), 14).Add(PointContent(2, 2)).Bytes();
    EXPECT_TRUE(ThrowsWithMessage<EShapeFileError>([&] { r.Read(bytes); },
                                                   "StreamPosition is 128 but should be 136 (Length: 28)"));
    EXPECT_EQ(r.Log.last(), "record 1 28");
}

// One damaged file with the complete error text expected for it. Name labels the case in the test
// output.
struct Hostile
{
    const char* Name;
    QByteArray Bytes;
    const char* Message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Hostile.
// Without it a failure would print the bytes of the struct instead of the case name.
void PrintTo(const Hostile& h, std::ostream* os)
{
    *os << h.Name;
}

class HostileShapeFiles : public ::testing::TestWithParam<Hostile>
{
};

// The same checks and messages whether the bytes are in memory or read a
// window at a time from a device.
TEST_P(HostileShapeFiles, FailWithAClearMessage)
{
    // One reader is used for both passes, so the second also shows that a failed read does not
    // block the next one.
    Recorder r;
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { r.Read(GetParam().Bytes); }, GetParam().Message));
    QBuffer device;
    device.setData(GetParam().Bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ThrowsWithMessage<Exception>([&] { r.Reader.ReadDevice(device, device.size()); },
                                             GetParam().Message));
}

// Works on its own copy and returns it. The length field at byte 24 counts 16-bit words in
// big-endian order, so Cut should be even. A file of 128 bytes cut by 24 keeps 104, and the header
// then says 52.
QByteArray Truncated(QByteArray Bytes, int Cut)
{
    Bytes.chop(Cut);
    // keep the header's length in step, so the record itself is what is short
    const uint32_t words = qToBigEndian(uint32_t(Bytes.size() / 2));
    Bytes.replace(24, 4, reinterpret_cast<const char*>(&words), 4);
    return Bytes;
}

// A polygon record whose part and point counts are replaced.
QByteArray PolygonWithCounts(int32_t Parts, int32_t Points, int64_t ContentWords = -1)
{
    // The real content stays at 80 bytes whatever counts are written: 4 for the type, 32 for the
    // box, 8 for the counts, 4 for one part start and 32 for two points. ContentWords lets the
    // record header claim a different length.
    Content c(5);
    c.Box(0, 0, 1, 1).Int(Parts).Int(Points).Int(0).Points({{0, 0}, {1, 1}});
    return ShpFile(5).Add(c, ContentWords).Bytes();
}

// Name and Message are kept as bare pointers, so they have to be string literals.
Hostile Case(const char* Name, QByteArray Bytes, const char* Message)
{
    return Hostile{Name, Bytes, Message};
}

// Needed bytes are 44 + 4 per part + 16 per point. For 2147483647 parts and 2 points that is 44 +
// 8589934588 + 32 = 8589934664, a sum that must be formed in 64 bits. "counts beyond the file"
// also inflates the record length, so the count check passes and the end of the data stops the
// read. The partial measure block gives 96 bytes, where two points allow 80 without measures or 80
// + 16 + 16 = 112 with them.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileShapeFiles,
    ::testing::Values(
        Case("short header", ShpFile(1).Bytes().left(60),
             "The .shp file ends early: 100 bytes needed at byte 0, 60 left."),
        Case("truncated record header", Truncated(ShpFile(1).Add(PointContent(1, 1)).Bytes(), 24),
             "The .shp file ends early: 4 bytes needed at byte 104, 0 left."),
        Case("truncated point", Truncated(ShpFile(1).Add(PointContent(1, 1)).Bytes(), 8),
             "The .shp file ends early: 16 bytes needed at byte 112, 8 left."),
        Case("truncated polygon",
             Truncated(ShpFile(5).Add(MultiPart(5, {0, 5}, kSquareWithHole)).Bytes(), 16),
             "The .shp file ends early: 152 bytes needed at byte 152, 136 left."),
        Case("huge part count", PolygonWithCounts(0x7FFFFFFF, 2),
             "Record 1 holds 2147483647 parts and 2 points, which need 8589934664 bytes, but its content "
             "length is 80."),
        Case("huge point count", PolygonWithCounts(1, 0x7FFFFFFF),
             "Record 1 holds 1 parts and 2147483647 points, which need 34359738400 bytes, but its content "
             "length is 80."),
        Case("counts beyond the file", PolygonWithCounts(1, 100000000, 0x7FFFFFFF),
             "The .shp file ends early: 1600000004 bytes needed at byte 152, 36 left."),
        Case("negative count", PolygonWithCounts(-1, 2),
             "Record 1 has a negative count: -1 parts, 2 points."),
        Case("multipoint count",
             ShpFile(8).Add(Content(8).Box(0, 0, 1, 1).Int(1000).Points({{1, 1}})).Bytes(),
             "Record 1 holds 0 parts and 1000 points, which need 16040 bytes, but its content length is 56."),
        Case("decreasing part starts", ShpFile(5).Add(MultiPart(5, {0, 5, 3}, kSquareWithHole)).Bytes(),
             "Record 1: part 2 starts at point 3, which is before the previous part (of 9 points)."),
        Case("part start past the points", ShpFile(5).Add(MultiPart(5, {0, 10}, kSquareWithHole)).Bytes(),
             "Record 1: part 1 starts at point 10, which is beyond the last point (of 9 points)."),
        Case("content too short for a type", ShpFile(1).AddRaw(QByteArray(4, '\0'), 1).Bytes(),
             "Record 1 has a content length of 2 bytes, too short for a shape type."),
        Case("multipatch past the end", ShpFile(31).AddRaw(Content(31).Int(0).Bytes(), 1000).Bytes(),
             "The .shp file ends early: record 1 of 2000 bytes starts at byte 108 of 116."),
        Case("polyline z without heights", ShpFile(13).Add(MultiPart(13, {0}, {{0, 0}, {1, 1}})).Bytes(),
             "ContentLength 80 is not valid for a PolyLineZ or PolygonZ record."),
        Case("polygon m with a partial measure block",
             ShpFile(25).Add(MultiPart(25, {0}, {{0, 0}, {1, 1}}).Dbl(0).Dbl(0)).Bytes(),
             "ContentLength 96 is not valid for a PolyLineM or PolygonM record."),
        Case("multipoint m length", ShpFile(28).Add(MultiPointBody(28, {{1, 1}}).Dbl(0)).Bytes(),
             "ContentLength 64 is not valid for a MultiPointM record."),
        Case("multipoint z length", ShpFile(18).Add(MultiPointBody(18, {{1, 1}})).Bytes(),
             "ContentLength 56 is not valid for a MultiPointZ record."),
        Case("polygon with trailing bytes",
             ShpFile(5).Add(MultiPart(5, {0}, {{0, 0}, {1, 1}}).Int(0)).Bytes(),
             "StreamPosition is 188 but should be 192 (Length: 84)")));

TEST(ShapeFileReader, CursorRefusesReadsOutsideTheData)
{
    const QByteArray bytes(16, '\x01');
    // Pairs of position and count. Seek accepts any position and the check comes with the next
    // Skip or read. 14 + 4 runs past the 16 bytes, and at position 100 even a count of zero is
    // refused.
    const std::vector<std::pair<int64_t, int64_t>> outside{{-8, 4}, {-1, 1}, {14, 4}, {16, 1}, {100, 0}};
    for (const auto& [position, count] : outside) {
        R::TCursor cursor(bytes.constData(), bytes.size());
        cursor.Seek(position);
        EXPECT_THROW(cursor.Skip(count), EReadError) << position << " " << count;
    }
    R::TCursor cursor(bytes.constData(), bytes.size());
    // Four bytes from 12 end exactly at 16, which is allowed and leaves the cursor at the end. As
    // the bytes are all alike, the value does not depend on byte order.
    cursor.Seek(12);
    EXPECT_EQ(cursor.ReadLittle32(), 0x01010101u);
    EXPECT_TRUE(cursor.AtEnd());
    // Before the start the message says 0 bytes left, not the 20 that plain subtraction would
    // give.
    cursor.Seek(-4);
    EXPECT_TRUE(ThrowsWithMessage<EReadError>(
        [&] { cursor.ReadLittle32(); }, "The .shp file ends early: 4 bytes needed at byte -4, 0 left."));
}

TEST(ShapeFileReader, PartCountsAndStarts)
{
    // Packs the starts as raw 4-byte integers, the form in which FirstBadStart takes them.
    const auto starts = [](std::vector<int32_t> Values) {
        QByteArray b;
        for (int32_t v : Values)
            b.append(reinterpret_cast<const char*>(&v), 4);
        return b;
    };
    struct Case
    {
        R::TPartCounts Counts;
        QByteArray Starts;
        // Index of the first start that is negative, smaller than the one before or beyond the
        // point count, and -1 if there is none.
        int64_t FirstBad;
    };
    // A start equal to the point count is accepted, as 9 of 9 just makes the last part empty,
    // while 10 of 9 is not. Equal neighbours such as 2 and 2 are accepted too.
    const std::vector<Case> cases{{{3, 9}, starts({0, 5, 9}), -1}, {{3, 9}, starts({0, 5, 3}), 2},
                                  {{2, 9}, starts({0, 10}), 1},    {{1, 4}, starts({-1}), 0},
                                  {{2, 4}, starts({2, 2}), -1},    {{0, 0}, QByteArray(), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.Counts.FirstBadStart(c.Starts.constData()), c.FirstBad) << c.Starts.toHex().toStdString();
    EXPECT_TRUE((R::TPartCounts{-1, 0}.Negative()));
    EXPECT_FALSE((R::TPartCounts{0, 0}.Negative()));
    // Without heights or measures the content is 44 fixed bytes, 4 per part and 16 per point: 44 +
    // 2 * 4 + 3 * 16 = 100.
    EXPECT_EQ((R::TPartCounts{2, 3}.PlainLength()), 44 + 8 + 48);
}

TEST(ShapeFileReader, ShapeTypeNames)
{
    const std::vector<std::pair<int, const char*>> names{
        {0, "Null Shape"}, {1, "Point"},        {21, "PointM"},      {11, "PointZ"},    {3, "PolyLine"},
        {5, "Polygon"},    {23, "PolyLineM"},   {25, "PolygonM"},    {13, "PolyLineZ"}, {15, "PolygonZ"},
        {8, "MultiPoint"}, {28, "MultiPointM"}, {18, "MultiPointZ"}, {31, "MultiPatch"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(R::ShapeTypeToString(code), name);
    // 2 lies between valid codes, so a plain range check would let it through.
    EXPECT_TRUE(
        ThrowsWithMessage<Exception>([] { R::ShapeTypeToString(2); }, "2 is not a valid ShapeType value."));
    EXPECT_TRUE(
        ThrowsWithMessage<Exception>([] { R::ShapeTypeToString(-1); }, "-1 is not a valid ShapeType value."));
}

TEST(ShapeFileReader, ReadsFromAFileAndReportsAMissingOne)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("points.shp");
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(ShpFile(1).Add(PointContent(7, 8)).Bytes());
    // Closing writes out what QFile still buffers, so the reader finds the complete file.
    out.close();
    Recorder r;
    r.Reader.ReadFile(name);
    EXPECT_EQ(r.Log.last(), "point 1 7 8");
    // the reader may be used again
    r.Reader.ReadFile(name);
    // Two reads of one point file log three lines each: header, record and point.
    EXPECT_EQ(r.Log.size(), 6);
    EXPECT_THROW(r.Reader.ReadFile(dir.filePath("missing.shp")), EFOpenError);
}

// Every point of every polyline record, in file order.
std::vector<XY> PolyLinePoints(R& Reader, const std::function<void()>& Read)
{
    std::vector<XY> points;
    Reader.OnPolyLineShape = [&](R*, uint32_t, R::TShpBoundingBox&, R::TShpPartArr& Parts) {
        for (const TShpPoint& p : Parts.Points())
            points.push_back({p.X, p.Y});
    };
    Read();
    return points;
}

// Records that straddle the reader's windows, and one larger than a window,
// read from a file come out as from the same bytes in memory.
TEST(ShapeFileReader, RecordsAcrossWindowsReadFromAFileAsFromMemory)
{
    ShpFile file(3);
    std::vector<XY> expected;
    auto add = [&](int Count) {
        std::vector<XY> points;
        for (int i = 0; i < Count; ++i) {
            // X and Y are derived from the running number of the point, so no two points are
            // alike, and a window that was skipped, repeated or joined wrongly would show. The
            // fraction 0.25 is exact in binary and allows comparison without tolerance.
            points.push_back({double(expected.size()) + 0.25, -double(expected.size())});
            expected.push_back(points.back());
        }
        file.Add(MultiPart(3, {0}, points));
    };
    // The count varies from 37 to 47 points, so record sizes run from 640 to 800 bytes of content
    // and window edges fall at changing places within a record.
    for (int record = 0; record < 300; ++record)
        add(37 + record % 11); // about 700 bytes each: many windows, records cut at their edges
    add(10'000);               // 160 000 bytes of points: more than a window
    // A small record after the large one shows that normal reading resumes at the right byte.
    add(3);
    const QByteArray bytes = file.Bytes();
    QTemporaryDir dir;
    const QString name = dir.filePath("lines.shp");
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();

    R reader;
    const std::vector<XY> fromFile = PolyLinePoints(reader, [&] { reader.ReadFile(name); });
    const std::vector<XY> fromMemory =
        PolyLinePoints(reader, [&] { reader.ReadData(bytes.constData(), bytes.size()); });
    // The sizes must agree before the loop, which uses the same index in both vectors.
    ASSERT_EQ(fromFile.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(fromFile[i].X, expected[i].X) << i;
        ASSERT_EQ(fromFile[i].Y, expected[i].Y) << i;
    }
    EXPECT_EQ(fromMemory.size(), expected.size());
}

// A file cut after it was opened: the read ends with what happened, not with
// points from beyond the end.
TEST(ShapeFileReader, AFileShorterThanWhenOpenedFailsClearly)
{
    const QByteArray bytes = ShpFile(5).Add(MultiPart(5, {0, 5}, kSquareWithHole)).Bytes();
    QBuffer device;
    // The file is 304 bytes long and the device holds the first 264, while ReadDevice is told 304.
    // The header and counts then look right, and the shortage first shows at byte 152, where 152
    // bytes are needed and 264 - 152 = 112 arrive.
    device.setData(bytes.left(bytes.size() - 40));
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    Recorder r;
    EXPECT_TRUE(ThrowsWithMessage<EReadError>(
        [&] { r.Reader.ReadDevice(device, bytes.size()); },
        "The .shp file ends early: 152 bytes needed at byte 152, 112 read; it is shorter than the 304 bytes "
        "it had when it was opened."));
}

TEST(NullableDouble, ArithmeticAndComparison)
{
    // Arithmetic with an absent value throws instead of yielding a number, and the text depends on
    // the operation and on which operand is the nullable one. Comparisons do not throw.
    TNullableDouble absent;
    EXPECT_FALSE(absent.IsValid());
    EXPECT_TRUE(ThrowsWithMessage<EInvalidValue>([&] { absent.Value(); }, "Double is invalid"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidValue>(
        [&] { absent + TNullableDouble(1); }, "Cannot add two nullable values if one of them is not valid"));
    EXPECT_TRUE(
        ThrowsWithMessage<EInvalidValue>([&] { TNullableDouble(1) / absent; },
                                         "Cannot divide two nullable values if one of them is not valid"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidValue>([&] { absent + 1.0; },
                                                 "Cannot add to a nullable value if it is not valid"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidValue>([&] { 1.0 - absent; },
                                                 "Cannot subtract from a value if it is not valid"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidValue>([&] { absent - 1.0; },
                                                 "Cannot subtract from a nullable value if it is not valid"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidValue>([&] { 1.0 / absent; },
                                                 "Cannot divide by a nullable value if it is not valid"));
    EXPECT_TRUE(ThrowsWithMessage<EInvalidValue>([&] { -absent; }, "Double is invalid"));

    const TNullableDouble quotient = TNullableDouble(6) / TNullableDouble(3);
    EXPECT_TRUE(quotient.IsValid());
    EXPECT_EQ(quotient.Value(), 2);
    // Two absent values are equal, but absent differs from zero. In ordering, absent comes before
    // any number tried here, even -1e300.
    EXPECT_TRUE(absent == TNullableDouble());
    EXPECT_FALSE(absent == TNullableDouble(0));
    EXPECT_EQ(TNullableDouble::Compare(absent, 5), -1);
    EXPECT_EQ(TNullableDouble::Compare(5, absent), 1);
    // Comparison has a tolerance: a difference of 1e-13 counts as equal, while 1 against 1.001 is
    // still smaller.
    EXPECT_EQ(TNullableDouble::Compare(1.0, 1.0 + 1e-13), 0);
    EXPECT_TRUE(TNullableDouble(1) == 1.0 + 1e-13);
    EXPECT_TRUE(TNullableDouble(1) < 1.001);
    EXPECT_TRUE(absent < TNullableDouble(-1e300));
    TNullableDouble n = 1;
    ++n;
    EXPECT_EQ(n.Value(), 2);
    EXPECT_EQ(TNullableDouble(-2.5).Abs(), 2.5);
}

TEST(NullableDouble, Texts)
{
    TNullableDouble n = 3;
    // Text that is not a number leaves the value absent and does not throw. The earlier 3 is
    // dropped, so a failed conversion cannot pass for the old value.
    n.AssignStr("null", QLatin1Char('.'));
    EXPECT_FALSE(n.IsValid());
    n.AssignStr("1,5", QLatin1Char(','));
    EXPECT_EQ(n.Value(), 1.5);
    // With a null character as separator the point is accepted as the decimal sign.
    n.AssignStr("1.5", QChar());
    EXPECT_EQ(n.Value(), 1.5);
    n.AssignStr("abc", QLatin1Char('.'));
    EXPECT_FALSE(n.IsValid());
    EXPECT_EQ(TNullableDouble::FromStr("2.25").Value(), 2.25);
    // An absent value becomes empty text, so in output it cannot be confused with zero.
    EXPECT_EQ(TNullableDouble().ToString(), "");
    EXPECT_EQ(TNullableDouble(0.5).ToString(), "0.5");
    EXPECT_FALSE(TNullableDouble(QStringLiteral("x")).IsValid());
}

} // namespace
