#pragma once

// Sequential reader of a shapefile's main file (".shp"): every record is
// handed to the event of its kind, in file order. MultiPatch records and
// unknown kinds are skipped. Counts in a record are checked against its
// content length and the bytes left before anything is allocated, so a
// corrupt or hostile file fails with a clear message.

#include "trvNullableDouble.h"
#include "trvShapeFileConsts.h"
#include "trvSysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace trv {

// The parts of one multipart record: every point of the record in one block,
// part after part, and the index of each part's first point. Element I is a
// view of part I's points. The block is not cleared when it is made for a
// reader to fill (a million points cost no second pass). Copies copy the
// points; moves hand the block over.
template <typename TPoint> class TShpParts
{
    static_assert(std::is_trivially_copyable_v<TPoint> && std::is_trivially_destructible_v<TPoint>,
                  "points live in raw storage");

public:
    using value_type = std::span<TPoint>;

    template <typename TOwner, typename TView> class TPartIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TView;

        TPartIterator() = default;
        TPartIterator(TOwner* Owner, size_t Index) : FOwner(Owner), FIndex(Index) {}
        TView operator*() const { return (*FOwner)[FIndex]; }
        TPartIterator& operator++()
        {
            ++FIndex;
            return *this;
        }
        TPartIterator operator++(int)
        {
            TPartIterator old = *this;
            ++FIndex;
            return old;
        }
        bool operator==(const TPartIterator& Other) const { return FIndex == Other.FIndex; }

    private:
        TOwner* FOwner = nullptr;
        size_t FIndex = 0;
    };
    using iterator = TPartIterator<TShpParts, std::span<TPoint>>;
    using const_iterator = TPartIterator<const TShpParts, std::span<const TPoint>>;

    TShpParts() = default;
    // Parts given point by point (hand-made shapes).
    TShpParts(std::initializer_list<std::initializer_list<TPoint>> Parts)
    {
        size_t count = 0;
        FStarts.reserve(Parts.size());
        for (const auto& part : Parts) {
            FStarts.push_back(uint32_t(count));
            count += part.size();
        }
        Allocate(count);
        TPoint* at = FPoints.get();
        for (const auto& part : Parts)
            at = std::copy(part.begin(), part.end(), at);
    }
    // Room for PointCount points in parts starting at Starts (each start at
    // most PointCount, none below the one before), left for the caller to
    // write through Points().
    static TShpParts ForFilling(std::vector<uint32_t> Starts, size_t PointCount)
    {
        TShpParts parts;
        parts.FStarts = std::move(Starts);
        parts.Allocate(PointCount);
        return parts;
    }

    TShpParts(const TShpParts& Other) : FStarts(Other.FStarts)
    {
        Allocate(Other.FCount);
        if (FCount)
            std::memcpy(static_cast<void*>(FPoints.get()), Other.FPoints.get(), FCount * sizeof(TPoint));
    }
    TShpParts(TShpParts&& Other) noexcept
        : FPoints(std::move(Other.FPoints)), FCount(std::exchange(Other.FCount, 0)),
          FStarts(std::move(Other.FStarts))
    {
        Other.FStarts.clear();
    }
    TShpParts& operator=(const TShpParts& Other)
    {
        if (this != &Other)
            *this = TShpParts(Other);
        return *this;
    }
    TShpParts& operator=(TShpParts&& Other) noexcept
    {
        FPoints = std::move(Other.FPoints);
        FCount = std::exchange(Other.FCount, 0);
        FStarts = std::move(Other.FStarts);
        Other.FStarts.clear();
        return *this;
    }

    size_t size() const { return FStarts.size(); }
    bool empty() const { return FStarts.empty(); }
    std::span<TPoint> operator[](size_t I) { return Points().subspan(FStarts[I], End(I) - FStarts[I]); }
    std::span<const TPoint> operator[](size_t I) const
    {
        return Points().subspan(FStarts[I], End(I) - FStarts[I]);
    }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // The points of every part, one part after another.
    std::span<TPoint> Points() { return {FPoints.get(), FCount}; }
    std::span<const TPoint> Points() const { return {FPoints.get(), FCount}; }
    // The index in Points() of part I's first point.
    size_t Start(size_t I) const { return FStarts[I]; }
    // One past part I's last point.
    size_t End(size_t I) const { return I + 1 < FStarts.size() ? FStarts[I + 1] : FCount; }

