#include "trvShapeFileReader.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace trv {

namespace {

constexpr int64_t kHeaderSize = 100;

QString Num(int64_t Value)
{
    return QString::number(Value);
}

} // namespace

// A read position over the bytes of the whole file. Every read is checked
// against the end of the data.
class TShapeFileReader::TCursor
{
public:
    TCursor(const char* Data, int64_t Size) : FData(Data), FSize(Size) {}

    int64_t Position() const { return FPos; }
    int64_t Size() const { return FSize; }
    int64_t Left() const { return FSize - FPos; }
    bool AtEnd() const { return FPos >= FSize; }
    const char* Here() const { return FData + FPos; }

    // Fails unless Count bytes are left from the current position.
    void Require(int64_t Count) const
    {
        if (Count > Left())
            throw EReadError(QStringLiteral("The .shp file ends early: %1 bytes needed at byte %2, %3 left.")
                                 .arg(Num(Count), Num(FPos), Num(std::max<int64_t>(Left(), 0))));
    }

    void Read(void* Target, int64_t Count)
    {
        Require(Count);
        std::memcpy(Target, FData + FPos, size_t(Count));
        FPos += Count;
    }
    uint32_t ReadLittle32()
    {
        uint32_t v;
        Read(&v, 4);
        return v;
    }
    uint32_t ReadBig32() { return Swap32(ReadLittle32()); }
    double ReadDouble()
    {
        double v;
        Read(&v, 8);
        return v;
    }
    void Seek(int64_t Position) { FPos = Position; }

private:
    const char* FData;
    int64_t FSize;
    int64_t FPos = 0;
};

namespace {

static_assert(sizeof(TShpPoint) == 16, "points are copied straight from the file");

// Raw little-endian values at a place already checked to be inside the data.
double DoubleAt(const char* P)
{
    double v;
    std::memcpy(&v, P, 8);
    return v;
}

int32_t Int32At(const char* P)
{
    int32_t v;
    std::memcpy(&v, P, 4);
    return v;
}

void CheckPosition(int64_t Position, int64_t ContentStart, int64_t ContentLength)
{
    if (Position != ContentStart + ContentLength)
        throw EShapeFileError(QStringLiteral("StreamPosition is %1 but should be %2 (Length: %3)")
                                  .arg(Num(Position), Num(ContentStart + ContentLength), Num(ContentLength)));
}

[[noreturn]] void CountsDoNotFit(uint32_t RecordNo, int64_t Parts, int64_t Points, int64_t Needed,
                                 int64_t ContentLength)
{
    throw EShapeFileError(
        QStringLiteral(
            "Record %1 holds %2 parts and %3 points, which need %4 bytes, but its content length is %5.")
            .arg(Num(RecordNo), Num(Parts), Num(Points), Num(Needed), Num(ContentLength)));
}

} // namespace

void TShapeFileReader::ReadFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FileName), file.errorString()));
    const qint64 size = file.size();
    if (size > 0) {
        if (const uchar* mapped = file.map(0, size)) {
            ReadData(reinterpret_cast<const char*>(mapped), size);
            return; // closing the file unmaps it, also when the read fails
        }
    }
    const QByteArray bytes = file.readAll();
    ReadData(bytes.constData(), bytes.size());
}

void TShapeFileReader::ReadData(const char* Data, int64_t Size)
{
    TCursor cursor(Data, Size);
    TShpMainFileHeader header;
    cursor.Require(kHeaderSize);
    header.FFileCode = cursor.ReadLittle32();
    cursor.Seek(24);
    header.FFileLength = cursor.ReadLittle32();
    header.Version = cursor.ReadLittle32();
    header.FShapeType = cursor.ReadLittle32();
    for (double* field : {&header.XMin, &header.YMin, &header.XMax, &header.YMax, &header.ZMin, &header.ZMax,
                          &header.FMMin, &header.FMMax})
        *field = cursor.ReadDouble();

    if (OnFileHeader)
        OnFileHeader(this, header.FileCode(), header.FileLength(), header.Version, header.ShapeType(),
                     header.XMin, header.YMin, header.ZMin, header.MMin(), header.XMax, header.YMax,
                     header.ZMax, header.MMax());
    if (header.FileLength() != Size)
        throw EShapeFileError(QStringLiteral("Length of .shp file differs from expected size."));

    while (!cursor.AtEnd())
        ReadRecord(cursor);
}

