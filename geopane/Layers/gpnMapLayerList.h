#pragma once

// An owning, ordered list of map layers that reports every change to one
// handler: a layer added (after it entered the list), deleted (after it left
// the list, before it is freed) or extracted (after it left the list, before
// it is handed back). Index 0 is drawn first.

#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace gpn {

class TBaseMapLayer;

enum TListNotification
{
    lnAdded,
    lnExtracted,
    lnDeleted
};

class TMapLayerList
{
public:
    using TNotifyHandler = std::function<void(TBaseMapLayer* Layer, TListNotification Action)>;

    TMapLayerList() = default;
    // Deletes the layers still listed, each reported.
    ~TMapLayerList();
    TMapLayerList(const TMapLayerList&) = delete;
    TMapLayerList& operator=(const TMapLayerList&) = delete;

    void SetOnNotify(TNotifyHandler Handler) { FOnNotify = std::move(Handler); }

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    // A bad index raises EArgumentOutOfRangeException.
    TBaseMapLayer* Items(int Index) const;
    TBaseMapLayer* operator[](int Index) const { return Items(Index); }
    int IndexOf(const TBaseMapLayer* Layer) const;
    bool Contains(const TBaseMapLayer* Layer) const { return IndexOf(Layer) >= 0; }
    // The layers at this moment, for loops that may change the list.
    std::vector<TBaseMapLayer*> ToVector() const;

    // Appends the layer and returns it.
    template <typename T> T* Add(std::unique_ptr<T> Layer)
    {
        T* Raw = Layer.get();
        Insert(Count(), std::move(Layer));
        return Raw;
    }
    // 0 <= Index <= Count; a null layer raises EArgumentNilException.
    TBaseMapLayer* Insert(int Index, std::unique_ptr<TBaseMapLayer> Layer);
    void Delete(int Index);
    // Deletes the layer; its former index, or -1 when it is not listed.
    int Remove(TBaseMapLayer* Layer);
    // Hands the layer back to the caller; nullptr when it is not listed.
    std::unique_ptr<TBaseMapLayer> Extract(TBaseMapLayer* Layer);
    // Moves without notification; bad indexes raise
    // EArgumentOutOfRangeException.
    void Move(int CurIndex, int NewIndex);
    // Deletes every layer, first to last.
    void Clear();

    // While deferred (calls nest), deleted layers leave the list and are
    // reported at once but freed only at the outermost EndDeferFree, so that
    // subscribers still being told about a layer never see a freed one.
    void BeginDeferFree() { ++FDeferDepth; }
    void EndDeferFree();

private:
    void Notify(TBaseMapLayer* Layer, TListNotification Action);
    void CheckIndex(int Index, int Limit) const;

    std::vector<std::unique_ptr<TBaseMapLayer>> FItems;
    TNotifyHandler FOnNotify;
    int FDeferDepth = 0;
    std::vector<std::unique_ptr<TBaseMapLayer>> FParked;
};

} // namespace gpn
