#pragma once

// A list of notify handlers all called with one sender. A handler's exception
// is dropped so the others still run. Handlers are removed by the token that
// adding returned; one added twice runs twice.

#include "trvEventList.h"
#include "trvSysUtils.h"

namespace trv {

class TNotifyEventList : public TEventList<void*>
{
public:
    explicit TNotifyEventList(const char* Name = nullptr);
};

} // namespace trv
