/*
 * Builds small shapefiles byte by byte in a temporary folder, opens them with TPolyMap and checks
 * the shapes, table rows and error texts that result; the later tests cover polygon geometry
 * without files. Records pass through Content into ShapeFixture::Write, which saves a main file
 * and its index and keeps both byte arrays. A test can therefore bend the result in two ways: set
 * the fixture's override fields before Write, or cut or patch the kept bytes afterwards and Save
 * them over the first version.
 */
#include "trmSHPReader.h"

#include "dbfReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace trm;
using trv::TDoublePoint;
using trv::TFloatPoint;

namespace {

using Ring = std::vector<TDoublePoint>;

// One record of a fixture: its type and parts, or raw content bytes.
struct Record
{
    // In the shapefile format 5 is a polygon, 3 a polyline, 1 a point and 0 a null record.
    int32_t type = 5;
    std::vector<Ring> parts{};
    QByteArray raw{};          // used as the content when not empty
    int32_t contentWords = -1; // the record header's length, when forced
};

// Shapefiles mix byte orders: file codes, lengths, offsets and record numbers are big-endian, the
// other fields little-endian. The Put functions overwrite in place, so the array must already hold
// four bytes at pos.
void PutBig(QByteArray& b, int pos, int32_t v)
{
    qToBigEndian<int32_t>(v, b.data() + pos);
}
void PutLittle(QByteArray& b, int pos, int32_t v)
{
    qToLittleEndian<int32_t>(v, b.data() + pos);
}
void AppendLittle(QByteArray& b, int32_t v)
{
    char bytes[4];
    qToLittleEndian<int32_t>(v, bytes);
    b.append(bytes, 4);
}
// The bits are copied into an integer so that the byte order can be set without reading a double
// through a pointer of another type.
void AppendDouble(QByteArray& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char bytes[8];
    qToLittleEndian<uint64_t>(bits, bytes);
    b.append(bytes, 8);
}

// Builds a record's content without its 8-byte header: type, box, part count, point count, part
// starts, then points. One part of five points takes 4 + 32 + 8 + 4 + 5 * 16 = 128 bytes.
QByteArray Content(const Record& r)
{
    // Raw bytes must not include the type, since it is written in front of them here. A null
    // record is the type alone.
    if (!r.raw.isEmpty() || r.type == 0) {
        QByteArray c;
        AppendLittle(c, r.type);
        return c + r.raw;
    }
    QByteArray c;
    AppendLittle(c, r.type);
    for (int i = 0; i < 4; ++i)
        AppendDouble(c, 0); // box, not read
    // The total is needed before any point is written, because the counts come ahead of the part
    // starts.
    int32_t points = 0;
    for (const Ring& part : r.parts)
        points += int32_t(part.size());
    AppendLittle(c, int32_t(r.parts.size()));
    AppendLittle(c, points);
    // A part start is an index into the record's common point list, not a byte offset: for Square
    // and Hole, with five points each, the starts are 0 and 5.
    int32_t start = 0;
    for (const Ring& part : r.parts) {
        AppendLittle(c, start);
        start += int32_t(part.size());
    }
    for (const Ring& part : r.parts)
        for (const TDoublePoint& p : part) {
            AppendDouble(c, p.X);
            AppendDouble(c, p.Y);
        }
    return c;
}

// Both files open with the same 100-byte header. The length is in 16-bit words and includes the
// header, so an empty file has length 50. Bytes not set here stay zero.
QByteArray Header(int32_t code, int32_t lengthWords, int32_t shapeType)
{
    QByteArray h(100, '\0');
    PutBig(h, 0, code);
    PutBig(h, 24, lengthWords);
    PutLittle(h, 28, 1000);
    PutLittle(h, 32, shapeType);
    // The box is fixed at 0 to 100 whatever the records hold, which lets a test tell the header's
    // box from one computed from points.
    const double box[4] = {0, 0, 100, 100};
    for (int i = 0; i < 4; ++i) {
        QByteArray d;
        AppendDouble(d, box[i]);
        h.replace(36 + 8 * i, 8, d);
    }
    return h;
}

// The override fields are read only inside Write, so they must be set before it is called. The
// folder is deleted with the fixture, which therefore has to outlive the use of any path it
// returned.
class ShapeFixture
{
public:
    ShapeFixture() { EXPECT_TRUE(dir.isValid()); }

