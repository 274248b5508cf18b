#include "gpnInterpolateImageCreator.h"

#include "trmSpatialConst.h"
#include "trvDoubleArrayUtils.h"
#include "trvFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gpn {

using trv::EArgumentException;
using trv::EInvalidOperation;
using trv::Format;

namespace {

// The smallest step between neighbouring values of an ascending axis.
float SmallestStep(const TSingleArray& Values)
{
    float step = std::numeric_limits<float>::infinity();
    for (size_t i = 1; i < Values.size(); ++i)
        step = std::min(step, Values[i] - Values[i - 1]);
    return step;
}

} // namespace

void CheckGridArrays(const TSingleArray& Lats, const TSingleArray& Lons, const TSingleArray& Data)
{
    if (Lats.empty())
        throw EArgumentException(QStringLiteral("Lats"));
    if (Lons.empty())
        throw EArgumentException(QStringLiteral("Lons"));
    if (Data.empty())
        throw EArgumentException(QStringLiteral("Data"));
    size_t cells = 0;
    if (Lats.size() > size_t(INT32_MAX) || Lons.size() > size_t(INT32_MAX) ||
        __builtin_mul_overflow(Lats.size(), Lons.size(), &cells) || cells != Data.size())
        throw EInvalidOperation(
            QStringLiteral("Data length should match length of latitude * longitude data"));
}

TSingleArrayArray InterpolateGrid(const TSingleArray& Lats, const TSingleArray& Lons,
                                  const TSingleArray& Data, double MissingValue, bool BestGuessEdges,
                                  TInterpolatedInfo& Info, int64_t MaxCells)
{
    CheckGridArrays(Lats, Lons, Data);
    TSingleArrayArray rows = trv::SingleArray1DTo2D(Data, int32_t(Lons.size()), int32_t(Lats.size()));
    TSingleArray lats = Lats;
    if (lats.back() < lats.front()) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(lats.begin(), lats.end());
    }
    CheckAscendingAxis(lats, "Latitudes");
    CheckAscendingAxis(Lons, "Longitudes");

    const float left = std::floor(Lons.front());
    const float right = std::ceil(Lons.back());
    const float top = std::floor(lats.front());
    const float bottom = std::ceil(lats.back());
    const float width = right - left;
    const float height = bottom - top;
    const float res = std::min(SmallestStep(lats), SmallestStep(Lons)) / 2;

    TGaussianToGridInterpolation interpolation;
    interpolation.SetXVals(Lons);
    interpolation.SetYVals(lats);
    interpolation.SetXWrapsAround(right - left == 360.0f);
    interpolation.SetYWrapsAround(false);
    interpolation.SetMissingValue(float(MissingValue));
    interpolation.SetBestGuessEdges(BestGuessEdges);
    interpolation.SetMaxCells(MaxCells);
    int32_t numRows = 0, numCols = 0;
    TSingleArrayArray grid = interpolation.Interpolate(width, height, left, top, res, rows, numRows, numCols);
    Info = {left, top, right, bottom, res, numRows, numCols};
    return grid;
}

std::unique_ptr<idl::TRealImage> CreateImageFromGrid(float Left, float Top, float Right, float Bottom,
                                                     float Res, int32_t NumCols, int32_t NumRows,
                                                     const TSingleArrayArray& Grid)
{
    if (NumCols < 0 || NumRows < 0 || int64_t(NumCols) * NumRows > INT32_MAX ||
        Grid.size() != size_t(NumRows))
        throw EArgumentException(Format("A grid of %d rows cannot make an image of %d columns by %d rows",
                                        int(Grid.size()), NumCols, NumRows));
    for (size_t r = 0; r < Grid.size(); ++r)
        if (Grid[r].size() != size_t(NumCols))
            throw EArgumentException(Format("Row %d of the grid has %d values, the image %d columns", int(r),
                                            int(Grid[r].size()), NumCols));
    float minValue = 0, maxValue = 0;
    if (!trv::SingleArrayArrayGetMinMax(Grid, trm::TSpatialConst::FlagLimit, minValue, maxValue))
        throw EInvalidOperation(QStringLiteral("The specified data set does not contain any valid values"));

    idl::TImageHeader header;
    header.RefUnits = QStringLiteral("deg");
    header.SetRefSystem(QStringLiteral("latlon"));
    header.ValueUnits = QStringLiteral("Unspecified");
    header.FlagDef = QStringLiteral("NODATA");
    header.DataType = trm::TReal;
    header.FileType = trm::Binary;
    header.Width = NumCols;
    header.Height = NumRows;
    header.UnitDistance = 1;
    header.ResolutionX = Res;
    header.ResolutionY = Res;
    header.MinValue = minValue;
    header.MaxValue = maxValue;
    header.Minx = Left;
    header.Maxx = Right;
    header.Miny = Top;
    header.Maxy = Bottom;
    header.FlagValue = trm::TSpatialConst::FlagLimit;
    header.Flag = true;

    auto image = std::make_unique<idl::TRealImage>(QString(), &header);
    for (int32_t i = 0; i < NumRows; ++i)
        std::memcpy(image->Buffer.data() + size_t(i) * size_t(NumCols), Grid[size_t(NumRows - 1 - i)].data(),
                    size_t(NumCols) * sizeof(float));
    return image;
}

std::unique_ptr<idl::TRealImage> InterpolateAndCreateImageFromGrid(const TSingleArray& Lats,
                                                                   const TSingleArray& Lons,
                                                                   const TSingleArray& Data,
                                                                   float MissingValue, bool BestGuessEdges,
                                                                   int64_t MaxCells)
{
    TInterpolatedInfo info;
    const TSingleArrayArray grid =
        InterpolateGrid(Lats, Lons, Data, MissingValue, BestGuessEdges, info, MaxCells);
    return CreateImageFromGrid(float(info.Left), float(info.Top), float(info.Right), float(info.Bottom),
                               float(info.Res), info.NumCols, info.NumRows, grid);
}

} // namespace gpn
