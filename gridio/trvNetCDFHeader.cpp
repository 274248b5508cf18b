/*
 * Tells netCDF files apart by their first bytes and walks the header of a classic one, raising an
 * exception at the first value that cannot be right. A walker owns the forward movement through
 * the device: record count, dimensions, file attributes, then variables, in the order the format
 * stores them. Dimension lengths and a small record per variable are kept during the walk. Once
 * the header's end is known, a second pass uses them to hold the data of the variables against
 * that end and the file's size.
 */
#include "trvNetCDFHeader.h"

#include "trvFormat.h"
#include "trvSysUtils.h"

#include <QtEndian>

#include <netcdf.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace trvnc {

using trv::Format;

namespace {

// ListCount compares these tags only for a list with entries, so an absent list, written as two
// zero words, passes.
constexpr uint32_t NCHeaderDimensionTag = 0x0A;
constexpr uint32_t NCHeaderVariableTag = 0x0B;
constexpr uint32_t NCHeaderAttributeTag = 0x0C;
// numrecs of a file written as a stream, whose writer never went back to
// count the records. The library takes it for 4 294 967 295 records.
constexpr uint32_t NCHeaderStreaming = 0xFFFFFFFFu;
// The format's counts are signed 32-bit numbers while Word reads them unsigned, so a negative one
// shows up as a value above this limit.
constexpr uint32_t NCHeaderNonNegMax = uint32_t(std::numeric_limits<int32_t>::max());
// Far beyond any real variable; keeps the sums below from overflowing.
constexpr uint64_t NCHeaderMaxVarSize = uint64_t(1) << 62;

// Rounds up to a multiple of 4: 5 gives 8 / 4 * 4 = 8, while 8 gives 11 / 4 * 4 = 8 and 0 stays 0.
// N + 3 must not wrap, which the callers' 32-bit counts and NCHeaderMaxVarSize ensure.
uint64_t NCHeaderPadded(uint64_t N)
{
    return (N + 3) / 4 * 4;
}

// Bytes of one value of a classic type, 0 for a type the format lacks.
uint64_t NCHeaderTypeSize(uint32_t Type)
{
    switch (Type) {
    case NC_BYTE:
    case NC_CHAR:
        return 1;
    case NC_SHORT:
        return 2;
    case NC_INT:
    case NC_FLOAT:
        return 4;
    case NC_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// What the first pass over the variables leaves for the second, which needs the header's end and
// the record size before it can judge an offset.
struct TNCHeaderVar
{
    QByteArray Name;
    bool IsRecord = false;
    // Bytes of the whole variable, or of one record of a record variable.
    uint64_t Size = 0;
    // Offset from the start of the file; version 1 of the format stores it in a single 32-bit
    // word.
    uint32_t Begin = 0;
};

// Reads a header front to back, holding every count and length against the
// bytes left in the file before believing it.
class TNCHeaderWalk
{
public:
    // The size is taken once, and the rewind makes the walk independent of where the device stood
    // before. The device must be able to seek.
    TNCHeaderWalk(QIODevice& Device, const QString& Name) : FDevice(Device), FName(Name), FSize(Device.size())
    {
        if (!FDevice.seek(0))
            Fail(QStringLiteral("it cannot be read from its start"));
    }

    [[noreturn]] void Fail(const QString& Cause) const
    {
        throw trv::Exception(Format("%s is not a sound NetCDF classic file: %s", FName, Cause));
    }

    // Word, Skip and Text call Need before they move, which keeps the position at or below FSize.
    // Past it the difference would be negative and the cast would turn it into a huge number.
    uint64_t Left() const { return uint64_t(FSize - FDevice.pos()); }
    uint64_t Pos() const { return uint64_t(FDevice.pos()); }
    uint64_t FileSize() const { return uint64_t(FSize); }

    // Compares N with what is left instead of adding it to the position, so a huge N cannot wrap
    // around and pass.
    void Need(uint64_t N, const QString& What) const
    {
        if (N > Left())
            Fail(Format("the file ends at byte %lld, inside %s", qint64(FSize), What));
    }

    // Header numbers are big-endian whatever the machine: the bytes 00 00 00 0A give 10.
    uint32_t Word(const QString& What)
    {
        Need(4, What);
        uchar b[4];
        if (FDevice.read(reinterpret_cast<char*>(b), 4) != 4)
            Fail(Format("reading %s failed: %s", What, FDevice.errorString()));
        return qFromBigEndian<uint32_t>(b);
    }

    void Skip(uint64_t N, const QString& What)
    {
        Need(N, What);
        // Need has bounded N by the bytes left, so the cast to qint64 and the sum both stay in
        // range.
        if (!FDevice.seek(FDevice.pos() + qint64(N)))
            Fail(Format("reading %s failed: %s", What, FDevice.errorString()));
    }

    // Names are padded to 4 bytes in the file: a text of 5 bytes is read and 3 more are skipped.
    // The padding is demanded up front and its content is not looked at.
    QByteArray Text(uint64_t N, const QString& What)
    {
        Need(NCHeaderPadded(N), What);
        const QByteArray text = FDevice.read(qint64(N));
        if (uint64_t(text.size()) != N)
            Fail(Format("reading %s failed: %s", What, FDevice.errorString()));
        Skip(NCHeaderPadded(N) - N, What);
        return text;
    }

    // The count of a list after checking its tag; each element takes at
    // least MinBytes, so a count the file cannot hold is refused here.
    uint32_t ListCount(uint32_t Tag, uint64_t MinBytes, const char* Items, const QString& Where)
    {
        // Both words are read before either is judged, so an empty list also moves the walk on by
        // its 8 bytes.
        const uint32_t tag = Word(Format("the %s list %s", Items, Where));
        const uint32_t count = Word(Format("the %s list %s", Items, Where));
        if (count == 0)
            return 0;
        if (tag != Tag)
            Fail(Format("the %s list %s has the tag %u, not %u", Items, Where, tag, Tag));
        // Callers size vectors by this count, so the test also bounds their memory: with 800 bytes
        // left, at most 100 dimensions of 8 bytes pass. A 32-bit count times the small MinBytes
        // cannot overflow 64 bits.
        if (uint64_t(count) * MinBytes > Left())
            Fail(Format("the %s list %s counts %u entries, more than the %llu bytes after it can hold", Items,
                        Where, count, (unsigned long long)Left()));
        return count;
    }

    QByteArray Name(const QString& Of)
    {
        // The limit matters to TNetCDFReader::ScanHeader, whose name buffers hold NC_MAX_NAME
        // characters and a closing zero.
        const uint32_t length = Word(Format("the name of %s", Of));
        if (length > NC_MAX_NAME)
            Fail(Format("%s has a name of %u bytes, more than %d", Of, length, NC_MAX_NAME));
        return Text(length, Format("the name of %s", Of));
    }

    void Attributes(const QString& Where)
    {
        // name length, type, count
        const uint32_t count = ListCount(NCHeaderAttributeTag, 12, "attribute", Where);
        for (uint32_t n = 0; n < count; ++n) {
            const QString what = Format("attribute %u %s", n, Where);
            const QByteArray name = Name(what);
            const uint32_t type = Word(what);
            const uint64_t size = NCHeaderTypeSize(type);
            if (size == 0)
                Fail(Format("%s (\"%s\") has the type %u, which the classic format does not have", what,
                            QString::fromUtf8(name), type));
            const uint32_t values = Word(what);
            // The values are stepped over without being read: three shorts take 6 bytes and 8 are
            // skipped. A 32-bit count times at most 8 bytes fits easily in 64 bits.
            Skip(NCHeaderPadded(uint64_t(values) * size), Format("the values of %s", what));
        }
    }

private:
    QIODevice& FDevice;
    QString FName;
    qint64 FSize;
};

} // namespace

TNCFileKind NCFileKindOf(QIODevice& Device)
{
    // Peeking leaves the device's position alone. A file shorter than 8 bytes yields a shorter
    // head, which can still match the 4-byte marks but not the 8-byte HDF5 signature.
    const QByteArray head = Device.peek(8);
    if (head.startsWith(QByteArrayLiteral("CDF\x01")))
        return nckClassic;
    if (head.startsWith(QByteArrayLiteral("CDF\x02")) || head.startsWith(QByteArrayLiteral("CDF\x05")) ||
        head == QByteArrayLiteral("\x89HDF\r\n\x1a\n") ||
        head.startsWith(QByteArrayLiteral("\x0e\x03\x13\x01")))
        return nckOtherNetCDF;
    return nckNotNetCDF;
}

// Returns quietly when the header holds together, leaving the device just after the header and not
// at its start.
void CheckNCClassicHeader(QIODevice& Device, const QString& Name)
{
    TNCHeaderWalk walk(Device, Name);
    if (walk.Text(4, QStringLiteral("the magic number")) != QByteArrayLiteral("CDF\x01"))
        walk.Fail(QStringLiteral("it does not begin with \"CDF\" and version 1"));
    const uint32_t numrecs = walk.Word(QStringLiteral("the number of records"));
    // The mark is itself above NCHeaderNonNegMax, so it has to be tested first to get its own
    // message.
    if (numrecs == NCHeaderStreaming)
        walk.Fail(Format("the number of records is %u, the mark of a file written as a stream whose records "
                         "were never counted",
                         numrecs));
    if (numrecs > NCHeaderNonNegMax)
        walk.Fail(Format("the number of records, %u, is out of range", numrecs));

    // name length and dimension length
    const uint32_t ndims =
        walk.ListCount(NCHeaderDimensionTag, 8, "dimension", QStringLiteral("of the file"));
    std::vector<uint32_t> lengths(ndims);
    // Signed and 64 bits wide, so that -1 for "none" stays apart from any 32-bit dimension id.
    int64_t unlimited = -1;
    for (uint32_t id = 0; id < ndims; ++id) {
        const QString what = Format("dimension %u", id);
        walk.Name(what);
        lengths[id] = walk.Word(what);
        if (lengths[id] > NCHeaderNonNegMax)
            walk.Fail(Format("%s has the length %u, out of range", what, lengths[id]));
        // A stored length of 0 marks the unlimited dimension, whose real length is numrecs; the
        // classic format allows one.
        if (lengths[id] == 0) {
            if (unlimited >= 0)
                walk.Fail(Format("dimensions %lld and %u are both unlimited", (long long)unlimited, id));
            unlimited = id;
        }
    }

    walk.Attributes(QStringLiteral("of the file"));

    // name length, dimension count, an empty attribute list, type, size, offset
    const uint32_t nvars = walk.ListCount(NCHeaderVariableTag, 28, "variable", QStringLiteral("of the file"));
    std::vector<TNCHeaderVar> vars(nvars);
    for (uint32_t id = 0; id < nvars; ++id) {
        TNCHeaderVar& var = vars[id];
        QString what = Format("variable %u", id);
        var.Name = walk.Name(what);
        what = Format("variable %u (\"%s\")", id, QString::fromUtf8(var.Name));
        const uint32_t rank = walk.Word(what);
        // Refuses a rank the file cannot hold before the loop starts on it.
        walk.Need(uint64_t(rank) * 4, Format("the dimensions of %s", what));
        // Starting from 1 gives a variable without dimensions its single value. The unlimited
        // dimension is left out of the product: doubles over (unlimited, 10, 20) make 200 cells
        // and a Size of 1600 bytes per record.
        uint64_t cells = 1;
        for (uint32_t k = 0; k < rank; ++k) {
            const uint32_t dim = walk.Word(what);
            if (dim >= ndims)
                walk.Fail(Format("%s names dimension %u, but the file has %u", what, dim, ndims));
            if (int64_t(dim) == unlimited) {
                if (k > 0)
                    walk.Fail(Format("%s has the unlimited dimension in place %u; only the first may be",
                                     what, k + 1));
                var.IsRecord = true;
            } else if (__builtin_mul_overflow(cells, uint64_t(lengths[dim]), &cells)) {
                walk.Fail(Format("%s has more values than can be counted", what));
            }
        }
        walk.Attributes(Format("of %s", what));
        const uint32_t type = walk.Word(what);
        const uint64_t size = NCHeaderTypeSize(type);
        if (size == 0)
            walk.Fail(Format("%s has the type %u, which the classic format does not have", what, type));
        // The cap at 2^62 is what lets the later padding and the sum with Begin go without
        // overflow checks of their own.
        if (__builtin_mul_overflow(cells, size, &var.Size) || var.Size > NCHeaderMaxVarSize)
            walk.Fail(Format("%s has more values than can be counted", what));
        walk.Word(what); // vsize: the library works it out from the shape
        var.Begin = walk.Word(what);
    }

    // The walk now stands just past the last variable's entry, which is the first byte where data
    // may begin.
    const uint64_t headerEnd = walk.Pos();
    const uint64_t fileSize = walk.FileSize();
    // Records are laid out one after another, each holding one record of
    // every record variable padded to 4 bytes; a lone record variable is not
    // padded.
    uint64_t recordSize = 0;
    // Counts the record variables, not the records in the file.
    int records = 0;
    for (const TNCHeaderVar& var : vars)
        if (var.IsRecord) {
            ++records;
            // A sum that overflows sticks at the maximum. With two or more records the checked
            // arithmetic below then overflows too and refuses the file; with one record the
            // distance between records plays no part.
            if (__builtin_add_overflow(recordSize, NCHeaderPadded(var.Size), &recordSize))
                recordSize = std::numeric_limits<uint64_t>::max();
        }
    // Two record variables of 6 and 8 bytes give records of 8 + 8 = 16 bytes, but the 6-byte one
    // alone gives records of 6.
    if (records == 1)
        for (const TNCHeaderVar& var : vars)
            if (var.IsRecord)
                recordSize = var.Size;

    for (uint32_t id = 0; id < nvars; ++id) {
        const TNCHeaderVar& var = vars[id];
        const QString what = Format("variable %u (\"%s\")", id, QString::fromUtf8(var.Name));
        if (var.Begin < headerEnd)
            walk.Fail(Format("the data of %s begins at byte %u, inside the header of %llu bytes", what,
                             var.Begin, (unsigned long long)headerEnd));
        uint64_t end = 0;
        if (!var.IsRecord) {
            // Cannot wrap: Size is at most 2^62 and Begin is below 2^32.
            end = var.Begin + var.Size;
            if (var.Size > fileSize || end > fileSize)
                walk.Fail(Format("%s needs %llu bytes from byte %u, past the end of the file at %llu bytes",
                                 what, (unsigned long long)var.Size, var.Begin,
                                 (unsigned long long)fileSize));
        } else if (numrecs > 0) {
            // The last record begins numrecs - 1 records after the first, and only this variable's
            // own bytes are needed there, without padding. With Begin 100, 3 records of 16 bytes
            // and a Size of 6, the end is 100 + 32 + 6 = 138. With no records there is no data to
            // measure.
            uint64_t before = 0;
            if (__builtin_mul_overflow(uint64_t(numrecs - 1), recordSize, &before) ||
                __builtin_add_overflow(before, var.Size, &end) ||
                __builtin_add_overflow(end, uint64_t(var.Begin), &end) || end > fileSize)
                walk.Fail(Format(
                    "the %u records of %s need %llu bytes each from byte %u, past the end of the "
                    "file at %llu bytes",
                    numrecs, what, (unsigned long long)recordSize, var.Begin, (unsigned long long)fileSize));
        }
    }
}

} // namespace trvnc
