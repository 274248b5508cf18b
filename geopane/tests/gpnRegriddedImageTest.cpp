#include "gpnRegriddedImage.h"
#include "gpnInterpolateImageCreator.h"

#include "trmSpatialConst.h"

#include <gtest/gtest.h>

#include <optional>

using namespace gpn;
using trv::TSingleArray;

namespace {

std::shared_ptr<const TSingleArray> Shared(TSingleArray Values)
{
    return std::make_shared<const TSingleArray>(std::move(Values));
}

struct TPointCase
{
    const char* What;
    double X, Y;
    // None: no value there (off the image or a flag).
    std::optional<float> Expected;
};

// Reads every case through ImageValueAt on a regrid of Grid that keeps it.
void ExpectValuesAt(const TSharedGrid& Grid, const std::vector<TPointCase>& Cases)
{
    TRegridBuffers buffers;
    const std::unique_ptr<TRegriddedImage> image =
        InterpolateAndCreateImageFromGrid(Grid, -9999, true, buffers);
    ASSERT_TRUE(image->HasSource());
    for (const TPointCase& c : Cases) {
        SCOPED_TRACE(c.What);
        float value = 0;
        const bool found = ImageValueAt(*image, c.X, c.Y, value) && trm::TSpatialConst::IsValue(value);
        ASSERT_EQ(found, c.Expected.has_value()) << value;
        if (found)
            EXPECT_FLOAT_EQ(value, *c.Expected);
    }
}

} // namespace

// Nine nodes a degree apart, given north to south, one without data:
//   -40:  10  20  --
//   -41:  40  50  60
//   -42:  70  80  90
// The expected values are worked out by hand: along the longitudes first,
// then along the latitudes, a node without data standing aside for its
// neighbour.
TEST(RegriddedImageTest, ValuesAtPointsAreTheGridsBlendThere)
{
    const TSharedGrid grid{Shared({-40, -41, -42}), Shared({170, 171, 172}),
                           Shared({10, 20, -9999, 40, 50, 60, 70, 80, 90})};
    ExpectValuesAt(grid, {
                             {"on a node", 171, -40, 20},
                             {"on an inner node", 171, -41, 50},
                             {"on the south-west corner", 170, -42, 70},
                             {"on the east edge", 172, -41, 60},
                             {"amid four nodes", 170.5, -41.5, 60},
                             {"a quarter in from a node", 170.25, -41.75, 65},
                             {"between nodes along a row", 171.5, -42, 85},
                             {"beside the node without data", 171.5, -40.5, 37.5},
                             {"nearer the node without data", 171.75, -40.25, 29.375},
                             {"on the node without data", 172, -40, 20},
                             {"west edge between rows", 170, -41.5, 55},
                             {"west of the first longitude", 169.9, -41, std::nullopt},
                             {"south of the first latitude", 171, -42.2, std::nullopt},
                             {"off the image", 171, -43, std::nullopt},
                         });
}

// A whole turn of longitudes: the gap from 179.5 east to -179.5 is a
// degree wide and is blended across like any other.
TEST(RegriddedImageTest, AGlobalGridWrapsAcrossTheSeam)
{
    const TSharedGrid grid{Shared({-10, 10}), Shared({-179.5f, -90, 0, 90, 179.5f}),
                           Shared({1, 2, 3, 4, 5, 11, 12, 13, 14, 15})};
    ExpectValuesAt(grid, {
                             {"on the last node", 179.5, -10, 5},
                             {"a quarter across the seam from the east", 179.75, -10, 4},
                             {"on the seam", 180, 0, 8},
                             {"on the seam from the west", -180, 0, 8},
                             {"a quarter across the seam from the west", -179.75, 10, 12},
                             {"a turn east", 539.75, -10, 4},
                             {"a turn west", -540.25, -10, 4},
                             {"on the first node", -179.5, 10, 11},
                             {"between inner nodes", 45, 0, 8.5},
                         });
}

// The cells of the image sit on the points whose values they hold: the
// value at each cell's centre on the grid is the cell's, for irregular
// latitudes and no-data nodes too. Off the grid no value is read.
TEST(RegriddedImageTest, EachCellHoldsTheValueAtItsCentre)
{
    const TSharedGrid grid{Shared({-46.5f, -45, -44.5f, -43}), Shared({166.5f, 167.5f, 168, 169.5f}),
                           Shared({1, 2, 3, 4, 5, 6, -9999, 8, 9, 10, 11, 12, -9999, -9999, 15, 16})};
    TRegridBuffers buffers;
    const std::unique_ptr<TRegriddedImage> image =
        InterpolateAndCreateImageFromGrid(grid, -9999, true, buffers);
    const idl::TImageHeader& h = *image->Header();
    for (int r = 1; r <= h.Height; ++r)
        for (int c = 1; c <= h.Width; ++c) {
            const double x = h.Minx + (c - 0.5) * h.ResolutionX, y = h.Maxy - (r - 0.5) * h.ResolutionY;
            float value = 0;
            const bool onGrid = x >= 166.5 && x <= 169.5 && y >= -46.5 && y <= -43;
            ASSERT_EQ(ImageValueAt(*image, x, y, value), onGrid) << x << ", " << y;
            if (onGrid)
                ASSERT_EQ(value, image->ReadCR(c, r)) << x << ", " << y;
        }
}

// An image written over for another grid reads the new grid, and one made
// from arrays the caller keeps reads its cells.
TEST(RegriddedImageTest, AReusedImageReadsItsOwnGrid)
{
    const auto lats = Shared({-41, -40}), lons = Shared({170, 171});
    TRegridBuffers buffers;
    std::unique_ptr<TRegriddedImage> first =
        InterpolateAndCreateImageFromGrid({lats, lons, Shared({1, 2, 3, 4})}, -9999, true, buffers);
    const TRegriddedImage* kept = first.get();
    buffers.Image = std::move(first);
    std::unique_ptr<TRegriddedImage> second =
        InterpolateAndCreateImageFromGrid({lats, lons, Shared({10, 20, 30, 40})}, -9999, true, buffers);
    ASSERT_EQ(second.get(), kept);
    float value = 0;
    ASSERT_TRUE(ImageValueAt(*second, 170.25, -40.5, value));
    EXPECT_EQ(value, 22.5f);

    buffers.Image = std::move(second);
    const auto plain = InterpolateAndCreateImageFromGrid(*lats, *lons, {5, 6, 7, 8}, -9999, true, buffers);
    EXPECT_FALSE(plain->HasSource());
    // Half-way between the nodes lies a sample: the cell there holds it.
    ASSERT_TRUE(ImageValueAt(*plain, 170.5, -40.5, value));
    EXPECT_EQ(value, 6.5f);
    EXPECT_THROW(
        InterpolateAndCreateImageFromGrid({lats, nullptr, Shared({1, 2, 3, 4})}, -9999, true, buffers),
        trv::EArgumentException);
}
