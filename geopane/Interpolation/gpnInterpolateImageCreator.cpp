#include "gpnInterpolateImageCreator.h"

#include "trmSpatialConst.h"
#include "trvFormat.h"
#include "trvMemoryPolicy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Widens [Lo, Hi] to the values above the flag limit among N values; four
// at a time where SSE2 is there (always on x86-64): an image has millions of
// cells and the compiler does not vectorise this loop itself.
void AccumulateRange(const float* Values, size_t N, float& Lo, float& Hi)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float limit = trm::TSpatialConst::FlagLimit;
    float l = Lo, h = Hi;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 vlimit = _mm_set1_ps(limit), vinf = _mm_set1_ps(inf), vminf = _mm_set1_ps(-inf);
    __m128 vlo = vinf, vhi = vminf;
    for (; i + 4 <= N; i += 4) {
        const __m128 v = _mm_loadu_ps(Values + i);
        const __m128 isValue = _mm_cmpgt_ps(v, vlimit); // false for NaN
        vlo = _mm_min_ps(vlo, _mm_or_ps(_mm_and_ps(isValue, v), _mm_andnot_ps(isValue, vinf)));
        vhi = _mm_max_ps(vhi, _mm_or_ps(_mm_and_ps(isValue, v), _mm_andnot_ps(isValue, vminf)));
    }
    float lanes[4];
    _mm_storeu_ps(lanes, vlo);
    for (float v : lanes)
        l = v < l ? v : l;
    _mm_storeu_ps(lanes, vhi);
    for (float v : lanes)
        h = v > h ? v : h;
#endif
    for (; i < N; ++i) {
        const float v = Values[i];
        if (v > limit) {
            l = v < l ? v : l;
            h = v > h ? v : h;
        }
    }
    Lo = l;
    Hi = h;
}

void NoValidValues()
{
    throw EInvalidOperation(QStringLiteral("The specified data set does not contain any valid values"));
}

// The header of an image with the given edges; the value range is set by
// the caller.
idl::TImageHeader GridImageHeader(float Left, float Top, float Right, float Bottom, float ResX, float ResY,
                                  int32_t NumCols, int32_t NumRows)
{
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
    header.ResolutionX = ResX;
    header.ResolutionY = ResY;
    header.Minx = Left;
    header.Maxx = Right;
    header.Miny = Top;
    header.Maxy = Bottom;
    header.FlagValue = trm::TSpatialConst::FlagLimit;
    header.Flag = true;
    return header;
}

// The interpolation set up for a grid's south-to-north rows, with the
// layout InterpolatedGridSize gives it.
struct TPreparedGrid
{
    TGaussianToGridInterpolation Interpolation;
    TInterpolatedInfo Info;
};

// Latitudes from south to north; whether they were given north to south.
bool SouthToNorth(const TSingleArray& Lats, TSingleArray& Out)
{
    Out = Lats;
    const bool northToSouth = !Out.empty() && Out.back() < Out.front();
    if (northToSouth)
        std::reverse(Out.begin(), Out.end());
    return northToSouth;
}

// Points Rows at the rows of Data, south to north: they are read in place.
TPreparedGrid PrepareGrid(const TSingleArray& Lats, const TSingleArray& Lons, const TSingleArray& Data,
                          double MissingValue, bool BestGuessEdges, int64_t MaxCells,
                          std::vector<const float*>& Rows)
{
    CheckGridArrays(Lats, Lons, Data);
    // Refuses an oversized output before anything is allocated for it.
    const TInterpolatedInfo info = InterpolatedGridSize(Lats, Lons, MaxCells);
    TPreparedGrid g;
    TSingleArray lats;
    const bool northToSouth = SouthToNorth(Lats, lats);
    g.Info = info;
    g.Interpolation.SetXVals(Lons);
    g.Interpolation.SetYVals(lats);
    g.Interpolation.SetXWrapsAround(info.WrapsX);
    g.Interpolation.SetXWrapPeriod(LongitudeTurn);
    g.Interpolation.SetYWrapsAround(false);
    g.Interpolation.SetMissingValue(float(MissingValue));
    g.Interpolation.SetBestGuessEdges(BestGuessEdges);
    g.Interpolation.SetMaxCells(MaxCells);

    // CheckGridArrays made sure Data holds Lats.size() rows of Lons.size().
    const size_t sourceRows = Lats.size(), rowLength = Lons.size();
    Rows.resize(sourceRows);
    for (size_t i = 0; i < sourceRows; ++i)
        Rows[northToSouth ? sourceRows - 1 - i : i] = Data.data() + i * rowLength;
    return g;
}

} // namespace

