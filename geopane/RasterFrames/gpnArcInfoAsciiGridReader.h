#pragma once

// Reads an ArcInfo ASCII grid row by row: the header at once, then one row
// per call.

#include "gpnArcInfoAsciiGridHeader.h"

#include <QTextStream>

#include <memory>
#include <vector>

class QIODevice;

namespace gpn {

class IArcInfoAsciiGridReader
{
public:
    virtual ~IArcInfoAsciiGridReader() = default;
    virtual IArcInfoAsciiGridHeaderPtr GetHeader() const = 0;
    // The next row: exactly ncols values, zero where the line has fewer.
    // Leading spaces are skipped (GDAL starts every row of an integer grid
    // with one), then values are separated by single spaces. An empty value
    // (two spaces in a row) raises EConvertError, as does text that is no
    // number. A line with more than ncols values, or a grid that ends before
    // the row, raises EReadError.
    virtual std::vector<float> Read() = 0;
    virtual std::vector<int32_t> ReadInt() = 0;
    // The bytes of the stream after the text read so far; -1 when the
    // stream cannot tell (a sequential device).
    virtual int64_t BytesLeft() const = 0;
};

using IArcInfoAsciiGridReaderPtr = std::shared_ptr<IArcInfoAsciiGridReader>;

class TArcInfoAsciiGridReader : public IArcInfoAsciiGridReader
{
public:
    TArcInfoAsciiGridReader() = default;
    ~TArcInfoAsciiGridReader() override;

    // Reads from the stream's position: a UTF-8 text reader over it, then the
    // header. A reader that already has a stream raises EInvalidOperation
    // "Reader alrady open".
    void StartRead(QIODevice* Stream, bool OwnsStream = false);

    IArcInfoAsciiGridHeaderPtr GetHeader() const override { return FHeader; }
    std::vector<float> Read() override;
    std::vector<int32_t> ReadInt() override;
    int64_t BytesLeft() const override;

private:
    // The next line's value texts, at most ncols of them.
    QStringList NextRowTexts();

    QIODevice* FStream = nullptr;
    std::unique_ptr<QTextStream> FReader;
    IArcInfoAsciiGridHeaderPtr FHeader;
    bool FOwnsStream = false;
    int32_t FRowsRead = 0;
};

class TArcInfoAsciiGridReaderFactory
{
public:
    TArcInfoAsciiGridReaderFactory() = delete;
    // A reader over the caller's stream from its position; a header that
    // cannot be read passes its failure on.
    static IArcInfoAsciiGridReaderPtr GetObject(QIODevice& Stream);
    // A reader that owns the opened file (EFOpenError when it cannot be
    // opened).
    static IArcInfoAsciiGridReaderPtr GetObject(const QString& FileName);
};

} // namespace gpn
