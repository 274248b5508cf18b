#pragma once

// What a map panel asks for its raster: the image of one variable and month.

#include "gpnIdrisiMapLayer.h"
#include "idlbIdrisiImageTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace skv {

class IImageProvider
{
public:
    virtual ~IImageProvider() = default;
    // A new image that the caller owns. MonthIndex is a position in the
    // variable's month list.
    virtual std::unique_ptr<idl::TAbstractImage> GetImage(const QString& VarName, int32_t MonthIndex) = 0;
    // The same image in two steps: what it is made from is read now, and
    // the routine returned makes it on any thread (a map's render pool).
    virtual gpn::TRasterImageMaker GetImageMaker(const QString& VarName, int32_t MonthIndex) = 0;
    virtual bool HasVar(const QString& VarName) = 0;
};

using IImageProviderPtr = std::shared_ptr<IImageProvider>;

} // namespace skv
