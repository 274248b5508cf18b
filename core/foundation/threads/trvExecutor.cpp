#include "trvExecutor.h"

namespace trv {

IExecutor::~IExecutor() = default;

} // namespace trv
