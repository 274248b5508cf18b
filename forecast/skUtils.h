#pragma once

#include <QString>

namespace sk {

// A grid value without data: at or below -9990, or not a number.
bool IsNODATA(float Value);

// "now" (any case) or a date "YYYYMMDD" / "YYYY-MM-DD", as a date-time
// (days since 30 December 1899).
double StrToPubDate(const QString& Str);
// The date as "YYYYMMDD"; the time of day is dropped.
QString PubDateToStr(double Date);

// A date "YYYYMMDD" or "YYYY-MM-DD" as a date-time. Raises "Invalid YYYYMMDD
// string length", "Invalid YYYY-MM-DD format", or EConvertError for digits
// that are no date. (Stands in for the core's date-text routine until that
// is available; the rules are the same.)
double DateTextToDate(const QString& Text);

} // namespace sk
