#include "trvRandomBytesIntf.h"

namespace trv {

IRandomBytes::~IRandomBytes() = default;

} // namespace trv
