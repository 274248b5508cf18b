/*
 * Checks a grid that sorts shape numbers into cells by their bounding boxes, and a rectangle that
 * can hold its proportions while being resized. The grid turns coordinates into whole thousandths,
 * finds a column and a row from them, and keeps a list of shape numbers per cell. Adding a box and
 * looking up a point rely on the same boundaries, so the tests pin those down first. The rectangle
 * tests depend on call order, since each setter works on the sizes the previous one left.
 */
#include "trvShapeBuckets.h"
#include "trvGeometry.h"

#include "CoreSvcTestHelpers.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace trv;
using coretest::MessageOf;

namespace {

TEST(ShapeBuckets, BoundariesInThousandths)
{
    // The arguments are the lower and upper corner, then columns and rows. Two cells need three
    // boundaries, so each boundary list is one longer than its cell count. The cell table is
    // indexed by row first.
    TShapeBuckets Square(0, 0, 10, 10, 2, 2);
    EXPECT_EQ(Square.BucketCols(), (std::vector<int64_t>{0, 5000, 10000}));
    EXPECT_EQ(Square.BucketRows(), (std::vector<int64_t>{0, 5000, 10000}));
    ASSERT_EQ(Square.Buckets().size(), 2u);
    EXPECT_EQ(Square.Buckets()[0].size(), 2u);

    // The last column takes what the rounded step leaves.
    TShapeBuckets Thirds(0, 0, 10, 10, 3, 1);
    // A third of 10000 is cut to a step of 3333, giving 3333 and 6666. The end stays at exactly
    // 10000, so the last column is 3334 wide and no strip at the edge is lost.
    EXPECT_EQ(Thirds.BucketCols(), (std::vector<int64_t>{0, 3333, 6666, 10000}));
    EXPECT_EQ(Thirds.BucketRows(), (std::vector<int64_t>{0, 10000}));

    // Metre coordinates scale beyond 32 bits.
    TShapeBuckets Metres(1600000.25, 5000000, 1700000, 6000000, 1, 1);
    EXPECT_EQ(Metres.BucketCols(), (std::vector<int64_t>{1600000250, 1700000000}));
    EXPECT_EQ(Metres.BucketRows(), (std::vector<int64_t>{5000000000, 6000000000}));
    EXPECT_NE(Metres.GetBucket(1650000, 5500000), nullptr);
}

// A point and the cell expected for it. Col or Row is -1 when the point is outside on that axis,
// and the other index is still worked out.
struct CellCase
{
    double X, Y;
    int32_t Col, Row;
};

class ShapeBucketsCell : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(ShapeBucketsCell, FindsTheLowerCellOnABoundary)
{
    const CellCase& c = GetParam();
    TShapeBuckets Buckets(0, 0, 10, 10, 2, 2);
    // 99 is no valid index here, so an output that was left unwritten would show.
    int32_t Col = 99, Row = 99;
    EXPECT_EQ(Buckets.GetBucketIndex(c.X, c.Y, Col, Row), c.Col >= 0 && c.Row >= 0);
    EXPECT_EQ(Col, c.Col);
    EXPECT_EQ(Row, c.Row);
    TShapeBucket* Bucket = Buckets.GetBucket(c.X, c.Y);
    if (c.Col >= 0 && c.Row >= 0)
        EXPECT_EQ(Bucket, &Buckets.Buckets()[c.Row][c.Col]);
    else
        EXPECT_EQ(Bucket, nullptr);
}

using trvtest::NaN;
// The value 5 lies on the shared boundary and goes to cell 0. 10.0005 is 10000.5 thousandths and
// still counts as the edge 10000, while -0.001 is a whole thousandth outside. NaN and 1e300 cannot
// be turned into a usable integer and must come back as -1.
INSTANTIATE_TEST_SUITE_P(Table, ShapeBucketsCell,
                         ::testing::Values(CellCase{2.5, 7.5, 0, 1}, CellCase{5, 5, 0, 0},
                                           CellCase{10.0005, 0, 1, 0}, CellCase{11, 0, -1, 0},
                                           CellCase{0, -0.001, 0, -1}, CellCase{NaN, 1, -1, 0},
                                           CellCase{1e300, 1, -1, 0}));

TEST(ShapeBuckets, AddsAShapeToEveryCellItsBoxCovers)
{
    TShapeBuckets Buckets(0, 0, 10, 10, 2, 2);
    // From 1 to 6 the box crosses the boundary at 5 on both axes and enters four cells. The next
    // box, 6 to 9 by 1 to 4, stays in column 1 of row 0.
    EXPECT_TRUE(Buckets.AddToBuckets(1, 1, 6, 6, 7));
    EXPECT_TRUE(Buckets.AddToBuckets(6, 1, 9, 4, 8));
    EXPECT_TRUE(Buckets.AddToBuckets(1, 1, 6, 6, 7)); // duplicates are kept
    // A box that leaves the grid is refused as a whole: number 9 turns up in none of the cells
    // checked below, not even those the box overlaps.
    EXPECT_FALSE(Buckets.AddToBuckets(1, 1, 12, 6, 9));
    EXPECT_FALSE(Buckets.AddToBuckets(-1, 1, 2, 2, 9));
    EXPECT_TRUE(Buckets.AddToBuckets(6, 6, 1, 1, 10)); // a reversed box covers nothing
    EXPECT_EQ(*Buckets.GetBucket(1, 1), (TShapeBucket{7, 7}));
    EXPECT_EQ(*Buckets.GetBucket(9, 1), (TShapeBucket{7, 8, 7}));
    EXPECT_EQ(*Buckets.GetBucket(1, 9), (TShapeBucket{7, 7}));
    EXPECT_EQ(*Buckets.GetBucket(9, 9), (TShapeBucket{7, 7}));
}

TEST(ShapeBuckets, RefusesGridsWithoutCells)
{
    EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([] { TShapeBuckets B(0, 0, 1, 1, 0, 1); }),
              "Shape buckets need at least one column and one row");
    EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([] { TShapeBuckets B(0, 0, 1, 1, 1, -2); }),
              "Shape buckets need at least one column and one row");
    EXPECT_EQ(MessageOf<EArgumentOutOfRangeException>([] { TShapeBuckets B(0, 0, NaN, 1, 1, 1); }),
              "Shape bucket bounds must be finite numbers");
}

