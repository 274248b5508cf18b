#pragma once

#include "idFileErrors.h"
#include "idlbIdrisiImageHeader.h"
#include "trmType.h"
#include "trvType.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>

namespace idl {

class TAbstractImage;
class TKey;

// The screen width in pixels that decides how far a large image is
// subsampled when it is opened for display, unless the image has a display
// width of its own. Taken once from the primary screen (1920 when there is
// none); the program may set it.
int32_t ScreenWidth();
void SetScreenWidth(int32_t pixels);
// Reads the width of the primary screen; call on the GUI thread at start-up.
void InitScreenWidthFromPrimaryScreen();

// A kind of image: names a concrete image class and creates images of it.
// The factory hands these out; nullptr stands for "no kind".
class TImageKind
{
public:
    virtual ~TImageKind() = default;
    virtual QString TypeID() const = 0;
    // A new image in memory described by a copy of headerIn.
    virtual std::unique_ptr<TAbstractImage> Create(const QString& inFileName,
                                                   const TImageHeader* headerIn) const = 0;
    // A copy of an image of this kind.
    virtual std::unique_ptr<TAbstractImage> Copy(const TAbstractImage& Source) const = 0;
    // Opens a file, subsampled to the screen when aScaleBuff is true.
    virtual std::unique_ptr<TAbstractImage> Open(const QString& inFileName, bool aScaleBuff) const = 0;
    // Opens a file at a requested resolution.
    virtual std::unique_ptr<TAbstractImage> OpenAtResolution(const QString& inFileName,
                                                             float aRequestedRes) const = 0;
    // Opens a zoom window of a file.
    virtual std::unique_ptr<TAbstractImage> OpenZoomed(const QString& inFileName, float aminx, float amaxx,
                                                       float aminy, float amaxy) const = 0;
};
using TAbstractImageClass = const TImageKind*;

// Declared for holders of images; nothing in the system implements it.
class IAbstractImageHolder
{
public:
    virtual ~IAbstractImageHolder() = default;
    virtual TAbstractImage* GetImage() const = 0;
    virtual void SetImage(std::unique_ptr<TAbstractImage> image) = 0;
    virtual bool HasImage() const = 0;
};

// An Idrisi raster image in memory: a grid of cells described by a header,
// held in a typed cell buffer chosen by each concrete kind.
class TAbstractImage
{
public:
    virtual ~TAbstractImage();
    TAbstractImage& operator=(const TAbstractImage&) = delete;

    // The kind of this image.
    virtual TAbstractImageClass ClassType() const = 0;

    int32_t ScaleImage() const { return FScaleImage; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    bool Zoomed() const { return FIsZoomed; }
    // The header describing the cells held (the zoom header when zoomed or
    // subsampled, otherwise the file's header).
    TImageHeader* getHeader() const;
    TImageHeader* Header() const { return getHeader(); }
    // The header of the whole file.
    TImageHeader* FileHeader() const { return FHeader.get(); }
    QString ImageTypeID() const { return GetImageTypeID(); }

    virtual void LoadBufferValues(int32_t& count, int32_t start) = 0;
    virtual void LoadData() = 0;
    virtual int32_t GetDataTypeSize() const = 0;
    virtual void* GetElement0Ptr() = 0;
    virtual QString GetImageTypeID() const = 0;

    virtual void ReOpen(float aminx, float amaxx, float aminy, float amaxy);
    virtual float ReadCR(int32_t c, int32_t r);
    virtual float ReadXY(float x, float y);
    virtual float BufferRead(int32_t index);
    virtual void BufferWrite(int32_t index, float val);
    virtual float FileRead();
    virtual void FileWrite(float val);
    virtual trm::TRange GetRangeBetween(float minVal, float maxVal, bool silent);
    virtual trm::TRange GetRange();
    virtual void ResetFile();

    bool EndOfFile() const { return BufferPointer >= NumRecs; }
    void WriteCR(int32_t c, int32_t r, float val);
    void XYtoCR(float x, float y, int32_t& c, int32_t& r) const;
    void CRtoXY(int32_t c, int32_t r, float& x, float& y) const;
    void WriteXY(float x, float y, float val);
    void CheckIndexAndRaiseOnError(int32_t index) const;

    QByteArray GetBytes();
    void SetBytes(const QByteArray& bytes);
    // The bytes the cell file holds for the cells in memory.
    virtual QByteArray CellFileBytes() { return GetBytes(); }
    // Writes the cells and the documentation to the image's files now. The
    // error the caller sees says what could not be written, with its cause
    // nested: "Blockwrite of image file failed" for the cells. An image held
    // only in memory, without a file name, or zoomed or subsampled (it holds
    // fewer cells than its file) cannot be saved. A changed image is still
    // saved again when it goes, as before.
    void Save();
    void SaveToStream(QIODevice& Stream);
    void LoadFromStream(QIODevice& Stream);

    void Reclass(TAbstractImage& outImage, const TKey& key);
    // Fills cells from the polygons of a shapefile; dataarr, when given,
    // holds the value of each shape.
    void FillShape(const QString& ShpFile, const trv::TSingleArray* dataarr = nullptr);
    void ExportARCGrid(const QString& outFN, float nullVal);
    void ExportXYZGrid(const QString& outFN, float nullVal);
    void ExportNodeGrid(const QString& inFN, const QString& outFN, float nullVal);

    void SetResolution(float aRequestedRes);
    void Initialise(bool aScaleBuff);
    // The opening steps shared by the kinds' Open functions.
    void OpenScaled(const QString& inFileName, bool aScaleBuff);
    void OpenAtResolution(const QString& inFileName, float aRequestedRes);
    void OpenZoomWindow(const QString& inFileName, float aminx, float amaxx, float aminy, float amaxy);
    // The width in pixels that a large image opened for display (and a zoom
    // window of it) is subsampled to fit: an option of each image. 0, the
    // default, takes the screen's (ScreenWidth).
    int32_t DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(int32_t Pixels) { FDisplayWidth = Pixels; }

    bool FirstWrite = true;
    bool MemOnly = false;
    int32_t NumRecs = 0;
    int32_t BufferPointer = 0;

protected:
    TAbstractImage();
    TAbstractImage(const TAbstractImage& Source);
    TAbstractImage(const QString& inFileName, const TImageHeader* headerIn);

    // Reads the cell file into `cells`, whole or row by row through `row`.
    void ReadFile(int32_t size, void* cells, void* row);
    // Checks that the cell file holds exactly the cells its header promises.
    void CheckCellFile(int32_t size) const;
    // Whether a changed image is written back when it is destroyed.
    bool SavesOnDestroy() const;
    // Writes `bytes` to the cell file; "Blockwrite of image file failed"
    // with the cause nested when it cannot.
    void WriteCellFile(const QByteArray& bytes) const;
    // The saving a destructor does: failures are logged with their cause.
    void SaveCellsOnDestroy();

    bool FNeverSave = false;

private:
    void ReduceZoomHeader();
    void StoreDocumentation();

    int32_t DisplayWidthInUse() const;

    int32_t FScaleImage = 1;
    int32_t FDisplayWidth = 0;
    QString FFileName;
    std::unique_ptr<TImageHeader> FHeader;
    std::unique_ptr<TImageHeader> FZoomHeader;
    bool FIsZoomed = false;
};

// The number of cells of a width x height grid; raises for negative sizes
// and grids too large to address.
int32_t CellCount(int64_t width, int64_t height);

} // namespace idl
