#pragma once

// New Zealand Transverse Mercator (NZGD2000) to latitude and longitude.
// The argument order is that of the conversion routine the shapefile code was
// written against: northing, easting, then the latitude and longitude results.

namespace trv {

// Inverse NZTM projection: metres in, degrees out; NaN for a northing
// beyond either pole, which is no place. The result is always 0; callers do
// not use it. Each thread keeps its own projection object. Raises
// Exception, with the cause, when the projection library cannot be loaded
// or cannot set the conversion up.
int nztm_geod_r2d(double Northing, double Easting, double* Latitude, double* Longitude);

} // namespace trv
