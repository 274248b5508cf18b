/*
 * Loads a shapefile into a map of polygons and lines, with the texts of an optional .dbf table
 * attached, and offers hit tests, winding, area, centroid and selection on the result. Open()
 * builds the map and Read() drives ReadFiles(), which takes the overall box from the .shp header
 * and then follows the .shx index record by record. Each part of a record becomes a shape of its
 * own, and the shapes of one record share its number, row texts and z value. The map owns its
 * shapes and hands out plain pointers to them.
 */
#include "trmSHPReader.h"

#include "trvGraphicPrims.h"

#include "dbfReader.h"
#include "trvFileIO.h"
#include "trvShapeFileReader.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace trm {

namespace {

const uint32_t FileCode = 9994;
const uint32_t AltFileCode = 9997;
// In bytes, for the .shp and the .shx file alike; records and index entries start right behind it.
const int HeaderSize = 100;

[[noreturn]] void RaiseIndexOutOfRange()
{
    throw trv::Exception(QStringLiteral("Index out of range"));
}

using TShapeFileReader = trv::TShapeFileReader;
using THeader = TShapeFileReader::TShpMainFileHeader;

void CheckCode(const THeader& header, const QString& FileName)
{
    if (header.FileCode() != FileCode && header.FileCode() != AltFileCode)
        throw trv::Exception(QStringLiteral("Invalid file: ") + FileName);
}

bool IsPolygonType(int32_t Type)
{
    return Type == 5 || Type == 15 || Type == 25;
}

// Point, PointZ and PointM: one point and no parts.
bool IsPointType(int32_t Type)
{
    return Type == 1 || Type == 11 || Type == 21;
}

// Lines and polygons in their plain, Z and M forms. Their records begin alike, with type, box,
// counts, part starts and x/y points, so one loop can read them all.
bool IsPartsType(int32_t Type)
{
    switch (Type) {
    case 3:
    case 5:
    case 13:
    case 15:
    case 23:
    case 25:
        return true;
    default:
        return false;
    }
}

TLayerType LayerTypeOf(int32_t ShapeType)
{
    if (ShapeType == 3 || ShapeType == 13)
        return ltLine;
    if (IsPolygonType(ShapeType))
        return ltPoly;
    return ltPoint;
}

[[noreturn]] void RaiseCorruptRecord(int32_t Record, const QString& FileName, const QString& Why)
{
    // File name and reason go in through a single arg() call, so a sequence such as "%3" inside a
    // file name is not replaced by the reason.
    throw trv::Exception(QStringLiteral("Record %1 of %2 is corrupt: %3").arg(Record).arg(FileName, Why));
}

// Takes the next row from the reader, so each call moves on by one. A missing value becomes an
// empty text, which keeps the columns aligned with the field names.
QStringList RowTexts(trv::IDBFReader& Reader)
{
    QStringList texts;
    for (const auto& value : Reader.Next())
        texts.append(value ? value->ToString() : QString());
    return texts;
}

} // namespace

// The box starts inside out, so that the first point sets both ends. With a map from 0 to 10, MinX
// starts at 10 and MaxX at 0; adding x = 4 makes both 4. This gives a tight box as long as the
// points lie within the limits passed in.
TSHPPolygon::TSHPPolygon(float Xmin, float Xmax, float Ymin, float Ymax)
    : MinX(Xmax), MaxX(Xmin), MinY(Ymax), MaxY(Ymin)
{}

void TSHPPolygon::AddXY(double x, double y)
{
    FPoints.push_back(trv::TDoublePoint{x, y});
    MinX = static_cast<float>(std::min(static_cast<double>(MinX), x));
    MaxX = static_cast<float>(std::max(static_cast<double>(MaxX), x));
    MinY = static_cast<float>(std::min(static_cast<double>(MinY), y));
    MaxY = static_cast<float>(std::max(static_cast<double>(MaxY), y));
}

trv::TDoublePoint TSHPPolygon::GetPoint(int index) const
{
    if (index < 0 || index >= PointCount())
        RaiseIndexOutOfRange();
    return FPoints[index];
}

// Shifts the ring so that the tested point becomes the origin, and leaves the decision to
// PointInRing.
int8_t TSHPPolygon::PointInPoly(const trv::TFloatPoint& point) const
{
    // Differences taken in 64 bits, then rounded to floats for the test.
    return trv::PointInRing(FPoints.size(), [&](size_t i) {
        return trv::TFloatPoint{static_cast<float>(FPoints[i].X - point.X),
                                static_cast<float>(FPoints[i].Y - point.Y)};
    });
}

