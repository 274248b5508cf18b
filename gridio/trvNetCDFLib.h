#pragma once

// What the reader takes from the netCDF C library besides its calls: the fill
// values of the netCDF standard, the library's error for a failed call, and
// the status check made after every call. netcdf.h itself stays private to
// this library (its macros would clash with these names).

#include "trvSysUtils.h"

#include <cstdint>

namespace trvnc {

// The standard's default fill values, one per external type.
inline constexpr int8_t NC_FILL_BYTE = -127;
inline constexpr char NC_FILL_CHAR = 0;
inline constexpr int16_t NC_FILL_SHORT = -32767;
inline constexpr int32_t NC_FILL_INT = -2147483647;
inline constexpr float NC_FILL_FLOAT = 9.9692099683868690e+36f;
inline constexpr double NC_FILL_DOUBLE = 9.9692099683868690e+36;
inline constexpr uint8_t NC_FILL_UBYTE = 255;
inline constexpr uint16_t NC_FILL_USHORT = 65535;
inline constexpr uint32_t NC_FILL_UINT = 4294967295U;
inline constexpr int64_t NC_FILL_INT64 = -9223372036854775806LL;
inline constexpr uint64_t NC_FILL_UINT64 = 18446744073709551614ULL;

// A failure reported by the netCDF library. The message is the library's own
// text for the status; Context names the call and what it worked on.
class ENetCDFError : public trv::Exception
{
public:
    ENetCDFError(int Status, const QString& Context);
    int Status() const { return FStatus; }
    const QString& Context() const { return FContext; }

private:
    int FStatus;
    QString FContext;
};

// The library's text for a status code.
QString NCErrorText(int Status);

// Raises ENetCDFError for a non-zero status.
inline void NCCheck(int Status, const char* Context)
{
    if (Status != 0)
        throw ENetCDFError(Status, QString::fromUtf8(Context));
}

} // namespace trvnc
