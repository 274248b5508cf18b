#include "gpnMapData.h"

#include "idlbIdrisiImageHeader.h"
#include "idlbIdrisiImageTypes.h"
#include "trmSpatialConst.h"
#include "trvSysUtils.h"

#include <cstring>

namespace gpn {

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
    const size_t count = size_t(FWidth) * size_t(FHeight);
    FCachedMapData.resize(count);
    FCachedCookieData.resize(count);
    size_t i = 0;
    for (int32_t row = 0; row < FHeight; ++row)
        for (int32_t col = 0; col < FWidth; ++col, ++i) {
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

void TIdrisiImageMapData::ReadCookieRow(int32_t y, uint8_t* Row) const
{
    if (!FIsCached)
        return ICookieData::ReadCookieRow(y, Row);
    std::memcpy(Row, FCachedCookieData.data() + size_t(y) * size_t(FWidth), size_t(FWidth));
}

void TIdrisiImageMapData::ReadMapRow(int32_t y, float* Row) const
{
    if (!FIsCached)
        return IMapData::ReadMapRow(y, Row);
    std::memcpy(Row, FCachedMapData.data() + size_t(y) * size_t(FWidth), size_t(FWidth) * sizeof(float));
}

} // namespace gpn
