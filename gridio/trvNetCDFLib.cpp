/*
 * Checks while compiling that the fill values exported by trvNetCDFLib.h equal those of netcdf.h,
 * and turns status codes into exceptions with the library's text. The order at the top matters:
 * the macros are copied, then undefined, and only then is the header included, since a live macro
 * would replace the names it declares.
 */
#include <netcdf.h>

// Keep the library's fill values under other names, then drop its macros so
// that the exported constants can be compared with them.
namespace {
constexpr signed char StdFillByte = NC_FILL_BYTE;
constexpr char StdFillChar = NC_FILL_CHAR;
constexpr short StdFillShort = NC_FILL_SHORT;
constexpr int StdFillInt = NC_FILL_INT;
constexpr float StdFillFloat = NC_FILL_FLOAT;
constexpr double StdFillDouble = NC_FILL_DOUBLE;
constexpr unsigned StdFillUByte = NC_FILL_UBYTE;
constexpr unsigned StdFillUShort = NC_FILL_USHORT;
constexpr unsigned StdFillUInt = NC_FILL_UINT;
constexpr long long StdFillInt64 = NC_FILL_INT64;
constexpr unsigned long long StdFillUInt64 = NC_FILL_UINT64;
} // namespace

#undef NC_FILL_BYTE
#undef NC_FILL_CHAR
#undef NC_FILL_SHORT
#undef NC_FILL_INT
#undef NC_FILL_FLOAT
#undef NC_FILL_DOUBLE
#undef NC_FILL_UBYTE
#undef NC_FILL_USHORT
#undef NC_FILL_UINT
#undef NC_FILL_INT64
#undef NC_FILL_UINT64

#include "trvNetCDFLib.h"

namespace trvnc {

// A value that differs on either side stops the build here.
static_assert(NC_FILL_BYTE == StdFillByte);
static_assert(NC_FILL_CHAR == StdFillChar);
static_assert(NC_FILL_SHORT == StdFillShort);
static_assert(NC_FILL_INT == StdFillInt);
static_assert(NC_FILL_FLOAT == StdFillFloat);
static_assert(NC_FILL_DOUBLE == StdFillDouble);
static_assert(NC_FILL_UBYTE == StdFillUByte);
static_assert(NC_FILL_USHORT == StdFillUShort);
static_assert(NC_FILL_UINT == StdFillUInt);
static_assert(NC_FILL_INT64 == StdFillInt64);
static_assert(NC_FILL_UINT64 == StdFillUInt64);

// The exception's message holds only the library's text; the call and the file are found in
// Context().
ENetCDFError::ENetCDFError(int Status, const QString& Context)
    : trv::Exception(NCErrorText(Status)), FStatus(Status), FContext(Context)
{}

QString NCErrorText(int Status)
{
    return QString::fromUtf8(nc_strerror(Status));
}

} // namespace trvnc
