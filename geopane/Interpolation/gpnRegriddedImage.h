#pragma once

// The image a forecast grid is regridded to, which keeps the grid it came
// from so that a value at any point is the grid's own: the regrid's blend
// of the nodes around the point, not the value of the cell the point falls
// in.

#include "gpnGaussianToGridInterpolation.h"
#include "idlbIdrisiImages.h"

#include <limits>
#include <memory>

namespace gpn {

// A source grid shared read-only with whoever else holds it (a package's
// cache): latitude i, longitude j at Data[i * Lons->size() + j].
struct TSharedGrid
{
    std::shared_ptr<const TSingleArray> Lats;
    std::shared_ptr<const TSingleArray> Lons;
    std::shared_ptr<const TSingleArray> Data;
};

// Where a regridded image has values: over the nodes of its grid, from the
// westernmost to the easternmost and the southernmost to the northernmost
// (degrees, the nodes as the grid gives them), and all round along
// longitudes that wrap. A coordinate that rounds to an outer node in single
// precision is on it. The image's outer cells reach up to half a cell
// beyond: the map clips them to these bounds.
struct TValueBounds
{
    float West = -std::numeric_limits<float>::infinity();
    float South = -std::numeric_limits<float>::infinity();
    float East = std::numeric_limits<float>::infinity();
    float North = std::numeric_limits<float>::infinity();
    bool WrapsX = false;

    bool Holds(double X, double Y) const { return HoldsX(X) && HoldsY(Y); }
    bool HoldsX(double X) const;
    bool HoldsY(double Y) const;
    // The least and greatest coordinates held along each axis (every X
    // when WrapsX).
    double LeastX() const { return LeastRoundingTo(West); }
    double GreatestX() const { return GreatestRoundingTo(East); }
    double LeastY() const { return LeastRoundingTo(South); }
    double GreatestY() const { return GreatestRoundingTo(North); }
    static double LeastRoundingTo(float V);
    static double GreatestRoundingTo(float V);
};

// An in-memory real image whose cells are centred on the regrid's samples.
// With its source attached, ValueAt reads the source grid.
class TRegriddedImage : public idl::TRealImage
{
public:
    using idl::TRealImage::TRealImage;
    // Cells taken, not written: for the regrid, which writes every one
    // before the image is read (InterpolateAndCreateImageFromGrid).
    TRegriddedImage(const QString& FileName, const idl::TImageHeader* Header, idl::TUnwrittenCells Unwritten)
        : idl::TRealImage(FileName, Header, Unwritten)
    {}

    // Where the image has values (set by the regrid; everywhere on the
    // image until then).
    const TValueBounds& Bounds() const { return FBounds; }
    void SetBounds(const TValueBounds& Value) { FBounds = Value; }

    // Keeps Grid and the regrid set up for it (its axes south to north);
    // Rows are Grid's rows in that order, read where they lie.
    void SetSource(TSharedGrid Grid, TGaussianToGridInterpolation Interpolation,
                   std::vector<const float*> Rows);
    void ClearSource();
    bool HasSource() const { return bool(FGrid.Data); }

    // The regrid's value at longitude X, latitude Y of the image.
    float SourceValueAt(double X, double Y) const;

    // Longitude X a whole number of turns on, where it falls on the image:
    // on its bounds (anywhere on the turn from its western edge when its
    // longitudes wrap); X itself when it lies on them or on no turn of
    // them.
    double OnImageX(double X) const;
    // The cell that a point of the map is coloured from: the column under
    // longitude X (OnImageX) and the row under latitude Y, found in
    // proportion to the image's edges, as the map stretches the cells over
    // them. False off the bounds. The map paints each pixel from the cell
    // under its centre, and ImageValueAt reads the same cell.
    bool ColumnAt(double X, int32_t& Column) const;
    bool RowAt(double Y, int32_t& Row) const;

private:
    TValueBounds FBounds;
    TSharedGrid FGrid;
    TGaussianToGridInterpolation FInterpolation;
    std::vector<const float*> FRows;
};

// The value of Image at the point (X, Y) of its own coordinates, which may
// be a flag. A regridded image has a value exactly where the map colours
// it: on its bounds, where the cell the map paints the point from holds a
// value; the value is its source's blend at the point, or where that blend
// lacks a node (within half a cell of an edge of missing data: a coast, a
// hole) the cell's own (the blend at the cell's centre); without its
// source, the cell's. Any other image gives the cell's value. A longitude
// whole turns off a latitude/longitude image is taken where it falls on
// it. False off the image (off its bounds, for a regridded one) and on a
// read that fails. A place is a point, not a pixel: what is shown at a
// place (its pin's values, reports) is read through here.
bool ImageValueAt(idl::TAbstractImage& Image, double X, double Y, float& Value);

// The value of the cell the map paints the point (X, Y) from, which may be
// a flag; true and false where ImageValueAt's are. What the pointer reads
// (the footer, a click) is the pixel under it, so it is read through here:
// the blend varies across a cell while the map paints the cell in one
// colour, and near a class edge the blend at the pixel's centre would fall
// in the class of a neighbouring pixel. Painting each pixel from the blend
// instead would cost a blend per pixel on every draw.
bool ImageCellValueAt(idl::TAbstractImage& Image, double X, double Y, float& Value);

} // namespace gpn