private:
    struct TRelease
    {
        void operator()(TPoint* P) const { ::operator delete(static_cast<void*>(P)); }
    };

    // Raw storage: operator new makes the points' lifetimes begin, with
    // whatever bytes the block held.
    void Allocate(size_t Count)
    {
        FPoints.reset(Count ? static_cast<TPoint*>(::operator new(Count * sizeof(TPoint))) : nullptr);
        FCount = Count;
    }

    std::unique_ptr<TPoint[], TRelease> FPoints;
    size_t FCount = 0;
    std::vector<uint32_t> FStarts;
};

// A file whose structure is broken: truncated, lengths or counts that do not
// fit, a record out of place.
class EShapeFileError : public Exception
{
public:
    using Exception::Exception;
};

class TShapeFileReader
{
public:
    using TShapeTypeEnum = trv::TShapeTypeEnum;

    // A measure below -1e38 (or NaN) means no data; records without measures
    // carry this value.
    static constexpr double NoMeasure = -1e39;
    static bool IsNoMeasure(double M) { return std::isnan(M) || M < -1e38; }
    static TNullableDouble MeasureOf(double M)
    {
        return IsNoMeasure(M) ? TNullableDouble() : TNullableDouble(M);
    }

    struct TShpPointM
    {
        double X = 0;
        double Y = 0;
        double FM = NoMeasure;
        TNullableDouble M() const { return MeasureOf(FM); }
    };

    struct TShpPointZ
    {
        double X = 0;
        double Y = 0;
        double Z = 0;
        double FM = NoMeasure;
        TNullableDouble M() const { return MeasureOf(FM); }
    };

    struct TShpBoundingBox
    {
        double XMin = 0;
        double YMin = 0;
        double XMax = 0;
        double YMax = 0;
        bool Contains(double X, double Y) const { return XMin <= X && X <= XMax && YMin <= Y && Y <= YMax; }
    };

    struct TShpBoundingBoxM
    {
        double XMin = 0;
        double YMin = 0;
        double FMMin = NoMeasure;
        double XMax = 0;
        double YMax = 0;
        double FMMax = NoMeasure;
        TNullableDouble MMin() const { return MeasureOf(FMMin); }
        TNullableDouble MMax() const { return MeasureOf(FMMax); }
    };

    struct TShpBoundingBoxZ
    {
        double XMin = 0;
        double YMin = 0;
        double ZMin = 0;
        double FMMin = NoMeasure;
        double XMax = 0;
        double YMax = 0;
        double ZMax = 0;
        double FMMax = NoMeasure;
        TNullableDouble MMin() const { return MeasureOf(FMMin); }
        TNullableDouble MMax() const { return MeasureOf(FMMax); }
    };

    struct TShpMinMax
    {
        double FMin = 0;
        double FMax = 0;
    };

    using TShpPointArr = std::vector<TShpPoint>;
    using TShpPointMArr = std::vector<TShpPointM>;
    using TShpPointZArr = std::vector<TShpPointZ>;
    // One element per part, each a view of that part's points.
    using TShpPartArr = TShpParts<TShpPoint>;
    using TShpPartMArr = TShpParts<TShpPointM>;
    using TShpPartZArr = TShpParts<TShpPointZ>;

    // The 100-byte header of the main file.
    struct TShpMainFileHeader
    {
        uint32_t FFileCode = 0;   // as stored (big-endian)
        uint32_t FFileLength = 0; // as stored (big-endian 16-bit words)
        uint32_t Version = 0;
        uint32_t FShapeType = 0;
        double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
        double ZMin = 0, ZMax = 0;
        double FMMin = 0, FMMax = 0;

        uint32_t FileCode() const { return Swap32(FFileCode); }
        int64_t FileLength() const { return int64_t(Swap32(FFileLength)) * 2; }
        TShapeTypeEnum ShapeType() const { return TShapeTypeEnum(uint8_t(FShapeType)); }
        TNullableDouble MMin() const { return MeasureOf(FMMin); }
        TNullableDouble MMax() const { return MeasureOf(FMMax); }
    };

