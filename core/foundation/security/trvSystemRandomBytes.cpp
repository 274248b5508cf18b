/*
 * Fills byte arrays from OpenSSL's generator and hands out one shared source object.
 */
#include "trvSystemRandomBytes.h"

#include "trvSysUtils.h"

#include <openssl/rand.h>

namespace trv {

TByteArray TSystemRandomBytes::GetRandomBytes(int32_t Count)
{
    // Checked before the cast below, which would turn a negative count into a huge size.
    if (Count < 0)
        throw EArgumentOutOfRangeException(QStringLiteral("Count"));
    TByteArray Result(static_cast<size_t>(Count));
    // RAND_bytes returns 1 on success; otherwise the zero-filled buffer must not pass as random.
    if (Count > 0 && RAND_bytes(Result.data(), Count) != 1)
        throw Exception(QStringLiteral("The system's random source failed"));
    return Result;
}

TByteArray TSystemRandomBytes::GetIVBytes()
{
    return GetRandomBytes(16);
}

std::shared_ptr<IRandomBytes> TSystemRandomBytesFactory::GetObject()
{
    static const std::shared_ptr<IRandomBytes> Shared = std::make_shared<TSystemRandomBytes>();
    return Shared;
}

} // namespace trv
