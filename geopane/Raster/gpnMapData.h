#pragma once

// Cell values and the valid-cell mask of a raster, as the renderer reads
// them. x is the column and y the row, both from 0; row 0 is the image's
// first row.

#include "trvType.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace idl {
class TAbstractImage;
}

namespace gpn {

// The valid-cell mask: 1 for a cell with a value, 0 for a flag cell.
class ICookieData
{
public:
    virtual ~ICookieData() = default;
    virtual uint8_t GetCookieCell(int32_t x, int32_t y) const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Row y into Row (GetWidth() bytes); per cell unless a kind does better.
    virtual void ReadCookieRow(int32_t y, uint8_t* Row) const;
    // Whether rows may be read from several threads at once (cells held in
    // memory and only read); a kind that reads a file says no.
    virtual bool ReadsRowsOnAnyThread() const { return false; }
};

class IMapData
{
public:
    virtual ~IMapData() = default;
    virtual float GetMapCell(int32_t x, int32_t y) const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Row y into Row (GetWidth() values); per cell unless a kind does better.
    virtual void ReadMapRow(int32_t y, float* Row) const;
    // As ICookieData's.
    virtual bool ReadsRowsOnAnyThread() const { return false; }
};

using ICookieDataPtr = std::shared_ptr<const ICookieData>;
using IMapDataPtr = std::shared_ptr<const IMapData>;

// Both views over one Idrisi image. Cached, every cell is read once when made
// and the image is not referred to again; otherwise every access reads the
// image, which must outlive this object (rows of an in-memory float image
// straight from its cells).
class TIdrisiImageMapData : public ICookieData, public IMapData
{
public:
    // A null image raises EArgumentException "Image is null".
    TIdrisiImageMapData(idl::TAbstractImage* Image, bool CacheData);

    uint8_t GetCookieCell(int32_t x, int32_t y) const override;
    float GetMapCell(int32_t x, int32_t y) const override;
    int32_t GetWidth() const override { return FWidth; }
    int32_t GetHeight() const override { return FHeight; }
    void ReadCookieRow(int32_t y, uint8_t* Row) const override;
    void ReadMapRow(int32_t y, float* Row) const override;
    // Cached cells, or an in-memory float image read in place; not an image
    // read cell by cell.
    bool ReadsRowsOnAnyThread() const override;
    bool IsCached() const { return FIsCached; }

private:
    bool FIsCached = false;
    // Row-major, FWidth cells per row.
    std::vector<uint8_t> FCachedCookieData;
    std::vector<float> FCachedMapData;
    idl::TAbstractImage* FImage = nullptr;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};

} // namespace gpn
