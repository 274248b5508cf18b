#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace trm {

using TCTEPortion = std::array<float, 4>;

// "Global", "Region", "Country", "Area", "State", "Local area", and, unless
// FirstSixOnly, "Baseline" and "Pattern".
QStringList GetAreaDescriptorStrings(bool FirstSixOnly);
// Entry Index of the eight descriptors for 1..7; "" for any other index.
QString GetAreaDescriptorString(int Index);

} // namespace trm
