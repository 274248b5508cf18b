/*
 * Loads an ArcInfo ASCII grid into a linear raster frame and writes a frame back as text. Both
 * reading constructors go through ReadFrom, which tests the header against the cell limit and the
 * bytes left before Init makes the cells, then copies the rows from the reader, top row first. The
 * constructor that takes bounds builds a header from its arguments instead. Save relies on the
 * FHeader set by these paths and writes it ahead of the cells.
 */
#include "gpnArcInfoAsciiGridRasterFrame.h"

#include "gpnArcInfoAsciiGridReader.h"
#include "idlFileIO.h"
#include "trvSysUtils.h"

#include <QFile>

using namespace trv;

namespace gpn {

namespace {

// Must agree with the mapping in TLinearRasterFrame::Init, which sets FBufferKind: ReadFrom picks
// the buffer it copies rows into by this result.
TDataKind BufferKindOf(TDataKind Kind)
{
    return Kind == dkIndexed || Kind == dkRanged || Kind == dkColor32 ? dkInt : Kind;
}

} // namespace

TArcInfoAsciiGridRasterFrame::TArcInfoAsciiGridRasterFrame(const QString& FileName, TDataKind BuffKind)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    ReadFrom(file, BuffKind);
}

TArcInfoAsciiGridRasterFrame::TArcInfoAsciiGridRasterFrame(QIODevice& Stream, TDataKind BuffKind)
{
    ReadFrom(Stream, BuffKind);
}

TArcInfoAsciiGridRasterFrame::TArcInfoAsciiGridRasterFrame(const TMapArea& Bounds, int32_t Width,
                                                           int32_t Height, TDataKind BuffKind)
{
    Init(Bounds, Width, Height, BuffKind);
    // The cell size comes from the width alone: bounds 100 wide with 50 columns give 2.
    FHeader = TArcInfoAsciiGridHeaderFactory::GetObject(Bounds, Width, Height,
                                                        double(Bounds.GetWidth() / Width), -9999);
}

void TArcInfoAsciiGridRasterFrame::ReadFrom(QIODevice& Stream, TDataKind BuffKind)
{
    // The reader parses the header as it is made, so a bad header raises before the frame is
    // touched and the next line to read is the first row.
    const IArcInfoAsciiGridReaderPtr reader = TArcInfoAsciiGridReaderFactory::GetObject(Stream);
    const IArcInfoAsciiGridHeaderPtr h = reader->GetHeader();
    const TDataKind bufferKind = BufferKindOf(BuffKind);
    // The reader delivers rows of 32-bit integers or floats, so byte and double cells are refused
    // here.
    if (bufferKind != dkInt && bufferKind != dkFloat)
        throw EInvalidOperation(QStringLiteral("Unsupported data kind"));
    // The product is taken in 64 bits: 65536 columns by 65536 rows would wrap to 0 in 32 bits and
    // pass the limit.
    if (h->GetNCols() < 0 || h->GetNRows() < 0 || int64_t(h->GetNCols()) * h->GetNRows() > MaxGridCells)
        throw EReadError(
            QStringLiteral("The grid's %1 columns and %2 rows are more cells than a frame may hold "
                           "(at most %3)")
                .arg(h->GetNCols())
                .arg(h->GetNRows())
                .arg(MaxGridCells));
    // Every cell takes at least one byte of the file: a header asking for
    // more cells than that is refused before its cells are made.
    const int64_t cells = int64_t(h->GetNCols()) * h->GetNRows();
    // A sequential device gives -1, which skips the size test below. Otherwise a header of 1000 by
    // 1000 cells with 500000 bytes left raises.
    const int64_t bytesLeft = reader->BytesLeft();
    if (bytesLeft >= 0 && cells > bytesLeft)
        throw EReadError(
            QStringLiteral("The grid's header declares %1 columns and %2 rows (%3 cells), but only "
                           "%4 bytes follow it: the file holds less than one byte per cell")
                .arg(h->GetNCols())
                .arg(h->GetNRows())
                .arg(cells)
                .arg(bytesLeft));
    const double left = h->GetXCorner();
    const double bottom = h->GetYCorner();
    // The header holds the lower-left corner, so top and right are derived. Corner (10, 20), 4
    // columns, 3 rows and cell size 5 give left 10, top 35, right 30, bottom 20.
    const TMapArea bounds(left, bottom + h->GetNRows() * h->GetCellSize(),
                          left + h->GetNCols() * h->GetCellSize(), bottom);
    Init(bounds, h->GetNCols(), h->GetNRows(), BuffKind);
    // A row that is read replaces all its cells, and the reader pads a short line with zeros, so
    // the missing values of such a line end up as 0 and not as the no-data value.
    Fill(h->GetNODATAValue());
    for (int32_t r = 0; r < FHeight; ++r) {
        const size_t first = size_t(r) * size_t(FWidth);
        if (bufferKind == dkInt) {
            const std::vector<int32_t> row = reader->ReadInt();
            // The row has exactly ncols values and Init set FWidth to ncols, so the copy fills
            // this row and does not run into the next.
            std::copy(row.begin(), row.end(), FIntBuff.begin() + ptrdiff_t(first));
        } else {
            const std::vector<float> row = reader->Read();
            std::copy(row.begin(), row.end(), FFloatBuff.begin() + ptrdiff_t(first));
        }
    }
    FHeader = h;
}

void TArcInfoAsciiGridRasterFrame::Save(const QString& FileName)
{
    idl::TSafeFileWriter writer(FileName);
    Save(writer.Device());
    // Reached only when the writes above raised nothing; an exception leaves the writer
    // uncommitted.
    writer.Commit();
}

void TArcInfoAsciiGridRasterFrame::Save(QIODevice& Stream)
{
    if (FBufferKind != dkByte && FBufferKind != dkInt && FBufferKind != dkFloat && FBufferKind != dkDouble)
        throw EInvalidOperation(QStringLiteral("Unsupported buffer kind"));
    // A short write counts as a failure too, so a full disk cannot pass for a complete grid.
    const auto put = [&Stream](const QByteArray& Bytes) {
        if (Stream.write(Bytes) != Bytes.size())
            throw EWriteError(QStringLiteral("Cannot write the grid: %1").arg(Stream.errorString()));
    };
    put(FHeader->ToString().toUtf8());
    QByteArray line;
    for (int32_t r = 0; r < FHeight; ++r) {
        line.clear();
        const size_t first = size_t(r) * size_t(FWidth);
        for (int32_t c = 0; c < FWidth; ++c) {
            if (c > 0)
                line += ' ';
            const size_t i = first + size_t(c);
            switch (FBufferKind) {
            case dkByte:
                line += QByteArray::number(FByteBuff[i]);
                break;
            case dkInt:
                line += QByteArray::number(FIntBuff[i]);
                break;
            case dkFloat:
                line += GridNumberText(FFloatBuff[i]).toLatin1();
                break;
            // The kind test at the top of Save leaves only dkDouble for this branch; a kind added
            // there needs its own case here.
            default:
                line += GridNumberText(FDoubleBuff[i]).toLatin1();
                break;
            }
        }
        line += "\r\n";
        put(line);
    }
}

} // namespace gpn
