/*
 * Defines a reading interface, a changing interface derived from it, and one implementation over a
 * vector, with its enumerator. Changes work directly on the vector, while Where, Take, Skip and
 * OrderBy fill a new list from Create and return it as an IList. AddRange from another list, Each,
 * Where, All, Any and OrderBy walk through GetEnumerator, which needs a shared owner; the other
 * queries go by index and do not. A callback that changes the list it is called from therefore has
 * different effects in the two groups.
 */
#pragma once

// The counted generic list with which the core library hands collections
// across its interfaces, and its query vocabulary. Queries never change the
// list they are called on; they return new lists.
//
// Lists live in std::shared_ptr from the start (TInterfacedList<T>::Create).
// An enumerator holds a counted reference to its list, so enumerating a
// temporary list is safe. Item equality is T's operator== (pointer identity
// for shared pointers, exact text for QString).

#include "trvSysUtils.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace trv {

template <typename T> using TListMatchFunc = std::function<bool(const T& Item)>;
template <typename T> using TListEachProcedure = std::function<void(const T& Item)>;
// Negative when Left sorts first, zero when equal, positive otherwise.
template <typename T> using TComparison = std::function<int(const T& Left, const T& Right)>;

// The list's index error: EArgumentOutOfRangeException "Argument out of range".
[[noreturn]] void RaiseListIndexError();
// EInvalidOperation "The list is empty".
[[noreturn]] void RaiseListEmpty();

// Declared ahead because the reading interface returns new lists of this type, although IList
// itself derives from that interface.
template <typename T> class IList;

// A cursor that starts before the first item, so the pattern is "while (E->MoveNext()) use
// E->GetCurrent()". Reset goes back to that starting position.
template <typename T> class IListEnumerator
{
public:
    virtual ~IListEnumerator() = default;
    virtual T GetCurrent() const = 0;
    virtual void Reset() = 0;
    virtual bool MoveNext() = 0;
};

template <typename T> class IReadOnlyList
{
public:
    virtual ~IReadOnlyList() = default;

    virtual bool GetIsEmpty() const = 0;
    virtual int32_t Count() const = 0;
    virtual int32_t Count(const TListMatchFunc<T>& Func) const = 0;
    virtual T GetItem(int32_t Index) const = 0;
    virtual std::shared_ptr<IListEnumerator<T>> GetEnumerator() const = 0;
    virtual int32_t IndexOf(const T& Item) const = 0;
    virtual bool Contains(const T& Item) const = 0;
    virtual std::vector<T> ToArray() const = 0;
    virtual void Each(const TListEachProcedure<T>& EachFunc) const = 0;
    virtual int32_t IndexOfMatch(const TListMatchFunc<T>& MatchFunc) const = 0;
    virtual std::shared_ptr<IList<T>> Where(const TListMatchFunc<T>& MatchFunc) const = 0;
    virtual bool All(const TListMatchFunc<T>& MatchFunc) const = 0;
    virtual bool Any(const TListMatchFunc<T>& MatchFunc) const = 0;
    virtual T First() const = 0;
    virtual T Last() const = 0;
    virtual T FirstOrDefault(const T& Default) const = 0;
    virtual T FirstOrDefault(const TListMatchFunc<T>& MatchFunc, const T& Default) const = 0;
    virtual std::shared_ptr<IList<T>> Take(int32_t Num) const = 0;
    virtual std::shared_ptr<IList<T>> Skip(int32_t Num) const = 0;
    virtual std::shared_ptr<IList<T>> OrderBy(const TComparison<T>& SortFunc) const = 0;

    // Range-for over the items, by index up to the Count at the start.
    class const_iterator
    {
    public:
        const_iterator(const IReadOnlyList* List, int32_t Index) : FList(List), FIndex(Index) {}
        // Gives a copy, so assigning to the loop variable leaves the list alone. If the loop body
        // removes items, the indexes near the old end fail with the index error.
        T operator*() const { return FList->GetItem(FIndex); }
        const_iterator& operator++()
        {
            ++FIndex;
            return *this;
        }
        bool operator!=(const const_iterator& Other) const { return FIndex != Other.FIndex; }

    private:
        // Not counted, unlike the enumerator's reference: something else must hold the list for
        // the whole loop.
        const IReadOnlyList* FList;
        int32_t FIndex;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, Count()); }
};

