#include "gpnGaussianToGridInterpolation.h"
#include "gpnInterpolateImageCreator.h"
#include "gpnLinearImageCreator.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace gpn;
using trv::TSingleArray;
using trv::TSingleArrayArray;
using trvtest::MessageOf;

namespace {

// An axis of Count values from First in steps of Step.
TSingleArray Axis(float First, float Step, int Count)
{
    TSingleArray values;
    for (int i = 0; i < Count; ++i)
        values.push_back(First + Step * float(i));
    return values;
}

// A flat grid of Rows x Cols whose every row holds 0, 1, ... Cols - 1.
TSingleArray ColumnNumbers(int Rows, int Cols)
{
    TSingleArray data;
    for (int i = 0; i < Rows; ++i)
        for (int j = 0; j < Cols; ++j)
            data.push_back(float(j));
    return data;
}

// The image's cells, top row first.
TSingleArrayArray ImageRows(idl::TRealImage& image)
{
    const int w = image.Header()->Width, h = image.Header()->Height;
    TSingleArrayArray rows(static_cast<size_t>(h), TSingleArray(static_cast<size_t>(w)));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            rows[size_t(r)][size_t(c)] = image.BufferRead(r * w + c);
    return rows;
}

// Four source cells at half degrees: 1 and 2 along the southern latitude,
// 3 and 4 along the northern one.
TEST(InterpolateImageTest, WorkedExampleOfFourCells)
{
    const TSingleArray lats{-41.5f, -40.5f}, lons{170.5f, 171.5f}, data{1, 2, 3, 4};
    TInterpolatedInfo info;
    const TSingleArrayArray grid = InterpolateGrid(lats, lons, data, -9999, true, info);
    EXPECT_EQ(info.Left, 170);
    EXPECT_EQ(info.Top, -42);
    EXPECT_EQ(info.ResX, 0.5);
    EXPECT_EQ(info.ResY, 0.5);
    EXPECT_EQ(info.NumCols, 4);
    EXPECT_EQ(info.NumRows, 4);
    // Row 0 (latitude -42) lies south of the source: the missing value. Column
    // 0 (longitude 170) lies west of a non-wrapping axis: -9990 inside.
    const TSingleArrayArray expected{
        {-9999, -9999, -9999, -9999},
        {-9990, 1, 1.5f, 2},
        {-9990, 2, 2.5f, 3},
        {-9990, 3, 3.5f, 4},
    };
    EXPECT_EQ(grid, expected);

    // Each cell of the image is centred on its sample: the image lies half
    // a cell west and south of the samples' bounds.
    const auto image = InterpolateAndCreateImageFromGrid(lats, lons, data, -9999, true);
    const idl::TImageHeader& h = *image->Header();
    EXPECT_EQ(h.Width, 4);
    EXPECT_EQ(h.Height, 4);
    EXPECT_EQ(h.Minx, 169.75f);
    EXPECT_EQ(h.Maxx, 171.75f);
    EXPECT_EQ(h.Miny, -42.25f);
    EXPECT_EQ(h.Maxy, -40.25f);
    EXPECT_EQ(h.ResolutionX, 0.5f);
    EXPECT_EQ(h.ResolutionY, 0.5f);
    EXPECT_EQ(h.MinValue, 1);
    EXPECT_EQ(h.MaxValue, 4);
    EXPECT_EQ(h.FlagValue, -9990);
    EXPECT_TRUE(h.Flag);
    EXPECT_TRUE(h.IsLatLon());
    EXPECT_EQ(h.RefUnits, "deg");
    EXPECT_EQ(h.ValueUnits, "Unspecified");
    EXPECT_EQ(h.FlagDef, "NODATA");
    EXPECT_EQ(h.DataType, trm::TReal);
    EXPECT_EQ(h.FileType, trm::Binary);
    EXPECT_EQ(h.UnitDistance, 1);
    EXPECT_TRUE(image->FileName().isEmpty());
    // The northernmost row is the top of the image.
    EXPECT_EQ(ImageRows(*image), (TSingleArrayArray{expected[3], expected[2], expected[1], expected[0]}));
    // The cell around each node, on all sides of it, holds the node's value.
    const struct
    {
        float X, Y, Value;
    } nodes[] = {{170.5f, -41.5f, 1}, {171.5f, -41.5f, 2}, {170.5f, -40.5f, 3}, {171.5f, -40.5f, 4}};
    for (const auto& n : nodes)
        for (const float dx : {-0.2f, 0.0f, 0.2f})
            for (const float dy : {-0.2f, 0.0f, 0.2f})
                EXPECT_EQ(image->ReadXY(n.X + dx, n.Y + dy), n.Value) << n.X + dx << ", " << n.Y + dy;
}

TEST(InterpolateImageTest, GridAcrossTheAntimeridianDoesNotWrap)
{
    const TSingleArray lons = Axis(160.25f, 0.5f, 80); // 160.25 .. 199.75
    const TSingleArray lats = Axis(-50.25f, 0.5f, 4);
    const TSingleArray data = ColumnNumbers(4, 80);
    TInterpolatedInfo info;
    const TSingleArrayArray grid = InterpolateGrid(lats, lons, data, -9999, false, info);
    EXPECT_EQ(info.Left, 160);
    EXPECT_EQ(info.ResX, 0.25);
    EXPECT_FALSE(info.WrapsX);
    EXPECT_EQ(info.NumCols, 160);            // 160 .. 199.75 by 0.25
    EXPECT_EQ(info.NumRows, 10);             // -51 .. -48.75 by 0.25
    const TSingleArray& inside = grid.at(4); // latitude -50
    EXPECT_EQ(inside[0], -9990);             // 160, west of the first longitude
    EXPECT_EQ(inside[1], 0);                 // 160.25
    EXPECT_EQ(inside[2], 0.5f);              // 160.5
    EXPECT_EQ(inside[79], 39);               // 179.75, just west of 180
    EXPECT_EQ(inside[80], 39.5f);            // 180
    EXPECT_EQ(inside[159], 79);              // 199.75
}

TEST(InterpolateImageTest, WholeCircleOfLongitudesWraps)
{
    const TSingleArray lons = Axis(0.5f, 1, 360); // 0.5 .. 359.5
    const TSingleArray lats{10.5f, 11.5f};
    const TSingleArray data = ColumnNumbers(2, 360);
    TInterpolatedInfo info;
    const TSingleArrayArray grid = InterpolateGrid(lats, lons, data, -9999, false, info);
    EXPECT_TRUE(info.WrapsX);
    EXPECT_EQ(info.Left, 0.25);
    EXPECT_EQ(info.ResX, 0.5);
    ASSERT_EQ(info.NumCols, 720);
    ASSERT_EQ(info.NumRows, 4);
    // The cells fill the turn from 0 to 360, the first centred at 0.25.
    const TSingleArray& row = grid.at(1); // latitude 10.5
    EXPECT_EQ(row[0], 89.75f);            // longitude 0.25: 359.5 and 0.5, three quarters across
    EXPECT_EQ(row[1], 0.25f);             // 0.75
    EXPECT_EQ(row[2], 0.75f);             // 1.25
    EXPECT_EQ(row[719], 269.25f);         // 359.75: a quarter across from 359.5 to 0.5
    for (float v : row)
        EXPECT_GT(v, -9990);
}

TEST(InterpolateImageTest, NorthToSouthLatitudesGiveTheSameImage)
{
    const TSingleArray lons = Axis(166.5f, 1, 4);
    const TSingleArray south{-46.5f, -45, -44.5f};
    const TSingleArray north{-44.5f, -45, -46.5f};
    const TSingleArray bySouth{1, 2, 3, 4, 5, 6, -9999, 8, 9, 10, 11, 12};
    const TSingleArray byNorth{9, 10, 11, 12, 5, 6, -9999, 8, 1, 2, 3, 4};
    const TSingleArray northCopy = north, byNorthCopy = byNorth, lonsCopy = lons;
    const auto a = InterpolateAndCreateImageFromGrid(south, lons, bySouth, -9999, true);
    const auto b = InterpolateAndCreateImageFromGrid(north, lons, byNorth, -9999, true);
    EXPECT_EQ(ImageRows(*a), ImageRows(*b));
    EXPECT_EQ(a->Header()->Height, 11);     // -47 .. -44.5 by half the smallest step
    EXPECT_EQ(a->Header()->Miny, -47.125f); // half a cell south of the first row, at -47
    // The inputs are left as they were.
    EXPECT_EQ(north, northCopy);
    EXPECT_EQ(byNorth, byNorthCopy);
    EXPECT_EQ(lons, lonsCopy);
}

TEST(InterpolateImageTest, FlagsBlendByTheBestGuessRule)
{
    struct Row
    {
        float a, b;
        bool bestGuess;
        float expected;
    };
    const Row rows[] = {
        {10, -9999, true, 10},       {10, -9999, false, -9990}, {-9999, 10, true, 10},
        {-9991, -9999, true, -9990}, {10, -9990, true, 10},     {10, -9989.5f, true, 10 + (-9999.5f) * 0.25f},
        {std::nanf(""), 4, true, 4}, {10, 20, false, 12.5f},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BlendValues(r.a, r.b, 0.25, r.bestGuess), r.expected)
            << r.a << " " << r.b << " " << r.bestGuess;

    // Through a grid: the middle column between 10 and a flag.
    const TSingleArray lats{0.5f, 1.5f}, lons{0.5f, 1.5f}, data{10, -9999, 10, -9999};
    TInterpolatedInfo info;
    EXPECT_EQ(InterpolateGrid(lats, lons, data, -9999, true, info)[2][2], 10);
    EXPECT_EQ(InterpolateGrid(lats, lons, data, -9999, false, info)[2][2], -9990);
}

// The two passes cell by cell, as plainly as they can be written: the row
// loops of the interpolation must give exactly these values.
TSingleArrayArray PlainTwoPasses(const TGaussianToGridInterpolation& In, const TSampleLayout& L,
                                 const TSingleArrayArray& Source)
{
    const int32_t NumRows = L.NumRows, NumCols = L.NumCols;
    TSingleArrayArray across(Source.size(), TSingleArray(size_t(NumCols)));
    for (size_t s = 0; s < Source.size(); ++s)
        for (int32_t c = 0; c < NumCols; ++c) {
            const TIntpOffset o = LocateOnAxis(In.XVals(), (long double)L.Left + (long double)c * L.ResX,
                                               In.XWrapsAround(), In.XWrapPeriod());
            across[s][size_t(c)] = o.IsValid
                                       ? BlendValues(Source[s][size_t(o.Index0)], Source[s][size_t(o.Index1)],
                                                     o.P, In.BestGuessEdges())
                                       : In.MissingValue();
        }
    TSingleArrayArray out(static_cast<size_t>(NumRows), TSingleArray(static_cast<size_t>(NumCols)));
    for (int32_t r = 0; r < NumRows; ++r) {
        const TIntpOffset o =
            LocateOnAxis(In.YVals(), (long double)L.Top + (long double)r * L.ResY, In.YWrapsAround());
        for (int32_t c = 0; c < NumCols; ++c)
            out[size_t(r)][size_t(c)] =
                o.IsValid ? BlendValues(across[size_t(o.Index0)][size_t(c)],
                                        across[size_t(o.Index1)][size_t(c)], o.P, In.BestGuessEdges())
                          : In.MissingValue();
    }
    return out;
}

TEST(InterpolateImageTest, RowLoopsGiveTheCellByCellValues)
{
    // Irregular axes, a wrapping and a non-wrapping case, flags and NaN
    // scattered through the values.
    const TSingleArray xs{0.5f, 1.25f, 3, 3.5f, 7, 11.75f, 12, 15.5f, 20, 33.3f, 35.5f};
    const TSingleArray ys{-12.5f, -12, -9.75f, -4, -3.5f, 0.25f, 2, 7.5f};
    TSingleArrayArray source(ys.size(), TSingleArray(xs.size()));
    for (size_t i = 0; i < ys.size(); ++i)
        for (size_t j = 0; j < xs.size(); ++j) {
            const size_t k = i * xs.size() + j;
            source[i][j] = k % 13 == 5   ? -9999.0f
                           : k % 17 == 3 ? std::nanf("")
                           : k % 19 == 7 ? -9991.5f
                                         : float(std::sin(double(k)) * 40 + double(k) * 0.37);
        }
    for (const bool best : {true, false})
        for (const bool wraps : {true, false}) {
            TGaussianToGridInterpolation in;
            in.SetXVals(xs);
            in.SetYVals(ys);
            in.SetXWrapsAround(wraps);
            in.SetXWrapPeriod(wraps ? 40 : 0);
            // Rows beyond both ends of a wrapping Y axis blend its last and
            // first source rows, out of the order the rows are made in.
            in.SetYWrapsAround(wraps);
            in.SetBestGuessEdges(best);
            in.SetMissingValue(-9999);
            // Columns and rows apart by different steps.
            const TSampleLayout layout{0, -13, 0.3f, 0.25, 123, 84};
            const int32_t numRows = layout.NumRows, numCols = layout.NumCols;
            const TSingleArrayArray fast = in.Interpolate(layout, source);
            ASSERT_EQ(fast.size(), size_t(numRows));
            ASSERT_EQ(fast[0].size(), size_t(numCols));
            const TSingleArrayArray plain = PlainTwoPasses(in, layout, source);
            std::vector<const float*> rows;
            for (const TSingleArray& row : source)
                rows.push_back(row.data());
            for (int32_t r = 0; r < numRows; ++r)
                for (int32_t c = 0; c < numCols; ++c) {
                    ASSERT_EQ(fast[size_t(r)][size_t(c)], plain[size_t(r)][size_t(c)])
                        << "row " << r << " column " << c << " best " << best << " wraps " << wraps;
                    // The value at one point is the regrid's value there.
                    const float at = in.ValueAt((long double)0 + (long double)c * 0.3f,
                                                (long double)-13 + (long double)r * 0.25, rows);
                    ASSERT_EQ(at, fast[size_t(r)][size_t(c)])
                        << "row " << r << " column " << c << " best " << best << " wraps " << wraps;
                }
        }
}

TEST(InterpolateImageTest, LocatingOnAnAxis)
{
    const TSingleArray axis{1, 2, 4};
    struct Row
    {
        long double x;
        bool wraps;
        int i0, i1;
        double p;
        bool valid;
        // The wrap's period: with one, linearly across the gap from 4 to 6.
        double period = 0;
    };
    const Row rows[] = {
        {1, false, 0, 1, 0, true},     {2, false, 0, 1, 1, true},         {3, false, 1, 2, 0.5, true},
        {4, false, 1, 2, 1, true},     {0.5L, false, -1, -1, -1, false},  {4.5L, false, -1, -1, -1, false},
        {0.5L, true, 2, 0, 0.5, true}, {9, true, 2, 0, 0.5, true},        {4.5L, true, 2, 0, 0.25, true, 5},
        {5, true, 2, 0, 0.5, true, 5}, {0.5L, true, 2, 0, 0.75, true, 5}, {4.5L, false, -1, -1, -1, false, 5},
    };
    for (const Row& r : rows) {
        const TIntpOffset o = LocateOnAxis(axis, r.x, r.wraps, r.period);
        EXPECT_EQ(o.Index0, r.i0) << double(r.x);
        EXPECT_EQ(o.Index1, r.i1) << double(r.x);
        EXPECT_EQ(o.P, r.p) << double(r.x);
        EXPECT_EQ(o.IsValid, r.valid) << double(r.x);
    }
}

TEST(InterpolateImageTest, UnusableGridsAreRefusedWithTheirReason)
{
    const TSingleArray two{1, 2};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 65536 x 65537 wraps to 65536 in 32 bits.
    const TSingleArray lats65536 = Axis(0, 0.001f, 65536);
    const TSingleArray lons65537 = Axis(0, 0.001f, 65537);
    const TSingleArray data65536(65536, 1.0f);
    struct Row
    {
        const char* what;
        std::function<void()> call;
        QString message;
    };
    const std::vector<Row> rows = {
        {"no lats",
         [&] {
             InterpolateAndCreateImageFromGrid({}, two, {1, 2}, -9999, true);
         },
         "Lats"},
        {"no lons",
         [&] {
             InterpolateAndCreateImageFromGrid(two, {}, {1, 2}, -9999, true);
         },
         "Lons"},
        {"no data", [&] { InterpolateAndCreateImageFromGrid(two, two, {}, -9999, true); }, "Data"},
        {"short data",
         [&] {
             InterpolateAndCreateImageFromGrid(two, two, {1, 2, 3}, -9999, true);
         },
         "Data length should match length of latitude * longitude data"},
        {"32-bit overflow",
         [&] { InterpolateAndCreateImageFromGrid(lats65536, lons65537, data65536, -9999, true); },
         "Data length should match length of latitude * longitude data"},
        {"all flags",
         [&] {
             InterpolateAndCreateImageFromGrid(two, two, {-9999, -9990, nan, -10000}, -9999, true);
         },
         "The specified data set does not contain any valid values"},
        {"NaN longitude",
         [&] {
             InterpolateAndCreateImageFromGrid(two, {1, nan}, {1, 2, 3, 4}, -9999, true);
         },
         "Longitudes value 1 is not a finite number"},
        {"infinite latitude",
         [&] {
             InterpolateAndCreateImageFromGrid({-inf, 2}, two, {1, 2, 3, 4}, -9999, true);
         },
         "Latitudes value 0 is not a finite number"},
        {"repeated latitude",
         [&] {
             InterpolateAndCreateImageFromGrid({1, 2, 2}, two, {1, 2, 3, 4, 5, 6}, -9999, true);
         },
         "Latitudes must be strictly ascending: value 2 (2) follows 2"},
        {"descending longitudes",
         [&] {
             InterpolateAndCreateImageFromGrid(two, {2, 1}, {1, 2, 3, 4}, -9999, true);
         },
         "Longitudes must be strictly ascending: value 1 (1) follows 2"},
        {"one latitude",
         [&] {
             InterpolateAndCreateImageFromGrid({5}, two, {1, 2}, -9999, true);
         },
         "Latitudes need at least two values"},
        {"above the cap",
         [&] {
             InterpolateAndCreateImageFromGrid({-41.5f, -40.5f}, {170.5f, 171.5f}, {1, 2, 3, 4}, -9999, true,
                                               15);
         },
         "An interpolated grid of 4 columns by 4 rows at a resolution of 0.5 is larger than the limit of 15 "
         "cells"},
        {"tiny steps",
         [&] {
             InterpolateAndCreateImageFromGrid({0, 1e-6f}, {0, 180}, {1, 2, 3, 4}, -9999, true);
         },
         "An interpolated grid of 720000002 columns by 3 rows at a resolution of 5e-07 is larger than "
         "the limit of 33554432 cells"},
        {"linear resolutions",
         [&] {
             CreateFromLinearGrid({0, 10}, {0, 20}, {1, 2, 3, 4});
         },
         "X and Y resoloutions do not match"},
        {"linear short data",
         [&] {
             CreateFromLinearGrid({0, 10}, {0, 10}, {1, 2, 3});
         },
         "Data length should match length of latitude * longitude data"},
        {"image rows",
         [&] {
             CreateImageFromGrid(0, 0, 2, 2, 1, 2, 2, {{1, 2}});
         },
         "A grid of 1 rows cannot make an image of 2 columns by 2 rows"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MessageOf(r.call), r.message) << r.what;

    // The cap is checked on the grid of the first pass too: 3 source rows by 4 columns.
    TGaussianToGridInterpolation interpolation;
    interpolation.SetXVals({0, 1});
    interpolation.SetYVals({0, 1, 2});
    interpolation.SetMaxCells(11);
    const TSingleArrayArray source{{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(MessageOf([&] {
                  interpolation.Interpolate({0, 0, 0.5, 0.5, 4, 2}, source);
              }),
              "An interpolated grid of 4 columns by 2 rows at a resolution of 0.5 is larger than the limit "
              "of 11 cells");
    for (const TSampleLayout& unspaced :
         {TSampleLayout{0, 0, nan, 0.5, 4, 2}, TSampleLayout{0, 0, 0.5, nan, 4, 2}})
        EXPECT_EQ(MessageOf([&] { interpolation.Interpolate(unspaced, source); }),
                  "The grid resolution nan is not a positive number");
    interpolation.SetMaxCells(12);
    EXPECT_EQ(interpolation.Interpolate({0, 0, 0.5, 0.5, 4, 2}, source).size(), 2u);
}

// The size a grid regrids to, from its coordinates alone: what a map on a
// screen can use. A global grid at 0.1 degree fits however it is placed (its
// steps read as floats, as packages give them, come out a little under 0.1);
// finer ones are refused with their size.
TEST(InterpolateImageTest, TheRegridsSizeFromTheCoordinates)
{
    // Count values from First in steps of Step, computed in double and held
    // as floats.
    const auto axis = [](double First, double Step, int Count) {
        TSingleArray values;
        for (int i = 0; i < Count; ++i)
            values.push_back(float(First + Step * i));
        return values;
    };
    const struct
    {
        const char* What;
        TSingleArray Lats, Lons;
        int32_t NumCols, NumRows; // 0 for refused
    } cases[] = {
        {"global 0.1, cell centres", axis(-89.95, 0.1, 1800), axis(-179.95, 0.1, 3600), 7201, 3600},
        // A row more at the north pole: the cells up to it would stop short.
        {"global 0.1, from the pole north to south", axis(90, -0.1, 1801), axis(0, 0.1, 3600), 7202, 3602},
        {"global 0.1, both ends of the longitudes", axis(-90, 0.1, 1801), axis(-180, 0.1, 3601), 7201, 3601},
        {"New Zealand at 0.1", axis(-47.95, 0.1, 140), axis(165.05, 0.1, 140), 280, 280},
        {"New Zealand at 0.01", axis(-47.995, 0.01, 1400), axis(165.005, 0.01, 1400), 2802, 2802},
        {"global 0.05", axis(-89.975, 0.05, 3600), axis(-179.975, 0.05, 7200), 0, 0},
        {"global 0.07 (52.9 M cells)", axis(-89.95, 0.07, 2571), axis(-179.95, 0.07, 5143), 0, 0},
        {"one step of 0.003 among steps of 4", {-88, -84, -83.997f, -80}, axis(-180, 4, 91), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.NumCols == 0) {
            try {
                InterpolatedGridSize(c.Lats, c.Lons);
                ADD_FAILURE() << "not refused";
            } catch (const EGridTooLarge& e) {
                EXPECT_GT(e.NumCols() * e.NumRows(), double(DefaultMaxInterpolatedCells));
                EXPECT_EQ(e.MaxCells(), DefaultMaxInterpolatedCells);
                EXPECT_EQ(
                    e.Message(),
                    QString::asprintf("An interpolated grid of %.0f columns by %.0f rows at a resolution "
                                      "of %g is larger than the limit of 33554432 cells",
                                      e.NumCols(), e.NumRows(), e.Res()));
            }
            continue;
        }
        const TInterpolatedInfo info = InterpolatedGridSize(c.Lats, c.Lons);
        EXPECT_EQ(info.NumCols, c.NumCols);
        EXPECT_EQ(info.NumRows, c.NumRows);
    }
    EXPECT_EQ(DefaultMaxInterpolatedCells, 32 * 1024 * 1024);

    // The regrid sizes itself by it, and a caller's limit is its limit.
    const TSingleArray lats{-41.25f, -40.5f, -40.0f}, lons{170.5f, 171.5f};
    const TInterpolatedInfo size = InterpolatedGridSize(lats, lons);
    TInterpolatedInfo info;
    const TSingleArrayArray grid = InterpolateGrid(lats, lons, {1, 2, 3, 4, 5, 6}, -9999, true, info);
    EXPECT_EQ(std::tie(size.Left, size.Top, size.ResX, size.ResY, size.NumRows, size.NumCols, size.WrapsX),
              std::tie(info.Left, info.Top, info.ResX, info.ResY, info.NumRows, info.NumCols, info.WrapsX));
    EXPECT_EQ(grid.size(), size_t(info.NumRows));
    EXPECT_EQ(grid.at(0).size(), size_t(info.NumCols));
    EXPECT_EQ(info.NumCols, 7); // 170 .. 171.5, the easternmost node
    EXPECT_EQ(info.NumRows, 9); // -42 .. -40, the northernmost node
    EXPECT_NO_THROW(InterpolatedGridSize(lats, lons, 63));
    EXPECT_THROW(InterpolatedGridSize(lats, lons, 62), EGridTooLarge);
    EXPECT_EQ(MessageOf([] {
                  InterpolatedGridSize({1, 1}, {1, 2});
              }),
              "Latitudes must be strictly ascending: value 1 (1) follows 1");
}

TEST(LinearImageTest, RegularGridBecomesAnImageWithoutInterpolation)
{
    // Four latitudes by five longitudes, south to north; the resolution is the
    // span over the count on both axes (3.2 / 4 and 4 / 5).
    const TSingleArray lats{-44, -43, -42, -40.8f}, lons{170, 171, 172, 173, 174};
    TSingleArray data;
    for (int i = 0; i < 20; ++i)
        data.push_back(i == 7 ? -9999.0f : float(i));
    const auto image = CreateFromLinearGrid(lats, lons, data);
    const idl::TImageHeader& h = *image->Header();
    EXPECT_EQ(h.Width, 5);
    EXPECT_EQ(h.Height, 4);
    EXPECT_EQ(h.ResolutionX, 0.8f);
    EXPECT_EQ(h.Minx, 170);
    EXPECT_EQ(h.Maxx, 174);
    EXPECT_EQ(h.Miny, -44);
    EXPECT_EQ(h.Maxy, -40.8f);
    EXPECT_EQ(h.MinValue, 0);
    EXPECT_EQ(h.MaxValue, 19);
    const TSingleArrayArray rows = ImageRows(*image);
    EXPECT_EQ(rows[0], (TSingleArray{15, 16, 17, 18, 19}));
    EXPECT_EQ(rows[2], (TSingleArray{5, 6, -9999, 8, 9}));
    EXPECT_EQ(rows[3], (TSingleArray{0, 1, 2, 3, 4}));
}

TEST(InterpolateImageTest, BuffersKeptBetweenRegridsGiveWhatFreshMemoryGives)
{
    // One set of buffers through grids of two sizes, in both latitude
    // orders and with flags; each image handed back before the next regrid,
    // as a map layer does.
    struct TGrid
    {
        TSingleArray Lats, Lons, Data;
    };
    const TSingleArray lons = Axis(166.5f, 1, 4);
    const std::vector<TGrid> grids{
        {{-46.5f, -45, -44.5f}, lons, {1, 2, 3, 4, 5, 6, -9999, 8, 9, 10, 11, 12}},
        {{-44.5f, -45, -46.5f}, lons, {9, 10, 11, 12, 5, 6, -9999, 8, 1, 2, 3, 4}},
        {Axis(-50, 0.5f, 7), Axis(160, 0.25f, 9), ColumnNumbers(7, 9)},
        {{-46.5f, -45, -44.5f}, lons, {4, 3, 2, 1, -9999, -9999, 7, 8, 12, 11, 10, 9}},
    };
    TRegridBuffers buffers;
    const idl::TRealImage* previous = nullptr;
    QSize previousSize;
    for (size_t i = 0; i < grids.size(); ++i) {
        SCOPED_TRACE(i);
        const TGrid& g = grids[i];
        const auto fresh = InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, g.Data, -9999, true);
        auto kept = InterpolateAndCreateImageFromGrid(g.Lats, g.Lons, g.Data, -9999, true, buffers);
        EXPECT_EQ(ImageRows(*kept), ImageRows(*fresh));
        EXPECT_EQ(kept->Header()->MinValue, fresh->Header()->MinValue);
        EXPECT_EQ(kept->Header()->MaxValue, fresh->Header()->MaxValue);
        EXPECT_EQ(kept->Header()->Miny, fresh->Header()->Miny);
        EXPECT_EQ(kept->Header()->Maxx, fresh->Header()->Maxx);
        const QSize size(kept->Header()->Width, kept->Header()->Height);
        // An image of the same size is written over, not made again.
        if (previous)
            EXPECT_EQ(kept.get() == previous, size == previousSize);
        EXPECT_EQ(buffers.Image, nullptr);
        previous = kept.get();
        previousSize = size;
        buffers.Image = std::move(kept);
    }
    // A grid without values fails as before and leaves the image handed
    // back in the buffers.
    const TGrid empty{{-46.5f, -45, -44.5f}, lons, TSingleArray(12, -9999)};
    EXPECT_EQ(MessageOf([&] {
                  InterpolateAndCreateImageFromGrid(empty.Lats, empty.Lons, empty.Data, -9999, true, buffers);
              }),
              "The specified data set does not contain any valid values");
    EXPECT_EQ(buffers.Image.get(), previous);
}

// Cells left unwritten are the regrid's image's alone, whose regrid writes
// every one (the tests above compare every cell): an image anyone may make,
// a real one included, is written when it is made.
static_assert(
    !std::is_constructible_v<idl::TRealImage, QString, const idl::TImageHeader*, idl::TUnwrittenCells>);
static_assert(
    std::is_constructible_v<TRegriddedImage, QString, const idl::TImageHeader*, idl::TUnwrittenCells>);

} // namespace