// Adds up the cross products of a fan of triangles around the first point, which gives twice the
// signed area, negative for clockwise with y pointing up. (0,0), (0,1), (1,1) gives 0*1 - 1*1 =
// -1, so true. A closing point equal to the first adds nothing, and a ring without area counts as
// not clockwise.
bool TSHPPolygon::ClockWise() const
{
    const size_t n = FPoints.size();
    if (n < 3)
        return false;
    const trv::TDoublePoint& p0 = FPoints[0];
    double sum = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double ux = FPoints[i].X - p0.X;
        const double uy = FPoints[i].Y - p0.Y;
        const double vx = FPoints[i + 1].X - p0.X;
        const double vy = FPoints[i + 1].Y - p0.Y;
        sum += ux * vy - uy * vx;
    }
    return sum < 0;
}

TPolyMap::TPolyMap() = default;

std::unique_ptr<TPolyMap> TPolyMap::Open(const QString& shapeFN, trv::TColor aColor)
{
    const QString tableName = trv::FindCompanionFile(shapeFN, QStringLiteral(".dbf"));
    // The table is optional: without it the shapes load with empty FieldValues.
    if (!QFileInfo::exists(tableName))
        return Open(shapeFN, aColor, nullptr);
    trv::TDBFReader reader(tableName);
    return Open(shapeFN, aColor, &reader);
}

// DBFReader may be null. It is used only while the files are read, so the caller keeps it and may
// release it afterwards.
std::unique_ptr<TPolyMap> TPolyMap::Open(const QString& shapeFN, trv::TColor aColor,
                                         trv::IDBFReader* DBFReader)
{
    auto map = std::make_unique<TPolyMap>();
    map->FPolyColor = aColor;
    map->Read(shapeFN, DBFReader);
    return map;
}

void TPolyMap::Read(const QString& shapeFN, trv::IDBFReader* DBFReader)
{
    FShapes.clear();
    polyrecs.clear();
    FVisible = true;
    FFileName = trv::ExtractFileExt(shapeFN).isEmpty() ? shapeFN + QStringLiteral(".shp") : shapeFN;
    // Reads past either end of a file are this reader's plain stream read
    // error, with the precise failure nested in it.
    try {
        // Only read errors are rewrapped below; an invalid file code or a corrupt record reaches
        // the caller with its own message.
        ReadFiles(DBFReader);
    } catch (const trv::EReadError&) {
        std::throw_with_nested(trv::EReadError(QStringLiteral("Stream read error")));
    }
}

