#include "gpnMapLayerList.h"

#include "gpnBaseMapLayer.h"
#include "trvSysUtils.h"

namespace gpn {

using namespace trv;

TMapLayerList::~TMapLayerList()
{
    Clear();
    FDeferDepth = 0;
    FParked.clear();
}

void TMapLayerList::EndDeferFree()
{
    if (FDeferDepth > 0 && --FDeferDepth == 0) {
        // Freeing a layer may run code that parks another one.
        while (!FParked.empty()) {
            std::vector<std::unique_ptr<TBaseMapLayer>> Gone;
            Gone.swap(FParked);
        }
    }
}

void TMapLayerList::CheckIndex(int Index, int Limit) const
{
    if (Index < 0 || Index >= Limit)
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
}

TBaseMapLayer* TMapLayerList::Items(int Index) const
{
    CheckIndex(Index, Count());
    return FItems[size_t(Index)].get();
}

int TMapLayerList::IndexOf(const TBaseMapLayer* Layer) const
{
    for (size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Layer)
            return int(I);
    return -1;
}

std::vector<TBaseMapLayer*> TMapLayerList::ToVector() const
{
    std::vector<TBaseMapLayer*> R;
    R.reserve(FItems.size());
    for (const auto& L : FItems)
        R.push_back(L.get());
    return R;
}

TBaseMapLayer* TMapLayerList::Insert(int Index, std::unique_ptr<TBaseMapLayer> Layer)
{
    if (!Layer)
        throw EArgumentNilException(QStringLiteral("Layer"));
    CheckIndex(Index, Count() + 1);
    TBaseMapLayer* Raw = Layer.get();
    FItems.insert(FItems.begin() + Index, std::move(Layer));
    Notify(Raw, lnAdded);
    return Raw;
}

void TMapLayerList::Delete(int Index)
{
    CheckIndex(Index, Count());
    std::unique_ptr<TBaseMapLayer> Gone = std::move(FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    Notify(Gone.get(), lnDeleted);
    if (FDeferDepth > 0)
        FParked.push_back(std::move(Gone));
}

int TMapLayerList::Remove(TBaseMapLayer* Layer)
{
    const int Index = IndexOf(Layer);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

std::unique_ptr<TBaseMapLayer> TMapLayerList::Extract(TBaseMapLayer* Layer)
{
    const int Index = IndexOf(Layer);
    if (Index < 0)
        return nullptr;
    std::unique_ptr<TBaseMapLayer> Out = std::move(FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    Notify(Out.get(), lnExtracted);
    return Out;
}

void TMapLayerList::Move(int CurIndex, int NewIndex)
{
    CheckIndex(CurIndex, Count());
    CheckIndex(NewIndex, Count());
    if (CurIndex == NewIndex)
        return;
    std::unique_ptr<TBaseMapLayer> Moving = std::move(FItems[size_t(CurIndex)]);
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, std::move(Moving));
}

void TMapLayerList::Clear()
{
    while (!FItems.empty())
        Delete(0);
}

void TMapLayerList::Notify(TBaseMapLayer* Layer, TListNotification Action)
{
    if (FOnNotify)
        FOnNotify(Layer, Action);
}

} // namespace gpn