    using TFileHeaderEvent = std::function<void(
        TShapeFileReader* Sender, uint32_t FileCode, int64_t FileLength, uint32_t Version,
        TShapeTypeEnum ShapeType, double XMin, double YMin, TNullableDouble ZMin, TNullableDouble MMin,
        double XMax, double YMax, TNullableDouble ZMax, TNullableDouble MMax)>;
    using TRecordHeaderEvent =
        std::function<void(TShapeFileReader* Sender, uint32_t RecordNo, uint32_t ContentLength)>;
    using TNullShapeEvent = std::function<void(TShapeFileReader* Sender, uint32_t RecordNo)>;
    using TPointShapeEvent =
        std::function<void(TShapeFileReader* Sender, uint32_t RecordNo, const TShpPoint& Point)>;
    using TPointMShapeEvent =
        std::function<void(TShapeFileReader* Sender, uint32_t RecordNo, const TShpPointM& Point)>;
    using TPointZShapeEvent =
        std::function<void(TShapeFileReader* Sender, uint32_t RecordNo, const TShpPointZ& Point)>;
    // The arrays are fresh for every record: a handler may change or keep
    // them (move them to keep them without a copy).
    using TMultiPartShapeEvent = std::function<void(TShapeFileReader* Sender, uint32_t RecordNo,
                                                    TShpBoundingBox& BoundingBox, TShpPartArr& Parts)>;
    using TMultiPartMShapeEvent = std::function<void(TShapeFileReader* Sender, uint32_t RecordNo,
                                                     TShpBoundingBoxM& BoundingBox, TShpPartMArr& Parts)>;
    using TMultiPartZShapeEvent = std::function<void(TShapeFileReader* Sender, uint32_t RecordNo,
                                                     TShpBoundingBoxZ& BoundingBox, TShpPartZArr& Parts)>;
    using TMultiPointShapeEvent = std::function<void(TShapeFileReader* Sender, uint32_t RecordNo,
                                                     TShpBoundingBox& BoundingBox, TShpPointArr& Points)>;
    using TMultiPointMShapeEvent = std::function<void(TShapeFileReader* Sender, uint32_t RecordNo,
                                                      TShpBoundingBoxM& BoundingBox, TShpPointMArr& Points)>;
    using TMultiPointZShapeEvent = std::function<void(TShapeFileReader* Sender, uint32_t RecordNo,
                                                      TShpBoundingBoxZ& BoundingBox, TShpPointZArr& Points)>;

    TFileHeaderEvent OnFileHeader;
    TRecordHeaderEvent OnRecordHeader;
    TNullShapeEvent OnNullShape;
    TPointShapeEvent OnPointShape;
    TPointMShapeEvent OnPointMShape;
    TPointZShapeEvent OnPointZShape;
    TMultiPartShapeEvent OnPolyLineShape;
    TMultiPartShapeEvent OnPolygonShape;
    TMultiPartMShapeEvent OnPolyLineMShape;
    TMultiPartMShapeEvent OnPolygonMShape;
    TMultiPartZShapeEvent OnPolyLineZShape;
    TMultiPartZShapeEvent OnPolygonZShape;
    TMultiPointShapeEvent OnMultiPointShape;
    TMultiPointMShapeEvent OnMultiPointMShape;
    TMultiPointZShapeEvent OnMultiPointZShape;

    // The bytes of a whole file: mapped when the platform allows it, read
    // otherwise. A file that cannot be opened raises EFOpenError
    // "Cannot open file "<name>". <reason>".
    class TFileBytes
    {
    public:
        explicit TFileBytes(const QString& FileName);
        TFileBytes(const TFileBytes&) = delete;
        TFileBytes& operator=(const TFileBytes&) = delete;

        const char* Data() const { return FData; }
        int64_t Size() const { return FSize; }

    private:
        QFile FFile; // closing it unmaps the bytes
        QByteArray FCopy;
        const char* FData = nullptr;
        int64_t FSize = 0;
    };

