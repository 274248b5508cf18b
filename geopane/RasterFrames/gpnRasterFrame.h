#pragma once

// A raster frame: a rectangular grid of typed cells placed on map
// coordinates, with conversions between map positions and fractional rows
// and columns. This unit holds the kinds, the interfaces and the cell
// storage every frame shares.

#include "nrkMappingTypes.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace gpn {

// What a frame's values mean; the first four are also the ways cells are
// stored (unsigned 8-bit, signed 32-bit, 32-bit float, 64-bit float).
enum TDataKind
{
    dkByte,
    dkInt,
    dkFloat,
    dkDouble,
    dkIndexed,
    dkRanged,
    dkColor32,
};

enum TInterpolationOption
{
    ioDefault,
    ioBilinear,
    ioNearestNeighbor,
};

struct TRange
{
    double V0 = 0;
    double V1 = 0;

    bool operator<(const TRange& Other) const { return V0 < Other.V0 || (V0 == Other.V0 && V1 < Other.V1); }
    bool operator==(const TRange& Other) const { return V0 == Other.V0 && V1 == Other.V1; }
};

// Labels offered to callers; the frame itself never reads them.
using TIndexTable = std::map<int32_t, QString>;
using TRangeTable = std::map<TRange, QString>;
using TAttributeTable = QMap<QString, QString>;

using TDoubleDynArray = std::vector<double>;

// A value above -9990 is data; -9990 and below are flags (no data).
inline bool IsFrameDataValue(double Value)
{
    return Value > -9990.0;
}

inline double Lerp(double A, double B, double T)
{
    return A + (B - A) * T;
}

inline double Blerp(double V00, double V01, double V10, double V11, double TX, double TY)
{
    return Lerp(Lerp(V00, V01, TX), Lerp(V10, V11, TX), TY);
}

class IRasterFrame;
class ILinearRasterFrame;
using IRasterFramePtr = std::shared_ptr<IRasterFrame>;
using ILinearRasterFramePtr = std::shared_ptr<ILinearRasterFrame>;

class IRasterFrame
{
public:
    virtual ~IRasterFrame() = default;

    virtual TMapArea GetBounds() const = 0;
    // Replaces the bounds; cells, size and axis orders stay.
    virtual void SetBounds(const TMapArea& Value) = 0;
    virtual double Read(double X, double Y) = 0;
    virtual double Read(double X, double Y, TInterpolationOption IntpOpt) = 0;
    virtual TDoubleDynArray ReadRow(int32_t Row) = 0;
    virtual TDoubleDynArray ReadCol(int32_t Col) = 0;
    virtual double ReadCell(int32_t Row, int32_t Col) = 0;
    virtual void WriteCell(int32_t Row, int32_t Col, double Value) = 0;
    // The Boolean results carry no meaning; callers use the out values.
    virtual bool RowColToXY(double Row, double Col, double& X, double& Y) = 0;
    virtual bool XYToRowCol(double X, double Y, double& Row, double& Col) = 0;
    virtual double XToCol(double X) = 0;
    virtual double YToRow(double Y) = 0;
    virtual double ColToX(double Col) = 0;
    virtual double RowToY(double Row) = 0;
    // Row x Width + Col inside the grid, else -1.
    virtual int32_t GetIndex(int32_t Row, int32_t Col) const = 0;
    // The address of the row's first cell in the buffer of the buffer kind.
    virtual void* ScanLine(int32_t Row) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual TDataKind GetKind() const = 0;
    virtual TDataKind GetBufferKind() const = 0;
    virtual TAttributeTable& GetAttributes() = 0;
    virtual TIndexTable& GetIndexTable() = 0;
    virtual TRangeTable& GetRangeTable() = 0;
    virtual bool GetIsLinear() const = 0;
    virtual ILinearRasterFramePtr Interpolate(double Resolution, TInterpolationOption IntpOpt) = 0;
    // Every cell as a 64-bit float, in storage order.
    virtual TDoubleDynArray GetDataCopy() const = 0;
    virtual IRasterFramePtr Clone() const = 0;
    virtual void Fill(double Value) = 0;
    virtual void Save(const QString& FileName) = 0;
};

class ILinearRasterFrame : public virtual IRasterFrame
{
public:
    virtual double GetResolution() const = 0;
};

// The cell buffers and their checks. Cells are stored row by row: the cell
// of row R and column C is element R x Width + C of the buffer of the buffer
// kind; the other buffers are empty.
class TBaseRasterFrame : public virtual IRasterFrame
{
public:
    TMapArea GetBounds() const override { return FBounds; }
    void SetBounds(const TMapArea& Value) override { FBounds = Value; }
    TDoubleDynArray ReadRow(int32_t Row) override;
    TDoubleDynArray ReadCol(int32_t Col) override;
    double ReadCell(int32_t Row, int32_t Col) override;
    void WriteCell(int32_t Row, int32_t Col, double Value) override;
    int32_t GetIndex(int32_t Row, int32_t Col) const override;
    void* ScanLine(int32_t Row) override;
    int32_t GetWidth() const override { return FWidth; }
    int32_t GetHeight() const override { return FHeight; }
    TDataKind GetKind() const override { return FKind; }
    TDataKind GetBufferKind() const override { return FBufferKind; }
    TAttributeTable& GetAttributes() override { return FAttributes; }
    TIndexTable& GetIndexTable() override { return FIndexTable; }
    TRangeTable& GetRangeTable() override { return FRangeTable; }
    TDoubleDynArray GetDataCopy() const override;
    void Fill(double Value) override;
    // Raises ENotImplemented: only the ArcInfo grid frame saves.
    void Save(const QString& FileName) override;
    // Raises ENotImplemented: no frame kind resamples.
    ILinearRasterFramePtr Interpolate(double Resolution, TInterpolationOption IntpOpt) override;

protected:
    // Empties every buffer and gives the buffer of the buffer kind Width x
    // Height zero cells.
    virtual void CreateBuffer();
    // The index of a cell that exists, else EInvalidOperation.
    size_t CheckedIndex(int32_t Row, int32_t Col) const;
    // Raises "Cannot create buffer. Unsupported BufferKind" for a buffer kind
    // that stores no cells.
    void CheckBufferKind() const;
    // The cells the buffer of the buffer kind holds now.
    size_t HeldCells() const;
    double CellAt(size_t Index) const;
    void StoreAt(size_t Index, double Value);
    // Copies size, kinds, bounds, orders and cells (not the tables).
    void CopyFrom(const TBaseRasterFrame& Source);

    TMapArea FBounds;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TDataKind FKind = dkByte;
    TDataKind FBufferKind = dkByte;
    TAttributeTable FAttributes;
    TIndexTable FIndexTable;
    TRangeTable FRangeTable;
    TOrder FXOrder = doAsc;
    TOrder FYOrder = doAsc;
    std::vector<int32_t> FIntBuff;
    std::vector<double> FDoubleBuff;
    std::vector<float> FFloatBuff;
    std::vector<uint8_t> FByteBuff;
};

} // namespace gpn
