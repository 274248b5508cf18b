#pragma once

#include "trvRandomBytesIntf.h"

namespace trv {

// The factory the rest of the system asks for random bytes.
class TRandomBytesFactory
{
public:
    TRandomBytesFactory() = delete;
    static std::shared_ptr<IRandomBytes> GetObject();
};

} // namespace trv
