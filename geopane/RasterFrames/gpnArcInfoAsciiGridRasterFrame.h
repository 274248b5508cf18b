#pragma once

// A linear raster frame read from or saved to an ArcInfo ASCII grid.

#include "gpnArcInfoAsciiGridHeader.h"
#include "gpnLinearRasterFrame.h"

class QIODevice;

namespace gpn {

class IArcInfoAsciiGridRasterFrame : public virtual ILinearRasterFrame
{
public:
    virtual IArcInfoAsciiGridHeaderPtr GetHeader() const = 0;
};

class TArcInfoAsciiGridRasterFrame : public TLinearRasterFrame, public virtual IArcInfoAsciiGridRasterFrame
{
public:
    // Reads the grid: bounds from the corner, counts and cell size (the top
    // row first), cells as the file holds them (no-data cells keep the
    // NODATA_value). BuffKind decides the cells: integer kinds (dkInt and the
    // kinds stored as integers) and dkFloat read; any other raises
    // EInvalidOperation "Unsupported data kind".
    TArcInfoAsciiGridRasterFrame(const QString& FileName, TDataKind BuffKind);
    TArcInfoAsciiGridRasterFrame(QIODevice& Stream, TDataKind BuffKind);
    // An empty frame whose header has the lower-left corner of Bounds, cell
    // size = width of Bounds / Width and NODATA_value -9999.
    TArcInfoAsciiGridRasterFrame(const TMapArea& Bounds, int32_t Width, int32_t Height, TDataKind BuffKind);

    IArcInfoAsciiGridHeaderPtr GetHeader() const override { return FHeader; }

    // The most cells a grid read from a file or stream may have (1 GiB of
    // 32-bit cells): a header from outside never makes the frame ask for
    // more memory than that. A larger grid raises EReadError before any cell
    // is made.
    static constexpr int64_t MaxGridCells = int64_t(1) << 28;

    // Creates or replaces the file; a failed write leaves an old file whole.
    void Save(const QString& FileName) override;
    // The header's "asc" form, then one line per row from the top: cells
    // separated by single spaces, CR LF line breaks, UTF-8 without a mark.
    void Save(QIODevice& Stream);

private:
    void ReadFrom(QIODevice& Stream, TDataKind BuffKind);

    IArcInfoAsciiGridHeaderPtr FHeader;
};

} // namespace gpn
