/*
 * Keeps a frame's cells in one of four typed buffers and moves values in and out as doubles.
 * Access by row and column goes through CheckedIndex, which turns the pair into an index and
 * raises when no such cell is held; CellAt and StoreAt then pick the buffer by FBufferKind without
 * a bounds check of their own. Size and buffer kind must be set before CreateBuffer runs, since it
 * sizes the buffer from them. While the buffer is still empty, cell access raises, but Fill and
 * GetDataCopy simply handle zero cells.
 */
#include "gpnRasterFrame.h"

#include "trvSysUtils.h"

#include <cmath>
#include <limits>

using namespace trv;

namespace gpn {

namespace {

const QString kOutOfRange = QStringLiteral("The specified Row/Col is out of range");
const QString kUnsupportedBufferKind = QStringLiteral("Cannot create buffer. Unsupported BufferKind");

// The nearest integer (halves to even), saturating at the 64-bit range; NaN
// gives 0.
int64_t RoundToInt64(double Value)
{
    // NaN has to leave first: it fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(Value))
        return 0;
    const double r = std::nearbyint(Value);
    // The literal is 2^63, one more than the largest int64_t, so equality must saturate too;
    // casting a double outside the range is undefined.
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

// CheckBufferKind and Fill both rely on this test. A new way to store cells has to be added here
// and to each switch on FBufferKind; ScanLine's default case would otherwise hand out the double
// buffer for it.
bool StoresCells(TDataKind Kind)
{
    return Kind == dkByte || Kind == dkInt || Kind == dkFloat || Kind == dkDouble;
}

} // namespace

void TBaseRasterFrame::CreateBuffer()
{
    FIntBuff.clear();
    FDoubleBuff.clear();
    FFloatBuff.clear();
    FByteBuff.clear();
    // A negative size counts as 0; cast to size_t without the clamp, it would become a huge count.
    const size_t count = size_t(std::max(FWidth, 0)) * size_t(std::max(FHeight, 0));
    switch (FBufferKind) {
    case dkByte:
        FByteBuff.assign(count, 0);
        break;
    case dkInt:
        FIntBuff.assign(count, 0);
        break;
    case dkFloat:
        FFloatBuff.assign(count, 0);
        break;
    case dkDouble:
        FDoubleBuff.assign(count, 0);
        break;
    default:
        throw EInvalidOperation(kUnsupportedBufferKind);
    }
}

void TBaseRasterFrame::CheckBufferKind() const
{
    if (!StoresCells(FBufferKind))
        throw EInvalidOperation(kUnsupportedBufferKind);
}

int32_t TBaseRasterFrame::GetIndex(int32_t Row, int32_t Col) const
{
    // Both limits are tested, not just the result: with a width of 10, row 0 and column 12 would
    // otherwise give 12, the cell at row 1, column 2.
    if (Row < 0 || Row >= FHeight || Col < 0 || Col >= FWidth)
        return -1;
    return Row * FWidth + Col;
}

size_t TBaseRasterFrame::CheckedIndex(int32_t Row, int32_t Col) const
{
    const int32_t index = GetIndex(Row, Col);
    // The position is judged before the buffer kind, so a bad position is the error reported when
    // both are wrong.
    if (index < 0)
        throw EInvalidOperation(kOutOfRange);
    CheckBufferKind();
    // A frame that has no cells yet (a non-linear frame before its data).
    if (size_t(index) >= HeldCells())
        throw EInvalidOperation(QStringLiteral("The raster frame holds no cells yet"));
    return size_t(index);
}

size_t TBaseRasterFrame::HeldCells() const
{
    switch (FBufferKind) {
    case dkByte:
        return FByteBuff.size();
    case dkInt:
        return FIntBuff.size();
    case dkFloat:
        return FFloatBuff.size();
    case dkDouble:
        return FDoubleBuff.size();
    default:
        return 0;
    }
}

double TBaseRasterFrame::CellAt(size_t Index) const
{
    switch (FBufferKind) {
    case dkByte:
        return FByteBuff[Index];
    case dkInt:
        return FIntBuff[Index];
    case dkFloat:
        return FFloatBuff[Index];
    case dkDouble:
        return FDoubleBuff[Index];
    default:
        throw EInvalidOperation(kUnsupportedBufferKind);
    }
}

void TBaseRasterFrame::StoreAt(size_t Index, double Value)
{
    switch (FBufferKind) {
    case dkByte:
        // Bytes wrap instead of saturating, since the low 8 bits of the rounded value are kept:
        // 300 is stored as 44 and -1 as 255. Going through 64 bits avoids the undefined cast of a
        // negative or large double straight to uint8_t.
        FByteBuff[Index] = uint8_t(uint64_t(RoundToInt64(Value)) & 0xFF);
        break;
    case dkInt:
        FIntBuff[Index] = RoundToInt(Value);
        break;
    case dkFloat:
        FFloatBuff[Index] = float(Value);
        break;
    case dkDouble:
        FDoubleBuff[Index] = Value;
        break;
    default:
        throw EInvalidOperation(kUnsupportedBufferKind);
    }
}

double TBaseRasterFrame::ReadCell(int32_t Row, int32_t Col)
{
    return CellAt(CheckedIndex(Row, Col));
}

void TBaseRasterFrame::WriteCell(int32_t Row, int32_t Col, double Value)
{
    StoreAt(CheckedIndex(Row, Col), Value);
}

void* TBaseRasterFrame::ScanLine(int32_t Row)
{
    // CheckedIndex has already refused kinds without storage, so the default case below can only
    // mean dkDouble. The pointer refers to the live buffer and goes stale once CreateBuffer or
    // CopyFrom replaces the cells.
    const size_t index = CheckedIndex(Row, 0);
    switch (FBufferKind) {
    case dkByte:
        return FByteBuff.data() + index;
    case dkInt:
        return FIntBuff.data() + index;
    case dkFloat:
        return FFloatBuff.data() + index;
    default:
        return FDoubleBuff.data() + index;
    }
}

TDoubleDynArray TBaseRasterFrame::ReadRow(int32_t Row)
{
    // One check at column 0 serves the whole row, because its cells lie next to each other from
    // that index on. A frame of zero width has no column 0 and raises here.
    const size_t first = CheckedIndex(Row, 0);
    TDoubleDynArray values(static_cast<size_t>(FWidth));
    for (size_t c = 0; c < values.size(); ++c)
        values[c] = CellAt(first + c);
    return values;
}

TDoubleDynArray TBaseRasterFrame::ReadCol(int32_t Col)
{
    // A column's cells lie FWidth apart, so each is read and checked through ReadCell. With no
    // rows the loop never runs, and the result is empty whatever Col is.
    TDoubleDynArray values(size_t(std::max(FHeight, 0)));
    for (int32_t r = 0; r < FHeight; ++r)
        values[size_t(r)] = ReadCell(r, Col);
    return values;
}

TDoubleDynArray TBaseRasterFrame::GetDataCopy() const
{
    switch (FBufferKind) {
    case dkByte:
        return TDoubleDynArray(FByteBuff.begin(), FByteBuff.end());
    case dkInt:
        return TDoubleDynArray(FIntBuff.begin(), FIntBuff.end());
    case dkFloat:
        return TDoubleDynArray(FFloatBuff.begin(), FFloatBuff.end());
    case dkDouble:
        return FDoubleBuff;
    default:
        throw EInvalidOperation(QStringLiteral("Unsupported buffer kind"));
    }
}

void TBaseRasterFrame::Fill(double Value)
{
    if (!StoresCells(FBufferKind))
        throw EInvalidOperation(QStringLiteral("Cannot fill buffer. Unsupported BufferKind"));
    // Counts the cells held, not Width x Height, so a frame still waiting for its data is left
    // empty.
    const size_t count = HeldCells();
    for (size_t i = 0; i < count; ++i)
        StoreAt(i, Value);
}

void TBaseRasterFrame::Save(const QString& /*FileName*/)
{
    throw ENotImplemented(QStringLiteral("No default Save implementation exists for RasterFrame"));
}

ILinearRasterFramePtr TBaseRasterFrame::Interpolate(double /*Resolution*/, TInterpolationOption /*IntpOpt*/)
{
    throw ENotImplemented(QStringLiteral("Interpolate is not provided by this raster frame"));
}

void TBaseRasterFrame::CopyFrom(const TBaseRasterFrame& Source)
{
    FBounds = Source.FBounds;
    FWidth = Source.FWidth;
    FHeight = Source.FHeight;
    FKind = Source.FKind;
    FBufferKind = Source.FBufferKind;
    FXOrder = Source.FXOrder;
    FYOrder = Source.FYOrder;
    // The vectors are copied by value, so later writes to one frame don't show in the other.
    FIntBuff = Source.FIntBuff;
    FDoubleBuff = Source.FDoubleBuff;
    FFloatBuff = Source.FFloatBuff;
    FByteBuff = Source.FByteBuff;
}

} // namespace gpn
