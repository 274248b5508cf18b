#include "trvNotifyEventList.h"

namespace trv {

TNotifyEventList::TNotifyEventList() : TEventList<void*>(epSwallow) {}

} // namespace trv
