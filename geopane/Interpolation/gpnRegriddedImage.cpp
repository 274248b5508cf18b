#include "gpnRegriddedImage.h"

#include "idlbIdrisiImageHeader.h"

#include <cmath>
#include <limits>

namespace gpn {

double TValueBounds::LeastRoundingTo(float V)
{
    // Half way to the float below rounds to V when V's last bit is even.
    const double half = (double(V) + double(std::nextafter(V, -std::numeric_limits<float>::infinity()))) / 2;
    return float(half) == V ? half : std::nextafter(half, std::numeric_limits<double>::infinity());
}

double TValueBounds::GreatestRoundingTo(float V)
{
    const double half = (double(V) + double(std::nextafter(V, std::numeric_limits<float>::infinity()))) / 2;
    return float(half) == V ? half : std::nextafter(half, -std::numeric_limits<double>::infinity());
}

bool TValueBounds::Holds(double X, double Y) const
{
    const float x = float(X), y = float(Y);
    return (WrapsX || (x >= West && x <= East)) && y >= South && y <= North;
}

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
        const idl::TImageHeader& h = *Image.Header();
        // A regridded image answers over its grid's nodes, a longitude that
        // wraps anywhere on its whole turn from its western edge.
        const double west = regridded && !regridded->Bounds().WrapsX ? regridded->Bounds().LeastX() : h.Minx;
        const double east =
            regridded && !regridded->Bounds().WrapsX ? regridded->Bounds().GreatestX() : h.Maxx;
        if (h.IsLatLon() && (X < west || X > east)) {
            constexpr double turn = 360;
            X = west + std::fmod(std::fmod(X - west, turn) + turn, turn);
        }
        if (regridded && !regridded->Bounds().Holds(X, Y))
            return false;
        if (regridded && regridded->HasSource()) {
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
