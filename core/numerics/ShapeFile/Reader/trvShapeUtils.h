#pragma once

// Helpers of the shapefile code: byte order, stream end, and number texts in
// a given or the user's number format.

#include "trvSysUtils.h"

#include <QString>

#include <cstdint>

class QIODevice;

namespace trv {

using PFormatSettings = const TFormatSettings*;

constexpr uint32_t Swap32(uint32_t Value)
{
    return (Value >> 24) | ((Value >> 8) & 0xFF00u) | ((Value << 8) & 0xFF0000u) | (Value << 24);
}

// True when the stream's position has reached or passed its size.
bool StreamEOF(const QIODevice& Stream);

// Decimal integers (the settings are not used) and floats in the settings'
// decimal separator; False instead of failing. A null Settings means the
// user's settings.
bool TryStrToNumber(const QString& Text, int32_t& Value, PFormatSettings Settings = nullptr);
bool TryStrToNumber(const QString& Text, int64_t& Value, PFormatSettings Settings = nullptr);
bool TryStrToNumber(const QString& Text, float& Value, PFormatSettings Settings = nullptr);
bool TryStrToNumber(const QString& Text, double& Value, PFormatSettings Settings = nullptr);
bool TryStrToNumber(const QString& Text, long double& Value, PFormatSettings Settings = nullptr);

// Decimal text; floats in general format (15 significant digits) with the
// process number format's separator.
QString NumberToStr(int32_t Value);
QString NumberToStr(float Value);
QString NumberToStr(double Value);
QString NumberToStr(long double Value);

// The user's number format, taken once at first use.
PFormatSettings UserLocaleFormatSettings();
// The user's number format as it stands now.
TFormatSettings GetUserDefaultLocaleSettings();
// The user's number format with "." as decimal separator and no thousands
// separator.
TFormatSettings GetDecimalLocaleSettings();

} // namespace trv
