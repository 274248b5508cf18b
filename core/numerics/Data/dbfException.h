#pragma once

#include "trvSysUtils.h"

namespace trv {

// Failures of the dBASE table units.
class EDBFException : public EInOutError
{
public:
    explicit EDBFException(const QString& Msg) : EInOutError(Msg) {}
};

} // namespace trv
