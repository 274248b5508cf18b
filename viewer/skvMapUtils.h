#pragma once

// The value and colour of a raster layer's cell at a map point.

#include "nrkMappingTypes.h"
#include "trvColor.h"

namespace gpn {
class TIdrisiMapLayer;
}

namespace skv {

// True with the cell's value and its colour by the layer's calculator when
// the layer has an image and a calculator, the point lies on the image and
// the cell holds a value (no flag, no missing data). Any failure is false.
bool MapValueAt(const gpn::TIdrisiMapLayer* Layer, const gpn::TMapPoint& Pt, double& Value,
                trv::TColor32& Color);

} // namespace skv
