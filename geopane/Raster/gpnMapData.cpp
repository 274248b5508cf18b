/*
 * Answers for a raster's values and its valid-cell mask, by the cell or by the row. A cached
 * object fills two row-major arrays in its constructor and serves all later reads from them. An
 * uncached one keeps the image pointer and goes back to it on each read: a row is taken straight
 * from memory where the image's float cells lie there in full, and otherwise comes from the base
 * class's loop over single cells.
 */
#include "gpnMapData.h"

#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "idlbIdrisiImages.h"
#include "trmSpatialConst.h"
#include "trvSysUtils.h"

#include <cstring>

namespace gpn {

namespace {

// Row y of an image whose float cells are all in memory, in rows of Width;
// null for any other image.
const float* RealImageRow(idl::TAbstractImage* Image, int32_t Width, int32_t Height, int32_t y)
{
    // The cast below relies on this test of the image's kind.
    if (Image->ClassType() != idl::TRealImage::Kind())
        return nullptr;
    const auto& cells = static_cast<idl::TRealImage*>(Image)->Buffer;
    // A buffer that doesn't hold the whole grid also gives null, so callers fall back to reading
    // by the cell.
    if (cells.size() != size_t(Width) * size_t(Height) || y < 0 || y >= Height)
        return nullptr;
    return cells.data() + size_t(y) * size_t(Width);
}

} // namespace

void ICookieData::ReadCookieRow(int32_t y, uint8_t* Row) const
{
    const int32_t w = GetWidth();
    for (int32_t x = 0; x < w; ++x)
        Row[x] = GetCookieCell(x, y);
}

void IMapData::ReadMapRow(int32_t y, float* Row) const
{
    const int32_t w = GetWidth();
    for (int32_t x = 0; x < w; ++x)
        Row[x] = GetMapCell(x, y);
}

TIdrisiImageMapData::TIdrisiImageMapData(idl::TAbstractImage* Image, bool CacheData)
{
    if (!Image)
        throw trv::EArgumentException(QStringLiteral("Image is null"));
    FWidth = std::max<int32_t>(0, Image->Header()->Width);
    FHeight = std::max<int32_t>(0, Image->Header()->Height);
    FIsCached = CacheData;
    if (!CacheData) {
        FImage = Image;
        return;
    }
    // Widened before multiplying: 50,000 x 50,000 cells is past the range of int32_t.
    const size_t count = size_t(FWidth) * size_t(FHeight);
    FCachedMapData.resize(count);
    FCachedCookieData.resize(count);
    size_t i = 0;
    for (int32_t row = 0; row < FHeight; ++row)
        for (int32_t col = 0; col < FWidth; ++col, ++i) {
            // ReadCR counts columns and rows from 1, so cell (0, 0) here is ReadCR(1, 1).
            const float value = Image->ReadCR(col + 1, row + 1);
            FCachedMapData[i] = value;
            FCachedCookieData[i] = trm::TSpatialConst::IsValue(value) ? 1 : 0;
        }
}

uint8_t TIdrisiImageMapData::GetCookieCell(int32_t x, int32_t y) const
{
    if (FIsCached)
        return FCachedCookieData[size_t(y) * size_t(FWidth) + size_t(x)];
    return trm::TSpatialConst::IsValue(FImage->ReadCR(x + 1, y + 1)) ? 1 : 0;
}

float TIdrisiImageMapData::GetMapCell(int32_t x, int32_t y) const
{
    if (FIsCached)
        return FCachedMapData[size_t(y) * size_t(FWidth) + size_t(x)];
    return FImage->ReadCR(x + 1, y + 1);
}

bool TIdrisiImageMapData::ReadsRowsOnAnyThread() const
{
    // Row 0 speaks for every row, since only the image's kind and buffer size decide the outcome.
    // An image without rows has none to probe and nothing to read.
    return FIsCached || FHeight == 0 || RealImageRow(FImage, FWidth, FHeight, 0) != nullptr;
}

void TIdrisiImageMapData::ReadCookieRow(int32_t y, uint8_t* Row) const
{
    if (!FIsCached) {
        if (const float* cells = RealImageRow(FImage, FWidth, FHeight, y)) {
            for (int32_t x = 0; x < FWidth; ++x)
                Row[x] = trm::TSpatialConst::IsValue(cells[x]) ? 1 : 0;
            return;
        }
        return ICookieData::ReadCookieRow(y, Row);
    }
    // y is not checked here; the caller keeps it within 0 to FHeight - 1.
    std::memcpy(Row, FCachedCookieData.data() + size_t(y) * size_t(FWidth), size_t(FWidth));
}

void TIdrisiImageMapData::ReadMapRow(int32_t y, float* Row) const
{
    if (!FIsCached) {
        if (const float* cells = RealImageRow(FImage, FWidth, FHeight, y)) {
            std::memcpy(Row, cells, size_t(FWidth) * sizeof(float));
            return;
        }
        return IMapData::ReadMapRow(y, Row);
    }
    std::memcpy(Row, FCachedMapData.data() + size_t(y) * size_t(FWidth), size_t(FWidth) * sizeof(float));
}

} // namespace gpn
