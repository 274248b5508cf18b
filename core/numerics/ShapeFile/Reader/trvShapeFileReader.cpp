/*
 * Turns the bytes of a .shp file into typed events, whether they come from a file, a device or
 * memory. ReadFile goes through ReadDevice, which like ReadData wraps its source in a TCursor and
 * calls ReadAll; that reads the header, then calls ReadRecord until the cursor reaches the end.
 * Multipart and multipoint records are checked in place, described by a TCheckedRecord that points
 * into the cursor's window, and copied out by Fire. Those pointers hold until the next Require or
 * read, so the code takes them after its last Require and only seeks before firing.
 */
#include "trvShapeFileReader.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <type_traits>

namespace trv {

namespace {

// The sum of what ReadMainFileHeader consumes: 4 + 20 + 3 * 4 + 8 * 8 bytes.
constexpr int64_t kHeaderSize = 100;
// The least a window from a device holds: many small records per read, and
// few enough pages to stay in the cache. A record larger than this gets a
// window of its own size.
constexpr int64_t kWindowBytes = 64 * 1024;

// The multi-argument form of QString::arg takes strings, so numbers are turned into text before
// they are put in a message.
QString Num(int64_t Value)
{
    return QString::number(Value);
}

} // namespace

// Leaves Data() pointing either into the mapping or into FCopy; both are owned by this object, so
// the pointer must not outlive it.
TShapeFileReader::TFileBytes::TFileBytes(const QString& FileName) : FFile(FileName)
{
    if (!FFile.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FileName), FFile.errorString()));
    FSize = FFile.size();
    // There is nothing to map in an empty file: Data() stays null and Size() tells callers not to
    // use it.
    if (FSize <= 0)
        return;
    if (const uchar* mapped = FFile.map(0, FSize)) {
        FData = reinterpret_cast<const char*>(mapped);
        return;
    }
    // Mapping failed, so the bytes are copied. The size is taken again from what was really read,
    // since FData must not promise more than FCopy holds.
    FCopy = FFile.readAll();
    FData = FCopy.constData();
    FSize = FCopy.size();
}

void TShapeFileReader::TCursor::FailRequire(int64_t Count) const
{
    // A negative position, as a seek can leave, is reported with 0 bytes left, because Left()
    // would then exceed the file size.
    throw EReadError(QStringLiteral("The .shp file ends early: %1 bytes needed at byte %2, %3 left.")
                         .arg(Num(Count), Num(FPos), Num(FPos < 0 ? 0 : std::max<int64_t>(Left(), 0))));
}

void TShapeFileReader::TCursor::Fill(int64_t Count)
{
    if (!FDevice) // in-memory data is one window: Require failed before this
        FailRequire(Count);
    // Count is a minimum and the end of the file a maximum: 8 bytes wanted with 1000 left loads
    // 1000, while 200000 wanted with a million left loads exactly 200000.
    const int64_t wanted = std::min(Left(), std::max(Count, kWindowBytes));
    // The buffer grows but does not shrink, so one large record does not cause a new allocation
    // for each window after it. Old contents are dropped, which is why pointers from Here() end
    // with a refill.
    if (wanted > FCapacity) {
        FBuffer.reset(new char[size_t(wanted)]);
        FCapacity = wanted;
    }
    // The device stands at the end of the last window, often beyond FPos. If a window covers bytes
    // 0 to 65536 and 8 are needed at 65530, the device goes back to 65530 and the 6 unread bytes
    // are loaded again.
    if (FDevice->pos() != FPos && !FDevice->seek(FPos))
        throw EReadError(QStringLiteral("Cannot read the .shp file at byte %1: %2")
                             .arg(Num(FPos), FDevice->errorString()));
    // A device may deliver less than asked for in one call, so reading goes on until the window is
    // full or read gives 0 (no more) or a negative value (error). The test against Count below
    // then decides whether that is a failure.
    int64_t got = 0;
    while (got < wanted) {
        const int64_t n = FDevice->read(FBuffer.get() + got, wanted - got);
        if (n <= 0)
            break;
        got += n;
    }
    // The new window begins at FPos, so Here() is the start of the buffer. FWindow is what
    // arrived, not what was wanted, so a later Require beyond it calls Fill again.
    FData = FBuffer.get();
    FBase = FPos;
    FWindow = got;
    // Fewer bytes than the size said: the file was cut while being read.
    if (got < Count)
        throw EReadError(
            QStringLiteral("The .shp file ends early: %1 bytes needed at byte %2, %3 read; it is shorter "
                           "than the %4 bytes it had when it was opened.")
                .arg(Num(Count), Num(FPos), Num(got), Num(FSize)));
}

