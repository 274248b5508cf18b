#pragma once

// One map panel's value at a place, as the places list shows it under the
// place.

#include "skvPackageSource.h"
#include "trvColor.h"

#include <QString>
#include <cstdint>

namespace skv {

class TPlace;

class TPlaceStoredValue
{
public:
    // The value of the panel's map at the place.
    double Value = 0;
    // The calendar month (1 to 12) the panel shows.
    int32_t MonthIndex = 0;
    // ssForecast or ssHistorical, never ssDataLayer.
    TForecastPackageType SourceType = ssForecast;
    // The identifier of the variable type shown; for climatology the
    // historical type's.
    QString VarName;
    // Not owned.
    TPlace* Place = nullptr;
    // The colour of the map cell at the place.
    trv::TColor32 Color = 0;
};

} // namespace skv
