#pragma once

// The six-line header of an ArcInfo ASCII grid: column and row counts, the
// outer lower-left corner, the cell size and the no-data value.

#include "nrkMappingTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class QTextStream;

namespace gpn {

class IArcInfoAsciiGridHeader;
using IArcInfoAsciiGridHeaderPtr = std::shared_ptr<IArcInfoAsciiGridHeader>;

class IArcInfoAsciiGridHeader
{
public:
    virtual ~IArcInfoAsciiGridHeader() = default;
    virtual int32_t GetNCols() const = 0;
    virtual int32_t GetNRows() const = 0;
    virtual double GetXCorner() const = 0;
    virtual double GetYCorner() const = 0;
    virtual double GetCellSize() const = 0;
    virtual double GetNODATAValue() const = 0;
    // The "asc" form.
    virtual QString ToString() const = 0;
    // "asc", "json" or "txt" (case matters); other text raises Exception
    // "Unsupported format".
    virtual QString ToString(const QString& Fmt) const = 0;
    // Writes the "asc" form.
    virtual void Save(QTextStream& Writer) const = 0;
    // False for none; the counts equal and the other values the same within
    // the platform's tolerance.
    virtual bool Equals(const IArcInfoAsciiGridHeaderPtr& Header) const = 0;
};

class TArcInfoAsciiGridHeader : public IArcInfoAsciiGridHeader
{
public:
    TArcInfoAsciiGridHeader(int32_t NCols, int32_t NRows, double XCorner, double YCorner, double CellSize,
                            double NODATAValue);

    int32_t GetNCols() const override { return FNCols; }
    int32_t GetNRows() const override { return FNRows; }
    double GetXCorner() const override { return FXCorner; }
    double GetYCorner() const override { return FYCorner; }
    double GetCellSize() const override { return FCellSize; }
    double GetNODATAValue() const override { return FNODATAValue; }
    QString ToString() const override;
    QString ToString(const QString& Fmt) const override;
    void Save(QTextStream& Writer) const override;
    bool Equals(const IArcInfoAsciiGridHeaderPtr& Header) const override;

private:
    int32_t FNCols;
    int32_t FNRows;
    double FXCorner;
    double FYCorner;
    double FCellSize;
    double FNODATAValue;
};

class TArcInfoAsciiGridHeaderFactory
{
public:
    TArcInfoAsciiGridHeaderFactory() = delete;

    // Parses exactly six lines, keys in the fixed order "ncols", "nrows",
    // "xllcorner", "yllcorner", "cellsize", "NODATA_value" (any case).
    // Failures raise EArgumentException: "Invalid number of Header lines",
    // "Line does not start with expected line ID", No value found for "key",
    // Value for "key" is invalid.
    static IArcInfoAsciiGridHeaderPtr GetObject(const QStringList& HeaderLines);
    // The next six lines of the reader.
    static IArcInfoAsciiGridHeaderPtr GetObject(QTextStream& Reader);
    // Reads the header from the stream's position (UTF-8).
    static IArcInfoAsciiGridHeaderPtr GetObject(QIODevice& Stream);
    // Reads the header from the start of the file (EFOpenError when it cannot
    // be opened).
    static IArcInfoAsciiGridHeaderPtr GetObject(const QString& FileName);
    // A header with the lower-left corner (Bounds.Left, Bounds.Bottom).
    static IArcInfoAsciiGridHeaderPtr GetObject(const TMapArea& Bounds, int32_t NCols, int32_t NRows,
                                                double CellSize, double NoDataValue);
};

// Numbers of ArcInfo grids are written with "." and as many significant
// digits as the value needs to read back unchanged (from 15 for a 64-bit
// value, 7 for a 32-bit one); they are read with "." first, then with the
// user's separator (TryStrToFloatPointFirst).
QString GridNumberText(double Value);
QString GridNumberText(float Value);

} // namespace gpn
