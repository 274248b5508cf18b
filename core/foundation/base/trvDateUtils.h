#pragma once

#include "trvType.h"

#include <QString>

#include <cstdint>

namespace trv {

// Routines of the 365-day calendar of the daily, hourly and ten-minute period
// arrays, where 29 February has no slot.

// Day of the year: the days before the month plus the day (1..365).
int32_t CalcDay(int32_t Date, int32_t Month);
// Hour of the year: (CalcDay - 1) * 24 + Hour (1..8760).
int32_t CalcHour(int32_t Date, int32_t Month, int32_t Hour);
// The month of a day of the year; days past the year's end wrap, a day of 0
// or below gives January. With LeapYear, February has 29 days.
int32_t CalcMonth(bool LeapYear, int32_t Day);
int32_t CalcMonthFromHour(bool LeapYear, int32_t Hour);
int32_t CalcMonthFromTenMinutes(bool LeapYear, int32_t TenMinutes);
int32_t CalcMonthFromWeek(uint8_t Week);
// The day and month of a day of the year (1..365), year 1.
TDateType DayToDate(int32_t Day);
int32_t CalcDate(int32_t Day);
// Days between two dates in the 365-day calendar; never negative.
int32_t DaysBetween(const TDateType& Date1, const TDateType& Date2);
// "day/month/year".
QString DateToStr(const TDateType& Date);
// The day of the year of a date typed in the process's short date format.
// Exception "\"<text>\" is not a valid date string" for an unreadable text,
// "February 29 is not supported by this function" for 29 February.
int32_t MaskEditToJulian(const QString& Text);

} // namespace trv
