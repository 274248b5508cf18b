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

// A value of a service reply as an error text shows it: in double quotes, cut
// to its first 32 characters and "...", as a reply may carry megabytes.
QString QuotedReplyValue(const QString& Value);

} // namespace sk
