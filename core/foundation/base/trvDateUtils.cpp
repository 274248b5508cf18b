/*
 * Converts between dates, days, hours and ten-minute steps of a fixed 365-day year, and reads
 * typed dates into it. The month lookups reduce their input to a day and end in CalcMonth, while
 * CalcHour and MaskEditToJulian build on CalcDay. Months count from 1 and index the shared month
 * tables directly, so callers must pass 1 to 12.
 */
#include "trvDateUtils.h"

#include "trvConst.h"
#include "trvDateTime.h"
#include "trvFormat.h"
#include "trvSysUtils.h"

#include <algorithm>

namespace trv {

namespace {

constexpr int32_t kDaysInYear = 365;
constexpr int32_t kHoursInYear = 8760;
constexpr int32_t kStepsInYear = 52560;

// Brings a count past the end of a year back into it.
int32_t Wrap(int32_t value, int32_t yearLength)
{
    // The last unit of the year stays as it is: with a length of 365, day 365 is kept and 366
    // becomes 1.
    while (value > yearLength)
        value -= yearLength;
    return value;
}

} // namespace

int32_t CalcDay(int32_t Date, int32_t Month)
{
    return MonthAccLength[Month] + Date;
}

int32_t CalcHour(int32_t Date, int32_t Month, int32_t Hour)
{
    // Hours count from 1, so hour 1 of 1 January gives (1 - 1) * 24 + 1 = 1.
    return (CalcDay(Date, Month) - 1) * 24 + Hour;
}

int32_t CalcMonth(bool LeapYear, int32_t Day)
{
    const int32_t day = Wrap(Day, LeapYear ? kDaysInYear + 1 : kDaysInYear);
    if (day <= 0)
        return 1;
    // Searches from December down, so the first month that starts on or before the day is the
    // right one. A leap year moves the starts from March on by one: day 60 is 1 March normally,
    // but 29 February with LeapYear.
    for (int32_t month = 12; month >= 1; --month) {
        const int32_t start = MonthAccLength[month] + 1 + (LeapYear && month > 2 ? 1 : 0);
        if (day >= start)
            return month;
    }
    return 1;
}

int32_t CalcMonthFromHour(bool LeapYear, int32_t Hour)
{
    const int32_t hour = Wrap(Hour, LeapYear ? kHoursInYear + 24 : kHoursInYear);
    // Hour 24 still belongs to day 1 and hour 25 opens day 2, hence the shift by one around the
    // division.
    return CalcMonth(LeapYear, (hour - 1) / 24 + 1);
}

int32_t CalcMonthFromTenMinutes(bool LeapYear, int32_t TenMinutes)
{
    const int32_t step = Wrap(TenMinutes, LeapYear ? kStepsInYear + 144 : kStepsInYear);
    // A day has 144 steps: step 144 is in day 1, step 145 in day 2.
    return CalcMonth(LeapYear, (step - 1) / 144 + 1);
}

int32_t CalcMonthFromWeek(uint8_t Week)
{
    // The week's last day decides: week 5 ends on day 35, so it counts as February. Week 53 gives
    // day 371, which wraps to 6 and so to January.
    return CalcMonth(false, int32_t(Week) * 7);
}

TDateType DayToDate(int32_t Day)
{
    int32_t day = Day;
    int32_t month = 1;
    // The month bound keeps the table index within the year.
    while (month < 12 && day > MonthLength[month]) {
        day -= MonthLength[month];
        ++month;
    }
    TDateType date;
    date.D = TDate(day);
    date.M = TMonth(month);
    date.Y = 1;
    return date;
}

int32_t CalcDate(int32_t Day)
{
    return DayToDate(Day).D;
}

int32_t DaysBetween(const TDateType& Date1, const TDateType& Date2)
{
    if (Date1.Y == Date2.Y && Date1.M == Date2.M)
        return std::abs(int32_t(Date1.D) - int32_t(Date2.D));
    const bool firstIsEarlier = Date1.Y != Date2.Y ? Date1.Y < Date2.Y : Date1.M < Date2.M;
    const TDateType& e = firstIsEarlier ? Date1 : Date2;
    const TDateType& l = firstIsEarlier ? Date2 : Date1;
    // Rest of the earlier month plus the days into the later one; whole months and years between
    // are added below. From 30 January to 2 March: 31 - 30 + 2 = 3, plus 28 for February, is 31.
    int32_t days = MonthLength[e.M] - e.D + l.D;
    if (e.Y == l.Y) {
        for (int32_t m = e.M + 1; m < l.M; ++m)
            days += MonthLength[m];
        return days;
    }
    for (int32_t m = e.M + 1; m <= 12; ++m)
        days += MonthLength[m];
    days += kDaysInYear * (int32_t(l.Y) - int32_t(e.Y) - 1);
    for (int32_t m = 1; m < l.M; ++m)
        days += MonthLength[m];
    return days;
}

QString DateToStr(const TDateType& Date)
{
    return Format("%d/%d/%d", int(Date.D), int(Date.M), int(Date.Y));
}

int32_t MaskEditToJulian(const QString& Text)
{
    TDateTime date = 0;
    if (!TryStrToDateTime(Text, FormatSettings(), date))
        throw Exception(QLatin1Char('"') + Text + QStringLiteral("\" is not a valid date string"));
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // CalcDay would give 29 February day 60, the slot of 1 March.
    if (month == 2 && day == 29)
        throw Exception(QStringLiteral("February 29 is not supported by this function"));
    return CalcDay(day, month);
}

} // namespace trv