template <typename T> class IList : public IReadOnlyList<T>
{
public:
    virtual int32_t Add(const T& Item) = 0;
    virtual void AddRange(const IReadOnlyList<T>& Items) = 0;
    virtual void AddArray(const std::vector<T>& Items) = 0;
    virtual int32_t Remove(const T& Item) = 0;
    virtual void Prepend(const T& Item) = 0;
    virtual void Insert(int32_t Index, const T& Item) = 0;
    virtual void Delete(int32_t Index) = 0;
    virtual void SetItem(int32_t Index, const T& Item) = 0;
    virtual void Clear() = 0;
    virtual void Sort(const TComparison<T>& SortFunc) = 0;
};

template <typename T> class TInterfacedListEnumerator : public IListEnumerator<T>
{
public:
    explicit TInterfacedListEnumerator(std::shared_ptr<const IReadOnlyList<T>> List) : FList(std::move(List))
    {}

    // Before the first MoveNext the index is -1, and after the last one it equals Count; both fail
    // with the index error.
    T GetCurrent() const override { return FList->GetItem(FIndex); }
    void Reset() override { FIndex = -1; }
    // Count is read again at every step: items appended meanwhile are visited.
    bool MoveNext() override
    {
        // Deleting the current item skips its successor: after Delete(2) the next item moves to
        // index 2, but this step goes on to 3.
        ++FIndex;
        return FIndex < FList->Count();
    }

private:
    std::shared_ptr<const IReadOnlyList<T>> FList; // keeps the list alive
    int32_t FIndex = -1;
};

// The vector's order is the list's order. The base enable_shared_from_this lets a const method
// obtain a counted reference to the list for its enumerator.
template <typename T>
class TInterfacedList : public IList<T>, public std::enable_shared_from_this<TInterfacedList<T>>
{
public:
    TInterfacedList() = default;
    ~TInterfacedList() override = default;

    static std::shared_ptr<TInterfacedList<T>> Create() { return std::make_shared<TInterfacedList<T>>(); }
    static std::shared_ptr<TInterfacedList<T>> CreateFromArray(const std::vector<T>& Items)
    {
        auto List = Create();
        List->AddArray(Items);
        return List;
    }

    // Changing
    int32_t Add(const T& Item) override
    {
        FInternalList.push_back(Item);
        // The index of the new item, taken after the append.
        return int32_t(FInternalList.size()) - 1;
    }

    void AddRange(const IReadOnlyList<T>& Items) override
    {
        // The cast brings both pointers to the same base type, so a list passed to itself is
        // recognised by address.
        if (static_cast<const IReadOnlyList<T>*>(this) == &Items) {
            // Enumerating the live list while appending to it would not end.
            AddArray(Items.ToArray());
            return;
        }
        // Goes through the interface, so Items may be another implementation of the reading
        // interface.
        auto E = Items.GetEnumerator();
        while (E->MoveNext())
            Add(E->GetCurrent());
    }

    void AddArray(const std::vector<T>& Items) override
    {
        for (const T& Item : Items)
            Add(Item);
    }

    // Removes the first equal item only and returns the index it had, or -1 when there is none:
    // Remove(5) on 5, 7, 5 returns 0 and leaves 7, 5.
    int32_t Remove(const T& Item) override
    {
        const int32_t Index = IndexOf(Item);
        if (Index >= 0)
            FInternalList.erase(FInternalList.begin() + Index);
        return Index;
    }

    void Prepend(const T& Item) override { Insert(0, Item); }

    void Insert(int32_t Index, const T& Item) override
    {
        // An index equal to the size is allowed here and appends, which is also what makes Prepend
        // work on an empty list.
        if (Index < 0 || Index > int32_t(FInternalList.size()))
            RaiseListIndexError();
        FInternalList.insert(FInternalList.begin() + Index, Item);
    }

