#pragma once

// The image a forecast grid is regridded to, which keeps the grid it came
// from so that a value at any point is the grid's own: the regrid's blend
// of the nodes around the point, not the value of the cell the point falls
// in.

#include "gpnGaussianToGridInterpolation.h"
#include "idlbIdrisiImages.h"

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

    // Keeps Grid and the regrid set up for it (its axes south to north);
    // Rows are Grid's rows in that order, read where they lie.
    void SetSource(TSharedGrid Grid, TGaussianToGridInterpolation Interpolation,
                   std::vector<const float*> Rows);
    void ClearSource();
    bool HasSource() const { return bool(FGrid.Data); }

    // The regrid's value at longitude X, latitude Y of the image.
    float SourceValueAt(double X, double Y) const;

private:
    TSharedGrid FGrid;
    TGaussianToGridInterpolation FInterpolation;
    std::vector<const float*> FRows;
};

// The value of Image at the point (X, Y) of its own coordinates, which may
// be a flag: a regridded image with its source gives the source's blend
// there (anywhere over the whole degrees the regrid spans), any other the
// cell's value. A longitude whole turns off a latitude/longitude image is
// taken where it falls on it. False off the image and on a read that fails.
bool ImageValueAt(idl::TAbstractImage& Image, double X, double Y, float& Value);

} // namespace gpn
