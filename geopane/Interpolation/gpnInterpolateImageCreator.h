#pragma once

// Forecast grids on irregular latitudes and longitudes regridded to regular
// latitude/longitude raster images.

#include "gpnGaussianToGridInterpolation.h"
#include "idlbIdrisiImages.h"

#include <memory>

namespace gpn {

// Top is the southern edge and Bottom the northern one (degrees).
struct TInterpolatedInfo
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    double Res = 0;
    int32_t NumRows = 0;
    int32_t NumCols = 0;
};

// Checks the arrays of a grid whose value at latitude i, longitude j is
// Data[i * Lons.size() + j] ("Lats", "Lons", "Data", or the length message).
void CheckGridArrays(const TSingleArray& Lats, const TSingleArray& Lons, const TSingleArray& Data);

// The regular grid, rows from south to north, and its description. The
// inputs are left as they are. MaxCells caps the output grid.
TSingleArrayArray InterpolateGrid(const TSingleArray& Lats, const TSingleArray& Lons,
                                  const TSingleArray& Data, double MissingValue, bool BestGuessEdges,
                                  TInterpolatedInfo& Info, int64_t MaxCells = DefaultMaxInterpolatedCells);

// An in-memory real image of a south-to-north grid of NumRows rows of
// NumCols values; the northernmost row becomes the top row.
std::unique_ptr<idl::TRealImage> CreateImageFromGrid(float Left, float Top, float Right, float Bottom,
                                                     float Res, int32_t NumCols, int32_t NumRows,
                                                     const TSingleArrayArray& Grid);

// InterpolateGrid followed by CreateImageFromGrid.
std::unique_ptr<idl::TRealImage>
InterpolateAndCreateImageFromGrid(const TSingleArray& Lats, const TSingleArray& Lons,
                                  const TSingleArray& Data, float MissingValue, bool BestGuessEdges,
                                  int64_t MaxCells = DefaultMaxInterpolatedCells);

} // namespace gpn