void TPolyMap::ReadFiles(trv::IDBFReader* DBFReader)
{
    const TShapeFileReader::TFileBytes mainFile(FFileName);
    TShapeFileReader::TCursor main(mainFile.Data(), mainFile.Size());
    const THeader mainHeader = TShapeFileReader::ReadMainFileHeader(main);
    CheckCode(mainHeader, FFileName);
    // Has to be set before the first AddShape(), which seeds each shape's box from these limits.
    MinX = static_cast<float>(mainHeader.XMin);
    MaxX = static_cast<float>(mainHeader.XMax);
    MinY = static_cast<float>(mainHeader.YMin);
    MaxY = static_cast<float>(mainHeader.YMax);

    const QString indexName = trv::FindCompanionFile(FFileName, QStringLiteral(".shx"));
    const TShapeFileReader::TFileBytes indexFile(indexName);
    TShapeFileReader::TCursor index(indexFile.Data(), indexFile.Size());
    const THeader indexHeader = TShapeFileReader::ReadMainFileHeader(index);
    const int32_t shapeType = static_cast<int32_t>(indexHeader.FShapeType);
    // An index of the null type ends the load here with no shapes, before its file code is looked
    // at.
    if (shapeType == 0)
        return;
    FPolyType = LayerTypeOf(shapeType);
    CheckCode(indexHeader, indexName);

    // The count comes from the header's length; it must match entries that
    // are really there before anything is allocated for them.
    const int64_t recordNum = (indexHeader.FileLength() - HeaderSize) / 8;
    if (recordNum < 0 || recordNum > (indexFile.Size() - HeaderSize) / 8)
        throw trv::EReadError(QStringLiteral("The index %1 claims %2 entries in a file of %3 bytes")
                                  .arg(indexName)
                                  .arg(recordNum)
                                  .arg(indexFile.Size()));
    FRecordNum = static_cast<int32_t>(recordNum);

    if (DBFReader) {
        DBFReader->First();
        for (const auto& field : DBFReader->GetFields())
            FFieldNames.append(QString::fromLatin1(field->GetFieldName()));
    }
    // One part count per record; it stays 0 for null and point records.
    polyrecs.assign(FRecordNum, 0);
    // Point files stop here, with their record count and field names known but no shapes made.
    if (IsPointType(shapeType))
        return;

    // Records of a sound file lie apart, so their parts and points together
    // fit in the main file; index entries that name one record many times
    // must not multiply the work beyond that.
    const int64_t bytesForParts = mainFile.Size() - HeaderSize;
    int64_t bytesClaimed = 0;

    std::vector<int32_t> partStarts;
    for (int32_t i = 1; i <= FRecordNum; ++i) {
        // Offsets are big-endian and count 16-bit words: 50 means byte 100, right behind the
        // header. Widening before the doubling keeps large values from overflowing.
        const int64_t offset = static_cast<int64_t>(static_cast<int32_t>(index.ReadBig32())) * 2;
        index.Skip(4);
        main.Seek(offset);
        // Skips the stored record number; shapes are numbered by their place in the index instead.
        main.Skip(4);
        const int64_t contentBytes = static_cast<int64_t>(static_cast<int32_t>(main.ReadBig32())) * 2;
        const int32_t type = static_cast<int32_t>(main.ReadLittle32());
        // Must stay ahead of the checks that skip a record: table rows pair with records by
        // position, so a null record has to use up its row too.
        const QStringList rowTexts = DBFReader ? RowTexts(*DBFReader) : QStringList();
        if (type == 0 || IsPointType(type))
            continue;
        if (!IsPartsType(type))
            throw trv::Exception(QStringLiteral("Invalid ShapeType ") + QString::number(type));
        // Passes over the record's own box; AddXY() builds one for each part.
        main.Skip(32);
        const int32_t numParts = static_cast<int32_t>(main.ReadLittle32());
        const int32_t numPoints = static_cast<int32_t>(main.ReadLittle32());
        if (numParts > MaxParts)
            throw trv::Exception(QStringLiteral("Maximum number of parts exceeded: ") +
                                 QString::number(numParts));
        const TShapeFileReader::TPartCounts counts{numParts, numPoints};
        if (counts.Negative())
            RaiseCorruptRecord(i, FFileName, QStringLiteral("negative part or point count"));
        // Type, box, counts, part starts and points must fit both the
        // record's own length and the bytes left in the file.
        const int64_t needed = counts.PlainLength();
        // The first 44 bytes (type 4, box 32, counts 8) are already read. One part with 5 points
        // needs 44 + 4 + 80 = 128 bytes, so 84 must still lie ahead.
        if (needed > contentBytes || needed - 44 > main.Left())
            RaiseCorruptRecord(i, FFileName,
                               QStringLiteral("%1 parts and %2 points do not fit in %3 bytes")
                                   .arg(numParts)
                                   .arg(numPoints)
                                   .arg(std::min(contentBytes, main.Left() + 44)));
        bytesClaimed += 4 * int64_t(numParts) + 16 * int64_t(numPoints);
        if (bytesClaimed > bytesForParts)
            RaiseCorruptRecord(
                i, FFileName,
                QStringLiteral("the records so far hold more parts and points than the file holds "
                               "(%1 bytes of them in %2 bytes)")
                    .arg(bytesClaimed)
                    .arg(bytesForParts));
        // The cursor still stands at the first part start, which both the error path and the
        // normal read below depend on.
        if (const int64_t bad = counts.FirstBadStart(main.Here()); bad >= 0) {
            main.Skip(4 * bad);
            RaiseCorruptRecord(i, FFileName,
                               QStringLiteral("part %1 starts at point %2")
                                   .arg(bad + 1)
                                   .arg(static_cast<int32_t>(main.ReadLittle32())));
        }
        partStarts.resize(numParts);
        for (int32_t& start : partStarts)
            start = static_cast<int32_t>(main.ReadLittle32());
        const int64_t pointsStart = main.Position();
        // Drawn once per record, from 0 to 999999, so all parts of a record get the same z, while
        // another load gives other values.
        const double z = QRandomGenerator::global()->bounded(1000000);
        polyrecs[i - 1] = numParts;
        for (int32_t k = 0; k < numParts; ++k) {
            TSHPPolygon* shape = AddShape();
            shape->SetClosed(IsPolygonType(type));
            shape->SetZ(z);
            shape->SetText(QString());
            // Record and part both count from 1: the second of two parts in record 3 gets Id 3,
            // Rec 2 and Count 2.
            shape->SetId(i);
            shape->SetRec(k + 1);
            shape->SetCount(numParts);
            shape->FieldValues = rowTexts;
            // A part ends where the next one starts, and the last at the record's point count.
            // Starts 0 and 5 with 9 points give points 0 to 4 and 5 to 8. Z and M values behind
            // the points stay unread, which does no harm as the next record is found by its
            // offset.
            const int32_t last = k + 1 < numParts ? partStarts[k + 1] : numPoints;
            main.Seek(pointsStart + 16 * static_cast<int64_t>(partStarts[k]));
            for (int32_t p = partStarts[k]; p < last; ++p) {
                const double x = main.ReadDouble();
                const double y = main.ReadDouble();
                shape->AddXY(x, y);
            }
        }
    }
}

