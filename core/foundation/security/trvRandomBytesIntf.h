#pragma once

// The source of random bytes: initialisation vectors, keys, nonces.

#include "trvType.h"

#include <cstdint>
#include <memory>

namespace trv {

class IRandomBytes
{
public:
    virtual ~IRandomBytes();
    // Count bytes from the operating system's random source; empty for 0.
    virtual TByteArray GetRandomBytes(int32_t Count) = 0;
    // 16 new bytes on every call.
    virtual TByteArray GetIVBytes() = 0;
};

} // namespace trv
