#pragma once

// Forecast grids on irregular latitudes and longitudes regridded to regular
// latitude/longitude raster images.

#include "gpnGaussianToGridInterpolation.h"
#include "gpnRegriddedImage.h"
#include "idlbIdrisiImages.h"

#include <memory>

namespace gpn {

// The layout of a grid's regrid, decided once from its coordinates and
// taken as it is by the regrid, the image's edges and cells, and the value
// at a point: nothing counts again. Res is half the smallest step of
// either axis. Along the latitudes, and along longitudes that do not wrap,
// the samples run Res apart from the whole degree at or below the first
// node up to the one whose cell holds the last node. Longitudes that make
// a whole turn (LongitudesWrap) are cut into NumCols columns as near Res
// wide as may be (ResX = LongitudeTurn / NumCols), which fill exactly the
// turn from the western edge of the world the image is drawn on (-180 or
// 0, whichever the first node lies in the turn from): the first sample is
// half a column east of it. The image has a cell centred on each sample,
// so a node that falls on a sample is drawn in the cell around it and the
// value of a cell is the value at its centre. Values says where the image
// has values.
struct TInterpolatedInfo : TSampleLayout
{
    bool WrapsX = false;
    TValueBounds Values;
};

// How far a grid's longitudes may stray from where they belong and still
// make a whole turn, or stay within one: what adding the smallest step in
// single precision may accumulate over a turn, but never more than a
// quarter of that step. The package check allows the same.
double TurnRounding(const TSingleArray& Lons);

// Whether ascending longitudes go all round the globe: the nodes and one
// more step (no wider than the widest of the axis) span a whole turn, or the
// first and last nodes are the same meridian (the seam given twice), within
// TurnRounding. A global grid at 1 degree from -180 to 179, from 0 to 359,
// or from -180 to 180 wraps; one from -180 to 178 does not.
bool LongitudesWrap(const TSingleArray& Lons);

// The layout of the regular grid that a grid on Lats and Lons (as
// InterpolateGrid takes them) regrids to, from the coordinates alone (see
// TInterpolatedInfo). Raises what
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

// The image's edges: half a cell beyond the outer samples of Layout.
void ImageBounds(const TSampleLayout& Layout, float& Left, float& Top, float& Right, float& Bottom);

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
