/*
 * Copies an Idrisi image into a linear raster frame. The image's type text picks the cell kind,
 * its header supplies bounds and size to Init, and the cells are then read one by one. The header
 * is copied too, and no pointer to the source is kept.
 */
#include "gpnIdrisiRasterFrame.h"

#include "idlbIdrisiImageTypes.h"
#include "trvExceptions.h"
#include "trvSysUtils.h"

using namespace trv;

namespace gpn {

namespace {

TDataKind KindOfImage(const idl::TAbstractImage& Image)
{
    const QString id = Image.ImageTypeID();
    if (id == QLatin1String("BYTE"))
        return dkByte;
    if (id == QLatin1String("INT"))
        return dkInt;
    if (id == QLatin1String("REAL") || id == QLatin1String("ASCII") || id == QLatin1String("ARCGRID"))
        return dkFloat;
    throw EInvalidOperation(QStringLiteral("Unsupported Idrisi Image type"));
}

} // namespace

TIdrisiRasterFrame::TIdrisiRasterFrame(idl::TAbstractImage* Source)
{
    if (!Source)
        throw EExArgumentNilException(QStringLiteral("TIdrisiRasterFrame.Create"), QStringLiteral("Source"));
    const TDataKind kind = KindOfImage(*Source);
    FHeader = std::make_unique<idl::TImageHeader>(*Source->Header());
    const idl::TImageHeader& h = *FHeader;
    Init(TMapArea(h.Minx, h.Maxy, h.Maxx, h.Miny), h.Width, h.Height, kind);
    // ReadCR takes the column first and is called with numbers from 1, while StoreAt takes a
    // zero-based index: in a frame 10 wide, row 2, column 3 is index 23, read by ReadCR(4, 3).
    for (int32_t r = 0; r < FHeight; ++r)
        for (int32_t c = 0; c < FWidth; ++c)
            StoreAt(size_t(r) * size_t(FWidth) + size_t(c), Source->ReadCR(c + 1, r + 1));
}

} // namespace gpn