namespace {

static_assert(sizeof(TShpPoint) == 16, "points are copied straight from the file");

// Raw little-endian values at a place already checked to be inside the data.
double DoubleAt(const char* P)
{
    // Copied instead of read through a double pointer, because values in a record need not lie on
    // an 8-byte boundary. The bytes keep their order, so the host must be little-endian too.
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
    // Called before the event fires, so a record whose length disagrees with its contents does not
    // reach a handler. A Point record with content at byte 108 and length 20 must end at 108 + 4 +
    // 16 = 128.
    if (Position != ContentStart + ContentLength)
        throw EShapeFileError(QStringLiteral("StreamPosition is %1 but should be %2 (Length: %3)")
                                  .arg(Num(Position), Num(ContentStart + ContentLength), Num(ContentLength)));
}

// Needed is the size without heights or measures, the least the counts can mean. Multipoint
// records pass 0 parts.
[[noreturn]] void CountsDoNotFit(uint32_t RecordNo, int64_t Parts, int64_t Points, int64_t Needed,
                                 int64_t ContentLength)
{
    throw EShapeFileError(
        QStringLiteral(
            "Record %1 holds %2 parts and %3 points, which need %4 bytes, but its content length is %5.")
            .arg(Num(RecordNo), Num(Parts), Num(Points), Num(Needed), Num(ContentLength)));
}

// Whether a record of an M or Z kind carries its optional measures: its
// content length must be one of the two that its counts allow.
bool MeasuresPresent(int64_t ContentLength, int64_t WithoutMeasures, int64_t WithMeasures, const char* Kinds)
{
    // For a PolyLineM with 1 part and 2 points the two lengths are 80 and 112: the measures add a
    // 16-byte range and 8 bytes per point. 112 gives true, 80 false, and anything else raises.
    if (ContentLength == WithMeasures)
        return true;
    if (ContentLength != WithoutMeasures)
        throw EShapeFileError(QStringLiteral("ContentLength %1 is not valid for a %2 record.")
                                  .arg(Num(ContentLength), QString::fromLatin1(Kinds)));
    return false;
}

// The values that follow a record's N X/Y points: for Z kinds the Z range and
// one height per point, then, when present, the M range and one measure per
// point.
class TExtraValues
{
public:
    // After is the byte behind the last X/Y pair. With 2 points the Z block takes 16 + 8 * 2 = 32
    // bytes, so the measures of a Z kind begin 32 bytes later; those of an M kind begin at After
    // itself.
    TExtraValues(const char* After, int64_t N, bool HasZ, bool HasMeasures)
        : FZRange(HasZ ? After : nullptr), FMRange(HasMeasures ? After + (HasZ ? 16 + 8 * N : 0) : nullptr)
    {}
    // The Z getters have no fallback and need a Z kind, as FZRange is null otherwise. BoxOf and
    // CopyShapePoints ensure this by calling them just for types with a Z member.
    double ZMin() const { return DoubleAt(FZRange); }
    double ZMax() const { return DoubleAt(FZRange + 8); }
    double HeightAt(int64_t K) const { return DoubleAt(FZRange + 16 + 8 * K); }
    bool HasMeasures() const { return FMRange != nullptr; }
    double MMin() const { return DoubleAt(FMRange); }
    double MMax() const { return DoubleAt(FMRange + 8); }
    double MeasureAt(int64_t K) const
    {
        // Stands in for measures the record leaves out, so that M() of the point comes out absent.
        return FMRange ? DoubleAt(FMRange + 16 + 8 * K) : TShapeFileReader::NoMeasure;
    }

private:
    const char* FZRange;
    const char* FMRange;
};

// A multipart or multipoint record whose counts and lengths have been checked,
// in place in the file's bytes.
struct TCheckedRecord
{
    // The box is a copy, but Starts, Points and Extra point into the cursor's window and are good
    // until its next Require or read.
    TShapeFileReader::TShpBoundingBox Box;
    int64_t PartCount = 0;
    int64_t PointCount = 0;
    const char* Starts = nullptr; // the parts' first point indexes
    const char* Points = nullptr; // X/Y pairs
    TExtraValues Extra;
};

// The record's box widened to the box type of the event: Z and M ranges
// where the kind has them.
template <typename TBox> TBox BoxOf(const TCheckedRecord& Record)
{
    if constexpr (std::is_same_v<TBox, TShapeFileReader::TShpBoundingBox>) {
        return Record.Box;
    } else {
        // The M and Z boxes list all minimums before the maximums, unlike the file's XMin, YMin,
        // XMax, YMax, so the fields are set one by one.
        TBox box;
        box.XMin = Record.Box.XMin;
        box.YMin = Record.Box.YMin;
        box.XMax = Record.Box.XMax;
        box.YMax = Record.Box.YMax;
        if constexpr (requires { box.ZMin; }) {
            box.ZMin = Record.Extra.ZMin();
            box.ZMax = Record.Extra.ZMax();
        }
        // Without measures the range keeps its NoMeasure defaults, and MMin() and MMax() of the
        // box are absent.
        if (Record.Extra.HasMeasures()) {
            box.FMMin = Record.Extra.MMin();
            box.FMMax = Record.Extra.MMax();
        }
        return box;
    }
}

// Writes points [First, Last) of the record as the event's point type to
// Target, which has room for them.
template <typename TPoint>
void CopyShapePoints(const TCheckedRecord& Record, int64_t First, int64_t Last, TPoint* Target)
{
    if (Last <= First)
        return; // nothing to copy, and maybe no buffer to copy to
    if constexpr (std::is_same_v<TPoint, TShpPoint>) {
        // TShpPoint has the layout of the file's pairs, so the whole run is copied at once.
        std::memcpy(static_cast<void*>(Target), Record.Points + 16 * First, size_t(16 * (Last - First)));
    } else {
        // k counts from the record's first point, which the heights and measures are indexed by
        // too, while Target begins at First.
        for (int64_t k = First; k < Last; ++k) {
            TPoint& point = Target[k - First];
            point.X = DoubleAt(Record.Points + 16 * k);
            point.Y = DoubleAt(Record.Points + 16 * k + 8);
            if constexpr (requires { point.Z; })
                point.Z = Record.Extra.HeightAt(k);
            point.FM = Record.Extra.MeasureAt(k);
        }
    }
}

// Hands a checked record to its event: one array of points for the
// multipoint kinds; for the others every point in one block, the parts as
// their starts in it.
template <typename TPoint, typename TBox, typename TEvent>
void Fire(const TEvent& Event, TShapeFileReader* Sender, uint32_t RecordNo, const TCheckedRecord& Record)
{
    // An event without a handler costs no allocation. The record was checked before this call, so
    // a broken one raises even when nobody listens.
    if (!Event)
        return;
    TBox box = BoxOf<TBox>(Record);
    // The event's own signature decides: one that accepts a vector of points is a multipoint
    // event, and the others take TShpParts.
    if constexpr (std::is_invocable_v<TEvent, TShapeFileReader*, uint32_t, TBox&, std::vector<TPoint>&>) {
        std::vector<TPoint> points(size_t(Record.PointCount));
        CopyShapePoints(Record, 0, Record.PointCount, points.data());
        Event(Sender, RecordNo, box, points);
    } else {
        // The starts were checked: in order, none beyond the last point.
        // Points ahead of the first part's start belong to no part and are
        // not kept; a record without parts keeps none.
        const int64_t first = Record.PartCount ? Int32At(Record.Starts) : Record.PointCount;
        // Starts are moved back by the points dropped in front. With 9 points and starts 2 and 5,
        // first is 2, the block holds 7 points and the starts become 0 and 3. No difference is
        // negative, as the starts do not decrease.
        std::vector<uint32_t> starts(size_t(Record.PartCount));
        for (int64_t i = 0; i < Record.PartCount; ++i)
            starts[size_t(i)] = uint32_t(Int32At(Record.Starts + 4 * i) - first);
        // The block comes uninitialised, so the copy below must write all PointCount - first
        // points before the handler sees them. Without parts that count is 0 and nothing is
        // copied.
        auto parts = TShpParts<TPoint>::ForFilling(std::move(starts), size_t(Record.PointCount - first));
        CopyShapePoints(Record, first, Record.PointCount, parts.Points().data());
        Event(Sender, RecordNo, box, parts);
    }
}

} // namespace