    // Writes <stem>.shp and <stem>.shx (extension texts as given) and returns
    // the main file's path.
    QString Write(const std::vector<Record>& records, int32_t shapeType = 5, const QString& stem = "parcels",
                  const QString& shpExt = ".shp", const QString& shxExt = ".shx")
    {
        QByteArray main;
        QByteArray index;
        for (const Record& r : records) {
            const QByteArray content = Content(r);
            QByteArray entry(8, '\0');
            // Offsets are in words from the start of the file and are taken before this record is
            // appended. The first is 100 / 2 = 50; after a record of 8 + 128 bytes the next is
            // 118.
            PutBig(entry, 0, int32_t((100 + main.size()) / 2));
            // The index keeps the true length even when contentWords is forced, so only the record
            // header in the main file carries the false one.
            PutBig(entry, 4, int32_t(content.size() / 2));
            index += entry;
            QByteArray header(8, '\0');
            // Record numbers start at 1; the position comes from the address, so r must stay a
            // reference into records.
            PutBig(header, 0, int32_t(&r - records.data() + 1));
            PutBig(header, 4, r.contentWords >= 0 ? r.contentWords : int32_t(content.size() / 2));
            main += header + content;
        }
        // The headers can be made only now, when the bodies and so the file lengths are known.
        mainBytes = Header(mainCode, int32_t((100 + main.size()) / 2), shapeType) + main + mainTail;
        indexBytes = Header(indexCode, indexWords >= 0 ? indexWords : int32_t((100 + index.size()) / 2),
                            indexType >= 0 ? indexType : shapeType) +
                     index;
        Save(stem + shpExt, mainBytes);
        Save(stem + shxExt, indexBytes);
        return dir.filePath(stem + shpExt);
    }

