#pragma once

#include "trvSysUtils.h"

#include <QDateTime>
#include <QString>

namespace trv {

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

// The date of a year, month and day; EConvertError "Invalid argument to date
// encode" for an impossible date (month 13, 30 February).
TDateTime EncodeDate(int Year, int Month, int Day);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day);
QDateTime DateTimeToQDateTime(TDateTime Value);
TDateTime QDateTimeToDateTime(const QDateTime& Value);

// A date text in the order of Settings' short date format (its "d", "m" and
// "y" letters) with Settings' date separator, optionally followed by a time
// "hh:nn[:ss]" with its time separator. Two-digit years fall within 50 years
// of this year.
bool TryStrToDateTime(const QString& Text, const TFormatSettings& Settings, TDateTime& Value);
// EConvertError "'<text>' is not a valid date and time".
TDateTime StrToDateTime(const QString& Text, const TFormatSettings& Settings);

// "YYYYMMDD" or "YYYY-MM-DD". Exception "Invalid YYYYMMDD string length" for
// another length, "Invalid YYYY-MM-DD format" without both dashes; the
// conversions' own errors for non-digits and impossible dates.
TDateTime YYYYMMDDToDate(const QString& Text);
// False, with Date unchanged, wherever YYYYMMDDToDate raises.
bool TryYYYYMMDDToDate(const QString& Text, TDateTime& Date);

class TDateTimeHelper
{
public:
    TDateTimeHelper() = delete;

    // The process format with "/" and ":" as separators, dates "MM/DD/YYYY"
    // (month first) and times "HH:MM:SS"; the other fields stay.
    static TFormatSettings GetInvariantFormatSettings();
    // EConvertError for an unreadable text.
    static TDateTime ParseInvariant(const QString& Str);
};

} // namespace trv