void TShapeFileReader::ReadFile(const QString& FileName)
{
    // Unbuffered: the windows are the only copy of the bytes on their way to
    // the records' blocks.
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(FileName), file.errorString()));
    // An empty file is not a special case: reading the header raises EReadError, with 100 bytes
    // needed and 0 left.
    ReadDevice(file, std::max<int64_t>(file.size(), 0));
}

void TShapeFileReader::ReadDevice(QIODevice& Device, int64_t Size)
{
    TCursor cursor(Device, Size);
    ReadAll(cursor);
}

// Requires the full 100 bytes first, so a short file fails before any field is read. File code and
// length are kept as stored; the header's accessors swap their bytes.
TShapeFileReader::TShpMainFileHeader TShapeFileReader::ReadMainFileHeader(TCursor& Cursor)
{
    TShpMainFileHeader header;
    Cursor.Require(kHeaderSize);
    header.FFileCode = Cursor.ReadLittle32();
    Cursor.Skip(20);
    header.FFileLength = Cursor.ReadLittle32();
    header.Version = Cursor.ReadLittle32();
    header.FShapeType = Cursor.ReadLittle32();
    // The order is the file's: the X/Y box first, then the Z range and the M range. It differs
    // from the order in which OnFileHeader takes them.
    for (double* field : {&header.XMin, &header.YMin, &header.XMax, &header.YMax, &header.ZMin, &header.ZMax,
                          &header.FMMin, &header.FMMax})
        *field = Cursor.ReadDouble();
    return header;
}

