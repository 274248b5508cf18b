#pragma once

// An owning, ordered list that reports every change to one handler: an item
// added (after it entered the list), deleted (after it left the list, before
// it is freed) or extracted (after it left the list, before it is handed
// back). A bad index raises the core lists' one index error,
// EArgumentOutOfRangeException "Argument out of range".
//
// Deferred frees, decided once for every list: a deleted item is freed as
// soon as its report returns (or raises), unless a batch is open
// (BeginDeferFree/EndDeferFree, nesting); then it is freed when the outermost
// batch ends. An owner whose handler fans a change out to subscribers that
// may delete further items opens a batch around it, so no subscriber still
// being told about one item ever sees a freed one. Owners whose handlers do
// not reach back into the list never open one and pay nothing for it.
//
// The list's own destruction frees the remaining items without reports: the
// handler's owner may be half destroyed by then. Owners that must report
// each item call Clear in their own destructor.

#include "trvList.h"
#include "trvSysUtils.h"

#include <functional>
#include <memory>
#include <vector>

namespace trv {

enum TListNotification
{
    lnAdded,
    lnExtracted,
    lnDeleted
};

template <typename T> class TOwningList
{
public:
    using TNotifyHandler = std::function<void(T* Item, TListNotification Action)>;

    TOwningList() = default;
    explicit TOwningList(TNotifyHandler OnNotify) : FOnNotify(std::move(OnNotify)) {}
    ~TOwningList()
    {
        FOnNotify = nullptr;
        FItems.clear();
        FParked.clear();
    }
    TOwningList(const TOwningList&) = delete;
    TOwningList& operator=(const TOwningList&) = delete;

    void SetOnNotify(TNotifyHandler Handler) { FOnNotify = std::move(Handler); }

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    T* Items(int Index) const
    {
        CheckIndex(Index, Count());
        return FItems[size_t(Index)].get();
    }
    T* operator[](int Index) const { return Items(Index); }
    int IndexOf(const T* Item) const
    {
        for (size_t I = 0; I < FItems.size(); ++I)
            if (FItems[I].get() == Item)
                return int(I);
        return -1;
    }
    bool Contains(const T* Item) const { return IndexOf(Item) >= 0; }
    // The items at this moment, for loops that may change the list.
    std::vector<T*> ToVector() const
    {
        std::vector<T*> R;
        R.reserve(FItems.size());
        for (const auto& Item : FItems)
            R.push_back(Item.get());
        return R;
    }

    // Appends the item and returns it.
    template <typename U> U* Add(std::unique_ptr<U> Item)
    {
        U* Raw = Item.get();
        Insert(Count(), std::move(Item));
        return Raw;
    }
    // 0 <= Index <= Count; a null item raises EArgumentNilException "Item".
    T* Insert(int Index, std::unique_ptr<T> Item)
    {
        if (!Item)
            throw EArgumentNilException(QStringLiteral("Item"));
        CheckIndex(Index, Count() + 1);
        T* Raw = Item.get();
        FItems.insert(FItems.begin() + Index, std::move(Item));
        Notify(Raw, lnAdded);
        return Raw;
    }
    void Delete(int Index)
    {
        CheckIndex(Index, Count());
        std::unique_ptr<T> Gone = std::move(FItems[size_t(Index)]);
        FItems.erase(FItems.begin() + Index);
        T* Raw = Gone.get();
        // Parked before the report, so a report that raises inside a batch
        // still leaves the item to the batch's end.
        if (FDeferDepth > 0)
            FParked.push_back(std::move(Gone));
        Notify(Raw, lnDeleted);
    }
    // Deletes the item; its former index, or -1 when it is not listed.
    int Remove(T* Item)
    {
        const int Index = IndexOf(Item);
        if (Index >= 0)
            Delete(Index);
        return Index;
    }
    // Hands the item back to the caller; nullptr when it is not listed.
    std::unique_ptr<T> Extract(T* Item)
    {
        const int Index = IndexOf(Item);
        if (Index < 0)
            return nullptr;
        std::unique_ptr<T> Out = std::move(FItems[size_t(Index)]);
        FItems.erase(FItems.begin() + Index);
        Notify(Out.get(), lnExtracted);
        return Out;
    }
    // Moves without a report.
    void Move(int CurIndex, int NewIndex)
    {
        CheckIndex(CurIndex, Count());
        CheckIndex(NewIndex, Count());
        if (CurIndex == NewIndex)
            return;
        std::unique_ptr<T> Moving = std::move(FItems[size_t(CurIndex)]);
        FItems.erase(FItems.begin() + CurIndex);
        FItems.insert(FItems.begin() + NewIndex, std::move(Moving));
    }
    // Deletes every item, first to last.
    void Clear()
    {
        while (!FItems.empty())
            Delete(0);
    }

    void BeginDeferFree() { ++FDeferDepth; }
    void EndDeferFree()
    {
        if (FDeferDepth > 0 && --FDeferDepth == 0) {
            // Freeing an item may run code that parks another one.
            while (!FParked.empty()) {
                std::vector<std::unique_ptr<T>> Gone;
                Gone.swap(FParked);
            }
        }
    }

private:
    static void CheckIndex(int Index, int Limit)
    {
        if (Index < 0 || Index >= Limit)
            RaiseListIndexError();
    }
    void Notify(T* Item, TListNotification Action)
    {
        if (FOnNotify)
            FOnNotify(Item, Action);
    }

    std::vector<std::unique_ptr<T>> FItems;
    TNotifyHandler FOnNotify;
    int FDeferDepth = 0;
    std::vector<std::unique_ptr<T>> FParked;
};

} // namespace trv
