#include "gpnRegriddedImage.h"

#include "idlbIdrisiImageHeader.h"

#include <cmath>

namespace gpn {

void TRegriddedImage::SetSource(TSharedGrid Grid, TGaussianToGridInterpolation Interpolation,
                                std::vector<const float*> Rows)
{
    FGrid = std::move(Grid);
    FInterpolation = std::move(Interpolation);
    FRows = std::move(Rows);
}

void TRegriddedImage::ClearSource()
{
    FGrid = {};
    FRows.clear();
}

float TRegriddedImage::SourceValueAt(double X, double Y) const
{
    return FInterpolation.ValueAt(X, Y, FRows);
}

bool ImageValueAt(idl::TAbstractImage& Image, double X, double Y, float& Value)
{
    try {
        const auto* regridded = dynamic_cast<const TRegriddedImage*>(&Image);
        const bool fromSource = regridded && regridded->HasSource();
        const idl::TImageHeader& h = *Image.Header();
        // The source reaches the whole degrees around it: its samples' bounds
        // lie half a cell east and north of the image's edges.
        const double east = h.Maxx + (fromSource ? h.ResolutionX : 0);
        const double north = h.Maxy + (fromSource ? h.ResolutionY : 0);
        if (h.IsLatLon() && (X < h.Minx || X > east)) {
            constexpr double turn = 360;
            X = h.Minx + std::fmod(std::fmod(X - h.Minx, turn) + turn, turn);
        }
        if (fromSource) {
            if (X < h.Minx || X > east || Y < h.Miny || Y > north)
                return false;
            Value = regridded->SourceValueAt(X, Y);
            return true;
        }
        if (!h.PointWithin(float(X), float(Y)))
            return false;
        Value = Image.ReadXY(float(X), float(Y));
        return true;
    } catch (const std::exception&) {
        // A point the image cannot answer for has no value.
        return false;
    }
}

} // namespace gpn
