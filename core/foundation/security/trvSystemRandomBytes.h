#pragma once

#include "trvRandomBytesIntf.h"

namespace trv {

// Random bytes from OpenSSL's RAND_bytes, which draws on the operating
// system's random source. Holds no state, so one object serves all threads.
class TSystemRandomBytes : public IRandomBytes
{
public:
    TByteArray GetRandomBytes(int32_t Count) override;
    TByteArray GetIVBytes() override;
};

class TSystemRandomBytesFactory
{
public:
    TSystemRandomBytesFactory() = delete;
    // The one shared source.
    static std::shared_ptr<IRandomBytes> GetObject();
};

} // namespace trv
