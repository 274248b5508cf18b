#pragma once

// Forecast grids on irregular latitudes and longitudes regridded to regular
// latitude/longitude raster images.

#include "gpnGaussianToGridInterpolation.h"
#include "gpnRegriddedImage.h"
#include "idlbIdrisiImages.h"

#include <memory>

namespace gpn {

// Where the regrid samples: NumCols columns from Left and NumRows rows from
// Top, Res apart, over the whole degrees Left to Right and Top to Bottom.
// Top is the southern end and Bottom the northern one (degrees). The image
// of the grid has a cell centred on each sample, so it lies half a cell
// west and south of these bounds: a node of the source that falls on a
// sample is drawn in the cell around it, and the value of a cell is the
// value at its centre. When the cells up to Right would stop short of the
// easternmost node (it lies within half a cell of Right: on it, for a grid
// whose edges are whole degrees), one more column is sampled, at Right
// (EastSample); so with the rows and Bottom (NorthSample).
// Longitudes that make a whole turn (LongitudesWrap) wrap: the columns then
// fill exactly one turn from Left to Right (Left + 360), their edges on
// Left and Right and the first sample half a cell east of Left, with no
// east sample; Left is -180 or 0 when the first node lies in the turn from
// there, so that the image covers the map's world exactly. Values says where
// the image has values. The regrid, the image's edges and the value at a
// point all follow this one layout.
struct TInterpolatedInfo
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    double Res = 0;
    int32_t NumRows = 0;
    int32_t NumCols = 0;
    bool EastSample = false;
    bool NorthSample = false;
    bool WrapsX = false;
    TValueBounds Values;
};

// Whether ascending longitudes go all round the globe: the nodes and one
// more step (no wider than the widest of the axis) span a whole turn, or the
// first and last nodes are the same meridian (the seam given twice), within
// a float's rounding. A global grid at 1 degree from -180 to 179, from 0 to
// 359, or from -180 to 180 wraps; one from -180 to 178 does not.
bool LongitudesWrap(const TSingleArray& Lons);

// The size and bounds of the regular grid that a grid on Lats and Lons (as
// InterpolateGrid takes them) regrids to, from the coordinates alone: whole
// degrees around them, at half the smallest step of either axis. Raises what
// the regrid would raise for the axes (EInvalidOperation), and EGridTooLarge
// above MaxCells. The regrid sizes itself by it, and the package check asks
// it, so that what opens is what the panels can draw.
TInterpolatedInfo InterpolatedGridSize(const TSingleArray& Lats, const TSingleArray& Lons,
                                       int64_t MaxCells = DefaultMaxInterpolatedCells);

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

// The memory of a regrid that a caller keeps between regrids of grids of one
// size (month after month of a variable), so that each call costs its
// computation rather than fresh memory. One regrid at a time uses it.
struct TRegridBuffers
{
    // The source grid's rows, south to north: where they lie in the
    // caller's data, which is read in place.
    std::vector<const float*> Rows;
    TInterpolationBuffers Interpolation;
    // An image handed back by its user: the next regrid of its size writes
    // into it (and takes it) instead of making a new one.
    std::unique_ptr<TRegriddedImage> Image;
};

// The image's edges: half a cell west and south of the bounds of Info, and
// a cell farther east (north) with its east (north) sample; Left and Right
// themselves when its longitudes wrap.
void ImageBounds(const TInterpolatedInfo& Info, float& Left, float& Top, float& Right, float& Bottom);

// InterpolateGrid followed by CreateImageFromGrid with the image's edges
// (ImageBounds). The image keeps no source: it does not outlive the arrays.
std::unique_ptr<TRegriddedImage>
InterpolateAndCreateImageFromGrid(const TSingleArray& Lats, const TSingleArray& Lons,
                                  const TSingleArray& Data, float MissingValue, bool BestGuessEdges,
                                  int64_t MaxCells = DefaultMaxInterpolatedCells);
// The same, working in Buffers.
std::unique_ptr<TRegriddedImage>
InterpolateAndCreateImageFromGrid(const TSingleArray& Lats, const TSingleArray& Lons,
                                  const TSingleArray& Data, float MissingValue, bool BestGuessEdges,
                                  TRegridBuffers& Buffers, int64_t MaxCells = DefaultMaxInterpolatedCells);
// The same over a shared grid, which the image keeps as its source: its
// values at points are read from the grid.
std::unique_ptr<TRegriddedImage>
InterpolateAndCreateImageFromGrid(const TSharedGrid& Grid, float MissingValue, bool BestGuessEdges,
                                  TRegridBuffers& Buffers, int64_t MaxCells = DefaultMaxInterpolatedCells);

} // namespace gpn
