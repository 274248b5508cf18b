/*
 * Builds each file whole in memory and then writes it in one go. WriteTestShapeFile first turns
 * the records into content blocks through detail::Content, which also widens one bounding box for
 * the file; only then are the sizes and the box known that both headers carry. The main file and
 * the index are filled in the same loop, so their record order and offsets agree. Byte order is
 * mixed by the format: lengths, offsets and record numbers are big-endian, shape types, counts and
 * coordinates little-endian.
 */
#pragma once

// Writes small shapefiles (".shp" and ".shx", and a ".prj" when given) for
// tests and benchmarks. Header-only: it needs nothing but Qt Core.

#include <QByteArray>
#include <QFile>
#include <QPointF>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace trvtest {

// The values go into the file as they are, in the main header and at the start of each record,
// hence the fixed 32-bit type.
enum TTestShapeType : int32_t
{
    tstPoint = 1,
    tstPolyLine = 3,
    tstPolygon = 5,
    tstPointZ = 11
};

// A record: its parts, each a list of points. A point record uses the first
// point of its first part.
using TTestShapePart = std::vector<QPointF>;
using TTestShapeRecord = std::vector<TTestShapePart>;

namespace detail {

inline void Big(QByteArray& Out, int32_t V)
{
    const auto be = qToBigEndian(V);
    Out.append(reinterpret_cast<const char*>(&be), 4);
}

// T sets how many bytes are appended, so callers name int32_t outright where the width must not
// follow from the argument.
template <typename T> void Little(QByteArray& Out, T V)
{
    const auto le = qToLittleEndian(V);
    Out.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

struct TBox
{
    // The box starts inside out, so the first point sets all four sides: after (3, 7) alone, both
    // X limits are 3 and both Y limits 7. The initialisers read MinX, which therefore has to stay
    // the first member.
    double MinX = std::numeric_limits<double>::max(), MinY = MinX;
    double MaxX = -MinX, MaxY = -MinX;
    void Add(const QPointF& P)
    {
        MinX = std::min(MinX, P.x());
        MinY = std::min(MinY, P.y());
        MaxX = std::max(MaxX, P.x());
        MaxY = std::max(MaxY, P.y());
    }
};

// The header is always 100 bytes: 4 + 20 + 4 for the big-endian start, 4 + 4 for the next two
// numbers and 8 doubles of 8. Its length field counts 16-bit words, so a file of 128 bytes is
// entered as 64.
inline QByteArray MainHeader(int64_t FileBytes, int32_t ShapeType, const TBox& B)
{
    QByteArray h;
    Big(h, 9994);
    h.append(20, '\0');
    Big(h, int32_t(FileBytes / 2));
    Little<int32_t>(h, 1000);
    Little<int32_t>(h, ShapeType);
    for (double v : {B.MinX, B.MinY, B.MaxX, B.MaxY, 0.0, 0.0, 0.0, 0.0})
        Little(h, v);
    return h;
}

// Returns a record's content without its 8-byte record header and widens FileBox by the points it
// writes. Points are written in the order given: no ring is closed or turned round here, so a
// polygon's parts must come ready.
inline QByteArray Content(int32_t ShapeType, const TTestShapeRecord& Record, TBox& FileBox)
{
    QByteArray c;
    Little<int32_t>(c, ShapeType);
    if (ShapeType == tstPoint || ShapeType == tstPointZ) {
        // at() throws std::out_of_range for a record without a part or a point; further points are
        // ignored.
        const QPointF p = Record.at(0).at(0);
        FileBox.Add(p);
        Little(c, p.x());
        Little(c, p.y());
        if (ShapeType == tstPointZ) {
            Little(c, 0.0); // Z
            Little(c, 0.0); // M
        }
        return c;
    }
    TBox box;
    int32_t points = 0;
    for (const TTestShapePart& part : Record) {
        for (const QPointF& p : part) {
            box.Add(p);
            FileBox.Add(p);
        }
        points += int32_t(part.size());
    }
    for (double v : {box.MinX, box.MinY, box.MaxX, box.MaxY})
        Little(c, v);
    Little<int32_t>(c, int32_t(Record.size()));
    Little<int32_t>(c, points);
    int32_t start = 0;
    for (const TTestShapePart& part : Record) {
        // Each part is entered by the index of its first point in the joint point list: parts of 4
        // and 5 points give 0 and 4.
        Little<int32_t>(c, start);
        start += int32_t(part.size());
    }
    for (const TTestShapePart& part : Record)
        for (const QPointF& p : part) {
            Little(c, p.x());
            Little(c, p.y());
        }
    return c;
}

inline void WriteBytes(const QString& Name, const QByteArray& Bytes)
{
    QFile file(Name);
    // Opening for writing empties an existing file; a write that takes fewer bytes than given
    // raises as well.
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size())
        throw std::runtime_error("cannot write " + Name.toStdString());
}

} // namespace detail

