/*
 * Keeps variant values in one vector that can be sorted, filtered and summarised. Sorting
 * rearranges the vector itself and records each value's former position in a parallel map, which
 * is used to undo the sort; while that map is in force, single values cannot be overwritten.
 * Filtering restores the unsorted order, drops values and sorts again if needed, so the map then
 * refers to positions in the filtered array. Inversion only translates the index on reading and
 * changes neither the storage nor the statistics.
 */
#include "trvSmartArray.h"

#include "trvList.h"
#include "trvSafeTextFile.h"
#include "trvSysUtils.h"
#include "trvVariantUtils.h"

#include <cmath>

namespace trv {

namespace {

bool IsNaNBound(const QVariant& Bound)
{
    return VarIsFloat(Bound) && std::isnan(Bound.toDouble());
}

// The quicksort shared by both sorts; Key gives an element's value.
template <typename T, typename KeyOf> void QuickSortBy(std::vector<T>& A, int32_t iLo, int32_t iHi, KeyOf Key)
{
    // The range must hold at least one element, because the pivot is read before any bound is
    // tested.
    int32_t Lo = iLo;
    int32_t Hi = iHi;
    // The pivot is held as a copy, since the swaps below may move its element. For 3, 1, 2 the
    // pivot is 1: the first pass gives 1, 3, 2 and the recursion on the last two finishes the
    // order.
    const QVariant Mid = Key(A[(Lo + Hi) / 2]);
    do {
        // The bounds guard against comparisons that are not transitive
        // (texts against numbers); consistent ones never reach them.
        while (Lo < iHi && VarCompareValue(Key(A[Lo]), Mid) < 0)
            ++Lo;
        while (Hi > iLo && VarCompareValue(Key(A[Hi]), Mid) > 0)
            --Hi;
        // Equality counts too: when both indexes meet on one element they must still step past
        // each other, or the outer loop would not end.
        if (Lo <= Hi) {
            std::swap(A[Lo], A[Hi]);
            ++Lo;
            --Hi;
        }
    } while (Lo <= Hi);
    if (Hi > iLo)
        QuickSortBy(A, iLo, Hi, Key);
    if (Lo < iHi)
        QuickSortBy(A, Lo, iHi, Key);
}

} // namespace

// A negative size gives an empty array.
TSmartArray::TSmartArray(int32_t Size) : FData(std::max(Size, 0)) {}

TSmartArray::TSmartArray(int32_t Size, const QVariant& DefaultValue) : FData(std::max(Size, 0), DefaultValue)
{}

TSmartArray::TSmartArray(TVariantArray Data) : FData(std::move(Data)) {}

TSmartArray::TSmartArray(TVariantArray Data, const QVariant& ValueToFilter) : FData(std::move(Data))
{
    Filter(ValueToFilter);
}

TSmartArray::TSmartArray(TVariantArray Data, const QVariant& FilterRange1, const QVariant& FilterRange2)
    : FData(std::move(Data))
{
    Filter(FilterRange1, FilterRange2);
}

int32_t TSmartArray::Position(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError();
    // With five values and inversion on, index 0 reads position 4.
    return FInverted ? Count() - 1 - Index : Index;
}

QVariant TSmartArray::GetData(int32_t Index) const
{
    return FData[Position(Index)];
}

void TSmartArray::SetData(int32_t Index, const QVariant& Value)
{
    // A write into a sorted array could break both its order and the match with the map. Unlike
    // GetData, this method takes Index as the storage position, whether or not the array is
    // inverted.
    if (FSorted)
        throw Exception(QStringLiteral("TSmartArray.SetData"));
    if (Index < 0 || Index >= Count())
        RaiseListIndexError();
    FData[Index] = Value;
    FSortMap.clear();
}

int32_t TSmartArray::GetSortMapValue(int32_t Index) const
{
    if (!FSorted)
        throw Exception(QStringLiteral("TSmartArray.GetSortMapValue"));
    // Uses the same translation as GetData, so equal indexes describe the same value in both.
    return FSortMap[Position(Index)];
}

void TSmartArray::Sort()
{
    // Sorting again would number the values by their sorted places and lose the original
    // positions.
    if (FSorted)
        return;
    TSortedValueArray Pairs(FData.size());
    for (int32_t i = 0; i < Count(); ++i)
        Pairs[i] = TSortedValue{FData[i], i};
    if (!Pairs.empty())
        QuickSortBy(Pairs, 0, Count() - 1, [](const TSortedValue& P) -> const QVariant& { return P.Value; });
    FSortMap.resize(Pairs.size());
    // For 30, 10, 20 the data becomes 10, 20, 30 and the map 1, 2, 0.
    for (int32_t i = 0; i < Count(); ++i) {
        FData[i] = Pairs[i].Value;
        FSortMap[i] = Pairs[i].InitialIndex;
    }
    FSorted = true;
}

void TSmartArray::UndoSort()
{
    if (!FSorted)
        return;
    TVariantArray Original(FData.size());
    // Reverses the map: with 1, 2, 0 the first sorted value returns to position 1, the second to 2
    // and the third to 0.
    for (int32_t i = 0; i < Count(); ++i)
        Original[FSortMap[i]] = FData[i];
    FData = std::move(Original);
    FSortMap.clear();
    FSorted = false;
}

void TSmartArray::FinalizeSort()
{
    FSortMap.clear();
    FSorted = false;
}

void TSmartArray::SortAndFinalize()
{
    // Any existing map is dropped first, so an earlier Sort can no longer be undone.
    FinalizeSort();
    if (!FData.empty())
        QuickSort(FData, 0, Count() - 1);
}

void TSmartArray::QuickSort(TVariantArray& A, int32_t iLo, int32_t iHi)
{
    if (iLo < 0 || iHi >= static_cast<int32_t>(A.size()))
        RaiseListIndexError();
    if (iLo < iHi)
        QuickSortBy(A, iLo, iHi, [](const QVariant& V) -> const QVariant& { return V; });
}

int32_t TSmartArray::KeepWhere(const std::function<bool(int32_t, const QVariant&)>& Selected, bool AsSingles)
{
    if (FData.empty())
        return 0;
    // Must be read before UndoSort, which clears the flag.
    const bool WasSorted = FSorted;
    UndoSort();
    TVariantArray Kept;
    // Selected sees positions in the unsorted order. If 10 is dropped from 30, 10, 20, the kept
    // values are 30, 20, and a new sort gives 20, 30 with the map 1, 0.
    for (int32_t i = 0; i < Count(); ++i)
        if (Selected(i, FData[i]))
            Kept.push_back(AsSingles ? QVariant::fromValue(static_cast<float>(VarToDouble(FData[i])))
                                     : FData[i]);
    FData = std::move(Kept);
    if (WasSorted)
        Sort();
    return Count();
}

int32_t TSmartArray::Filter(const QVariant& Value)
{
    return Filter(Value, Value);
}

int32_t TSmartArray::Filter(const QVariant& Range1, const QVariant& Range2)
{
    // Handled first because NaN has no place in an ordering, so the bounds could not be arranged
    // below.
    if (IsNaNBound(Range1) || IsNaNBound(Range2))
        return KeepWhere([](int32_t, const QVariant& V) { return VarIsNumber(V); }, false);
    // Bounds of 5 and 1 select the same values as 1 and 5, and both ends are included.
    const bool Swap = VarCompareValue(Range2, Range1) < 0;
    const QVariant& Low = Swap ? Range2 : Range1;
    const QVariant& High = Swap ? Range1 : Range2;
    return KeepWhere(
        [&](int32_t, const QVariant& V) {
            return VarIsNumber(V) && VarCompareValue(Low, V) <= 0 && VarCompareValue(V, High) <= 0;
        },
        false);
}

int32_t TSmartArray::Filter(const TComparasonCallback& ComparasonCallback, TComparasonAction ComparasonAction)
{
    // One comparison serves both actions: a value stays when the answer is true for caKeep or
    // false for caRemove.
    const bool Wanted = ComparasonAction == caKeep;
    return KeepWhere([&](int32_t i, const QVariant& V) { return ComparasonCallback(i, V) == Wanted; }, true);
}

void TSmartArray::CheckNotEmpty(const char* Operation) const
{
    if (FData.empty())
        throw Exception(QStringLiteral("TSmartArray.") + QLatin1String(Operation));
}

double TSmartArray::Sum() const
{
    CheckNotEmpty("Sum");
    double Result = 0;
    for (const QVariant& V : FData)
        Result += VarToDouble(V);
    return Result;
}

double TSmartArray::Average() const
{
    // Without this check Sum would raise instead, and the exception would name Sum.
    CheckNotEmpty("Average");
    return Sum() / Count();
}

double TSmartArray::Median()
{
    CheckNotEmpty("Median");
    // Afterwards SetData is refused until UndoSort or FinalizeSort is called.
    Sort();
    // Five values give FData[2]; four give the mean of FData[1] and FData[2].
    const int32_t Half = Count() / 2;
    if (Count() % 2 == 1)
        return VarToDouble(FData[Half]);
    return (VarToDouble(FData[Half - 1]) + VarToDouble(FData[Half])) / 2;
}

double TSmartArray::Min() const
{
    CheckNotEmpty("Min");
    // Values are compared as variants, and only the final one is converted to double.
    QVariant Result = FData.front();
    for (const QVariant& V : FData)
        if (VarCompareValue(V, Result) < 0)
            Result = V;
    return VarToDouble(Result);
}

double TSmartArray::Max() const
{
    CheckNotEmpty("Max");
    QVariant Result = FData.front();
    for (const QVariant& V : FData)
        if (VarCompareValue(V, Result) > 0)
            Result = V;
    return VarToDouble(Result);
}

void TSmartArray::Push(const TSingleArray& Data)
{
    if (static_cast<int32_t>(Data.size()) != Count())
        throw Exception(QStringLiteral("Smart Array size much match provided data size"));
    // Goes through SetData, so a sorted array refuses at the first element, before anything has
    // changed.
    for (int32_t i = 0; i < Count(); ++i)
        SetData(i, QVariant::fromValue(Data[i]));
}

void TSmartArray::DumpToFile(const QString& Filename) const
{
    QStringList Lines;
    // Reads through GetData, so the lines follow the current order, from the end when inverted.
    for (int32_t i = 0; i < Count(); ++i)
        Lines.append(FloatToFixed(VarToDouble(GetData(i)), 4));
    SaveLinesToFile(Filename, Lines, QStringConverter::System);
}

} // namespace trv
