/*
 * Forwards requests for a random source to the system-backed factory.
 */
#include "trvRandomBytesFactory.h"

#include "trvSystemRandomBytes.h"

namespace trv {

std::shared_ptr<IRandomBytes> TRandomBytesFactory::GetObject()
{
    return TSystemRandomBytesFactory::GetObject();
}

} // namespace trv