double TurnRounding(const TSingleArray& Lons)
{
    // Longitudes written by adding a step in single precision drift from
    // where they belong by up to half a float's rounding at a turn with
    // each step (0.1 from 0, the seam given twice, ends at 360.0128); never
    // more than a quarter of a step, which stays far from a step missing or
    // one too many.
    const double step = SmallestStep(Lons);
    const double accumulated =
        LongitudeTurn / step * LongitudeTurn * std::numeric_limits<float>::epsilon() / 2;
    return std::min(step / 4, accumulated);
}

bool LongitudesWrap(const TSingleArray& Lons)
{
    if (Lons.size() < 2)
        return false;
    const double rounding = TurnRounding(Lons);
    double largestStep = 0;
    for (size_t i = 1; i < Lons.size(); ++i)
        largestStep = std::max(largestStep, double(Lons[i]) - double(Lons[i - 1]));
    // From the last node east to the first one a turn on.
    const double seam = double(Lons.front()) + LongitudeTurn - double(Lons.back());
    return seam >= -rounding && seam <= largestStep + rounding;
}

namespace {

// The samples Step apart from First up to the one whose cell (half a step
// either side) holds Last, as a double so that a huge count is refused
// before it becomes an integer. Last is kept a thousandth of a cell inside
// the last cell's far edge, so that the image's edges, held in single
// precision, never leave it outside.
double CoveringCount(double First, double Last, double Step)
{
    return std::floor((Last - First) / Step + 0.5 + 1e-3) + 1;
}

// The western edge of the world that a turn of longitudes from First is
// drawn on: -180 to 180, or 0 to 360, whichever First lies in.
double TurnWest(float First)
{
    if (First >= -180 && First < 0)
        return -180;
    if (First >= 0 && First < 180)
        return 0;
    return std::floor(First);
}

} // namespace

TInterpolatedInfo InterpolatedGridSize(const TSingleArray& Lats, const TSingleArray& Lons, int64_t MaxCells)
{
    TSingleArray lats;
    SouthToNorth(Lats, lats);
    CheckAscendingAxis(lats, "Latitudes");
    CheckAscendingAxis(Lons, "Longitudes");
    const bool wraps = LongitudesWrap(Lons);
    const double res = std::min(SmallestStep(lats), SmallestStep(Lons)) / 2;
    const double south = std::floor(lats.front());
    const double west = wraps ? TurnWest(Lons.front()) : std::floor(Lons.front());
    // A turn is cut into whole columns as near res wide as may be, which
    // fill it exactly.
    const double cols =
        wraps ? std::max(1.0, std::nearbyint(LongitudeTurn / res)) : CoveringCount(west, Lons.back(), res);
    const double rows = CoveringCount(south, lats.back(), res);
    CheckInterpolatedCells(cols, rows, res, lats.size(), MaxCells);
    TInterpolatedInfo info;
    info.ResX = wraps ? LongitudeTurn / cols : res;
    info.ResY = res;
    info.Left = wraps ? west + info.ResX / 2 : west;
    info.Top = south;
    info.NumCols = int32_t(cols);
    info.NumRows = int32_t(rows);
    info.WrapsX = wraps;
    info.Values = {Lons.front(), lats.front(), Lons.back(), lats.back(), wraps};
    return info;
}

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
    std::vector<const float*> rows;
    const TPreparedGrid g = PrepareGrid(Lats, Lons, Data, MissingValue, BestGuessEdges, MaxCells, rows);
    Info = g.Info;
    return g.Interpolation.Interpolate(g.Info, rows);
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
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const TSingleArray& row : Grid)
        AccumulateRange(row.data(), row.size(), lo, hi);
    if (!(lo <= hi))
        NoValidValues();

    idl::TImageHeader header = GridImageHeader(Left, Top, Right, Bottom, Res, Res, NumCols, NumRows);
    header.MinValue = lo;
    header.MaxValue = hi;
    auto image = std::make_unique<idl::TRealImage>(QString(), &header);
    for (int32_t i = 0; i < NumRows; ++i)
        std::memcpy(image->Buffer.data() + size_t(i) * size_t(NumCols), Grid[size_t(NumRows - 1 - i)].data(),
                    size_t(NumCols) * sizeof(float));
    return image;
}

void ImageBounds(const TSampleLayout& Layout, float& Left, float& Top, float& Right, float& Bottom)
{
    Left = float(Layout.Left - Layout.ResX / 2);
    Right = float(Layout.Left + (Layout.NumCols - 0.5) * Layout.ResX);
    Top = float(Layout.Top - Layout.ResY / 2);
    Bottom = float(Layout.Top + (Layout.NumRows - 0.5) * Layout.ResY);
}