int64_t TShapeFileReader::TPartCounts::FirstBadStart(const char* Starts) const
{
    // Starting from 0 makes a negative first start fail as well. With 10 points, starts 0, 4, 3
    // give 2, and 0, 4, 10 give -1: equal starts, or one at the point count, are just empty parts.
    // The caller must have made sure that 4 * Parts bytes are there.
    int32_t previous = 0;
    for (int64_t i = 0; i < Parts; ++i) {
        const int32_t start = Int32At(Starts + 4 * i);
        if (start < previous || start > Points)
            return i;
        previous = start;
    }
    return -1;
}

void TShapeFileReader::ReadData(const char* Data, int64_t Size)
{
    // The window is the caller's whole block, so no bytes are copied into a buffer and Data must
    // stay in place until the read returns.
    TCursor cursor(Data, Size);
    ReadAll(cursor);
}

void TShapeFileReader::ReadAll(TCursor& Cursor)
{
    // Sets DataSize() back to 0 on every way out, including exceptions from the checks or from a
    // handler. The assignment in the initialiser yields FDataSize itself, which Held then refers
    // to.
    struct TSizeScope
    {
        int64_t& Held;
        ~TSizeScope() { Held = 0; }
    } sizeScope{FDataSize = Cursor.Size()};
    const TShpMainFileHeader header = ReadMainFileHeader(Cursor);
    // Fired before the length is compared, so a handler may get the header of a file that is then
    // refused.
    if (OnFileHeader)
        OnFileHeader(this, header.FileCode(), header.FileLength(), header.Version, header.ShapeType(),
                     header.XMin, header.YMin, header.ZMin, header.MMin(), header.XMax, header.YMax,
                     header.ZMax, header.MMax());
    // The stored length counts 16-bit words: a file with nothing but its header stores 50, which
    // is 100 bytes.
    if (header.FileLength() != Cursor.Size())
        throw EShapeFileError(QStringLiteral("Length of .shp file differs from expected size."));

    // Each call moves forward by at least 12 bytes, the record header and shape type, or throws,
    // so the loop ends. A few stray bytes after the last record raise EReadError.
    while (!Cursor.AtEnd())
        ReadRecord(Cursor);
}