// ".prj" texts as the common writers put them beside shapefiles.
// New Zealand Transverse Mercator:
inline constexpr const char* NztmPrj =
    "PROJCS[\"NZGD_2000_New_Zealand_Transverse_Mercator\",GEOGCS[\"GCS_NZGD_2000\",DATUM[\"D_NZGD_2000\","
    "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
    "0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",1600000.0],"
    "PARAMETER[\"False_Northing\",10000000.0],PARAMETER[\"Central_Meridian\",173.0],PARAMETER[\"Scale_"
    "Factor\","
    "0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
// Latitude and longitude on NZGD2000:
inline constexpr const char* Nzgd2000Prj =
    "GEOGCS[\"GCS_NZGD_2000\",DATUM[\"D_NZGD_2000\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
// UTM zone 60 south on NZGD2000:
inline constexpr const char* Nzgd2000Utm60SPrj =
    "PROJCS[\"NZGD_2000_UTM_Zone_60S\",GEOGCS[\"GCS_NZGD_2000\",DATUM[\"D_NZGD_2000\",SPHEROID[\"GRS_1980\","
    "6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\","
    "10000000.0],PARAMETER[\"Central_Meridian\",177.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
// Latitude and longitude on WGS84:
inline constexpr const char* Wgs84Prj =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\","
    "\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AUTHORITY[\"EPSG\",\"4326\"]]";
// UTM zone 60 south on WGS84:
inline constexpr const char* Wgs84Utm60SPrj =
    "PROJCS[\"WGS 84 / UTM zone 60S\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    "298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0],"
    "UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",177],PARAMETER[\"scale_factor\",0."
    "9996],"
    "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",10000000],UNIT[\"metre\",1,"
    "AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],"
    "AUTHORITY[\"EPSG\",\"32760\"]]";

// Writes Stem + ".shp" and ".shx" (and ".prj" with Prj's text when given).
inline void WriteTestShapeFile(const QString& Stem, TTestShapeType ShapeType,
                               const std::vector<TTestShapeRecord>& Records, const QString& Prj = QString())
{
    detail::TBox box;
    std::vector<QByteArray> contents;
    contents.reserve(Records.size());
    for (const TTestShapeRecord& r : Records)
        contents.push_back(detail::Content(ShapeType, r, box));
    // With no records the box is still inside out, and its huge limits would end up in the
    // headers; zeros take their place.
    if (Records.empty())
        box = detail::TBox{0, 0, 0, 0};
    // Both sizes are worked out ahead because the headers come first. Each record adds 8 bytes of
    // header and its content to the main file, and 8 bytes to the index: one tstPoint record, with
    // 20 bytes of content, gives 128 and 108.
    int64_t shpSize = 100;
    for (const QByteArray& c : contents)
        shpSize += 8 + c.size();
    const int64_t shxSize = 100 + 8 * int64_t(contents.size());
    QByteArray shp = detail::MainHeader(shpSize, ShapeType, box);
    QByteArray shx = detail::MainHeader(shxSize, ShapeType, box);
    shp.reserve(qsizetype(shpSize));
    int32_t recordNo = 0;
    for (const QByteArray& c : contents) {
        // The size of shp so far is the offset of the record about to be appended, so this must
        // come before shp grows. It counts 16-bit words too: the first record is at 100 / 2 = 50,
        // and a second after one tstPoint record at 128 / 2 = 64.
        detail::Big(shx, int32_t(shp.size() / 2));
        detail::Big(shx, int32_t(c.size() / 2));
        // Record numbers start at 1, hence the increment before use.
        detail::Big(shp, ++recordNo);
        detail::Big(shp, int32_t(c.size() / 2));
        shp.append(c);
    }
    detail::WriteBytes(Stem + QStringLiteral(".shp"), shp);
    detail::WriteBytes(Stem + QStringLiteral(".shx"), shx);
    // An empty Prj leaves the disk alone: a ".prj" already there under this Stem stays.
    if (!Prj.isEmpty())
        detail::WriteBytes(Stem + QStringLiteral(".prj"), Prj.toUtf8());
}

} // namespace trvtest
