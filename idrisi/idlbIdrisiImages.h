#pragma once

#include "idlbIdrisiImageTypes.h"
#include "trvUnwrittenAllocator.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace idl {

// An image's cells. Made with a value they are written as by a plain vector;
// an image made with TUnwrittenCells leaves them unwritten for its maker.
template <typename Cell> using TCellVector = std::vector<Cell, trv::TUnwrittenAllocator<Cell>>;

// Tag of the protected constructors that take memory for the cells and
// write none of them: only a kind whose maker writes every cell before
// anything reads one offers it (the regrid's image).
struct TUnwrittenCells
{
};

// The cell handling shared by the kinds that hold one array of cells.
template <typename Cell> class TTypedImage : public TAbstractImage
{
public:
    TCellVector<Cell> Buffer;

    int32_t GetDataTypeSize() const override { return int32_t(sizeof(Cell)); }
    void* GetElement0Ptr() override { return Buffer.data(); }
    float BufferRead(int32_t index) override;
    void BufferWrite(int32_t index, float val) override;
    void LoadBufferValues(int32_t& count, int32_t start) override;

    TTypedImage() = default;

protected:
    TTypedImage(const TTypedImage& Source) = default;
    TTypedImage(const QString& inFileName, const TImageHeader* headerIn)
        : TAbstractImage(inFileName, headerIn)
    {}

    std::vector<Cell> RowBuffer;
};

// Images of binary cell files: the buffer is the file's cells.
template <typename Cell> class TBinaryImage : public TTypedImage<Cell>
{
public:
    ~TBinaryImage() override { this->SaveCellsOnDestroy(); }
    void LoadData() override;

    TBinaryImage() = default;

protected:
    TBinaryImage(const TBinaryImage& Source) = default;
    TBinaryImage(const QString& inFileName, const TImageHeader* headerIn, trm::TDataType type, Cell initial);
    TBinaryImage(const QString& inFileName, const TImageHeader* headerIn, trm::TDataType type,
                 TUnwrittenCells);
};

// 32-bit float cells ("REAL").
class TRealImage : public TBinaryImage<float>
{
public:
    TRealImage(const QString& inFileName, const TImageHeader* headerIn);
    TRealImage(const TRealImage& Source) = default;
    TRealImage() = default; // empty; the Open functions fill it
    static std::unique_ptr<TRealImage> Open(const QString& inFileName, bool aScaleBuff);
    static TAbstractImageClass Kind();
    TAbstractImageClass ClassType() const override { return Kind(); }
    QString GetImageTypeID() const override { return "REAL"; }

protected:
    // Cells taken, not written (and their pages not readied): only for a
    // kind whose maker writes every one next (a regrid's image), never for
    // an image anyone may make.
    TRealImage(const QString& inFileName, const TImageHeader* headerIn, TUnwrittenCells);
};

// Unsigned 8-bit cells ("BYTE").
class TByteImage : public TBinaryImage<uint8_t>
{
public:
    TByteImage(const QString& inFileName, const TImageHeader* headerIn);
    TByteImage(const TByteImage& Source) = default;
    TByteImage() = default;
    static std::unique_ptr<TByteImage> Open(const QString& inFileName, bool aScaleBuff);
    static TAbstractImageClass Kind();
    TAbstractImageClass ClassType() const override { return Kind(); }
    QString GetImageTypeID() const override { return "BYTE"; }
};

// Signed 16-bit cells ("INT").
class TIntegerImage : public TBinaryImage<int16_t>
{
public:
    TIntegerImage(const QString& inFileName, const TImageHeader* headerIn);
    TIntegerImage(const TIntegerImage& Source) = default;
    TIntegerImage() = default;
    static std::unique_ptr<TIntegerImage> Open(const QString& inFileName, bool aScaleBuff);
    static TAbstractImageClass Kind();
    TAbstractImageClass ClassType() const override { return Kind(); }
    QString GetImageTypeID() const override { return "INT"; }
};

// Cells kept in a text file, one value per line ("ASCII").
class TAsciiImage : public TTypedImage<float>
{
public:
    TAsciiImage(const QString& inFileName, const TImageHeader* headerIn);
    TAsciiImage(const TAsciiImage& Source) = default;
    ~TAsciiImage() override;
    QByteArray CellFileBytes() override;
    // Text images are always read at full resolution: aScaleBuff is ignored.
    static std::unique_ptr<TAsciiImage> Open(const QString& inFileName, bool aScaleBuff);
    static TAbstractImageClass Kind();
    TAbstractImageClass ClassType() const override { return Kind(); }
    QString GetImageTypeID() const override { return "ASCII"; }
    void LoadData() override {}
    void LoadBufferValues(int32_t&, int32_t) override {}

    TAsciiImage() = default;

protected:
    void ReadValues();
};

// An ArcInfo ASCII grid read as an image ("ARCGRID"); never written back.
class TArcGridImage : public TAsciiImage
{
public:
    TArcGridImage(const TArcGridImage& Source) = default;
    static std::unique_ptr<TArcGridImage> Open(const QString& inFileName, bool aScaleBuff = false);
    static TAbstractImageClass Kind();
    TAbstractImageClass ClassType() const override { return Kind(); }
    QString GetImageTypeID() const override { return "ARCGRID"; }

    TArcGridImage();
    // An image of this kind in memory (as a text image).
    TArcGridImage(const QString& inFileName, const TImageHeader* headerIn);

private:
    void ReadGrid(const QString& inFileName);
};

// Opens an Idrisi image of whatever kind its documentation names.
class TGenericImage
{
public:
    TGenericImage() = delete;
    static std::unique_ptr<TAbstractImage> Open(const QString& inFileName, bool aScaleBuff);
    static std::unique_ptr<TAbstractImage> OpenZoomed(const QString& inFileName, float aminx, float amaxx,
                                                      float aminy, float amaxy);
};

// Maps type names and data types to image kinds, and copies images.
class TImageFactory
{
public:
    TImageFactory() = delete;
    static TAbstractImageClass GetImageClass(trm::TDataType DataType);
    static TAbstractImageClass GetImageClass(const QString& DataType);
    static TAbstractImageClass GetImageClassFromHeader(const QString& FileName);
    static std::unique_ptr<TAbstractImage> Copy(const TAbstractImage& Source);
};

} // namespace idl
