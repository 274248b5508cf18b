#pragma once

// Shape type codes of the shapefile format and its plain point.

#include <cstdint>

namespace trv {

enum TShapeTypeEnum : uint8_t
{
    stNullShape = 0,
    stPoint = 1,
    stPolyLine = 3,
    stPolygon = 5,
    stMultiPoint = 8,
    stPointZ = 11,
    stPolyLineZ = 13,
    stPolygonZ = 15,
    stMultiPointZ = 18,
    stPointM = 21,
    stPolyLineM = 23,
    stPolygonM = 25,
    stMultiPointM = 28,
    stMultiPatch = 31
};

struct TShpPoint
{
    double X = 0;
    double Y = 0;
};
using PShpPoint = TShpPoint*;

} // namespace trv
