#pragma once

// A lat/lon Idrisi real image for raster layer tests: Cols x Rows cells over
// the given bounds, row 0 north, cell i (in reading order) holding
// Offset + Scale * i; the header's range is that of the cells.

#include "gpnSampleData.h"
#include "idlbIdrisiImages.h"

#include <memory>

namespace gpntest {

inline std::unique_ptr<idl::TAbstractImage> RampImage(float West, float East, float South, float North,
                                                      int Cols, int Rows, float Scale = 1, float Offset = 0)
{
    idl::TImageHeader header = LatLonGridHeader(West, East, South, North, Cols, Rows);
    header.MinValue = Offset;
    header.MaxValue = Offset + Scale * (Cols * Rows - 1);
    auto image = std::make_unique<idl::TRealImage>(QString(), &header);
    for (int i = 0; i < Cols * Rows; ++i)
        image->BufferWrite(i, Offset + Scale * float(i));
    return image;
}

} // namespace gpntest
