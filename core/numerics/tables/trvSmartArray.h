#pragma once

// An array of tagged values that can sort itself while remembering where each
// value came from, filter itself and give simple statistics.

#include "trvType.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace trv {

struct TSortedValue
{
    QVariant Value;
    int32_t InitialIndex = 0;
};
using TSortedValueArray = std::vector<TSortedValue>;

enum TComparasonAction
{
    caKeep,
    caRemove
};

using TComparasonCallback = std::function<bool(int32_t Index, const QVariant& Value)>;

class TSmartArray
{
public:
    // Size empty values, not sorted.
    explicit TSmartArray(int32_t Size);
    TSmartArray(int32_t Size, const QVariant& DefaultValue);
    explicit TSmartArray(TVariantArray Data);
    TSmartArray(TVariantArray Data, const QVariant& ValueToFilter);
    TSmartArray(TVariantArray Data, const QVariant& FilterRange1, const QVariant& FilterRange2);

    int32_t Count() const { return static_cast<int32_t>(FData.size()); }
    bool IsEmpty() const { return FData.empty(); }
    bool Sorted() const { return FSorted; }
    // Positions count from the end for GetData and GetSortMapValue.
    bool Inverted() const { return FInverted; }
    void SetInverted(bool Value) { FInverted = Value; }

    // Index outside the array raises the list's index error.
    QVariant GetData(int32_t Index) const;
    // Refused while sorted (Exception "TSmartArray.SetData").
    void SetData(int32_t Index, const QVariant& Value);
    // The position before sorting of the value now at Index; only while
    // sorted (Exception "TSmartArray.GetSortMapValue").
    int32_t GetSortMapValue(int32_t Index) const;

    // Sorts by value comparison, keeping the map of former positions.
    void Sort();
    // Puts the values back in their order before sorting.
    void UndoSort();
    // Keeps the sorted order as the array's order and drops the map.
    void FinalizeSort();
    // Sorts in place without a map.
    void SortAndFinalize();
    // Quicksort of A[iLo..iHi] in place (middle pivot, not stable).
    static void QuickSort(TVariantArray& A, int32_t iLo, int32_t iHi);

    // Keeps the values equal to Value (a NaN bound keeps every number).
    int32_t Filter(const QVariant& Value);
    // Keeps the numbers from the lower to the upper bound (in either order);
    // with a NaN bound, every number. Returns the new count.
    int32_t Filter(const QVariant& Range1, const QVariant& Range2);
    // caKeep keeps the values the callback answers true for, caRemove those
    // it answers false for; they are kept as 32-bit float numbers.
    int32_t Filter(const TComparasonCallback& ComparasonCallback, TComparasonAction ComparasonAction);

    // Empty arrays raise Exception "TSmartArray.<name>".
    double Sum() const;
    double Average() const;
    // Sorts the array (it stays sorted, with its map).
    double Median();
    double Min() const;
    double Max() const;

    // Stores every element of Data (as 32-bit floats); another length raises
    // Exception "Smart Array size much match provided data size".
    void Push(const TSingleArray& Data);
    // One "%.4f" line per value (process number format), CR LF.
    void DumpToFile(const QString& Filename) const;

    const TVariantArray& Data() const { return FData; }

private:
    int32_t Position(int32_t Index) const;
    void CheckNotEmpty(const char* Operation) const;
    // Unsorts, keeps the values Selected answers true for, sorts again when
    // it was sorted; returns the new count.
    int32_t KeepWhere(const std::function<bool(int32_t, const QVariant&)>& Selected, bool AsSingles);

    TVariantArray FData;
    TIntegerArray FSortMap;
    bool FSorted = false;
    bool FInverted = false;
};

} // namespace trv