    // Returns void because ASSERT_TRUE leaves the function with a bare return. The file is closed
    // when f goes out of scope, so the bytes are written before a map opens it.
    void Save(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QByteArray mainBytes, indexBytes, mainTail;
    // -1 means that Write works the value out itself: the length from the entries, the index type
    // from the main file's type.
    int32_t mainCode = 9994, indexCode = 9994, indexWords = -1, indexType = -1;
};

// Each ring repeats its first point to close itself. Square and Far run clockwise and Hole runs
// the other way, which is how the format tells outer rings from holes.
const Ring Square{{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}};
const Ring Hole{{1.25, 1.25}, {1.75, 1.25}, {1.75, 1.75}, {1.25, 1.75}, {1.25, 1.25}};
const Ring Far{{10, 10}, {10, 12}, {12, 12}, {10, 10}};

// A tiny table: one character field, one row per text.
QByteArray Table(const QStringList& names)
{
    // The header size at byte 8 is 32 + 32 + 1 = 65, for the fixed part, one field descriptor and
    // the end mark. The row size at byte 10 is 7: a deletion mark and six characters.
    QByteArray t(32, '\0');
    qToLittleEndian<uint16_t>(32 + 32 + 1, t.data() + 8);
    qToLittleEndian<uint16_t>(1 + 6, t.data() + 10);
    QByteArray d(32, '\0');
    // The name field has 11 bytes, and those after "NAME" stay zero. The type is at byte 11 and
    // the width at byte 16.
    d.replace(0, 4, "NAME");
    d[11] = 'C';
    d[16] = 6;
    t += d;
    t += char(0x0D);
    // The leading blank marks a row that is not deleted. Texts are padded or cut to six
    // characters, so "four" is read back as "four  ".
    for (const QString& n : names)
        t += ' ' + n.toLatin1().leftJustified(6, ' ', true);
    return t;
}

using trvtest::MessageOf;

TEST(PolyMap, ReadsPolygonsWithHolesAndMultipartRecords)
{
    ShapeFixture fx;
    const QString path = fx.Write({Record{5, {Square}}, Record{0, {}}, Record{5, {Square, Hole}},
                                   Record{5, {Square, Hole, Far}}, Record{5, {Far}}});
    fx.Save("parcels.dbf", Table({"one", "two", "three", "four", "five"}));
    const auto map = TPolyMap::Open(path, trv::TColor{});
    EXPECT_EQ(map->FileName(), path);
    EXPECT_EQ(map->PolyType(), ltPoly);
    EXPECT_TRUE(map->Visible());
    EXPECT_EQ(map->RecordNum(), 5);
    // polyrecs holds the number of parts per record, with 0 for the null record: 1 + 0 + 2 + 3 + 1
    // = 7 shapes.
    EXPECT_EQ(map->polyrecs, (trv::TIntegerArray{1, 0, 2, 3, 1}));
    ASSERT_EQ(map->ShapeCount(), 7);
    ASSERT_EQ(map->FieldCount(), 1);
    // The field name keeps its zero padding, so the expected text needs the explicit length 11;
    // without it the conversion would stop at the first zero.
    EXPECT_EQ(map->GetFieldName(0), QString::fromLatin1("NAME\0\0\0\0\0\0\0", 11));

    // Record 4: three parts sharing Id, Count, Z and the fourth row.
    const int firstOfFour = 3;
    // The records before this one gave 1, 0 and 2 shapes, so its parts begin at index 3. Id is the
    // record number and Rec the part's number within it, both from 1.
    for (int k = 0; k < 3; ++k) {
        const TSHPPolygon* s = map->GetShape(firstOfFour + k);
        EXPECT_EQ(s->Id(), 4);
        EXPECT_EQ(s->Rec(), k + 1);
        EXPECT_EQ(s->Count(), 3);
        EXPECT_TRUE(s->Closed());
        EXPECT_EQ(s->Z(), map->GetShape(firstOfFour)->Z());
        EXPECT_EQ(s->FieldValues, QStringList{"four  "});
        EXPECT_EQ(s->Text(), "");
    }
    EXPECT_EQ(map->GetShape(firstOfFour + 1)->PointCount(), int(Hole.size()));
    EXPECT_EQ(map->GetShape(firstOfFour + 2)->GetPoint(1).Y, 12);
    // No exact Z is expected, only a whole number from 0 up to but not including 1000000.
    EXPECT_GE(map->GetShape(0)->Z(), 0);
    EXPECT_LT(map->GetShape(0)->Z(), 1000000);
    EXPECT_EQ(map->GetShape(0)->Z(), std::floor(map->GetShape(0)->Z()));
    // The null record took the second row; the record after record 4 takes the fifth.
    EXPECT_EQ(map->GetShape(1)->FieldValues, QStringList{"three "});
    EXPECT_EQ(map->GetShape(6)->FieldValues, QStringList{"five  "});
    EXPECT_EQ(map->GetShape(6)->Id(), 5);

    // The box of a part is the box of its points.
    const TSHPPolygon* hole = map->GetShape(2);
    // Index 2 is the second part of record 3. Quarters are exact in float, so plain equality is
    // enough.
    EXPECT_EQ(hole->MinX, 1.25f);
    EXPECT_EQ(hole->MaxY, 1.75f);
    // The map's box comes from the file header; the largest X of any shape here is only 12.
    EXPECT_EQ(map->MaxX, 100.0f);
}

TEST(PolyMap, NameWithoutExtensionAndCompanionCase)
{
    // Relies on a file system that tells upper from lower case: where it does not, "roads.shp"
    // would be found and the expected open error would not occur.
    ShapeFixture fx;
    fx.Write({Record{3, {Far}}}, 3, "roads", ".SHP", ".Shx");
    fx.Save("roads.DBF", Table({"main"}));
    // No "roads.shp" exists in lower case: the name without extension reads "roads.shp".
    EXPECT_THROW(TPolyMap::Open(fx.dir.filePath("roads"), trv::TColor{}), trv::EFOpenError);
    const auto map = TPolyMap::Open(fx.dir.filePath("roads.SHP"), trv::TColor{});
    EXPECT_EQ(map->PolyType(), ltLine);
    ASSERT_EQ(map->ShapeCount(), 1);
    // Far ends on its first point, yet a shape from a line file is not closed: the file type
    // decides, not the points.
    EXPECT_FALSE(map->GetShape(0)->Closed());
    EXPECT_EQ(map->GetShape(0)->FieldValues, QStringList{"main  "});

    ShapeFixture plain;
    plain.Write({Record{5, {Square}}});
    const auto byStem = TPolyMap::Open(plain.dir.filePath("parcels"), trv::TColor{});
    EXPECT_EQ(byStem->FileName(), plain.dir.filePath("parcels.shp"));
    // A missing table is no error; the map has no fields and its shapes have empty rows.
    EXPECT_EQ(byStem->FieldCount(), 0);
    EXPECT_TRUE(byStem->GetShape(0)->FieldValues.isEmpty());
}

TEST(PolyMap, NullAndPointFiles)
{
    ShapeFixture nullFile;
    // The header says null while the file holds a polygon and a table exists. The header wins, and
    // neither records nor fields are loaded.
    nullFile.Write({Record{5, {Square}}}, 0);
    nullFile.Save("parcels.dbf", Table({"x"}));
    const auto empty = TPolyMap::Open(nullFile.dir.filePath("parcels.shp"), trv::TColor{});
    EXPECT_EQ(empty->PolyType(), ltNull);
    EXPECT_EQ(empty->RecordNum(), 0);
    EXPECT_EQ(empty->FieldCount(), 0);
    EXPECT_EQ(empty->ShapeCount(), 0);

    ShapeFixture points;
    QByteArray xy;
    AppendDouble(xy, 3);
    AppendDouble(xy, 4);
    points.Write({Record{1, {}, xy}, Record{1, {}, xy}, Record{1, {}, xy}}, 1);
    const auto map = TPolyMap::Open(points.dir.filePath("parcels.shp"), trv::TColor{});
    EXPECT_EQ(map->PolyType(), ltPoint);
    // Points are counted as records but make no shapes, so each polyrecs entry is 0.
    EXPECT_EQ(map->RecordNum(), 3);
    EXPECT_EQ(map->ShapeCount(), 0);
    EXPECT_EQ(map->polyrecs, (trv::TIntegerArray{0, 0, 0}));
}

// Every point kind is a point file: no shapes, whatever the records hold.
TEST(PolyMap, PointZAndPointMFilesAreReadAsPointFiles)
{
    struct TCase
    {
        const char* Name;
        int32_t Type;
        int Doubles; // X, Y and then Z and M, or M
    };
    for (const TCase& c : {TCase{"Point", 1, 2}, TCase{"PointZ", 11, 4}, TCase{"PointM", 21, 3}}) {
        SCOPED_TRACE(c.Name);
        ShapeFixture fx;
        QByteArray values;
        for (int i = 0; i < c.Doubles; ++i)
            AppendDouble(values, 3 + i);
        // Write touches only the main file and the index, so the table may be saved first; it just
        // has to exist before Open runs.
        fx.Save("parcels.dbf", Table({"a", "b"}));
        const auto map = TPolyMap::Open(
            fx.Write({Record{c.Type, {}, values}, Record{c.Type, {}, values}}, c.Type), trv::TColor{});
        EXPECT_EQ(map->PolyType(), ltPoint);
        EXPECT_EQ(map->RecordNum(), 2);
        EXPECT_EQ(map->ShapeCount(), 0);
        EXPECT_EQ(map->FieldCount(), 1);
        EXPECT_EQ(map->polyrecs, (trv::TIntegerArray{0, 0}));
    }
}

// Index entries that all name one record with many empty parts: the work
// done must stay in proportion to the files, not to entries times parts.
TEST(PolyMap, IndexEntriesSharingARecordCannotMultiplyTheWork)
{
    ShapeFixture fx;
    // Empty rings still cost four bytes each for their start, so the content is 44 + 4 * 10000
    // bytes. Reading it for 2000 entries would mean 20 million parts.
    const QString path = fx.Write({Record{5, std::vector<Ring>(10000, Ring{})}});
    QByteArray index = fx.indexBytes.left(100);
    const QByteArray entry = fx.indexBytes.mid(100, 8);
    for (int i = 0; i < 2000; ++i)
        index += entry;
    // The number of entries is derived from this length, so it must grow with the index: 16100
    // bytes are 8050 words, and (8050 - 50) / 4 = 2000.
    PutBig(index, 24, int32_t(index.size() / 2));
    fx.Save("parcels.shx", index);
    const std::string message = MessageOf([&] { TPolyMap::Open(path, trv::TColor{}); }).toStdString();
    // The first entry is accepted, and the second one takes the running total past what the file
    // can hold.
    EXPECT_EQ(message.substr(0, message.find(':')), "Record 2 of " + path.toStdString() + " is corrupt");
    EXPECT_NE(message.find("more parts and points than the file holds"), std::string::npos) << message;
}

// The plain stream read error carries what ended early, and where.
TEST(PolyMap, StreamReadErrorKeepsItsCause)
{
    struct TCase
    {
        const char* Name;
        std::function<QString(ShapeFixture&)> Build;
        QString Cause;
    };
    const std::vector<TCase> cases = {
        {"short main header",
         [](ShapeFixture& fx) {
             const QString path = fx.Write({Record{5, {Square}}});
             fx.Save("parcels.shp", fx.mainBytes.left(60));
             return path;
         },
         "The .shp file ends early: 100 bytes needed at byte 0, 60 left."},
        {"index shorter than its count",
         [](ShapeFixture& fx) {
             // The header takes 50 words and each entry 4, so this length claims 1000 entries,
             // while the saved file has 100 + 8 = 108 bytes.
             fx.indexWords = 50 + 4 * 1000;
             return fx.Write({Record{5, {Square}}});
         },
         "The index $DIR/parcels.shx claims 1000 entries in a file of 108 bytes"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ShapeFixture fx;
        const QString path = c.Build(fx);
        try {
            TPolyMap::Open(path, trv::TColor{});
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const trv::EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error");
            // The folder's name is known only at run time, so the expected text carries $DIR until
            // here.
            EXPECT_EQ(trv::ExceptionCauses(e), QStringList{QString(c.Cause).replace("$DIR", fx.dir.path())});
        }
    }
}

TEST(PolyMap, CallerReaderStaysOpen)
{
    ShapeFixture fx;
    const QString path = fx.Write({Record{5, {Square}}, Record{5, {Far}}});
    QBuffer buffer;
    buffer.setData(Table({"a", "b"}));
    buffer.open(QIODevice::ReadOnly);
    trv::TDBFReader reader(&buffer);
    reader.Next(); // the map rewinds it first
    const auto map = TPolyMap::Open(path, trv::TColor{}, &reader);
    // Row "b" shows the rewind: continuing after the row already read would have given "b" to the
    // first shape and not to the second.
    EXPECT_EQ(map->GetShape(1)->FieldValues, QStringList{"b     "});
    // The map must leave a reader it was given open, so the caller can still rewind it and read a
    // row of one field.
    reader.First();
    EXPECT_EQ(reader.Next().size(), 1u);
}

TEST(PolyMap, PartsLimit)
{
    // 10000 parts is the largest number accepted; the one added further down tips the record over
    // the limit.
    std::vector<Ring> many(10000, Ring{{1, 1}});
    ShapeFixture ok;
    const auto map = TPolyMap::Open(ok.Write({Record{5, many}}), trv::TColor{});
    EXPECT_EQ(map->ShapeCount(), 10000);

    many.push_back(Ring{{1, 1}});
    ShapeFixture tooMany;
    const QString path = tooMany.Write({Record{5, many}});
    EXPECT_EQ(MessageOf([&] { TPolyMap::Open(path, trv::TColor{}); }),
              "Maximum number of parts exceeded: 10001");
}

// Each case supplies a function that makes a damaged file set and returns its path. $DIR in the
// message stands for the fixture's folder.
struct HostileCase
{
    const char* name;
    std::function<QString(ShapeFixture&)> build;
    std::string message; // exact, or a prefix ending in "*"
};

class PolyMapHostileTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(PolyMapHostileTest, FailsClearly)
{
    ShapeFixture fx;
    const QString path = GetParam().build(fx);
    std::string message = GetParam().message;
    // Replaces each $DIR in turn; the loop ends because the folder's path does not contain that
    // text itself.
    for (size_t at; (at = message.find("$DIR")) != std::string::npos;)
        message.replace(at, 4, fx.dir.path().toStdString());
    const std::string got = MessageOf([&] { TPolyMap::Open(path, trv::TColor{}); }).toStdString();
    // The test for an empty message comes first because back() must not be called on an empty
    // string.
    if (!message.empty() && message.back() == '*')
        EXPECT_EQ(got.substr(0, message.size() - 1), message.substr(0, message.size() - 1)) << got;
    else
        EXPECT_EQ(got, message);
}

// Gives the content that follows the type: 32 zero bytes of box and the two counts. Part starts
// and points are left to the caller, so the counts can promise more than is there.
QByteArray CountsOnly(int32_t parts, int32_t points)
{
    QByteArray c(32, '\0');
    AppendLittle(c, parts);
    AppendLittle(c, points);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolyMapHostileTest,
    ::testing::Values(
        HostileCase{"WrongMainCode",
                    [](ShapeFixture& fx) {
                        fx.mainCode = 1234;
                        return fx.Write({Record{5, {Square}}});
                    },
                    "Invalid file: $DIR/parcels.shp"},
        HostileCase{"WrongIndexCode",
                    [](ShapeFixture& fx) {
                        fx.indexCode = 1;
                        return fx.Write({Record{5, {Square}}});
                    },
                    "Invalid file: $DIR/parcels.shx"},
        HostileCase{"InvalidShapeType",
                    [](ShapeFixture& fx) {
                        // The file header still says 5, so it is the record's own type that gets
                        // rejected.
                        return fx.Write({Record{8, {}, CountsOnly(0, 0)}});
                    },
                    "Invalid ShapeType 8"},
        HostileCase{"ShapeTypeAbove25",
                    [](ShapeFixture& fx) {
                        return fx.Write({Record{31, {}, CountsOnly(0, 0)}});
                    },
                    "Invalid ShapeType 31"},
        HostileCase{"ShortMainHeader",
                    [](ShapeFixture& fx) {
                        const QString path = fx.Write({Record{5, {Square}}});
                        fx.Save("parcels.shp", fx.mainBytes.left(60));
                        return path;
                    },
                    "Stream read error"},
        HostileCase{"IndexShorterThanItsCount",
                    [](ShapeFixture& fx) {
                        fx.indexWords = 50 + 4 * 1000;
                        return fx.Write({Record{5, {Square}}});
                    },
                    "Stream read error"},
        HostileCase{"HugeIndexCount",
                    [](ShapeFixture& fx) {
                        // This length claims over 500 million entries, and doubling it to bytes
                        // does not fit in 32 bits. The expected outcome is the ordinary read
                        // error.
                        fx.indexWords = 0x7FFFFFFF;
                        return fx.Write({Record{5, {Square}}});
                    },
                    "Stream read error"},
        HostileCase{"NegativeIndexCount",
                    [](ShapeFixture& fx) {
                        // A length below the header's 50 words gives a negative count: (10 - 50) /
                        // 4 = -10.
                        fx.indexWords = 10; // shorter than the header itself
                        return fx.Write({Record{5, {Square}}});
                    },
                    "Stream read error"},
        HostileCase{"HugePointCount",
                    [](ShapeFixture& fx) {
                        // The four extra bytes are the start of the one part. At 16 bytes a point,
                        // the claimed size is far beyond 32 bits.
                        return fx.Write({Record{5, {}, CountsOnly(1, 0x7FFFFFFF) + QByteArray(4, 0)}});
                    },
                    "Record 1 of $DIR/parcels.shp is corrupt: 1 parts and 2147483647 points do not fit in *"},
        HostileCase{"NegativePointCount",
                    [](ShapeFixture& fx) {
                        return fx.Write({Record{5, {}, CountsOnly(1, -5) + QByteArray(4, 0)}});
                    },
                    "Record 1 of $DIR/parcels.shp is corrupt: negative part or point count"},
        HostileCase{"CountsBeyondContentLength",
                    [](ShapeFixture& fx) {
                        Record r{5, {Square}};
                        // 30 words are 60 bytes, while the content really has 128. The counts are
                        // held against the record's stated length, although the file itself goes
                        // on.
                        r.contentWords = 30;
                        return fx.Write({r, Record{5, {Far}}});
                    },
                    "Record 1 of $DIR/parcels.shp is corrupt: 1 parts and 5 points do not fit in 60 bytes"},
        HostileCase{"TruncatedPoints",
                    [](ShapeFixture& fx) {
                        const QString path = fx.Write({Record{5, {Square}}});
                        // Here the stated length is right but the file ends 20 bytes early, so the
                        // bytes really left must be checked as well.
                        fx.Save("parcels.shp", fx.mainBytes.left(fx.mainBytes.size() - 20));
                        return path;
                    },
                    "Record 1 of $DIR/parcels.shp is corrupt: 1 parts and 5 points do not fit in *"},
        HostileCase{"TruncatedRecordHeader",
                    [](ShapeFixture& fx) {
                        const QString path = fx.Write({Record{5, {Square}}});
                        // Keeps the file header and only half of the 8-byte record header.
                        fx.Save("parcels.shp", fx.mainBytes.left(104));
                        return path;
                    },
                    "Stream read error"},
        HostileCase{"NegativeRecordOffset",
                    [](ShapeFixture& fx) {
                        const QString path = fx.Write({Record{5, {Square}}});
                        // Byte 100 of the index is the offset field of its first entry, right
                        // after the header.
                        PutBig(fx.indexBytes, 100, -8);
                        fx.Save("parcels.shx", fx.indexBytes);
                        return path;
                    },
                    "Stream read error"},
        HostileCase{"RecordOffsetBeyondTheFile",
                    [](ShapeFixture& fx) {
                        const QString path = fx.Write({Record{5, {Square}}});
                        // Twice this offset exceeds the 32-bit range, so the byte position needs a
                        // wider type.
                        PutBig(fx.indexBytes, 100, 0x7FFFFFF0);
                        fx.Save("parcels.shx", fx.indexBytes);
                        return path;
                    },
                    "Stream read error"},
        HostileCase{"PartStartBeyondPoints",
                    [](ShapeFixture& fx) {
                        // Two parts share a single point, so a start of 7 lies outside the point
                        // list.
                        QByteArray c = CountsOnly(2, 1);
                        AppendLittle(c, 0);
                        AppendLittle(c, 7);
                        AppendDouble(c, 1);
                        AppendDouble(c, 1);
                        return fx.Write({Record{5, {}, c}});
                    },
                    "Record 1 of $DIR/parcels.shp is corrupt: part 2 starts at point 7"},
        HostileCase{"DecreasingPartStarts",
                    [](ShapeFixture& fx) {
                        // Both starts lie inside the list of two points, but in falling order the
                        // first part would have a negative length.
                        QByteArray c = CountsOnly(2, 2);
                        AppendLittle(c, 1);
                        AppendLittle(c, 0);
                        for (int i = 0; i < 4; ++i)
                            AppendDouble(c, 1);
                        return fx.Write({Record{5, {}, c}});
                    },
                    "Record 1 of $DIR/parcels.shp is corrupt: part 2 starts at point 0"},
        HostileCase{"MissingIndex",
                    [](ShapeFixture& fx) {
                        const QString path = fx.Write({Record{5, {Square}}});
                        QFile::remove(fx.dir.filePath("parcels.shx"));
                        return path;
                    },
                    "Cannot open file \"$DIR/parcels.shx\".*"}),
    [](const auto& info) { return std::string(info.param.name); });

// PointInPoly returns 1 inside, 0 on an edge or corner and -1 outside.
TEST(SHPPolygon, PointInPolyOnTheUnitSquare)
{
    TSHPPolygon ring(0, 100, 0, 100);
    for (const TDoublePoint& p : Square)
        ring.AddXY(p.X, p.Y);
    const std::pair<TFloatPoint, int> cases[] = {
        {{1.5f, 1.5f}, 1}, {{3, 3}, -1},    {{2, 1.5f}, 0},  {{1, 1}, 0},           {{1.5f, 2}, 0},
        {{1.5f, 0}, -1},   {{0, 1.5f}, -1}, {{1.5f, 3}, -1}, {{1.999f, 1.001f}, 1},
    };
    for (const auto& [point, expected] : cases)
        EXPECT_EQ(ring.PointInPoly(point), expected) << point.X << "," << point.Y;

    // Without points nothing can be inside, so even the origin gives -1. A single point counts as
    // boundary for itself only.
    TSHPPolygon none(0, 1, 0, 1);
    EXPECT_EQ(none.PointInPoly({0, 0}), -1);
    TSHPPolygon single(0, 10, 0, 10);
    single.AddXY(3, 4);
    EXPECT_EQ(single.PointInPoly({3, 4}), 0);
    EXPECT_EQ(single.PointInPoly({3, 5}), -1);

    // A slanted edge: the crossing is computed, not assumed.
    TSHPPolygon triangle(0, 10, 0, 10);
    for (const TDoublePoint& p : Ring{{0, 0}, {4, 4}, {4, 0}, {0, 0}})
        triangle.AddXY(p.X, p.Y);
    // (3, 1) and (1, 3) both lie in the triangle's box, so the box cannot settle them. At height 1
    // the slanted edge is at X = 1, which puts 3 inside; (2, 2) is on the edge.
    EXPECT_EQ(triangle.PointInPoly({3, 1}), 1);
    EXPECT_EQ(triangle.PointInPoly({1, 3}), -1);
    EXPECT_EQ(triangle.PointInPoly({2, 2}), 0);
}

TEST(SHPPolygon, BoxStartsInsideOutAndFollowsPoints)
{
    // Each minimum starts at the upper limit and each maximum at the lower one, so the first point
    // added moves all four sides to itself.
    TSHPPolygon ring(0, 100, -5, 50);
    EXPECT_EQ(ring.MinX, 100);
    EXPECT_EQ(ring.MaxX, 0);
    EXPECT_EQ(ring.MinY, 50);
    EXPECT_EQ(ring.MaxY, -5);
    ring.AddXY(10, 20);
    ring.AddXY(30, -1);
    EXPECT_EQ(ring.MinX, 10);
    EXPECT_EQ(ring.MaxX, 30);
    EXPECT_EQ(ring.MinY, -1);
    EXPECT_EQ(ring.MaxY, 20);
    EXPECT_EQ(MessageOf([&] { ring.GetPoint(2); }), "Index out of range");
    EXPECT_EQ(MessageOf([&] { ring.GetPoint(-1); }), "Index out of range");
}

// The limits are wide enough for all the test coordinates, so the box closes around the points as
// they are added.
TSHPPolygon Make(const Ring& points)
{
    TSHPPolygon shape(-1000, 1000, -1000, 1000);
    for (const TDoublePoint& p : points)
        shape.AddXY(p.X, p.Y);
    return shape;
}

TEST(SHPPolygon, WindingAreaAndCentroid)
{
    const TSHPPolygon clockwise = Make(Square);
    EXPECT_TRUE(clockwise.ClockWise());
    // The sign follows the winding: clockwise is positive, and the same square walked backwards
    // below gives -1.
    EXPECT_EQ(TPolyMap::CalcArea(clockwise), 1.0f);
    const TFloatPoint centre = TPolyMap::CalcCentroid(clockwise);
    EXPECT_FLOAT_EQ(centre.X, 1.5f);
    EXPECT_FLOAT_EQ(centre.Y, 1.5f);

    const TSHPPolygon counter = Make(Ring(Square.rbegin(), Square.rend()));
    EXPECT_FALSE(counter.ClockWise());
    EXPECT_EQ(TPolyMap::CalcArea(counter), -1.0f);
    // Two points have no winding and simply give false, whereas area and centroid throw for them.
    EXPECT_FALSE(Make({{0, 0}, {1, 1}}).ClockWise());

    // A (0, 0) point separates the outer ring from the hole, whose terms are subtracted.
    Ring withHole = {{0, 4}, {4, 4}, {4, 0}, {0, 4}};
    withHole.push_back({0, 0});
    withHole.insert(withHole.end(), {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}});
    // Outer triangle of area 8 less the clockwise unit square.
    EXPECT_EQ(TPolyMap::CalcArea(Make(withHole)), 7.0f);
    // Starting at (0, 0): every term is in hole mode.
    EXPECT_EQ(TPolyMap::CalcArea(Make({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}})), -4.0f);
}

TEST(SHPPolygon, AreaAndCentroidNeedThreePoints)
{
    const TSHPPolygon two = Make({{1, 1}, {2, 2}});
    // Caught by type instead of through MessageOf, so that the exception class is checked along
    // with its text.
    try {
        TPolyMap::CalcArea(two);
        FAIL() << "no exception";
    } catch (const EPolygonFileError& e) {
        EXPECT_EQ(e.Message(), "The area can not be calculated. make sure the file includes a closed area.");
    }
    try {
        TPolyMap::CalcCentroid(two);
        FAIL() << "no exception";
    } catch (const EPolygonFileError& e) {
        EXPECT_EQ(e.Message(),
                  "The Centroid can not be calculated. make sure the file includes a closed area.");
    }
}

TEST(PolyMap, SelectionAndIndexes)
{
    // A map can be filled without a file: it starts as null type and hidden, and shapes are added
    // by hand.
    TPolyMap map;
    EXPECT_EQ(map.PolyType(), ltNull);
    EXPECT_FALSE(map.Visible());
    map.AddShape();
    map.AddShape();
    map.SelectPolygon(1);
    EXPECT_TRUE(map.GetShape(1)->Selected());
    EXPECT_FALSE(map.GetShape(0)->Selected());
    map.ClearSelect();
    EXPECT_FALSE(map.GetShape(1)->Selected());
    EXPECT_EQ(MessageOf([&] { map.GetShape(2); }), "Index out of range");
    try {
        // A bad index must raise the polygon file error here, with the same text that GetShape
        // gives.
        map.SelectPolygon(-1);
        FAIL() << "no exception";
    } catch (const EPolygonFileError& e) {
        EXPECT_EQ(e.Message(), "Index out of range");
    }
}

} // namespace
