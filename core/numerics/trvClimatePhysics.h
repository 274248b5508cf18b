#pragma once

// Physical formulas of the climate tools: potential evapotranspiration from
// temperature (deg C) and global radiation (MJ m-2 day-1), extraterrestrial
// radiation and day length from latitude (decimal degrees, north positive)
// and day of the year (1 = 1 January, 365 days), and global radiation from
// sunshine hours (Angstrom-Prescott).
//
// Beyond the polar circles, on days of polar night or polar day, the day
// length is 0 or 24 hours; global radiation on a day without daylight is 0.

#include "trvMonthlyData.h"

#include <cstdint>

namespace trv {

// PET of one day, mm.
float CalcDailyPET(float Temperature, float Radiation);
// PET of month 1..12 (EArgumentOutOfRangeException otherwise), mm.
float CalcMonthlyPET(uint8_t Month, float Temperature, float Radiation);
TMonthlyData CalcAnnualPET(const TMonthlyData& Temperatures, const TMonthlyData& Radiations);
// Extraterrestrial radiation of the day; writes the day length in hours.
float Solar_Radiation(float Latitude, int32_t DayOfYear, float& DayLength);
float CalcDayLength(int32_t DayOfYear, float Latitude);
// Global radiation of a day with SunshineHours of sunshine.
float Angstrom(float SunshineHours, float Latitude, float a, float b, int32_t DayOfYear);
// Monthly means of the daily global radiation from monthly sunshine totals.
TMonthlyData GetSolarRadiation(float Latitude, float a, float b, const TMonthlyData& SunshineTotals);

} // namespace trv