    void Delete(int32_t Index) override
    {
        // Must come before the erase, which is undefined for a position outside the vector. Unlike
        // in Insert, an index equal to Count is refused.
        CheckIndex(Index);
        FInternalList.erase(FInternalList.begin() + Index);
    }

    void SetItem(int32_t Index, const T& Item) override
    {
        CheckIndex(Index);
        FInternalList[std::size_t(Index)] = Item;
    }

    void Clear() override { FInternalList.clear(); }

    // The comparison is the caller's and need not be a strict order, which
    // std::sort relies on to stay inside the range. A merge sort that only
    // compares items at indexes it has checked cannot leave it, whatever
    // the comparison answers. Items are copied pass by pass, so a comparison
    // that raises leaves every item in the list.
    void Sort(const TComparison<T>& SortFunc) override
    {
        // The indexes below are checked against this size only, so the comparison must not add or
        // remove items.
        const std::size_t N = FInternalList.size();
        if (N < 2)
            return;
        // Needs a T with a default constructor, as the buffer starts with N default items.
        std::vector<T> Buffer(N);
        // Before each pass, runs of Width items are sorted; the pass merges neighbouring pairs of
        // them. Five items take three passes, with widths 1, 2 and 4.
        for (std::size_t Width = 1; Width < N; Width *= 2) {
            for (std::size_t Lo = 0; Lo < N; Lo += 2 * Width) {
                // The limits cut the last pair short. With N = 5, Width = 2 and Lo = 4, both Mid
                // and Hi are 5, so the right run is empty and the item is just copied.
                const std::size_t Mid = std::min(Lo + Width, N);
                const std::size_t Hi = std::min(Lo + 2 * Width, N);
                std::size_t I = Lo, J = Mid, K = Lo;
                // The right item goes first only when it sorts strictly before the left one. On a
                // tie the left one is taken, so equal items keep their order.
                while (I < Mid && J < Hi)
                    Buffer[K++] = SortFunc(FInternalList[J], FInternalList[I]) < 0 ? FInternalList[J++]
                                                                                   : FInternalList[I++];
                while (I < Mid)
                    Buffer[K++] = FInternalList[I++];
                while (J < Hi)
                    Buffer[K++] = FInternalList[J++];
            }
            // The pass has written all N places of the buffer, so it can become the list, and the
            // old content serves as the next buffer.
            FInternalList.swap(Buffer);
        }
    }

    // Reading
    bool GetIsEmpty() const override { return Count() == 0; }
    int32_t Count() const override { return int32_t(FInternalList.size()); }
    // Func sees the stored items by reference during a walk over the vector, so it must not add or
    // remove items of this list.
    int32_t Count(const TListMatchFunc<T>& Func) const override
    {
        int32_t N = 0;
        for (const T& Item : FInternalList)
            if (Func(Item))
                ++N;
        return N;
    }

    T GetItem(int32_t Index) const override
    {
        CheckIndex(Index);
        return FInternalList[std::size_t(Index)];
    }

    std::shared_ptr<IListEnumerator<T>> GetEnumerator() const override
    {
        // Yields null instead of raising when no shared pointer owns the list, for example one on
        // the stack, so the error below can name the cause.
        std::shared_ptr<const TInterfacedList<T>> Self = this->weak_from_this().lock();
        if (!Self)
            throw EInvalidOperation(QStringLiteral("The list is not held by a shared pointer"));
        return std::make_shared<TInterfacedListEnumerator<T>>(Self);
    }

    // Gives the first equal item's index, or -1; Remove and Contains rely on both.
    int32_t IndexOf(const T& Item) const override
    {
        for (std::size_t I = 0; I < FInternalList.size(); ++I)
            if (FInternalList[I] == Item)
                return int32_t(I);
        return -1;
    }

    bool Contains(const T& Item) const override { return IndexOf(Item) >= 0; }

    std::vector<T> ToArray() const override
    {
        const int32_t N = Count();
        std::vector<T> Items;
        Items.reserve(std::size_t(N));
        for (int32_t I = 0; I < N; ++I)
            Items.push_back(GetItem(I));
        return Items;
    }

