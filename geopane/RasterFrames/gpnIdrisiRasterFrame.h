#pragma once

// A linear raster frame over the cells of an Idrisi image.

#include "gpnLinearRasterFrame.h"
#include "idlbIdrisiImageHeader.h"

#include <memory>

namespace idl {
class TAbstractImage;
}

namespace gpn {

class IIdrisiRasterFrame : public virtual ILinearRasterFrame
{
public:
    virtual const idl::TImageHeader& GetHeader() const = 0;
};

class TIdrisiRasterFrame : public TLinearRasterFrame, public virtual IIdrisiRasterFrame
{
public:
    // Copies the image's header and cells (row 0 at the top). Byte images
    // give byte cells, 16-bit integer images integer cells, real, ASCII and
    // ArcInfo grid images 32-bit float cells; another kind raises
    // EInvalidOperation "Unsupported Idrisi Image type". A missing image
    // raises EExArgumentNilException.
    explicit TIdrisiRasterFrame(idl::TAbstractImage* Source);

    const idl::TImageHeader& GetHeader() const override { return *FHeader; }

private:
    std::unique_ptr<idl::TImageHeader> FHeader;
};

} // namespace gpn
