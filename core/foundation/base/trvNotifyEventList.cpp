/*
 * Binds the generic event list to a sender pointer and the epSwallow policy.
 */
#include "trvNotifyEventList.h"

namespace trv {

TNotifyEventList::TNotifyEventList(const char* Name) : TEventList<void*>(epSwallow, Name) {}

} // namespace trv
