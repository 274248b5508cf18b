#pragma once

#include <QString>

namespace trv {

class TSystemInfo
{
public:
    TSystemInfo() = delete;

    // The computer's host name; the empty text when it cannot be read.
    static QString GetMachineName();
};

} // namespace trv
