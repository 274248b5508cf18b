/*
 * Checks two routes for reclassifying an image: a key of value ranges handed to the source image's
 * Reclass, and a TImageReclass that holds class objects plus special classes for flags and
 * uncovered values. The images are memory only, so the tests write cells, reclassify, then read
 * back the cells and the header range. The two routes differ for a value no class covers: the key
 * passes it through, the class list replaces it.
 */
#include "idlbImageReclass.h"
#include "IdrisiImageTestSupport.h"

#include <gtest/gtest.h>

using namespace idl;
using namespace idltest;

namespace {

TEST(ClassKeyTest, FirstClassHoldingTheValueWins)
{
    TKey key;
    key.AddClass(0, 10, 1, "low");
    key.AddClass(10, 20, 2, "high");
    // Both ends of a range count, so 10 lies in both classes and the one added first decides.
    // Values outside the classes, 25 and -0.5, come back unchanged.
    EXPECT_EQ(key.CheckRange(10), 1.0f);
    EXPECT_EQ(key.CheckRange(15), 2.0f);
    EXPECT_EQ(key.CheckRange(25), 25.0f);
    EXPECT_EQ(key.CheckRange(-0.5f), -0.5f);
}

TEST(ClassKeyTest, ImageReclassByKeyWritesOutputsAndCategories)
{
    const TImageHeader h = MakeHeader(4, 1, 0, 4, 0, 1);
    TRealImage source(QString(), &h);
    source.MemOnly = true;
    const float cells[] = {3, 12, 25, -9999};
    for (int i = 0; i < 4; ++i)
        source.BufferWrite(i, cells[i]);
    TKey key;
    key.AddClass(0, 10, 1, "low");
    key.AddClass(10, 20, 2, "high");
    TIntegerImage out(QString(), &h);
    out.MemOnly = true;
    source.Reclass(out, key);
    const float expected[] = {1, 2, 25, -9999};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out.BufferRead(i), expected[i]);
    EXPECT_EQ(out.Header()->Categories, (QStringList{"low", "high"}));
    // The flag -9999 is copied to the output but left out of the range; otherwise the minimum
    // would be -9999 instead of 1.
    EXPECT_EQ(out.Header()->MinValue, 1.0f);
    EXPECT_EQ(out.Header()->MaxValue, 25.0f);
}

class ImageReclassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FHeader = MakeHeader(3, 1, 0, 3, 0, 1);
        FSource = std::make_unique<TRealImage>(QString(), &FHeader);
        FSource->MemOnly = true;
        const float cells[] = {5, -9999, 50};
        for (int i = 0; i < 3; ++i)
            FSource->BufferWrite(i, cells[i]);
    }

    // The class object lives on the heap, so the returned reference stays good when more classes
    // are added.
    TImageClass& AddClass(float min, float max, int32_t value)
    {
        auto c = std::make_unique<TImageClass>();
        c->MinVal = min;
        c->MaxVal = max;
        c->ClassVal = value;
        FReclass.Classes().push_back(std::move(c));
        return *FReclass.Classes().back();
    }

    // Declared before FSource, so the header outlives the image that was built from its address.
    TImageHeader FHeader;
    std::unique_ptr<TRealImage> FSource;
    TImageReclass FReclass;
};

TEST_F(ImageReclassTest, FlagsAndUncoveredValuesGoToTheirSpecialClasses)
{
    AddClass(0, 10, 3);
    auto out = FReclass.Reclass(FSource.get());
    ASSERT_EQ(out->NumRecs, 3);
    EXPECT_EQ(out->BufferRead(0), 3.0f);
    // By default the flag cell and the uncovered 50 both become -9990, which is itself a flag and
    // so does not widen the range 3 to 3.
    EXPECT_EQ(out->BufferRead(1), -9990.0f);
    EXPECT_EQ(out->BufferRead(2), -9990.0f);
    EXPECT_EQ(out->Header()->MinValue, 3.0f);
    EXPECT_EQ(out->Header()->MaxValue, 3.0f);
    EXPECT_TRUE(out->MemOnly);
    EXPECT_EQ(out->ClassType(), TIntegerImage::Kind());
}

TEST_F(ImageReclassTest, SpecialClassesCanBeChanged)
{
    AddClass(0, 10, 3);
    AddClass(40, 60, 7);
    // Zero is an ordinary value, so the former flag cell now counts and pulls the minimum down to
    // 0.
    FReclass.NoDataClass().ClassVal = 0;
    auto out = FReclass.Reclass(FSource.get());
    EXPECT_EQ(out->BufferRead(1), 0.0f);
    EXPECT_EQ(out->BufferRead(2), 7.0f);
    EXPECT_EQ(out->Header()->MinValue, 0.0f);
    EXPECT_EQ(out->Header()->MaxValue, 7.0f);
}

TEST_F(ImageReclassTest, AllFlagsKeepTheClassRange)
{
    AddClass(100, 200, 4);
    AddClass(300, 400, 9);
    TImageHeader h = MakeHeader(1, 1, 0, 1, 0, 1);
    TRealImage flags(QString(), &h);
    flags.MemOnly = true;
    auto out = FReclass.Reclass(&flags);
    // No output cell holds a class value here, so the range falls back to the smallest and largest
    // class values, 4 and 9.
    EXPECT_EQ(out->Header()->MinValue, 4.0f);
    EXPECT_EQ(out->Header()->MaxValue, 9.0f);
}

TEST_F(ImageReclassTest, ArgumentsAreChecked)
{
    // These checks need an empty class list, so they run before AddClass; the null source is tried
    // only once a class exists.
    EXPECT_EQ(MessageOf([&] { FReclass.Reclass(FSource.get()); }), "No classes have been added");
    int32_t min = 0, max = 0;
    EXPECT_THROW(FReclass.GetClassesMinMax(min, max), trv::EInvalidOperation);
    AddClass(0, 1, 1);
    EXPECT_THROW(FReclass.Reclass(nullptr), trv::EArgumentNilException);
    EXPECT_EQ(FReclass.GetClass(0.5f)->ClassVal, 1);
    EXPECT_EQ(FReclass.GetClass(2), nullptr);
}

} // namespace
