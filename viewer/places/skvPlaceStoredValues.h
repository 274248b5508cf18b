#pragma once

// The values of the shown map panels at one place, and the places list's
// dictionary of them.

#include "skvPlaceStoredValue.h"

#include <map>
#include <memory>
#include <vector>

namespace skv {

class TAppController;

class TPlaceStoredValues
{
public:
    // Neither is owned; a missing one raises EArgumentNilException
    // "Controller" or "Place".
    TPlaceStoredValues(TAppController* Controller, TPlace* Place);
    TPlaceStoredValues(const TPlaceStoredValues&) = delete;
    TPlaceStoredValues& operator=(const TPlaceStoredValues&) = delete;

    TAppController* Controller() const { return FController; }
    TPlace* Place() const { return FPlace; }

    // Re-reads the list: one entry per shown panel, in panel order, whose
    // bottom layer is a forecast raster with a value at the place and which
    // shows a forecast or climatology variable of a known type and month.
    void UpdateValues();

    int Count() const { return int(FItems.size()); }
    const TPlaceStoredValue& Item(int Index) const { return FItems.at(size_t(Index)); }
    const std::vector<TPlaceStoredValue>& Items() const { return FItems; }

private:
    TAppController* FController;
    TPlace* FPlace;
    std::vector<TPlaceStoredValue> FItems;
};

// Owns the values it holds, one set per place.
class TPlaceStoredValuesDictionary
{
public:
    // Stored under Values->Place(); values held for that place before are
    // freed.
    TPlaceStoredValues* Add(std::unique_ptr<TPlaceStoredValues> Values);
    // None when the place has no values here.
    TPlaceStoredValues* Find(const TPlace* Place) const;
    // Frees the place's values; false when it had none.
    bool Remove(const TPlace* Place);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }

private:
    std::map<const TPlace*, std::unique_ptr<TPlaceStoredValues>> FItems;
};

} // namespace skv