TSHPPolygon* TPolyMap::AddShape()
{
    // Shapes are allocated one by one, so the returned pointer stays valid while the vector grows.
    FShapes.push_back(std::make_unique<TSHPPolygon>(MinX, MaxX, MinY, MaxY));
    return FShapes.back().get();
}

TSHPPolygon* TPolyMap::GetShape(int index) const
{
    if (index < 0 || index >= ShapeCount())
        RaiseIndexOutOfRange();
    return FShapes[index].get();
}

void TPolyMap::ClearSelect()
{
    for (const auto& shape : FShapes)
        shape->SetSelected(false);
}

// Adds to the selection; shapes selected earlier stay so until ClearSelect().
void TPolyMap::SelectPolygon(int nPolygon)
{
    if (nPolygon < 0 || nPolygon >= ShapeCount())
        throw EPolygonFileError(QStringLiteral("Index out of range"));
    FShapes[nPolygon]->SetSelected(true);
}

// Shoelace sum, positive for clockwise rings. It adds no edge from the last point back to the
// first, so the ring must repeat its first point: (1,1), (1,2), (2,2), (1,1) gives (-1 + 2 + 0) /
// 2 = 0.5.
float TPolyMap::CalcArea(const TSHPPolygon& Polygon)
{
    const trv::TDoublePoints& p = Polygon.Points();
    if (p.size() < 3)
        throw EPolygonFileError(
            QStringLiteral("The area can not be calculated. make sure the file includes a closed area."));
    double sum = 0;
    bool hole = false;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        // A point at exactly (0,0) acts as a separator: terms after it count with the opposite
        // sign.
        if (p[i].X == 0 && p[i].Y == 0) {
            hole = true;
            continue;
        }
        const double term = p[i + 1].X * p[i].Y - p[i].X * p[i + 1].Y;
        sum += hole ? -term : term;
    }
    return static_cast<float>(sum / 2);
}

trv::TFloatPoint TPolyMap::CalcCentroid(const TSHPPolygon& Polygon)
{
    const trv::TDoublePoints& p = Polygon.Points();
    if (p.size() < 3)
        throw EPolygonFileError(
            QStringLiteral("The Centroid can not be calculated. make sure the file includes a closed area."));
    double area = 0, sx = 0, sy = 0;
    bool hole = false;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (p[i].X == 0 && p[i].Y == 0) {
            hole = true;
            continue;
        }
        // Here area adds up to twice the signed area, hence the division by 3 * area at the end.
        // Its sign cancels out, so winding does not matter: (1,1), (1,2), (2,2), (1,1) gives area
        // -1 and sx -4, so x = 4/3.
        const double e = p[i].X * p[i + 1].Y - p[i + 1].X * p[i].Y;
        if (hole) {
            area -= e;
        } else {
            area += e;
            sx += (p[i].X + p[i + 1].X) * e;
            sy += (p[i].Y + p[i + 1].Y) * e;
        }
    }
    // A ring of zero area has no centroid: the division gives NaN or infinity.
    return trv::TFloatPoint{static_cast<float>(sx / (3 * area)), static_cast<float>(sy / (3 * area))};
}

} // namespace trm
