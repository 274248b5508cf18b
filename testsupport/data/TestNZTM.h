#pragma once

// Longitude and latitude to New Zealand Transverse Mercator, for fixtures:
// the system's own NZTM conversion (which its tests hold to PROJ's) solved
// backwards, so a fixture's coordinates are those that convert to the
// places it names.

#include <QPointF>

#include <vector>

namespace trvtest {

// The easting (x) and northing (y) whose conversion gives LonLat (x east,
// y north, in degrees; longitudes in any turn) within a millionth of a
// metre. Raises std::runtime_error when it finds none.
QPointF NZTMOf(const QPointF& LonLat);
std::vector<QPointF> NZTMOf(const std::vector<QPointF>& LonLats);

} // namespace trvtest