TEST(Rectangle, KeepsTheCreatedAspect)
{
    // The created aspect is 200 / 100 = 2, so width 100 gives height 50 and height 100 gives width
    // 200.
    TRectangle Wide(200, 100);
    EXPECT_TRUE(Wide.KeepAspect());
    EXPECT_EQ(Wide.LargestSide(), sWidth);
    Wide.SetWidth(100);
    EXPECT_EQ(Wide.Height(), 50);
    Wide.SetHeight(100);
    EXPECT_EQ(Wide.Width(), 200);
    Wide.SetKeepAspect(false);
    Wide.SetWidth(30);
    EXPECT_EQ(Wide.Height(), 100);
    Wide.SetHeight(10);
    EXPECT_EQ(Wide.Width(), 30);
    EXPECT_EQ(Wide.LargestSideValue(), 30);
    EXPECT_EQ(Wide.SmallestSideValue(), 10);
    // The aspect kept is still the created one, not the current one.
    Wide.SetKeepAspect(true);
    Wide.SetHeight(10);
    EXPECT_EQ(Wide.Width(), 20);

    // Here the height is four times the width: width 100 gives 400, and height 100 gives 25.
    TRectangle Tall(50, 200);
    EXPECT_EQ(Tall.LargestSide(), sHeight);
    Tall.SetWidth(100);
    EXPECT_EQ(Tall.Height(), 400);
    Tall.SetHeight(100);
    EXPECT_EQ(Tall.Width(), 25);
}

TEST(Rectangle, SquaresAndEmptyRectangles)
{
    // An empty rectangle has no ratio of its own, as 0 / 0 is undefined. It has to behave like a
    // square, so that width 7 gives height 7.
    for (double Side : {40.0, 0.0}) {
        TRectangle Square(Side, Side);
        EXPECT_EQ(Square.LargestSide(), sSame);
        Square.SetWidth(7);
        EXPECT_EQ(Square.Height(), 7);
        Square.SetHeight(3);
        EXPECT_EQ(Square.Width(), 3);
    }
    // The rectangle stores just a size, so the position comes from the caller. 2.5 and 1.25 are
    // exact as floats, which allows an exact comparison.
    const TRectF R = TRectangle(2.5, 1.25).AsGPRectF(10, 20);
    EXPECT_EQ(R.Left, 10.0f);
    EXPECT_EQ(R.Top, 20.0f);
    EXPECT_EQ(R.Width, 2.5f);
    EXPECT_EQ(R.Height, 1.25f);
}

} // namespace