void TShapeFileReader::ReadRecord(TCursor& Cursor)
{
    const uint32_t recordNo = Cursor.ReadBig32();
    const int64_t contentLength = int64_t(Cursor.ReadBig32()) * 2;
    if (OnRecordHeader)
        OnRecordHeader(this, recordNo, uint32_t(contentLength));
    const int64_t contentStart = Cursor.Position();
    if (contentLength < 4)
        throw EShapeFileError(
            QStringLiteral("Record %1 has a content length of %2 bytes, too short for a shape type.")
                .arg(Num(recordNo), Num(contentLength)));
    const uint32_t shapeType = Cursor.ReadLittle32();

    switch (shapeType) {
    case stNullShape:
        CheckPosition(Cursor.Position(), contentStart, contentLength);
        if (OnNullShape)
            OnNullShape(this, recordNo);
        return;
    case stPoint: {
        TShpPoint point;
        Cursor.Read(&point, 16);
        CheckPosition(Cursor.Position(), contentStart, contentLength);
        if (OnPointShape)
            OnPointShape(this, recordNo, point);
        return;
    }
    case stPointM: {
        TShpPointM point;
        point.X = Cursor.ReadDouble();
        point.Y = Cursor.ReadDouble();
        point.FM = Cursor.ReadDouble();
        CheckPosition(Cursor.Position(), contentStart, contentLength);
        if (OnPointMShape)
            OnPointMShape(this, recordNo, point);
        return;
    }
    case stPointZ: {
        TShpPointZ point;
        point.X = Cursor.ReadDouble();
        point.Y = Cursor.ReadDouble();
        point.Z = Cursor.ReadDouble();
        point.FM = Cursor.ReadDouble();
        CheckPosition(Cursor.Position(), contentStart, contentLength);
        if (OnPointZShape)
            OnPointZShape(this, recordNo, point);
        return;
    }
    case stPolyLine:
    case stPolygon:
    case stPolyLineM:
    case stPolygonM:
    case stPolyLineZ:
    case stPolygonZ:
        ReadMultiPart(Cursor, recordNo, contentLength, shapeType);
        return;
    case stMultiPoint:
    case stMultiPointM:
    case stMultiPointZ:
        ReadMultiPoint(Cursor, recordNo, contentLength, shapeType);
        return;
    default:
        // MultiPatch and unknown kinds are skipped whole.
        if (contentLength > Cursor.Size() - contentStart)
            throw EReadError(
                QStringLiteral("The .shp file ends early: record %1 of %2 bytes starts at byte %3 of %4.")
                    .arg(Num(recordNo), Num(contentLength), Num(contentStart), Num(Cursor.Size())));
        Cursor.Seek(contentStart + contentLength);
        return;
    }
}

