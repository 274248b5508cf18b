#pragma once

// Images of grids that are already regular in latitude and longitude.

#include "idlbIdrisiImages.h"
#include "trvType.h"

#include <memory>

namespace gpn {

// An image of a regular grid (latitudes from south to north); the first and
// last coordinates are taken as the outer edges of the grid.
std::unique_ptr<idl::TRealImage> CreateFromLinearGrid(const trv::TSingleArray& Lats,
                                                      const trv::TSingleArray& Lons,
                                                      const trv::TSingleArray& Data);

} // namespace gpn
