/*
 * Exercises TSmartArray: sorting with a map back to the earlier positions, undoing or finalizing
 * that sort, inversion, filtering, statistics, pushing and dumping to a file. Vars builds the
 * input and Numbers reads it back through GetData, so comparisons see the array in its current
 * order. Writes to a sorted array are refused, while a finalized one accepts them. Refusals are
 * compared by message text, so rewording a message breaks these cases.
 */
#include "trvSmartArray.h"

#include "CoreSvcTestHelpers.h"
#include "TestSupport.h"
#include "TestValues.h"
#include "trvVariantUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace trv;
using coretest::MessageOf;

namespace {

TVariantArray Vars(std::initializer_list<double> Values)
{
    TVariantArray Result;
    for (double V : Values)
        Result.push_back(V);
    return Result;
}

std::vector<double> Numbers(const TSmartArray& A)
{
    std::vector<double> Result;
    for (int32_t i = 0; i < A.Count(); ++i)
        Result.push_back(VarToDouble(A.GetData(i)));
    return Result;
}

using trvtest::NaN;
TEST(SmartArray, SortKeepsTheMapAndUndoRestores)
{
    TSmartArray A(Vars({3, 1, 2}));
    A.Sort();
    EXPECT_TRUE(A.Sorted());
    EXPECT_EQ(Numbers(A), (std::vector<double>{1, 2, 3}));
    // Map entry i is the unsorted index of sorted item i: in {3, 1, 2} the value 1 sat at index 1,
    // 2 at index 2 and 3 at index 0.
    EXPECT_EQ(A.GetSortMapValue(0), 1);
    EXPECT_EQ(A.GetSortMapValue(1), 2);
    EXPECT_EQ(A.GetSortMapValue(2), 0);
    A.SetInverted(true);
    // Inversion makes position 0 show the last sorted item, 3, and the map follows it to index 0.
    EXPECT_EQ(A.GetData(0).toDouble(), 3);
    EXPECT_EQ(A.GetSortMapValue(0), 0);
    A.SetInverted(false);
    A.UndoSort();
    EXPECT_FALSE(A.Sorted());
    EXPECT_EQ(Numbers(A), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(MessageOf([&] { A.GetSortMapValue(0); }), "TSmartArray.GetSortMapValue");
    EXPECT_EQ(MessageOf([&] { A.GetData(3); }), "Argument out of range");
}

TEST(SmartArray, SortsLargerMixedInputsAndTexts)
{
    TVariantArray Values;
    // 101 is prime, so the first 101 results cover -50 to 50 once each and the other 99 repeat:
    // the sort has to cope with duplicates.
    for (int i = 0; i < 200; ++i)
        Values.push_back((i * 37) % 101 - 50);
    TSmartArray A(Values);
    A.Sort();
    for (int32_t i = 1; i < A.Count(); ++i)
        ASSERT_LE(VarCompareValue(A.GetData(i - 1), A.GetData(i)), 0) << i;
    // Comparing by value lets equal items land in either order, as long as each map entry points
    // at a matching source value.
    for (int32_t i = 0; i < A.Count(); ++i)
        ASSERT_EQ(Values[A.GetSortMapValue(i)], A.GetData(i)) << i;

    TVariantArray Texts{QStringLiteral("pear"), QStringLiteral("Apple"), QStringLiteral("apple")};
    TSmartArray::QuickSort(Texts, 0, 2);
    EXPECT_EQ(Texts,
              (TVariantArray{QStringLiteral("Apple"), QStringLiteral("apple"), QStringLiteral("pear")}));
}

TEST(SmartArray, FinalizeKeepsTheSortedOrder)
{
    TSmartArray A(Vars({3, 1, 2}));
    A.Sort();
    A.FinalizeSort();
    EXPECT_FALSE(A.Sorted());
    // Finalizing makes the sorted order the array's own, so a write is accepted again and replaces
    // the 1 in {1, 2, 3} without a new sort.
    A.SetData(0, 7);
    EXPECT_EQ(Numbers(A), (std::vector<double>{7, 2, 3}));
    TSmartArray B(Vars({5, 4}));
    B.SortAndFinalize();
    EXPECT_FALSE(B.Sorted());
    EXPECT_EQ(Numbers(B), (std::vector<double>{4, 5}));
}

struct MedianCase
{
    std::vector<double> Values;
    double Median;
};

class SmartArrayMedian : public ::testing::TestWithParam<MedianCase>
{
};

// Median sorts the array as a side effect and leaves it that way, which is why the later SetData
// is refused.
TEST_P(SmartArrayMedian, LeavesTheArraySorted)
{
    TVariantArray Values;
    for (double V : GetParam().Values)
        Values.push_back(V);
    TSmartArray A(Values);
    EXPECT_EQ(A.Median(), GetParam().Median);
    EXPECT_TRUE(A.Sorted());
    EXPECT_EQ(MessageOf([&] { A.SetData(0, 1); }), "TSmartArray.SetData");
}

// An even count averages the two middle values after sorting, so {4, 1} gives (1 + 4) / 2 = 2.5;
// an odd count takes the middle one, 3 for {5, 1, 3}.
INSTANTIATE_TEST_SUITE_P(Table, SmartArrayMedian,
                         ::testing::Values(MedianCase{{1, 2, 3, 4}, 2.5}, MedianCase{{5, 1, 3}, 3},
                                           MedianCase{{7}, 7}, MedianCase{{4, 1}, 2.5}));

struct RangeCase
{
    std::vector<double> Values;
    QVariant Range1, Range2;
    std::vector<double> Kept;
};

class SmartArrayRangeFilter : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(SmartArrayRangeFilter, KeepsTheNumbersInRange)
{
    const RangeCase& c = GetParam();
    TVariantArray Values;
    for (double V : c.Values)
        Values.push_back(V);
    TSmartArray A(Values);
    EXPECT_EQ(A.Filter(c.Range1, c.Range2), static_cast<int32_t>(c.Kept.size()));
    EXPECT_EQ(Numbers(A), c.Kept);
}

// Bounds are inclusive and may come in either order: 2 to 4 and 4 to 2 both keep 2 and 3. A NaN
// bound sets no limit on its side, while NaN values are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, SmartArrayRangeFilter,
    ::testing::Values(RangeCase{{5, 2, 9, 3}, 2, 4, {2, 3}}, RangeCase{{5, 2, 9, 3}, 4, 2, {2, 3}},
                      RangeCase{{5, 2, 5, 3}, 5, 5, {5, 5}}, RangeCase{{1, NaN, 2, NaN}, NaN, 3, {1, 2}},
                      RangeCase{{1, NaN, 2}, 0, NaN, {1, 2}}, RangeCase{{1, NaN, 9}, 0, 10, {1, 9}},
                      RangeCase{{1, 2}, 5, 6, {}}));

TEST(SmartArray, FilterOfASortedArrayKeepsItSorted)
{
    TSmartArray A(Vars({5, 2, 9, 3}));
    A.Sort();
    EXPECT_EQ(A.Filter(QVariant(3), QVariant(9)), 3);
    EXPECT_TRUE(A.Sorted());
    EXPECT_EQ(Numbers(A), (std::vector<double>{3, 5, 9}));
    // The filter has to renumber the map: the survivors' old indexes 0, 2 and 3 close up, so
    // undoing gives {5, 9, 3}.
    A.UndoSort();
    EXPECT_EQ(Numbers(A), (std::vector<double>{5, 9, 3}));

    TSmartArray Empty(0);
    EXPECT_EQ(Empty.Filter(QVariant(1)), 0);
    EXPECT_EQ(TSmartArray(Vars({1, 5, 5}), QVariant(5)).Count(), 2);
    EXPECT_EQ(TSmartArray(Vars({1, 5, 7}), QVariant(2), QVariant(9)).Count(), 2);
}

TEST(SmartArray, CallbackFilterKeepsOrRemovesAsSingles)
{
    std::vector<int32_t> Positions;
    TSmartArray A(Vars({0.1, 7, 0.3, 9}));
    const auto Small = [&](int32_t Index, const QVariant& V) {
        Positions.push_back(Index);
        return V.toDouble() < 1;
    };
    EXPECT_EQ(A.Filter(Small, caKeep), 2);
    EXPECT_EQ(Positions, (std::vector<int32_t>{0, 1, 2, 3}));
    // Kept values are converted to singles, so the first is 0.1f and no longer equals the double
    // 0.1.
    EXPECT_EQ(VarType(A.GetData(0)), varSingle);
    EXPECT_EQ(A.GetData(0).toFloat(), 0.1f);

    TSmartArray B(Vars({0.1, 7, 0.3, 9}));
    B.Sort();
    EXPECT_EQ(B.Filter(Small, caRemove), 2);
    EXPECT_TRUE(B.Sorted());
    EXPECT_EQ(Numbers(B), (std::vector<double>{7, 9}));
}

TEST(SmartArray, Statistics)
{
    TSmartArray A(TVariantArray{QVariant(2), QVariant(4.5), QVariant(-1)});
    EXPECT_EQ(A.Sum(), 5.5);
    EXPECT_DOUBLE_EQ(A.Average(), 5.5 / 3);
    EXPECT_EQ(A.Min(), -1);
    EXPECT_EQ(A.Max(), 4.5);
    EXPECT_FALSE(A.Sorted());

    TSmartArray Empty(0);
    EXPECT_TRUE(Empty.IsEmpty());
    EXPECT_EQ(MessageOf([&] { Empty.Average(); }), "TSmartArray.Average");
    EXPECT_EQ(MessageOf([&] { Empty.Sum(); }), "TSmartArray.Sum");
    EXPECT_EQ(MessageOf([&] { Empty.Min(); }), "TSmartArray.Min");
    EXPECT_EQ(MessageOf([&] { Empty.Max(); }), "TSmartArray.Max");
    EXPECT_EQ(MessageOf([&] { Empty.Median(); }), "TSmartArray.Median");
}

TEST(SmartArray, PushStoresSinglesOfTheSameLength)
{
    TSmartArray A(3, QVariant(0));
    A.Push({1.5f, 2.5f, 3.5f});
    EXPECT_EQ(Numbers(A), (std::vector<double>{1.5, 2.5, 3.5}));
    // Push overwrites the items in place instead of appending, so the count must match.
    EXPECT_EQ(MessageOf([&] { A.Push({1}); }), "Smart Array size much match provided data size");
    A.Sort();
    EXPECT_EQ(MessageOf([&] { A.Push({1, 2, 3}); }), "TSmartArray.SetData");
}

TEST(SmartArray, DumpWritesFourDecimalsInTheProcessFormat)
{
    TFormatSettingsGuard Guard;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    QTemporaryDir Dir;
    const QString Path = Dir.filePath("dump.txt");
    TSmartArray A(Vars({1.5, -2}));
    A.SetInverted(true);
    A.DumpToFile(Path);
    QFile File(Path);
    // Opened without the Text flag, so the CR LF line ends reach the comparison unconverted.
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), QByteArray("-2,0000\r\n1,5000\r\n"));
}

} // namespace
