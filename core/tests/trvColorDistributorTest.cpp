#include "trvColorDistributor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trv;

namespace {

// The six hues in their order, each lit channel at intensity A.
TColor Hue(int Index, uint8_t A)
{
    switch (Index) {
    case 0:
        return ColorFromRGB(A, 0, 0);
    case 1:
        return ColorFromRGB(0, A, 0);
    case 2:
        return ColorFromRGB(0, 0, A);
    case 3:
        return ColorFromRGB(A, A, 0);
    case 4:
        return ColorFromRGB(A, 0, A);
    default:
        return ColorFromRGB(0, A, A);
    }
}

struct Distribution
{
    int32_t NumColors;
    std::vector<int> PassIntensities; // of the passes the colours come from
};

void PrintTo(const Distribution& c, std::ostream* os)
{
    *os << c.NumColors << " colours";
}

class ColorDistribution : public ::testing::TestWithParam<Distribution>
{
};

TEST_P(ColorDistribution, CyclesTheHuesPassByPass)
{
    const Distribution& c = GetParam();
    const auto colors = TColorDistributorFactory::GetObject()->Distribute(c.NumColors);
    ASSERT_EQ(colors->Count(), std::max(c.NumColors, 0));
    for (int32_t i = 0; i < colors->Count(); ++i) {
        const int pass = i / 6;
        ASSERT_LT(pass, int(c.PassIntensities.size()));
        EXPECT_EQ(ColorValue(colors->GetItem(i)), ColorValue(Hue(i % 6, uint8_t(c.PassIntensities[pass]))))
            << "colour " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ColorDistribution,
    ::testing::Values(Distribution{0, {}}, Distribution{-3, {}}, Distribution{1, {155}},
                      Distribution{4, {155}}, Distribution{6, {155}}, Distribution{7, {50, 200}},
                      Distribution{12, {50, 200}}, Distribution{13, {50, 125, 200}},
                      // 150 x 0.25 and 150 x 0.75 lie halfway and go to the even neighbour.
                      Distribution{30, {50, 88, 125, 162, 200}}, Distribution{25, {50, 88, 125, 162, 200}},
                      // 1/12 held as a 32-bit float lies a little above it, so 150 x 1/12 is
                      // 12.5000004 (63), while 9/12 comes back to exactly 0.75 (162).
                      Distribution{78, {50, 63, 75, 88, 100, 113, 125, 138, 150, 162, 175, 188, 200}}));

TEST(ColorDistribution, EveryCallGivesANewList)
{
    auto distributor = TColorDistributorFactory::GetObject();
    auto first = distributor->Distribute(3);
    auto second = distributor->Distribute(3);
    first->Clear();
    EXPECT_EQ(second->Count(), 3);
}

} // namespace
