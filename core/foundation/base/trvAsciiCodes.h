/*
 * Holds line feed, carriage return and tab as compile-time QChar constants, without instances.
 */
#pragma once

#include <QChar>

namespace trv {

class TAsciiCodes
{
public:
    TAsciiCodes() = delete;
    static constexpr QChar LF{u'\n'};
    static constexpr QChar CR{u'\r'};
    static constexpr QChar Tab{u'\t'};
};

} // namespace trv
