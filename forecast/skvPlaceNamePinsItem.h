#pragma once

// A switchable list of place-name pins, and the list of them the viewer loads
// for a country.

#include "skvPlaceNamePins.h"
#include "trvEventList.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace sk {

class TPlaceNamePinsItem;

// Swallows a callback's exception; the later callbacks still run.
class TPlaceNamePinsItemChangedEventList : public trv::TEventList<TPlaceNamePinsItem*>
{
public:
    explicit TPlaceNamePinsItemChangedEventList(const char* Name = nullptr) : TEventList(trv::epSwallow, Name)
    {}
};

class TPlaceNamePinsItem
{
public:
    // Takes the pins; not visible.
    explicit TPlaceNamePinsItem(std::unique_ptr<TPlaceNamePins> Item);

    TPlaceNamePins& Pins() const { return *FPins; }
    QString Name() const { return FPins->Name(); }
    bool Visible() const { return FVisible; }
    // Sends OnChanged on a change only.
    void SetVisible(bool Value);
    TPlaceNamePinsItemChangedEventList& OnChanged() { return FOnChanged; }

private:
    std::unique_ptr<TPlaceNamePins> FPins;
    bool FVisible = false;
    TPlaceNamePinsItemChangedEventList FOnChanged{"TPlaceNamePinsItem.OnChanged"};
};

class TPlaceNamePinsItemList
{
public:
    const std::vector<std::unique_ptr<TPlaceNamePinsItem>>& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    TPlaceNamePinsItem& operator[](int Index) const { return *FItems.at(size_t(Index)); }

    // Appends one item per file, in order; a file that fails to load is left
    // out without a message (its cause is logged).
    void LoadItems(const QStringList& FileNames);

private:
    std::vector<std::unique_ptr<TPlaceNamePinsItem>> FItems;
};

} // namespace sk
