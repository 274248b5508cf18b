#include "trvEventList.h"

#include <atomic>

namespace trv {

TEventToken NewEventToken()
{
    static std::atomic<TEventToken> Next{0};
    return ++Next;
}

} // namespace trv
