#include "gpnRegriddedImage.h"

#include "idlbIdrisiImageHeader.h"
#include "trmSpatialConst.h"

#include <algorithm>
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

bool TValueBounds::HoldsX(double X) const
{
    const float x = float(X);
    return WrapsX || (x >= West && x <= East);
}

bool TValueBounds::HoldsY(double Y) const
{
    const float y = float(Y);
    return y >= South && y <= North;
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

double TRegriddedImage::OnImageX(double X) const
{
    const idl::TImageHeader& h = *Header();
    // Over the grid's nodes; where longitudes wrap, the turn from the
    // image's western edge.
    const double west = FBounds.WrapsX ? h.Minx : FBounds.LeastX();
    const double east = FBounds.WrapsX ? h.Maxx : FBounds.GreatestX();
    if (!h.IsLatLon() || (X >= west && X <= east))
        return X;
    return double(OnPeriodFrom(X, west, LongitudeTurn));
}

namespace {

// The cell that a coordinate Fraction of the way from an image's first
// edge to its last falls in, of Count; the last edge belongs to the last.
bool CellIndex(double Fraction, int32_t Count, int32_t& Index)
{
    if (!(Fraction >= 0 && Fraction <= 1) || Count <= 0)
        return false;
    Index = std::min<int32_t>(int32_t(Fraction * Count), Count - 1);
    return true;
}

} // namespace

bool TRegriddedImage::ColumnAt(double X, int32_t& Column) const
{
    const idl::TImageHeader& h = *Header();
    const double x = OnImageX(X);
    return FBounds.HoldsX(x) &&
           CellIndex((x - double(h.Minx)) / (double(h.Maxx) - double(h.Minx)), h.Width, Column);
}

bool TRegriddedImage::RowAt(double Y, int32_t& Row) const
{
    const idl::TImageHeader& h = *Header();
    return FBounds.HoldsY(Y) &&
           CellIndex((double(h.Maxy) - Y) / (double(h.Maxy) - double(h.Miny)), h.Height, Row);
}

namespace {

// The cell of Image the map paints (X, Y) from, and the regridded image
// when Image is one; false off the image.
bool PaintedCellAt(idl::TAbstractImage& Image, double& X, double Y, float& Cell,
                   const TRegriddedImage*& Regridded)
{
    const idl::TImageHeader& h = *Image.Header();
    Regridded = dynamic_cast<const TRegriddedImage*>(&Image);
    if (Regridded) {
        int32_t column = 0, row = 0;
        if (!Regridded->ColumnAt(X, column) || !Regridded->RowAt(Y, row))
            return false;
        const size_t index = size_t(row) * size_t(h.Width) + size_t(column);
        if (index >= Regridded->Buffer.size())
            return false;
        Cell = Regridded->Buffer[index];
        return true;
    }
    if (h.IsLatLon() && (X < h.Minx || X > h.Maxx))
        X = double(OnPeriodFrom(X, h.Minx, LongitudeTurn));
    if (!h.PointWithin(float(X), float(Y)))
        return false;
    Cell = Image.ReadXY(float(X), float(Y));
    return true;
}

} // namespace

bool ImageValueAt(idl::TAbstractImage& Image, double X, double Y, float& Value)
{
    try {
        const TRegriddedImage* regridded = nullptr;
        float cell = 0;
        if (!PaintedCellAt(Image, X, Y, cell, regridded))
            return false;
        Value = cell;
        if (regridded && regridded->HasSource() && trm::TSpatialConst::IsValue(cell)) {
            const float blend = regridded->SourceValueAt(regridded->OnImageX(X), Y);
            if (trm::TSpatialConst::IsValue(blend))
                Value = blend;
        }
        return true;
    } catch (const std::exception&) {
        // A point the image cannot answer for has no value.
        return false;
    }
}

bool ImageCellValueAt(idl::TAbstractImage& Image, double X, double Y, float& Value)
{
    try {
        const TRegriddedImage* regridded = nullptr;
        return PaintedCellAt(Image, X, Y, Value, regridded);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace gpn
