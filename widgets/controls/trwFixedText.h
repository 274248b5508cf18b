#pragma once

#include <QString>

namespace trw {

// Value in fixed notation with Decimals decimals and the process's decimal
// separator (the "%.Nf" texts the controls show).
QString FixedText(long double Value, int Decimals);

} // namespace trw