void TShapeFileReader::ReadRecord(TCursor& Cursor)
{
    const uint32_t recordNo = Cursor.ReadBig32();
    // Also stored in 16-bit words, so 10 means 20 bytes. The product is made in 64 bits, where
    // doubling cannot overflow.
    const int64_t contentLength = int64_t(Cursor.ReadBig32()) * 2;
    if (OnRecordHeader)
        OnRecordHeader(this, recordNo, uint32_t(contentLength));
    // Taken ahead of the shape type, because the content length includes those 4 bytes.
    const int64_t contentStart = Cursor.Position();
    if (contentLength < 4)
        throw EShapeFileError(
            QStringLiteral("Record %1 has a content length of %2 bytes, too short for a shape type.")
                .arg(Num(recordNo), Num(contentLength)));
    const uint32_t shapeType = Cursor.ReadLittle32();

    switch (shapeType) {
    // The shape type is the whole content, so the length must be exactly 4.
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
        // The measure is part of the size here: 4 + 3 * 8 = 28 bytes.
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
        // Unlike the multipoint and multipart Z kinds, a PointZ has no form without a measure: its
        // length must be 4 + 4 * 8 = 36.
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
        // The cursor stands behind the shape type, which ReadMultiPart and ReadMultiPoint allow
        // for by going back 4 bytes to find the content start.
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
        // Seek checks nothing, and a position beyond the end would satisfy AtEnd() and end the
        // read quietly. The test above turns such a cut record into an error.
        Cursor.Seek(contentStart + contentLength);
        return;
    }
}