    // A read position over the bytes of a whole file, held in memory or read
    // from a device a window at a time (the records read into their blocks
    // from there, without the whole file in memory). Positions are the
    // file's. Every read is checked against both ends of the file: reading at
    // a position outside them (after a seek to a stored offset, say) or past
    // the end raises EReadError. Here() stays valid until the next Require or
    // read, which may move the window.
    class TCursor
    {
    public:
        TCursor(const char* Data, int64_t Size) : FData(Data), FSize(Size), FWindow(Size) {}
        // Reads Device, positioned at the file's start, whose Size bytes are
        // the file. The device must stay open while the cursor is used.
        TCursor(QIODevice& Device, int64_t Size) : FSize(Size), FDevice(&Device) {}

        int64_t Position() const { return FPos; }
        int64_t Size() const { return FSize; }
        int64_t Left() const { return FSize - FPos; }
        bool AtEnd() const { return FPos >= FSize; }
        const char* Here() const { return FData + (FPos - FBase); }

        // Fails unless Count bytes are there from the current position.
        void Require(int64_t Count)
        {
            if (FPos < 0 || Count > Left()) [[unlikely]]
                FailRequire(Count);
            if (FPos < FBase || FPos + Count > FBase + FWindow) [[unlikely]]
                Fill(Count);
        }
        void Read(void* Target, int64_t Count)
        {
            Require(Count);
            std::memcpy(Target, Here(), size_t(Count));
            FPos += Count;
        }
        void Skip(int64_t Count)
        {
            Require(Count);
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
        // Any position; the next read checks it.
        void Seek(int64_t Position) { FPos = Position; }

    private:
        [[noreturn]] void FailRequire(int64_t Count) const;
        // Reads the window at the current position: at least Count bytes
        // (which the file holds), more when the file has them.
        void Fill(int64_t Count);

        const char* FData = nullptr;
        int64_t FSize;
        int64_t FWindow = 0; // bytes of the file at FData
        int64_t FBase = 0;   // the file position of FData[0]
        int64_t FPos = 0;
        QIODevice* FDevice = nullptr;
        std::unique_ptr<char[]> FBuffer; // the window read from the device
        int64_t FCapacity = 0;
    };

    // The part and point counts of a multipart record, and the checks every
    // reader of such records makes before it allocates anything.
    struct TPartCounts
    {
        int64_t Parts = 0;
        int64_t Points = 0;

        bool Negative() const { return Parts < 0 || Points < 0; }
        // Bytes from the shape type to the last X/Y pair: type, box, the two
        // counts, the part starts and the points.
        int64_t PlainLength() const { return 44 + 4 * Parts + 16 * Points; }
        // The first part whose start (Starts holds Parts little-endian
        // integers) lies before the previous part's start or beyond the last
        // point; -1 when every start is in order.
        int64_t FirstBadStart(const char* Starts) const;
    };

    TShapeFileReader() = default;

    // Reads the file front to back and fires the events. Failures end the
    // read with an exception; events already fired stay fired. The file is
    // read a window at a time: no copy of it is held whole.
    void ReadFile(const QString& FileName);
    // The same over the bytes of a whole main file held in memory.
    void ReadData(const char* Data, int64_t Size);
    // The same from a device (positioned at the file's start) of Size bytes.
    void ReadDevice(QIODevice& Device, int64_t Size);
    // The number of bytes being read (0 outside a read): what holders size
    // their room by, as the header's file length may claim any size.
    int64_t DataSize() const { return FDataSize; }

    // The 100-byte header of a main or index file at the cursor (EReadError
    // when fewer bytes are left); the cursor stands after it.
    static TShpMainFileHeader ReadMainFileHeader(TCursor& Cursor);

    // "Point", "PolygonZ", ... for a code of the format; any other code
    // raises "%d is not a valid ShapeType value.".
    static QString ShapeTypeToString(int32_t Code);

private:
    int64_t FDataSize = 0;

    void ReadAll(TCursor& Cursor);
    void ReadRecord(TCursor& Cursor);
    void ReadMultiPart(TCursor& Cursor, uint32_t RecordNo, int64_t ContentLength, uint32_t ShapeType);
    void ReadMultiPoint(TCursor& Cursor, uint32_t RecordNo, int64_t ContentLength, uint32_t ShapeType);
};

} // namespace trv
