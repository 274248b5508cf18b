#pragma once

#include "trvType.h"

#include <QString>

#include <array>
#include <cstdint>

namespace trv {

// Month tables are indexed by the month number 1..12; entry 0 is unused.
inline constexpr std::array<int32_t, 13> MonthLength = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days of a 365-day year before the month begins.
inline constexpr std::array<int32_t, 13> MonthAccLength = {0,   0,   31,  59,  90,  120, 151,
                                                           181, 212, 243, 273, 304, 334};
inline constexpr std::array<const char*, 13> MonthLabel = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
inline constexpr std::array<const char*, 13> ShortMonthLabel = {
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Seasons by TSeason (DJF, MAM, JJA, SON), in days of a 365-day year counted
// from 1 on 1 January. DJF runs across the year end.
inline constexpr std::array<int32_t, 4> SeasonStart = {335, 60, 152, 244};
inline constexpr std::array<int32_t, 4> SeasonEnd = {59, 151, 243, 334};
inline constexpr std::array<int32_t, 4> SeasonLength = {90, 92, 92, 91};

// "January" in the given case: tcLower january, tcSentence January, tsUpper JANUARY.
QString GetMonthLabel(TMonth Month, TTextCase TextCase);
QString GetShortMonthLabel(TMonth Month, TTextCase TextCase);
// The month 1..12 whose short label equals Text without regard to case, else -1.
int32_t IndexOfShortMonth(const QString& Text);

} // namespace trv