std::unique_ptr<TRegriddedImage> InterpolateAndCreateImageFromGrid(const TSingleArray& Lats,
                                                                   const TSingleArray& Lons,
                                                                   const TSingleArray& Data,
                                                                   float MissingValue, bool BestGuessEdges,
                                                                   int64_t MaxCells)
{
    TRegridBuffers buffers;
    return InterpolateAndCreateImageFromGrid(Lats, Lons, Data, MissingValue, BestGuessEdges, buffers,
                                             MaxCells);
}

namespace {

// The regrid of InterpolateAndCreateImageFromGrid, with the grid as it was
// set up for it in G.
std::unique_ptr<TRegriddedImage> RegridToImage(const TSingleArray& Lats, const TSingleArray& Lons,
                                               const TSingleArray& Data, float MissingValue,
                                               bool BestGuessEdges, TRegridBuffers& Buffers, int64_t MaxCells,
                                               TPreparedGrid& g)
{
    // The same as InterpolateGrid followed by CreateImageFromGrid, with the
    // rows written straight into the image (northernmost at the top).
    g = PrepareGrid(Lats, Lons, Data, MissingValue, BestGuessEdges, MaxCells, Buffers.Rows);
    const int32_t numRows = g.Info.NumRows, numCols = g.Info.NumCols;
    float left = 0, top = 0, right = 0, bottom = 0;
    ImageBounds(g.Info, left, top, right, bottom);
    idl::TImageHeader header =
        GridImageHeader(left, top, right, bottom, float(g.Info.ResX), float(g.Info.ResY), numCols, numRows);
    // An earlier image of the same size is written over, a new one is not
    // written first: every cell is written below.
    std::unique_ptr<TRegriddedImage> image = std::move(Buffers.Image);
    const bool fresh = !(image && image->Header()->Width == numCols && image->Header()->Height == numRows &&
                         image->Buffer.size() == size_t(numCols) * size_t(numRows));
    if (!fresh) {
        header.Copy(*image->Header());
        image->ClearSource();
    } else {
        image = std::make_unique<TRegriddedImage>(QString(), &header, idl::TUnwrittenCells{});
    }
    float* cells = image->Buffer.data();
    // The rows are written from the last one in memory (the southernmost)
    // up: a fresh image's other pages are filled in meanwhile.
    std::optional<trv::TPagesFilledAhead> filledAhead;
    if (fresh)
        filledAhead.emplace(cells, image->Buffer.size() * sizeof(float));
    const auto rowCells = [&](int32_t Row) { return cells + size_t(numRows - 1 - Row) * size_t(numCols); };
    // The value range is taken row by row while the row just written is
    // still in the cache.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    g.Interpolation.InterpolateInto(
        g.Info, Buffers.Rows,
        [&](int32_t Row) {
            if (Row > 0)
                AccumulateRange(rowCells(Row - 1), size_t(numCols), lo, hi);
            return rowCells(Row);
        },
        Buffers.Interpolation);
    if (numRows > 0)
        AccumulateRange(rowCells(numRows - 1), size_t(numCols), lo, hi);
    if (!(lo <= hi)) {
        Buffers.Image = std::move(image);
        NoValidValues();
    }
    image->Header()->MinValue = lo;
    image->Header()->MaxValue = hi;
    image->SetBounds(g.Info.Values);
    return image;
}

} // namespace

std::unique_ptr<TRegriddedImage> InterpolateAndCreateImageFromGrid(const TSingleArray& Lats,
                                                                   const TSingleArray& Lons,
                                                                   const TSingleArray& Data,
                                                                   float MissingValue, bool BestGuessEdges,
                                                                   TRegridBuffers& Buffers, int64_t MaxCells)
{
    TPreparedGrid g;
    return RegridToImage(Lats, Lons, Data, MissingValue, BestGuessEdges, Buffers, MaxCells, g);
}

std::unique_ptr<TRegriddedImage> InterpolateAndCreateImageFromGrid(const TSharedGrid& Grid,
                                                                   float MissingValue, bool BestGuessEdges,
                                                                   TRegridBuffers& Buffers, int64_t MaxCells)
{
    if (!Grid.Lats || !Grid.Lons || !Grid.Data)
        throw EArgumentException(QStringLiteral("Grid"));
    TPreparedGrid g;
    std::unique_ptr<TRegriddedImage> image =
        RegridToImage(*Grid.Lats, *Grid.Lons, *Grid.Data, MissingValue, BestGuessEdges, Buffers, MaxCells, g);
    // The rows point into Grid.Data, which the image now holds.
    image->SetSource(Grid, std::move(g.Interpolation), Buffers.Rows);
    return image;
}

} // namespace gpn