void TShapeFileReader::ReadMultiPart(TCursor& Cursor, uint32_t RecordNo, int64_t ContentLength,
                                     uint32_t ShapeType)
{
    const int64_t contentStart = Cursor.Position() - 4;
    Cursor.Require(40);
    TShpBoundingBox box;
    Cursor.Read(&box, 32);
    const int64_t p = int32_t(Cursor.ReadLittle32());
    const int64_t n = int32_t(Cursor.ReadLittle32());
    if (p < 0 || n < 0)
        throw EShapeFileError(QStringLiteral("Record %1 has a negative count: %2 parts, %3 points.")
                                  .arg(Num(RecordNo), Num(p), Num(n)));
    const int64_t plain = 44 + 4 * p + 16 * n;
    if (plain > ContentLength)
        CountsDoNotFit(RecordNo, p, n, plain, ContentLength);

    const bool isM = ShapeType == stPolyLineM || ShapeType == stPolygonM;
    const bool isZ = ShapeType == stPolyLineZ || ShapeType == stPolygonZ;
    bool hasMeasures = false;
    int64_t length = plain;
    if (isM) {
        const int64_t withM = 60 + 4 * p + 24 * n;
        if (ContentLength == withM)
            hasMeasures = true;
        else if (ContentLength != plain)
            throw EShapeFileError(
                QStringLiteral("ContentLength %1 is not valid for a PolyLineM or PolygonM record.")
                    .arg(Num(ContentLength)));
        length = ContentLength;
    } else if (isZ) {
        const int64_t withZ = 60 + 4 * p + 24 * n;
        const int64_t withZM = 76 + 4 * p + 32 * n;
        if (ContentLength == withZM)
            hasMeasures = true;
        else if (ContentLength != withZ)
            throw EShapeFileError(
                QStringLiteral("ContentLength %1 is not valid for a PolyLineZ or PolygonZ record.")
                    .arg(Num(ContentLength)));
        length = ContentLength;
    }
    // Everything the record holds is inside the file before anything is made.
    Cursor.Require(length - 44);

    const char* starts = Cursor.Here();
    const char* points = starts + 4 * p;
    int32_t previous = 0;
    for (int64_t i = 0; i < p; ++i) {
        const int32_t start = Int32At(starts + 4 * i);
        if (start < previous || start > n)
            throw EShapeFileError(
                QStringLiteral("Record %1: part %2 starts at point %3, which is %4 (of %5 points).")
                    .arg(Num(RecordNo), Num(i), Num(start),
                         start > n ? QStringLiteral("beyond the last point")
                                   : QStringLiteral("before the previous part"),
                         Num(n)));
        previous = start;
    }
    auto partRange = [&](int64_t i, int64_t& first, int64_t& last) {
        first = Int32At(starts + 4 * i);
        last = i + 1 < p ? Int32At(starts + 4 * (i + 1)) : n;
    };
    Cursor.Seek(contentStart + length);
    CheckPosition(Cursor.Position(), contentStart, ContentLength);

    if (!isM && !isZ) {
        TShpPartArr parts(static_cast<size_t>(p));
        for (int64_t i = 0; i < p; ++i) {
            int64_t first, last;
            partRange(i, first, last);
            parts[i].resize(size_t(last - first));
            std::memcpy(parts[i].data(), points + 16 * first, size_t(16 * (last - first)));
        }
        const TMultiPartShapeEvent& event = ShapeType == stPolygon ? OnPolygonShape : OnPolyLineShape;
        if (event)
            event(this, RecordNo, box, parts);
        return;
    }

    const char* after = points + 16 * n;
    if (isM) {
        TShpBoundingBoxM boxM;
        boxM.XMin = box.XMin;
        boxM.YMin = box.YMin;
        boxM.XMax = box.XMax;
        boxM.YMax = box.YMax;
        const char* measures = hasMeasures ? after + 16 : nullptr;
        if (hasMeasures) {
            boxM.FMMin = DoubleAt(after);
            boxM.FMMax = DoubleAt(after + 8);
        }
        TShpPartMArr parts(static_cast<size_t>(p));
        for (int64_t i = 0; i < p; ++i) {
            int64_t first, last;
            partRange(i, first, last);
            TShpPointMArr& part = parts[i];
            part.resize(size_t(last - first));
            for (int64_t k = first; k < last; ++k) {
                TShpPointM& point = part[k - first];
                point.X = DoubleAt(points + 16 * k);
                point.Y = DoubleAt(points + 16 * k + 8);
                point.FM = measures ? DoubleAt(measures + 8 * k) : NoMeasure;
            }
        }
        const TMultiPartMShapeEvent& event = ShapeType == stPolygonM ? OnPolygonMShape : OnPolyLineMShape;
        if (event)
            event(this, RecordNo, boxM, parts);
        return;
    }

    TShpBoundingBoxZ boxZ;
    boxZ.XMin = box.XMin;
    boxZ.YMin = box.YMin;
    boxZ.XMax = box.XMax;
    boxZ.YMax = box.YMax;
    boxZ.ZMin = DoubleAt(after);
    boxZ.ZMax = DoubleAt(after + 8);
    const char* heights = after + 16;
    const char* mRange = heights + 8 * n;
    const char* measures = hasMeasures ? mRange + 16 : nullptr;
    if (hasMeasures) {
        boxZ.FMMin = DoubleAt(mRange);
        boxZ.FMMax = DoubleAt(mRange + 8);
    }
    TShpPartZArr parts(static_cast<size_t>(p));
    for (int64_t i = 0; i < p; ++i) {
        int64_t first, last;
        partRange(i, first, last);
        TShpPointZArr& part = parts[i];
        part.resize(size_t(last - first));
        for (int64_t k = first; k < last; ++k) {
            TShpPointZ& point = part[k - first];
            point.X = DoubleAt(points + 16 * k);
            point.Y = DoubleAt(points + 16 * k + 8);
            point.Z = DoubleAt(heights + 8 * k);
            point.FM = measures ? DoubleAt(measures + 8 * k) : NoMeasure;
        }
    }
    const TMultiPartZShapeEvent& event = ShapeType == stPolygonZ ? OnPolygonZShape : OnPolyLineZShape;
    if (event)
        event(this, RecordNo, boxZ, parts);
}

