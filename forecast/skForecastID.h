#pragma once

#include <QString>
#include <cstdint>

namespace sk {

// A calendar month of a given year.
struct TMonthIndex
{
    int32_t Y = 0;
    int32_t M = 0;

    TMonthIndex AddMonth() const;
    // N months on (back when N is negative).
    TMonthIndex AddMonths(int32_t N) const;

    bool operator==(const TMonthIndex&) const = default;
};

// A fixed underlying type: every 32-bit value is one of the type, as a
// value read from outside or handed in by a caller may be no named one.
enum TForecastIDToStringType : int32_t
{
    fsID,
    fsTitle
};

// The name of one forecast issue: issue E (1 to 3) of month M of year Y, or
// the climatology package ("clm"), whose numbers are all 0.
struct TForecastID
{
    int32_t E = 0;
    int32_t Y = 0;
    int32_t M = 0;
    bool IsCLM = false;

    static TForecastID Create(int32_t E, int32_t Y, int32_t M);

    QString ToString(TForecastIDToStringType Kind = fsID) const;
    // The calendar month of the first grid of a package of this issue.
    TMonthIndex FirstDataMonth() const;
    TForecastID Next() const;
    TForecastID Prev() const;

    bool operator==(const TForecastID&) const = default;
};

// Reads "E1.201305", "E1201305" or "clm" (any case); raises on other text.
TForecastID StrToForecastID(const QString& Str);
bool TryStrToForecastID(const QString& Str, TForecastID& ID);

} // namespace sk