void TShapeFileReader::ReadMultiPart(TCursor& Cursor, uint32_t RecordNo, int64_t ContentLength,
                                     uint32_t ShapeType)
{
    const int64_t contentStart = Cursor.Position() - 4;
    // The box takes 32 bytes and the two counts 8.
    Cursor.Require(40);
    TShpBoundingBox box;
    Cursor.Read(&box, 32);
    // The counts are signed in the file, so all bits set reads as -1 and is caught below. Braces
    // evaluate left to right, which keeps parts before points.
    const TPartCounts counts{int32_t(Cursor.ReadLittle32()), int32_t(Cursor.ReadLittle32())};
    const int64_t p = counts.Parts;
    const int64_t n = counts.Points;
    if (counts.Negative())
        throw EShapeFileError(QStringLiteral("Record %1 has a negative count: %2 parts, %3 points.")
                                  .arg(Num(RecordNo), Num(p), Num(n)));
    // The counts are 64-bit by now, so even the largest 32-bit values cannot overflow this sum.
    const int64_t plain = counts.PlainLength();
    if (plain > ContentLength)
        CountsDoNotFit(RecordNo, p, n, plain, ContentLength);

    const bool isM = ShapeType == stPolyLineM || ShapeType == stPolygonM;
    const bool isZ = ShapeType == stPolyLineZ || ShapeType == stPolygonZ;
    // With 1 part and 2 points a Z record is 112 bytes without measures and 144 with them.
    bool hasMeasures = false;
    if (isM)
        hasMeasures = MeasuresPresent(ContentLength, plain, 60 + 4 * p + 24 * n, "PolyLineM or PolygonM");
    else if (isZ)
        hasMeasures =
            MeasuresPresent(ContentLength, 60 + 4 * p + 24 * n, 76 + 4 * p + 32 * n, "PolyLineZ or PolygonZ");
    // M and Z lengths have already been matched to the counts. A plain record uses the computed
    // length, so surplus bytes in its content are found by CheckPosition.
    const int64_t length = isM || isZ ? ContentLength : plain;
    // Everything the record holds is inside the file before anything is made.
    Cursor.Require(length - 44);

    // Taken after the Require, which may have moved the window. Until the event has fired there
    // must be no further Require or read on this cursor.
    const char* starts = Cursor.Here();
    if (const int64_t bad = counts.FirstBadStart(starts); bad >= 0) {
        const int32_t start = Int32At(starts + 4 * bad);
        throw EShapeFileError(
            QStringLiteral("Record %1: part %2 starts at point %3, which is %4 (of %5 points).")
                .arg(Num(RecordNo), Num(bad), Num(start),
                     start > n ? QStringLiteral("beyond the last point")
                               : QStringLiteral("before the previous part"),
                     Num(n)));
    }
    // Moves just the position; the window stays, and with it starts and points.
    Cursor.Seek(contentStart + length);
    CheckPosition(Cursor.Position(), contentStart, ContentLength);

    const char* points = starts + 4 * p;
    const TCheckedRecord record{box,    p,      n,
                                starts, points, TExtraValues(points + 16 * n, n, isZ, hasMeasures)};
    switch (ShapeType) {
    case stPolyLine:
    case stPolygon:
        // Both events have the same type, so the choice is a reference to the member and the
        // handler is not copied.
        Fire<TShpPoint, TShpBoundingBox>(ShapeType == stPolygon ? OnPolygonShape : OnPolyLineShape, this,
                                         RecordNo, record);
        return;
    case stPolyLineM:
    case stPolygonM:
        Fire<TShpPointM, TShpBoundingBoxM>(ShapeType == stPolygonM ? OnPolygonMShape : OnPolyLineMShape, this,
                                           RecordNo, record);
        return;
    // PolyLineZ and PolygonZ, the two that remain of the six kinds ReadRecord sends here.
    default:
        Fire<TShpPointZ, TShpBoundingBoxZ>(ShapeType == stPolygonZ ? OnPolygonZShape : OnPolyLineZShape, this,
                                           RecordNo, record);
        return;
    }
}

void TShapeFileReader::ReadMultiPoint(TCursor& Cursor, uint32_t RecordNo, int64_t ContentLength,
                                      uint32_t ShapeType)
{
    // Works as ReadMultiPart does, with one count and no part starts, so the fixed part is 40
    // bytes instead of 44.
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

    // For 2 points a MultiPoint is 72 bytes, a MultiPointM 72 or 104, and a MultiPointZ 104 or
    // 136.
    bool hasMeasures = false;
    if (ShapeType == stMultiPointM)
        hasMeasures = MeasuresPresent(ContentLength, plain, 56 + 24 * n, "MultiPointM");
    else if (ShapeType == stMultiPointZ)
        hasMeasures = MeasuresPresent(ContentLength, 56 + 24 * n, 72 + 32 * n, "MultiPointZ");
    const int64_t length = ShapeType == stMultiPoint ? plain : ContentLength;
    Cursor.Require(length - 40);
    // As in ReadMultiPart, valid through the event because Seek leaves the window alone.
    const char* points = Cursor.Here();
    Cursor.Seek(contentStart + length);
    CheckPosition(Cursor.Position(), contentStart, ContentLength);

    // No parts and no starts: the multipoint branch of Fire uses neither.
    const TCheckedRecord record{
        box,     0,      n,
        nullptr, points, TExtraValues(points + 16 * n, n, ShapeType == stMultiPointZ, hasMeasures)};
    if (ShapeType == stMultiPoint)
        Fire<TShpPoint, TShpBoundingBox>(OnMultiPointShape, this, RecordNo, record);
    else if (ShapeType == stMultiPointM)
        Fire<TShpPointM, TShpBoundingBoxM>(OnMultiPointMShape, this, RecordNo, record);
    else
        Fire<TShpPointZ, TShpBoundingBoxZ>(OnMultiPointZShape, this, RecordNo, record);
}

QString TShapeFileReader::ShapeTypeToString(int32_t Code)
{
    // The full 32-bit code is compared, so 257 raises and is not taken for 1.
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