void TShapeFileReader::ReadMultiPoint(TCursor& Cursor, uint32_t RecordNo, int64_t ContentLength,
                                      uint32_t ShapeType)
{
    const int64_t contentStart = Cursor.Position() - 4;
    Cursor.Require(36);
    TShpBoundingBox box;
    Cursor.Read(&box, 32);
    const int64_t n = int32_t(Cursor.ReadLittle32());
    if (n < 0)
        throw EShapeFileError(
            QStringLiteral("Record %1 has a negative point count: %2.").arg(Num(RecordNo), Num(n)));
    const int64_t plain = 40 + 16 * n;
    if (plain > ContentLength)
        CountsDoNotFit(RecordNo, 0, n, plain, ContentLength);

    bool hasMeasures = false;
    int64_t length = plain;
    if (ShapeType == stMultiPointM) {
        if (ContentLength == 56 + 24 * n)
            hasMeasures = true;
        else if (ContentLength != plain)
            throw EShapeFileError(QStringLiteral("ContentLength %1 is not valid for a MultiPointM record.")
                                      .arg(Num(ContentLength)));
        length = ContentLength;
    } else if (ShapeType == stMultiPointZ) {
        if (ContentLength == 72 + 32 * n)
            hasMeasures = true;
        else if (ContentLength != 56 + 24 * n)
            throw EShapeFileError(QStringLiteral("ContentLength %1 is not valid for a MultiPointZ record.")
                                      .arg(Num(ContentLength)));
        length = ContentLength;
    }
    Cursor.Require(length - 40);
    const char* points = Cursor.Here();
    Cursor.Seek(contentStart + length);
    CheckPosition(Cursor.Position(), contentStart, ContentLength);

    if (ShapeType == stMultiPoint) {
        TShpPointArr array(static_cast<size_t>(n));
        std::memcpy(array.data(), points, size_t(16 * n));
        if (OnMultiPointShape)
            OnMultiPointShape(this, RecordNo, box, array);
        return;
    }
    const char* after = points + 16 * n;
    if (ShapeType == stMultiPointM) {
        TShpBoundingBoxM boxM;
        boxM.XMin = box.XMin;
        boxM.YMin = box.YMin;
        boxM.XMax = box.XMax;
        boxM.YMax = box.YMax;
        if (hasMeasures) {
            boxM.FMMin = DoubleAt(after);
            boxM.FMMax = DoubleAt(after + 8);
        }
        TShpPointMArr array(static_cast<size_t>(n));
        for (int64_t k = 0; k < n; ++k) {
            array[k].X = DoubleAt(points + 16 * k);
            array[k].Y = DoubleAt(points + 16 * k + 8);
            array[k].FM = hasMeasures ? DoubleAt(after + 16 + 8 * k) : NoMeasure;
        }
        if (OnMultiPointMShape)
            OnMultiPointMShape(this, RecordNo, boxM, array);
        return;
    }
    TShpBoundingBoxZ boxZ;
    boxZ.XMin = box.XMin;
    boxZ.YMin = box.YMin;
    boxZ.XMax = box.XMax;
    boxZ.YMax = box.YMax;
    boxZ.ZMin = DoubleAt(after);
    boxZ.ZMax = DoubleAt(after + 8);
    const char* heights = after + 16;
    const char* mRange = heights + 8 * n;
    if (hasMeasures) {
        boxZ.FMMin = DoubleAt(mRange);
        boxZ.FMMax = DoubleAt(mRange + 8);
    }
    TShpPointZArr array(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        array[k].X = DoubleAt(points + 16 * k);
        array[k].Y = DoubleAt(points + 16 * k + 8);
        array[k].Z = DoubleAt(heights + 8 * k);
        array[k].FM = hasMeasures ? DoubleAt(mRange + 16 + 8 * k) : NoMeasure;
    }
    if (OnMultiPointZShape)
        OnMultiPointZShape(this, RecordNo, boxZ, array);
}

QString TShapeFileReader::ShapeTypeToString(int32_t Code)
{
    switch (Code) {
    case stNullShape:
        return QStringLiteral("Null Shape");
    case stPoint:
        return QStringLiteral("Point");
    case stPointM:
        return QStringLiteral("PointM");
    case stPointZ:
        return QStringLiteral("PointZ");
    case stPolyLine:
        return QStringLiteral("PolyLine");
    case stPolygon:
        return QStringLiteral("Polygon");
    case stPolyLineM:
        return QStringLiteral("PolyLineM");
    case stPolygonM:
        return QStringLiteral("PolygonM");
    case stPolyLineZ:
        return QStringLiteral("PolyLineZ");
    case stPolygonZ:
        return QStringLiteral("PolygonZ");
    case stMultiPoint:
        return QStringLiteral("MultiPoint");
    case stMultiPointM:
        return QStringLiteral("MultiPointM");
    case stMultiPointZ:
        return QStringLiteral("MultiPointZ");
    case stMultiPatch:
        return QStringLiteral("MultiPatch");
    default:
        throw EArgumentOutOfRangeException(QStringLiteral("%1 is not a valid ShapeType value.").arg(Code));
    }
}

} // namespace trv