    // The enumerator keeps the list alive during the calls, and items that EachFunc appends are
    // visited too, so one that appends every time never ends.
    void Each(const TListEachProcedure<T>& EachFunc) const override
    {
        auto E = GetEnumerator();
        while (E->MoveNext())
            EachFunc(E->GetCurrent());
    }

    int32_t IndexOfMatch(const TListMatchFunc<T>& MatchFunc) const override
    {
        // Count is read once, so items that MatchFunc appends are not tested.
        const int32_t N = Count();
        for (int32_t I = 0; I < N; ++I)
            if (MatchFunc(GetItem(I)))
                return I;
        return -1;
    }

    std::shared_ptr<IList<T>> Where(const TListMatchFunc<T>& MatchFunc) const override
    {
        auto Result = Create();
        auto E = GetEnumerator();
        while (E->MoveNext()) {
            // One copy is both tested and added, so the result holds the item that matched even if
            // MatchFunc changes the list.
            const T Item = E->GetCurrent();
            if (MatchFunc(Item))
                Result->Add(Item);
        }
        return Result;
    }

    // True for an empty list; stops at the first item that fails.
    bool All(const TListMatchFunc<T>& MatchFunc) const override
    {
        auto E = GetEnumerator();
        while (E->MoveNext())
            if (!MatchFunc(E->GetCurrent()))
                return false;
        return true;
    }

    // False for an empty list; stops at the first match.
    bool Any(const TListMatchFunc<T>& MatchFunc) const override
    {
        auto E = GetEnumerator();
        while (E->MoveNext())
            if (MatchFunc(E->GetCurrent()))
                return true;
        return false;
    }

    T First() const override
    {
        // Checked first so that an empty list gives its own error rather than the index error.
        if (Count() == 0)
            RaiseListEmpty();
        return GetItem(0);
    }

    T Last() const override
    {
        if (Count() == 0)
            RaiseListEmpty();
        return GetItem(Count() - 1);
    }

    T FirstOrDefault(const T& Default) const override { return Count() == 0 ? Default : GetItem(0); }

    // Default stands both for an empty list and for no match, so a caller that must tell them from
    // a real match should use IndexOfMatch.
    T FirstOrDefault(const TListMatchFunc<T>& MatchFunc, const T& Default) const override
    {
        const int32_t N = Count();
        for (int32_t I = 0; I < N; ++I) {
            const T Item = GetItem(I);
            if (MatchFunc(Item))
                return Item;
        }
        return Default;
    }

    // Items 0 to Num - 1; Num beyond Count fails with the index error.
    std::shared_ptr<IList<T>> Take(int32_t Num) const override
    {
        // A Num of 0 or below gives an empty list. Take(3) on two items raises at index 2, so no
        // partial list is returned.
        auto Result = Create();
        for (int32_t I = 0; I < Num; ++I)
            Result->Add(GetItem(I));
        return Result;
    }

    // Items Num to Count - 1; a negative Num fails with the index error.
    std::shared_ptr<IList<T>> Skip(int32_t Num) const override
    {
        auto Result = Create();
        const int32_t N = Count();
        // Skipping everything or more is no error, unlike taking too many: Skip(5) on three items
        // gives an empty list.
        if (Num >= N)
            return Result;
        for (int32_t I = Num; I < N; ++I)
            Result->Add(GetItem(I));
        return Result;
    }

    std::shared_ptr<IList<T>> OrderBy(const TComparison<T>& SortFunc) const override
    {
        auto Result = Create();
        // Sorting works on the copy, so this list keeps its order; it needs a shared owner because
        // AddRange asks it for an enumerator.
        Result->AddRange(*this);
        Result->Sort(SortFunc);
        return Result;
    }

private:
    void CheckIndex(int32_t Index) const
    {
        // The negative test matters because callers turn the index into an unsigned size
        // afterwards, where -1 would become a huge number.
        if (Index < 0 || Index >= int32_t(FInternalList.size()))
            RaiseListIndexError();
    }

    std::vector<T> FInternalList;
};

} // namespace trv
